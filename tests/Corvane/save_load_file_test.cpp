/*
 * Checks that save files are written and read back, and that whatever blocks a save path is moved
 * aside under a ".bad" name. Write hands the text to the save writer, and Read can return it
 * before it is on disk; tests that look at the disk itself flush the writer first. Problems are
 * reported through the runner's log, so the tests count its errors as well as checking the files.
 */
#include "Corvane/save_load_file.h"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "support/files.h"

#include "engine/backend/headless_runner.h"
#include "engine/serialization/save_writer.h"

namespace {

namespace fs = std::filesystem;

class SaveLoadFile : public ::testing::Test {
 protected:
  [[nodiscard]] std::string Path(const std::string& name) const {
    return (runner.DataFolder() / name).string();
  }

  Engine::HeadlessRunner runner;
};

// The plain use: what is written is read back, after the writer has put it on disk.
TEST_F(SaveLoadFile, ReadsBackWhatWasJustWritten) {
  ASSERT_TRUE(Corvane::SaveLoadFile::Write(Path("save.txt"), R"({"a":1})"));
  EXPECT_EQ(Corvane::SaveLoadFile::Read(Path("save.txt")), R"({"a":1})");
  EXPECT_EQ(Corvane::SaveLoadFile::Read(Path("missing.txt")), std::nullopt);
  EXPECT_TRUE(runner.Log().Errors().empty());
}

TEST_F(SaveLoadFile, AFolderInTheFilesPlaceIsMovedAsideAndSavesWorkAgain) {
  const std::string path = Path("perstData.txt");
  // The inner folder shows later that the blocking folder was moved whole, with its contents.
  fs::create_directories(fs::path(path) / "inside");

  // Reading is what moves the folder away; the result is the same as for a missing file, plus one
  // logged error.
  EXPECT_EQ(Corvane::SaveLoadFile::Read(path), std::nullopt);

  EXPECT_TRUE(fs::is_directory(path + ".bad"));
  EXPECT_TRUE(fs::is_directory(fs::path(path + ".bad") / "inside"));
  ASSERT_EQ(runner.Log().Errors().size(), 1u);
  EXPECT_NE(runner.Log().Errors()[0].find(path), std::string::npos) << runner.Log().Errors()[0];
  EXPECT_NE(runner.Log().Errors()[0].find("it is a folder"), std::string::npos);
  ASSERT_TRUE(Corvane::SaveLoadFile::Write(path, "{}"));
  Engine::SaveWriter::Flush();
  // The file on disk starts with a byte order mark, which is not part of the text passed to Write.
  EXPECT_EQ(test::ReadBytes(path), std::string(test::kBom) + "{}");
  EXPECT_EQ(runner.Log().Errors().size(), 1u);
}

TEST_F(SaveLoadFile, AFolderThatCannotBeMovedKeepsTheRunInMemoryAndIsSaidOnce) {
  // "<name>.bad" is one byte too long for the file system, so the folder cannot move.
  const std::string path = Path(std::string(252, 'p'));
  // The name has 252 bytes, and ".bad" makes it 256, where common file systems allow 255.
  fs::create_directories(path);

  EXPECT_EQ(Corvane::SaveLoadFile::Read(path), std::nullopt);
  EXPECT_FALSE(Corvane::SaveLoadFile::Write(path, "{}"));
  // The second refusal must add no error: of the two expected below, one comes from Read and one
  // from the first Write.
  EXPECT_FALSE(Corvane::SaveLoadFile::Write(path, "{}"));
  Engine::SaveWriter::Flush();
  runner.Step(2);

  EXPECT_TRUE(fs::is_directory(path));
  const auto errors = runner.Log().Errors();
  ASSERT_EQ(errors.size(), 2u) << ::testing::PrintToString(errors);
  EXPECT_NE(errors[0].find("nor move it aside"), std::string::npos) << errors[0];
  EXPECT_NE(errors[1].find("Cannot save " + path), std::string::npos) << errors[1];
  EXPECT_NE(errors[1].find("kept in memory"), std::string::npos) << errors[1];
}

TEST_F(SaveLoadFile, TheLastThreeUnreadableFilesAreKeptNewestFirst) {
  const std::string path = Path("settings.txt");
  for (int i = 1; i <= 4; ++i) {
    ASSERT_TRUE(test::WriteBytes(path, "broken " + std::to_string(i)));
    // Each call shifts the kept files by one place before storing the new one: ".bad.1" becomes
    // ".bad.2", and ".bad" becomes ".bad.1". The fourth call therefore drops "broken 1".
    Corvane::SaveLoadFile::MoveAsideUnreadable(path, "not JSON");
  }
  EXPECT_FALSE(fs::exists(path));
  EXPECT_EQ(test::ReadBytes(path + ".bad"), "broken 4");
  EXPECT_EQ(test::ReadBytes(path + ".bad.1"), "broken 3");
  EXPECT_EQ(test::ReadBytes(path + ".bad.2"), "broken 2");
  EXPECT_FALSE(fs::exists(path + ".bad.3"));
  EXPECT_EQ(runner.Log().Errors().size(), 4u);
}

TEST_F(SaveLoadFile, AGapInTheKeptFilesIsNoError) {
  const std::string path = Path("settings.txt");
  // There is no ".bad" file at this point, so the shift has to pass over the gap and still move
  // this one to ".bad.2".
  ASSERT_TRUE(test::WriteBytes(path + ".bad.1", "older"));
  ASSERT_TRUE(test::WriteBytes(path, "newest"));
  Corvane::SaveLoadFile::MoveAsideUnreadable(path, "not JSON");
  EXPECT_EQ(test::ReadBytes(path + ".bad"), "newest");
  EXPECT_EQ(test::ReadBytes(path + ".bad.2"), "older");
  EXPECT_FALSE(fs::exists(path + ".bad.1"));
}

}  // namespace
