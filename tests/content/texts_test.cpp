// The game's texts: every text a screen shows is translated into every language, keeps its
// placeholders, and draws with glyphs the fonts have; a broken table leaves English, not blanks.

#include "content/texts.h"

#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/files.h"

#include "Corvane/UI/text_localizator.h"
#include "TheGame/application_settings.h"
#include "TheGame/persistent_data_storage.h"
#include "content/game_content.h"
#include "content/level_scene.h"
#include "engine/assets/asset_database.h"
#include "engine/backend/headless_runner.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/ui/text.h"

namespace {

using Corvane::Localization;
using Languages = Localization::Languages;
using ::testing::IsEmpty;

/// The table loaded from the language's own file.
const Localization* TableOf(Languages lang) {
  // For German this is "Texts DE". The result is null when no such table was loaded, so callers
  // check it first.
  return Engine::AssetDatabase::Find<Localization>("Texts " + Localization::LanguageName(lang));
}

/// The keys of every localized text of the built level scene, the screens not shown included,
/// and of the texts their placeholders are filled with.
std::set<std::string> KeysOnScreens() {
  // A set, so a key used on several screens is checked once.
  std::set<std::string> keys;
  for (Engine::SceneObject* root : Engine::SceneManager::GetActiveScene()->GetRootObjects()) {
    for (auto* localizator :
         root->GetComponentsInChildren<Corvane::UI::TextLocalizatorPlain>(true)) {
      keys.insert(localizator->Key());
      // A placeholder may be filled with a plain value or with another key. Only the latter needs
      // a translation, so only those are added.
      if (const auto* arguments = localizator->GetComponent<Content::TextArguments>())
        for (const auto& argument : arguments->Arguments)
          if (argument.IsKey) keys.insert(argument.Value);
    }
  }
  return keys;
}

// The result is a set, so a translation may reorder or repeat placeholders: "{1}: {0}" and "{0}
// ({1})" are equal here, while dropping one is not.
std::set<std::string> Placeholders(const std::string& text) {
  std::set<std::string> found;
  static const std::regex placeholder(R"(\{\d+\})");
  for (std::sregex_iterator it(text.begin(), text.end(), placeholder), end; it != end; ++it)
    found.insert(it->str());
  return found;
}

class Texts : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Content::Load(Content::DefaultFolder()));
    // Progress outlives a single test, and the scene's texts depend on it: one test below expects
    // the first level's title.
    TheGame::PersistentDataStorage::Instance()->Reset();
  }
  Engine::HeadlessRunner runner;
};

// The plain use: a screen's text in German, read from the joined table.
TEST_F(Texts, TheJoinedTableHoldsEveryLanguage) {
  // This is the joined table with all languages in it, whereas `TableOf` gives one language's own.
  const Localization* texts = Content::GameTexts();
  ASSERT_NE(texts, nullptr);
  EXPECT_EQ(texts->GetValue("victory.next", Languages::DE, true), "Weiter");
  EXPECT_EQ(texts->GetValue("victory.next", Languages::ZH, true), "下一关");
  EXPECT_EQ(texts->GetValue("victory.next", Languages::RU, true), "Далее");
}

TEST_F(Texts, EveryKeyAScreenUsesIsTranslatedIntoEveryLanguage) {
  runner.CreateScene("Level");
  (void)Content::BuildLevelScene(*Engine::SceneManager::GetActiveScene());
  const std::set<std::string> used = KeysOnScreens();
  // Without this, a walk that found no texts would let the loop below pass with nothing checked.
  EXPECT_GT(used.size(), 15u);
  for (Languages lang : Localization::AllLanguages) {
    // The language's own table is asked and not the joined one, where English can stand in for a
    // text that is missing.
    const Localization* table = TableOf(lang);
    ASSERT_NE(table, nullptr) << Localization::LanguageName(lang);
    for (const std::string& key : used)
      EXPECT_FALSE(table->GetValue(key, lang, false).empty())
          << key << " has no " << Localization::LanguageName(lang) << " text";
  }
}

TEST_F(Texts, EveryTableHoldsExactlyTheEnglishKeysWithTheirPlaceholders) {
  const Localization* english = TableOf(Languages::EN);
  ASSERT_NE(english, nullptr);
  const std::vector<std::string> keys = english->GetKeys();
  for (Languages lang : Localization::AllLanguages) {
    const Localization* table = TableOf(lang);
    ASSERT_NE(table, nullptr);
    // Compares whole lists, so a missing key, an extra key and a different order all fail.
    EXPECT_EQ(table->GetKeys(), keys) << Localization::LanguageName(lang);
    for (const auto& entry : table->GetEntries("")) {
      // A file must hold entries of its own language only.
      EXPECT_EQ(entry.Language, lang) << entry.Key;
      const std::string source = english->GetValue(entry.Key, Languages::EN, false);
      EXPECT_EQ(Placeholders(entry.Value), Placeholders(source))
          << entry.Key << " in " << Localization::LanguageName(lang) << ": " << entry.Value;
    }
  }
}

