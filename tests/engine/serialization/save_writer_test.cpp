/*
 * Checks the writer that puts saves on disk outside the frame loop: Write queues a file's text,
 * and Flush waits until what is queued has been dealt with. Most tests stall the writer first,
 * queue saves while nothing can reach the disk, then resume and flush, so the outcome does not
 * hang on timing. The folder, the runner's error log and a count of writes show what happened.
 * Stalls and write faults are set outside the fixture's own members, so the teardown undoes them
 * after each test.
 */
#include "engine/serialization/save_writer.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/files.h"

#include "engine/backend/headless_runner.h"
#include "engine/core/runtime.h"
#include "engine/core/text_file.h"
#include "engine/core/time.h"

namespace {

namespace fs = std::filesystem;

class SaveWriter : public ::testing::Test {
 protected:
  // Runs even when a failed ASSERT left the test body early, and before the runner is destroyed,
  // so the engine goes down with the writer resumed and no fault set.
  void TearDown() override {
    Engine::testing::ResumeSaveWriter();
    Engine::testing::ClearWriteFaults();
  }

  [[nodiscard]] fs::path File(const std::string& name) const { return runner.DataFolder() / name; }

  Engine::HeadlessRunner runner;
};

// The plain use: a save goes to disk by itself; Flush waits for it.
TEST_F(SaveWriter, WritesTheBytesCrashSafelyWithTheMark) {
  ASSERT_TRUE(Engine::SaveWriter::Write(File("save.txt"), "{\"coins\":3}"));
  Engine::SaveWriter::Flush();
  EXPECT_FALSE(Engine::SaveWriter::Busy());
  EXPECT_EQ(test::ReadBytes(File("save.txt")), std::string(test::kBom) + "{\"coins\":3}");
  EXPECT_TRUE(runner.Log().Errors().empty());
}

TEST_F(SaveWriter, AStalledDiskDelaysNoFrame) {
  Engine::testing::StallSaveWriter();
  ASSERT_TRUE(Engine::SaveWriter::Write(File("save.txt"), "new"));
  const int before = Engine::Time::FrameCount();

  // The resume comes only after this call, so a frame that waited for the disk would hang here
  // instead of failing an expectation.
  runner.Step(120);

  EXPECT_EQ(Engine::Time::FrameCount(), before + 120);
  // Busy also covers a save that is only queued, while the folder shows no file under the final
  // name yet.
  EXPECT_TRUE(Engine::SaveWriter::Busy());
  EXPECT_FALSE(fs::exists(File("save.txt")));
  Engine::testing::ResumeSaveWriter();
  Engine::SaveWriter::Flush();
  EXPECT_EQ(test::ReadBytes(File("save.txt")), std::string(test::kBom) + "new");
}

TEST_F(SaveWriter, TenSavesInOneFrameLeaveTheLastOnesBytesInOneWrite) {
  Engine::testing::StallSaveWriter();
  // Taken as a base because the count can already include writes from earlier tests; only the
  // difference is checked.
  const std::size_t writesBefore = Engine::testing::SaveWriterWrites();
  for (int i = 1; i <= 10; ++i)
    ASSERT_TRUE(Engine::SaveWriter::Write(File("save.txt"), "save " + std::to_string(i)));
  // A second path shows that folding is per file: ten saves of one file and one save of another
  // make 2 writes, not 1 or 11.
  ASSERT_TRUE(Engine::SaveWriter::Write(File("other.txt"), "other"));

  Engine::testing::ResumeSaveWriter();
  Engine::SaveWriter::Flush();

  EXPECT_EQ(test::ReadBytes(File("save.txt")), std::string(test::kBom) + "save 10");
  EXPECT_EQ(test::ReadBytes(File("other.txt")), std::string(test::kBom) + "other");
  // The writer was held before the first: the ten waiting saves fold into one write.
  EXPECT_EQ(Engine::testing::SaveWriterWrites() - writesBefore, 2u);
}

/// What the folder held as each write began: the writer's order, seen from the disk.
fs::path gWatched;
// The hook is a free function without captures, so it works on these globals; a test that installs
// it must set the folder and clear the list first.
std::vector<std::vector<std::string>> gSeenAtEachWrite;

// Other steps of a write are ignored, so there is one snapshot per file written. The names are
// sorted because directory iteration has no fixed order.
void RecordFolderAtCreate(Engine::testing::WriteStep step) {
  if (step != Engine::testing::WriteStep::Create) return;
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(gWatched))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  gSeenAtEachWrite.push_back(names);
}

