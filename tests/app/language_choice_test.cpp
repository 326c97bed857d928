/*
 * Checks which language the game starts in, given a system language, a saved setting and the
 * `--language` choice. A launch builds an engine on a scratch folder, loads the content, registers
 * the startup hooks and runs them; the tests then read the language back from ApplicationSettings
 * and from `settings.txt`. The folder outlives the launches within one test, which is how one
 * run's saved language reaches the next.
 */
#include "app/language_choice.h"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "support/files.h"

#include "TheGame/application_settings.h"
#include "TheGame/on_game_loading.h"
#include "content/game_content.h"
#include "engine/backend/headless_runner.h"
#include "engine/core/application.h"

namespace {

using Engine::Application;
using Engine::SystemLanguage;
using Languages = Corvane::Localization::Languages;

/// Each launch is a fresh engine over the same data folder, as separate runs of the game are.
class LanguageChoice : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "lifter-lang-XXXXXX").string();
    // mkdtemp writes the final name over the six X's, so it needs a mutable buffer.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder = pattern;
  }
  void TearDown() override {
    // The engine goes before its data folder, so it is no longer alive when the folder is removed.
    runner.reset();
    Application::ClearStartupHooksForTesting();
    std::filesystem::remove_all(folder);
  }

  /// Content, the boot and, when given, the `--language` choice, as `lifter` starts.
  void Launch(SystemLanguage system, std::optional<Languages> chosen) {
    runner.reset();
    runner.emplace();
    // Hooks are static state of Application: those of an earlier launch must go before this launch
    // registers its own.
    Application::ClearStartupHooksForTesting();
    Application::SetPersistentDataPath(folder);
    Application::SetSystemLanguage(system);
    ASSERT_TRUE(Content::Load(Content::DefaultFolder()));
    TheGame::OnGameLoading::RegisterStartupHooks();
    // Without a choice no extra hook is added, and the saved or system language stands.
    if (chosen) App::RegisterLanguageChoice(*chosen);
    Application::RunStartupHooks();
  }

  static Languages Language() { return TheGame::ApplicationSettings::Instance()->Language(); }
  [[nodiscard]] std::string SettingsFile() const {
    return test::ReadBytes(folder / "settings.txt");
  }

  std::filesystem::path folder;
  std::optional<Engine::HeadlessRunner> runner;
};

// The plain use: the flag wins over the system language, is announced and is saved.
TEST_F(LanguageChoice, TheChosenLanguageIsAnnouncedAndSaved) {
  // Launch would run the hooks at once; its steps are spelled out here so that a listener can be
  // added between registering and running.
  runner.emplace();
  Application::ClearStartupHooksForTesting();
  Application::SetPersistentDataPath(folder);
  Application::SetSystemLanguage(SystemLanguage::German);
  ASSERT_TRUE(Content::Load(Content::DefaultFolder()));
  TheGame::OnGameLoading::RegisterStartupHooks();
  App::RegisterLanguageChoice(Languages::ZH);
  int changes = 0;
  // The listener must be in place before the chosen language is applied, or `changes` stays 0. It
  // expects DE to ZH, so the system language has already been set by then.
  Application::AddStartupHook(Engine::StartupStage::BeforeSplashScreen, [&] {
    TheGame::ApplicationSettings::Instance()->OnLanguageChange.AddListener(
        [&](Languages old, Languages now) {
          EXPECT_EQ(old, Languages::DE);
          EXPECT_EQ(now, Languages::ZH);
          ++changes;
        });
  });
  Application::RunStartupHooks();
  EXPECT_EQ(Language(), Languages::ZH);
  EXPECT_EQ(changes, 1);
  EXPECT_NE(SettingsFile().find("\"_language\":1"), std::string::npos);

  Launch(SystemLanguage::German, std::nullopt);  // the next run keeps it
  EXPECT_EQ(Language(), Languages::ZH);
}

TEST_F(LanguageChoice, AFirstRunWithoutTheFlagFollowsTheSystemLanguage) {
  Launch(SystemLanguage::Spanish, std::nullopt);
  EXPECT_EQ(Language(), Languages::ES);
  EXPECT_NE(SettingsFile().find("\"_language\":3"), std::string::npos);
  Launch(SystemLanguage::French, std::nullopt);  // the system language counts only once
  EXPECT_EQ(Language(), Languages::ES);
}

TEST_F(LanguageChoice, ALaterRunWithTheFlagReplacesTheSavedLanguage) {
  Launch(SystemLanguage::Russian, std::nullopt);
  // Both launches have the same system language, so the change to PT comes from the flag.
  Launch(SystemLanguage::Russian, Languages::PT);
  EXPECT_EQ(Language(), Languages::PT);
  EXPECT_NE(SettingsFile().find("\"_language\":5"), std::string::npos);
}

}  // namespace
