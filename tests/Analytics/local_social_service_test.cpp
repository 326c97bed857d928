/*
 * Checks that the local social service keeps unlocked achievements in a JSON file and reads them
 * back at the next start. A second service on the same data folder stands for the next run. The
 * other tests cover calls before the start, a repeated start and files that cannot be used.
 */
#include "Analytics/local_social_service.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/files.h"

#include "engine/backend/headless_runner.h"

namespace {

namespace fs = std::filesystem;

class LocalSocialService : public ::testing::Test {
 protected:
  [[nodiscard]] fs::path File() const {
    return runner.DataFolder() / Analytics::LocalSocialService::kFileName;
  }

  Engine::HeadlessRunner runner;
};

// The plain use: an achievement is unlocked once and kept for the next run.
TEST_F(LocalSocialService, KeepsEachAchievementOnceAcrossRuns) {
  {
    Analytics::LocalSocialService service;
    bool started = false;
    // The callback runs before Initialize returns, which is why a local captured by reference is
    // enough and can be checked on the next line.
    service.Initialize([&](bool ok) { started = ok; }, nullptr);
    EXPECT_TRUE(started);
    EXPECT_TRUE(service.UnlockAchievement("first_lift"));
    EXPECT_FALSE(service.UnlockAchievement("first_lift"));
    EXPECT_TRUE(service.UnlockAchievement("character_unlocked.Woman"));
  }
  const std::string bytes = test::ReadBytes(File());
  ASSERT_TRUE(bytes.starts_with(test::kBom));
  // The byte order mark is cut off before parsing. The list keeps the order of unlocking.
  EXPECT_EQ(Engine::Json::parse(bytes.substr(test::kBom.size()))["achievements"],
            (Engine::Json{"first_lift", "character_unlocked.Woman"}));

  Analytics::LocalSocialService next;
  next.Initialize(nullptr, nullptr);
  EXPECT_TRUE(next.IsUnlocked("first_lift"));
  EXPECT_TRUE(next.IsUnlocked("character_unlocked.Woman"));
  EXPECT_FALSE(next.IsUnlocked("location_finished.Location1"));
  EXPECT_FALSE(next.UnlockAchievement("first_lift"));
  EXPECT_TRUE(runner.Log().Errors().empty());
}

// Before the start an unlock returns false, the same answer as for a repeated one, and no file is
// made.
TEST_F(LocalSocialService, NothingIsUnlockedBeforeTheStart) {
  Analytics::LocalSocialService service;
  EXPECT_FALSE(service.UnlockAchievement("first_lift"));
  EXPECT_FALSE(service.IsUnlocked("first_lift"));
  test::ReadBytes(File());  // waits for any write
  EXPECT_FALSE(fs::exists(File()));
}

// A repeated start keeps what this run unlocked and says it started.
TEST_F(LocalSocialService, ARepeatedStartKeepsTheUnlocked) {
  Analytics::LocalSocialService service;
  service.Initialize(nullptr, nullptr);
  ASSERT_TRUE(service.UnlockAchievement("first_lift"));
  int completions = 0;
  // Adding ok counts successful completions, so a result of 1 means one call, and that it reported
  // true.
  service.Initialize([&](bool ok) { completions += ok; }, nullptr);
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(service.Unlocked(), std::vector<std::string>{"first_lift"});
}

TEST_F(LocalSocialService, ADamagedFileIsPutAsideAndThePlayerStartsAfresh) {
  // The cases are JSON cut short, a list at the top level, numbers in place of names, and a single
  // string in place of the list.
  const std::vector<std::string> damaged{"{\"achievements\": [\"first_lift\"", "[\"first_lift\"]",
                                         "{\"achievements\": [1, 2]}",
                                         "{\"achievements\": \"first_lift\"}"};
  for (const std::string& bytes : damaged) {
    Engine::SaveWriter::Flush();  // the last case's save must not land over this one's file
    // The file put aside by the previous case must go, or the comparison below could read old
    // bytes.
    fs::remove(File().string() + ".bad");
    ASSERT_TRUE(test::WriteBytes(File(), bytes));
    // Clearing the log makes the single expected error belong to this case.
    runner.Log().Clear();
    Analytics::LocalSocialService service;
    service.Initialize(nullptr, nullptr);
    EXPECT_TRUE(service.Unlocked().empty()) << bytes;
    EXPECT_EQ(test::ReadBytes(File().string() + ".bad"), bytes);
    EXPECT_EQ(runner.Log().Errors().size(), 1u) << bytes;
    EXPECT_TRUE(service.UnlockAchievement("first_lift"));
  }
}

}  // namespace