TEST_F(Texts, EveryTextDrawsWithGlyphsTheFontsHave) {
  for (Languages lang : Localization::AllLanguages) {
    for (const auto& entry : TableOf(lang)->GetEntries("")) {
      // Regular and bold are asked separately, as one may have a character that the other lacks.
      // An empty result means that none is missing.
      for (bool bold : {false, true})
        EXPECT_EQ(Engine::MissingGlyphs(entry.Value, Engine::TextFont::Sans, bold), U"")
            << entry.Key << " in " << Localization::LanguageName(lang) << ": " << entry.Value;
    }
  }
}

TEST_F(Texts, AScreenFollowsALanguageChange) {
  runner.CreateScene("Level");
  (void)Content::BuildLevelScene(*Engine::SceneManager::GetActiveScene());
  runner.Step(2);
  // Unlike `KeysOnScreens`, this leaves out inactive objects and reads the text as displayed, with
  // its placeholders filled in.
  const auto shown = [] {
    std::vector<std::string> texts;
    for (Engine::SceneObject* root : Engine::SceneManager::GetActiveScene()->GetRootObjects())
      for (auto* localizator : root->GetComponentsInChildren<Corvane::UI::TextLocalizatorPlain>())
        texts.push_back(localizator->CachedText()->GetText());
    return texts;
  };
  const std::vector<std::string> english = shown();
  EXPECT_THAT(english, ::testing::Contains("Tap to lift"));
  EXPECT_THAT(english, ::testing::Contains("Backyard · Level 1"));
  // No frame is stepped before the texts are read again, so they must change within this call. The
  // location's name inside the title has to change along with the title.
  TheGame::ApplicationSettings::Instance()->SetLanguage(Languages::RU);
  const std::vector<std::string> russian = shown();
  EXPECT_THAT(russian, ::testing::Contains("Нажми, чтобы поднять"));
  EXPECT_THAT(russian, ::testing::Contains("Двор · Уровень 1"));
}

// Works on a private copy of the content, so a table can be damaged without touching the shipped
// files. The runner is created in the test itself, after the damage is done.
class BrokenTexts : public ::testing::Test {
 protected:
  void SetUp() override {
    // `mkdtemp` replaces the six X's in place, so it needs a writable string, which afterwards
    // holds the real path.
    std::string pattern = (std::filesystem::temp_directory_path() / "lifter-texts-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder = pattern;
    for (const char* part : {"data", "sounds"})
      std::filesystem::copy(Content::DefaultFolder() / part, folder / part,
                            std::filesystem::copy_options::recursive);
  }
  void TearDown() override { std::filesystem::remove_all(folder); }
  std::filesystem::path folder;
};

TEST_F(BrokenTexts, AnUnreadableTableGivesEnglishAndOneLoggedError) {
  const std::filesystem::path german = folder / "data" / "texts" / "de.asset.json";
  // The JSON stops after a comma, so it cannot be parsed although the class and the name can still
  // be read by eye.
  ASSERT_TRUE(test::WriteBytes(german, "{\"class\": \"Localization\", \"name\": \"Texts DE\", "));
  Engine::HeadlessRunner runner;
  // Must exist before the load, which is where the error is logged.
  Engine::LogCapture log;
  ASSERT_TRUE(Content::Load(folder));
  // Fatal, because the next line reads the first error.
  ASSERT_EQ(log.Errors().size(), 1u);
  EXPECT_THAT(log.Errors().front(), ::testing::HasSubstr("de.asset.json"));
  // Cleared so that the later check for an empty log covers only the building and running of the
  // scene in German.
  log.Clear();

  TheGame::PersistentDataStorage::Instance()->Reset();
  TheGame::ApplicationSettings::Instance()->SetLanguage(Languages::DE);
  runner.CreateScene("Level");
  (void)Content::BuildLevelScene(*Engine::SceneManager::GetActiveScene());
  runner.Step(2);
  EXPECT_THAT(log.Errors(), IsEmpty());
  // German falls back to the English text, while French keeps its own: one broken file affects one
  // language.
  EXPECT_EQ(Content::GameTexts()->GetValue("start.prompt", Languages::DE, false), "Tap to lift");
  EXPECT_EQ(Content::GameTexts()->GetValue("start.prompt", Languages::FR, false),
            "Touche pour soulever");
}

}  // namespace
