#include "engine/serialization/line_appender.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/files.h"

#include "engine/backend/headless_runner.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> Lines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t from = 0;
  for (std::size_t end; (end = bytes.find('\n', from)) != std::string::npos; from = end + 1)
    lines.push_back(bytes.substr(from, end - from));
  if (from < bytes.size()) lines.push_back(bytes.substr(from) + "<no line end>");
  return lines;
}

class LineAppender : public ::testing::Test {
 protected:
  [[nodiscard]] fs::path File(const std::string& name) const { return runner.DataFolder() / name; }

  Engine::HeadlessRunner runner;
};

// The plain use: lines go to the end of the file, in order, each with its line end.
TEST_F(LineAppender, AddsWholeLinesInOrderAfterWhatIsThere) {
  ASSERT_TRUE(test::WriteBytes(File("events.jsonl"), "old\n"));
  {
    Engine::LineAppender appender({.path = File("events.jsonl")});
    appender.Append("one");
    appender.Append("two");
    appender.Flush();
    EXPECT_EQ(test::ReadBytes(File("events.jsonl")), "old\none\ntwo\n");
    appender.Append("three");
  }  // the end writes what is queued
  EXPECT_EQ(Lines(test::ReadBytes(File("events.jsonl"))),
            (std::vector<std::string>{"old", "one", "two", "three"}));
  EXPECT_TRUE(runner.Log().Errors().empty());
}

// A run killed mid-line leaves the line open; the next line must not be glued to it.
TEST_F(LineAppender, EndsALineThatAKilledRunLeftOpen) {
  ASSERT_TRUE(test::WriteBytes(File("events.jsonl"), "{\"a\":1}\n{\"b\":"));
  Engine::LineAppender appender({.path = File("events.jsonl")});
  appender.Append("{\"c\":3}");
  appender.Flush();
  EXPECT_EQ(test::ReadBytes(File("events.jsonl")), "{\"a\":1}\n{\"b\":\n{\"c\":3}\n");
}

TEST_F(LineAppender, MovesTheFileAsideBeforeALineWouldTakeItPastTheLimit) {
  constexpr std::size_t kLimit = 64;
  Engine::LineAppender appender({.path = File("events.jsonl"), .rotateAt = kLimit});
  std::vector<std::string> written;
  for (int i = 0; i < 40; ++i) {
    written.push_back("line " + std::to_string(i) + std::string(i % 7, '.'));
    appender.Append(written.back());
    if (i % 5 == 0) appender.Flush();  // rotations both inside a batch and between batches
  }
  appender.Flush();

  const std::string current = test::ReadBytes(File("events.jsonl"));
  const std::string rotated = test::ReadBytes(appender.RotatedPath());
  EXPECT_LE(current.size(), kLimit);
  EXPECT_LE(rotated.size(), kLimit);
  EXPECT_GT(rotated.size() + 16, kLimit) << "the rotated file was moved too early";
  // Only the newest two files are kept: together they end with the newest lines, whole.
  const std::vector<std::string> kept = Lines(rotated + current);
  ASSERT_FALSE(kept.empty());
  const std::vector<std::string> newest(written.end() - static_cast<long>(kept.size()),
                                        written.end());
  EXPECT_EQ(kept, newest);
}

TEST_F(LineAppender, AFileThatCannotBeOpenedIsSaidOnceAndTheRunGoesOn) {
  Engine::LineAppender appender({.path = File("missing-folder") / "events.jsonl"});
  appender.Append("one");
  appender.Flush();
  appender.Append("two");
  appender.Flush();
  const auto errors = runner.Log().Errors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("missing-folder"), std::string::npos) << errors[0];
  EXPECT_NE(errors[0].find("Nothing more is added"), std::string::npos) << errors[0];
  EXPECT_FALSE(fs::exists(File("missing-folder")));
}

}  // namespace
