/*
 * Boots the game over one temporary data folder and checks what the start-up hooks do with the
 * settings and progress files: create them, load them, set a broken one aside or repair values
 * that cannot be played. Launch builds a new engine each time, so a test plays an earlier session,
 * or damage to its files, by writing to the folder around a launch. Progress() and Settings() look
 * their instance up on each call, so the tests do not carry a pointer from one launch into the
 * next.
 */
#include "TheGame/on_game_loading.h"

#include <gtest/gtest.h>

#include "support/files.h"

#include <fstream>
#include <optional>

#include "TheGame/application_settings.h"
#include "TheGame/game_data_library.h"
#include "TheGame/persistent_data_storage.h"
#include "content/game_content.h"
#include "engine/backend/headless_runner.h"
#include "engine/core/application.h"

using Corvane::Localization;
using Engine::Application;
using Engine::SystemLanguage;
using TheGame::PersistentDataStorage;

namespace {

using test::kBom;

/// Each run is a fresh engine over the same data folder, as separate launches of the game are.
class OnGameLoading : public ::testing::Test {
 protected:
  std::filesystem::path folder;
  // Optional, so that one test can destroy the engine and build another.
  std::optional<Engine::HeadlessRunner> runner;

  void SetUp() override {
    // mkdtemp replaces the six X characters in place, so it needs a writable buffer, and the same
    // string then holds the path of the new folder.
    std::string pattern = (std::filesystem::temp_directory_path() / "lifter-boot-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder = pattern;
  }
  void TearDown() override {
    // The engine goes first, while its data folder still exists.
    runner.reset();
    Application::ClearStartupHooksForTesting();
    std::filesystem::remove_all(folder);
  }

  /// Starts the game up to the first scene: content, start-up hooks, boot.
  void Launch(SystemLanguage language = SystemLanguage::English) {
    runner.reset();
    runner.emplace();
    // The hooks are kept outside the runner and outlive it, so those of an earlier launch have to
    // be dropped before new ones are registered.
    Application::ClearStartupHooksForTesting();
    // The folder and the language must be set before the hooks run, because the hooks read and
    // write files there and choose the first language.
    Application::SetPersistentDataPath(folder);
    Application::SetSystemLanguage(language);
    // A failed assertion leaves only Launch; the calling test goes on with the failure recorded.
    ASSERT_TRUE(Content::Load(Content::DefaultFolder()));
    TheGame::OnGameLoading::RegisterStartupHooks();
    Application::RunStartupHooks();
  }

  std::filesystem::path SettingsFile() const { return folder / "settings.txt"; }
  std::filesystem::path ProgressFile() const { return folder / "perstData.txt"; }

  static std::string Read(const std::filesystem::path& path) { return test::ReadBytes(path); }
  static void Write(const std::filesystem::path& path, const std::string& text) {
    ASSERT_TRUE(test::WriteBytes(path, text));
  }
  static PersistentDataStorage& Progress() { return *PersistentDataStorage::Instance(); }
  static TheGame::ApplicationSettings& Settings() {
    return *TheGame::ApplicationSettings::Instance();
  }
};

TEST_F(OnGameLoading, FirstRunPicksTheLanguageWritesBothFilesCompactAndLoadsThem) {
  Launch(SystemLanguage::Ukrainian);
  EXPECT_EQ(Settings().Language(), Localization::Languages::RU);
  EXPECT_TRUE(Settings().IsLoaded());

  const std::string settings = Read(SettingsFile());
  ASSERT_TRUE(settings.starts_with(kBom));
  EXPECT_EQ(settings.find('\n'), std::string::npos) << "compact";
  EXPECT_NE(settings.find("\"_language\":2"), std::string::npos);
  // A new player starts with character 0 in use at progress 1.0 and the other four at 0.0.
  EXPECT_EQ(Read(ProgressFile()),
            std::string(kBom) +
                R"({"_currentArea":0,"_currentLevel":0,"_currentCharacter":0,"Progression":[)"
                R"({"Key":0,"_progress":1.0},{"Key":1,"_progress":0.0},{"Key":2,"_progress":0.0},)"
                R"({"Key":3,"_progress":0.0},{"Key":4,"_progress":0.0}],"ApplyLastSkin":false})");
  EXPECT_TRUE(runner->Log().Errors().empty());
}

TEST_F(OnGameLoading, SystemLanguagesMapToTheGameLanguages) {
  // Japanese has no counterpart among the game languages listed here and gets EN.
  const std::pair<SystemLanguage, Localization::Languages> cases[] = {
      {SystemLanguage::Japanese, Localization::Languages::EN},
      {SystemLanguage::English, Localization::Languages::EN},
      {SystemLanguage::Belarusian, Localization::Languages::RU},
      {SystemLanguage::Russian, Localization::Languages::RU},
      {SystemLanguage::ChineseTraditional, Localization::Languages::ZH},
      {SystemLanguage::Chinese, Localization::Languages::ZH},
      {SystemLanguage::German, Localization::Languages::DE},
      {SystemLanguage::Spanish, Localization::Languages::ES},
      {SystemLanguage::Portuguese, Localization::Languages::PT},
      {SystemLanguage::French, Localization::Languages::FR},
  };
  for (const auto& [system, expected] : cases) {
    // Makes each launch a first run. Otherwise the EN saved by the first case would still be in
    // force when Belarusian expects RU.
    std::filesystem::remove(SettingsFile());
    Launch(system);
    EXPECT_EQ(Settings().Language(), expected) << static_cast<int>(system);
  }
}

TEST_F(OnGameLoading, LaterRunsWriteNothingAndLoadBothFiles) {
  Launch(SystemLanguage::German);
  // Area 1 and level 2 differ from a new player's zeros, so loaded values can be told from
  // defaults.
  Write(ProgressFile(), std::string(kBom) + R"({"_currentArea":1,"_currentLevel":2})");
  const std::string settingsBefore = Read(SettingsFile());
  const std::string progressBefore = Read(ProgressFile());

  Launch(SystemLanguage::French);  // the system language only counts on a first run
  EXPECT_EQ(Settings().Language(), Localization::Languages::DE);
  EXPECT_TRUE(Settings().IsLoaded());
  EXPECT_EQ(Progress().CurrentArea(), TheGame::AreaKeys::Location2);
  EXPECT_EQ(Progress().CurrentLevel(), 2);
  EXPECT_EQ(Read(SettingsFile()), settingsBefore);
  EXPECT_EQ(Read(ProgressFile()), progressBefore);
}

TEST_F(OnGameLoading, ALostSettingsFileKeepsTheSavedProgress) {
  const std::string saved = std::string(kBom) + R"({"_currentArea":2,"_currentLevel":3})";
  Write(ProgressFile(), saved);
  // Only the settings are absent, so the hooks must judge each file by itself: write new settings,
  // yet load the progress instead of starting it over.
  Launch();
  EXPECT_TRUE(std::filesystem::exists(SettingsFile()));
  EXPECT_EQ(Read(ProgressFile()), saved);
  EXPECT_EQ(Progress().CurrentArea(), TheGame::AreaKeys::Location3);
  EXPECT_EQ(Progress().CurrentLevel(), 3);
}

TEST_F(OnGameLoading, AnUnreadableProgressFileIsKeptAsideAndTheGameStartsOnTheAuthoredProgress) {
  Launch();
  Write(ProgressFile(), "{\"_currentArea\":3,\"_currentLev");  // cut off mid-write
  Launch();
  // Area 3 stood complete before the cut, yet it is not taken over: a file that fails to parse
  // contributes nothing.
  EXPECT_EQ(Progress().CurrentArea(), TheGame::AreaKeys::Location1);
  EXPECT_EQ(Progress().CurrentLevel(), 0);
  EXPECT_EQ(Read(folder / "perstData.txt.bad"), "{\"_currentArea\":3,\"_currentLev");
  EXPECT_FALSE(std::filesystem::exists(ProgressFile()));
  EXPECT_TRUE(runner->Log().Contains(Engine::LogLevel::Error, "perstData.txt"));

  Progress().SaveToFile(true);  // the next save writes a fresh file and leaves the copy alone
  EXPECT_TRUE(std::filesystem::exists(ProgressFile()));
  EXPECT_TRUE(std::filesystem::exists(folder / "perstData.txt.bad"));
}

TEST_F(OnGameLoading, ProgressThatCannotBePlayedIsRepairedAtBoot) {
  Launch();
  // Three faults at once: no such area, a level far out of range, and four of the five characters
  // without an entry.
  Write(ProgressFile(), std::string(kBom) + R"({"_currentArea":17,"_currentLevel":999,)"
                                            R"("Progression":[{"Key":0,"_progress":1.0}]})");
  Launch();
  TheGame::GameDataLibrary& library = *TheGame::GameDataLibrary::Instance();
  const auto levels = library[TheGame::AreaKeys::Location1].Levels.size();
  EXPECT_EQ(Progress().CurrentArea(), TheGame::AreaKeys::Location1);
  // The area is settled first, 17 becoming Location1, and the level is then limited to that
  // location. With 3 levels, for example, 999 would become 2.
  EXPECT_EQ(Progress().CurrentLevel(), static_cast<int32_t>(levels) - 1);
  ASSERT_EQ(Progress().Progression.size(), 5u);
  for (int32_t key = 0; key < 5; ++key)
    EXPECT_EQ(static_cast<int32_t>(Progress().Progression[key].Key), key);
  EXPECT_TRUE(runner->Log().Contains(Engine::LogLevel::Warning, "perstData"));
}

}  // namespace