// The second "c.txt" takes over the waiting entry without moving it, so the writes go c, a, b and
// the snapshots are empty, then c, then a and c. Had it moved to the back, the second snapshot
// would hold only a.
TEST_F(SaveWriter, FilesAreWrittenInTheOrderFirstAskedEvenWhenOneIsAskedAgain) {
  gWatched = runner.DataFolder() / "saves";
  fs::create_directories(gWatched);
  gSeenAtEachWrite.clear();
  Engine::testing::StallSaveWriter();
  Engine::testing::SetWriteStepHook(RecordFolderAtCreate);
  for (const char* name : {"c.txt", "a.txt", "b.txt", "c.txt"})
    ASSERT_TRUE(Engine::SaveWriter::Write(gWatched / name, name));

  Engine::testing::ResumeSaveWriter();
  Engine::SaveWriter::Flush();
  // Removed only after Flush, when no write is left that could still call the hook or add to the
  // list being compared.
  Engine::testing::SetWriteStepHook(nullptr);

  const std::vector<std::vector<std::string>> expected = {{}, {"c.txt"}, {"a.txt", "c.txt"}};
  EXPECT_EQ(gSeenAtEachWrite, expected);
}

TEST_F(SaveWriter, AFailedWriteIsLoggedAtTheNextFrameAndKeepsThePreviousFile) {
  ASSERT_TRUE(Engine::SaveWriter::Write(File("save.txt"), "old"));
  Engine::SaveWriter::Flush();
  Engine::testing::FailWritesAfter(5);
  ASSERT_TRUE(Engine::SaveWriter::Write(File("save.txt"), "the new text"));
  Engine::SaveWriter::Flush();
  Engine::testing::ClearWriteFaults();

  // The failed write must leave the target as the first save made it, mark included, rather than
  // cut short or empty.
  EXPECT_EQ(test::ReadBytes(File("save.txt")), std::string(test::kBom) + "old");
  // No frame is stepped in this test: the error has to be in the log once Flush has returned.
  ASSERT_EQ(runner.Log().Errors().size(), 1u);
  EXPECT_NE(runner.Log().Errors()[0].find("Could not save " + File("save.txt").string() +
                                          "; the previous file is kept."),
            std::string::npos)
      << runner.Log().Errors()[0];
}

TEST_F(SaveWriter, ShutdownWaitsForAStalledWrite) {
  Engine::testing::StallSaveWriter();
  ASSERT_TRUE(Engine::SaveWriter::Write(File("save.txt"), "at quit"));
  // The test never resumes the writer, so Shutdown itself has to get the stalled save onto the
  // disk before it returns.
  Engine::Runtime::Shutdown();
  EXPECT_EQ(test::ReadBytes(File("save.txt")), std::string(test::kBom) + "at quit");
}

TEST_F(SaveWriter, ARefusedFileIsNeverWrittenAndSaidOnce) {
  Engine::SaveWriter::Refuse(File("save.txt"), "a folder is in the way");
  // The result tells the caller that the save was not taken. One refusal and two attempts together
  // leave a single log entry.
  EXPECT_FALSE(Engine::SaveWriter::Write(File("save.txt"), "one"));
  EXPECT_FALSE(Engine::SaveWriter::Write(File("save.txt"), "two"));
  Engine::SaveWriter::Flush();

  EXPECT_FALSE(fs::exists(File("save.txt")));
  ASSERT_EQ(runner.Log().Errors().size(), 1u);
  EXPECT_NE(runner.Log().Errors()[0].find("a folder is in the way"), std::string::npos);
  EXPECT_NE(runner.Log().Errors()[0].find("kept in memory"), std::string::npos);
  // The refusal holds for the one path; other files in the same folder are still accepted.
  EXPECT_TRUE(Engine::SaveWriter::Write(File("other.txt"), "fine"));
}

}  // namespace
