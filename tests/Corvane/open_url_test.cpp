/*
 * Puts a small shell script in place of the system's URL handler and checks what Open passes to
 * it. SetUp writes and registers the script, then creates the component; a test sets URL, calls
 * Open and reads the recorded arguments back. The script writes its record beside itself in the
 * data folder, so a missing record means that the handler never ran. The record is read straight
 * after Open, so the script must have finished by the time Open returns.
 */
#include "Corvane/open_url.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/files.h"

#include "engine/backend/headless_runner.h"
#include "engine/core/application.h"

namespace {

namespace fs = std::filesystem;

/// A stand-in for the system's URL handler that writes the arguments it was given, one a line.
class OpenURL : public ::testing::Test {
 protected:
  void SetUp() override {
    handler = runner.DataFolder() / "url-handler";
    // The first line of the record is the argument count, and writing it replaces an earlier
    // record.
    ASSERT_TRUE(test::WriteBytes(handler,
                                 "#!/bin/sh\n"
                                 "out=\"$(dirname \"$0\")/arguments\"\n"
                                 "printf '%s\\n' \"$#\" > \"$out\"\n"
                                 "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$out\"; done\n"));
    // The script can only be launched as a program once its owner may execute it.
    fs::permissions(handler, fs::perms::owner_all);
    Engine::Application::SetUrlHandler(handler.string());
    opener = runner.CreateScene()->CreateObject("Rate Us")->AddComponent<Corvane::OpenURL>();
  }

  [[nodiscard]] std::vector<std::string> Arguments() const {
    std::vector<std::string> lines;
    std::ifstream in(runner.DataFolder() / "arguments");
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  Engine::HeadlessRunner runner;
  fs::path handler;
  Corvane::OpenURL* opener = nullptr;
};

TEST_F(OpenURL, HandsTheURLToTheHandler) {
  opener->URL = "https://lifter.example/rate";
  opener->Open();
  EXPECT_EQ(Arguments(), (std::vector<std::string>{"1", "https://lifter.example/rate"}));
}

TEST_F(OpenURL, ShellMetacharactersReachTheHandlerAsOneArgument) {
  const fs::path marker = runner.DataFolder() / "pwned";
  const std::string url = "https://lifter.example/?a=1;touch " + marker.string() + "&b=$(touch " +
                          marker.string() + ")|`touch " + marker.string() + "` 'q' \"r\" > x";
  // If a shell parsed this text, the touch commands would create the marker and "> x" would create
  // x in the current folder.
  opener->URL = url;
  opener->Open();
  EXPECT_EQ(Arguments(), (std::vector<std::string>{"1", url}));
  EXPECT_FALSE(fs::exists(marker));
  EXPECT_FALSE(fs::exists(fs::current_path() / "x"));
}

TEST_F(OpenURL, EmptyOrWhiteSpaceURLOpensNothing) {
  for (const char* url : {"", "   ", " \t\n"}) {
    opener->URL = url;
    opener->Open();
  }
  EXPECT_FALSE(fs::exists(runner.DataFolder() / "arguments"));
  EXPECT_TRUE(runner.Log().Errors().empty());
}

}  // namespace
