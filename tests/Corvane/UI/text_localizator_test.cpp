/*
 * Exercises components that look up a key in a translation table and write the result into a plain
 * or rich text. The fixture fills a small table, builds localizers on inactive objects and counts
 * their translation events. Tests then activate them, change the settings' language or translate
 * directly, and compare the text, the counter and the captured errors. Language changes are heard
 * only from a localizer's first frame on, so tests that rely on them step the runner first.
 */
#include "Corvane/UI/text_localizator.h"

#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Corvane/application_settings_base.h"
#include "engine/assets/asset_database.h"
#include "engine/backend/headless_runner.h"
#include "engine/core/lifetime.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/ui/rich_text_label.h"
#include "engine/ui/text.h"

namespace {

using Corvane::UI::TextLocalizatorPlain;
using Corvane::UI::TextLocalizatorRich;
using Languages = Corvane::Localization::Languages;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class TextLocalizator : public ::testing::Test {
 protected:
  // The member initialisers have run by now, so the table can be filled although it is declared
  // further down.
  TextLocalizator() {
    runner.CreateScene();
    // "play" has a blank Russian value and "next" has English alone, which gives the fallback
    // tests one blank and one absent translation.
    for (const auto& [key, lang, value] :
         std::initializer_list<std::tuple<const char*, Languages, const char*>>{
             {"play", Languages::EN, "Play"},
             {"play", Languages::DE, "Spielen"},
             {"play", Languages::RU, "   "},
             {"next", Languages::EN, "Next"}})
      table->AddEntry({key, lang, value}, false);
  }

  /// A localizer on a new object, made inactive so that its fields are set before creation.
  template <class L>
  L* Make(const std::string& key, bool activate = true) {
    Engine::SceneObject* object = Engine::SceneObject::Create("Label " + key);
    object->SetActive(false);
    auto* localizator = object->AddComponent<L>();
    localizator->LocalizationPack = table;
    localizator->SetKey(key);
    // Attached before activation, so that the translation made on enabling is counted too.
    localizator->OnTranslated.AddListener([this] { ++translated; });
    if (activate) object->SetActive(true);
    return localizator;
  }

  Engine::HeadlessRunner runner;
  // Localizers are never handed this asset, yet they take their language from it. It is created
  // after the runner, following the order of declaration.
  Corvane::ApplicationSettingsBase* settings =
      Engine::AssetDatabase::Create<Corvane::ApplicationSettingsBase>("Settings");
  Corvane::Localization* table = Engine::AssetDatabase::Create<Corvane::Localization>("Texts");
  // Shared by all localizers a test makes, so it is a total and not a count for one of them.
  int translated = 0;
};

// The plain use: enabled, the text shows the settings' language; a change re-translates.
TEST_F(TextLocalizator, TranslatesOnEnableAndFollowsTheLanguage) {
  // Set before activation, so the translation made on enabling is already the German one. The key
  // "Play" below still finds the entry "play".
  settings->SetLanguage(Languages::DE);
  auto* rich = Make<TextLocalizatorRich>("Play");
  ASSERT_NE(rich->CachedText(), nullptr);  // brought its label along
  EXPECT_EQ(rich->CachedText()->GetText(), "Spielen");
  EXPECT_EQ(translated, 1);
  runner.Step();  // first frame: subscribes
  settings->SetLanguage(Languages::EN);
  EXPECT_EQ(rich->CachedText()->GetText(), "Play");
  EXPECT_EQ(translated, 2);
}

TEST_F(TextLocalizator, PlainWritesItsUiTextAndKeepsAnExistingOne) {
  // Built by hand instead of with Make, because the text has to be on the object before the
  // localizer arrives.
  Engine::SceneObject* object = Engine::SceneObject::Create("Label");
  object->SetActive(false);
  auto* text = object->AddComponent<Engine::Text>();
  auto* plain = object->AddComponent<TextLocalizatorPlain>();
  plain->LocalizationPack = table;
  plain->SetKey("next");
  object->SetActive(true);
  EXPECT_EQ(plain->CachedText(), text);
  EXPECT_EQ(text->GetText(), "Next");
  EXPECT_EQ(object->GetComponents<Engine::Text>().size(), 1u);
}

TEST_F(TextLocalizator, ABlankKeyOrNoTableLeavesTheTextAlone) {
  for (const char* key : {"", "  \t"}) {
    auto* rich = Make<TextLocalizatorRich>(key, false);
    rich->GetSceneObject()->SetActive(true);
    // Written after activation, so the direct call below has something it could overwrite.
    rich->CachedText()->SetText("authored");
    rich->Translate(Languages::EN);
    EXPECT_EQ(rich->CachedText()->GetText(), "authored") << "key '" << key << "'";
  }
  auto* noTable = Make<TextLocalizatorRich>("play", false);
  noTable->LocalizationPack = nullptr;
  noTable->GetSceneObject()->SetActive(true);
  noTable->CachedText()->SetText("authored");
  noTable->Translate(Languages::EN);
  EXPECT_EQ(noTable->CachedText()->GetText(), "authored");
  // Covers all three localizers: a skipped translation raises no event, neither on enabling nor
  // when asked for directly.
  EXPECT_EQ(translated, 0);
}

TEST_F(TextLocalizator, ABlankTranslationFallsBackToEnglishWithoutAnError) {
  settings->SetLanguage(Languages::RU);
  // Capturing starts before Make, since the lookup happens during activation.
  Engine::LogCapture log;
  auto* rich = Make<TextLocalizatorRich>("play");
  EXPECT_EQ(rich->CachedText()->GetText(), "Play");
  EXPECT_THAT(log.Errors(), IsEmpty());
}

TEST_F(TextLocalizator, AMissingTranslationFallsBackToEnglishAndLogsIt) {
  settings->SetLanguage(Languages::FR);
  Engine::LogCapture log;
  auto* rich = Make<TextLocalizatorRich>("next");
  EXPECT_EQ(rich->CachedText()->GetText(), "Next");
  // One line only: the French lookup fails and is logged, then the English one succeeds.
  EXPECT_THAT(log.Errors(),
              ElementsAre("Localization failure: key[next] lang [FR] not found in [Texts];"));
}

TEST_F(TextLocalizator, NoTranslationAtAllEmptiesTheTextAndStillAnnouncesIt) {
  auto* rich = Make<TextLocalizatorRich>("play");
  // Changing the key does not translate. The count of 2 below is one for enabling and one for the
  // direct call.
  rich->SetKey("Missing");
  Engine::LogCapture log;
  rich->Translate(Languages::DE);
  EXPECT_EQ(rich->CachedText()->GetText(), "");
  EXPECT_EQ(translated, 2);
  // German is tried first, then English, and each miss logs its own line. The key given as
  // "Missing" is reported in lower case.
  EXPECT_THAT(log.Errors(),
              ElementsAre("Localization failure: key[missing] lang [DE] not found in [Texts];",
                          "Localization failure: key[missing] lang [EN] not found in [Texts];"));
}

TEST_F(TextLocalizator, EnglishItselfMissingIsLookedUpTwice) {
  auto* rich = Make<TextLocalizatorRich>("play");
  rich->SetKey("missing");
  Engine::LogCapture log;
  rich->Translate(Languages::EN);
  // The requested language and the fallback are the same here, so one failing lookup is made and
  // logged twice.
  EXPECT_EQ(log.Errors().size(), 2u);
}

TEST_F(TextLocalizator, SwitchesOffKeepTheAuthoredText) {
  auto* rich = Make<TextLocalizatorRich>("play", false);
  // Both switches are set while the object is inactive; by default, activation would translate at
  // once.
  rich->AutoTranslateOnEnable = false;
  rich->AutoTranslateOnLanguageChange = false;
  rich->GetSceneObject()->SetActive(true);
  rich->CachedText()->SetText("authored");
  // Gets past the frame in which a localizer subscribes, so the silence after the language change
  // is due to the switch and not to timing.
  runner.Step();
  settings->SetLanguage(Languages::DE);
  rich->SetEnabled(false);
  rich->SetEnabled(true);
  EXPECT_EQ(rich->CachedText()->GetText(), "authored");
  EXPECT_EQ(translated, 0);
}

TEST_F(TextLocalizator, ALanguageChangeWhileDisabledTranslatesThenAndAgainOnEnable) {
  auto* rich = Make<TextLocalizatorRich>("play");
  runner.Step();
  // Disabling does not end the subscription. The count goes from 1 on enabling to 2 on the
  // language change and 3 on enabling again.
  rich->SetEnabled(false);
  settings->SetLanguage(Languages::DE);
  EXPECT_EQ(rich->CachedText()->GetText(), "Spielen");
  EXPECT_EQ(translated, 2);
  rich->SetEnabled(true);
  EXPECT_EQ(translated, 3);
}

TEST_F(TextLocalizator, BeforeItsFirstFrameALanguageChangeIsNotHeard) {
  auto* rich = Make<TextLocalizatorRich>("play");
  // No frame has run since activation, so nobody is subscribed yet and the text keeps its first
  // translation.
  settings->SetLanguage(Languages::DE);
  EXPECT_EQ(rich->CachedText()->GetText(), "Play");
  EXPECT_EQ(translated, 1);
}

TEST_F(TextLocalizator, ADestroyedLocalizerUnsubscribes) {
  auto* rich = Make<TextLocalizatorRich>("play");
  runner.Step();
  // Taken after the first frame, when the localizer is subscribed. Comparing with this number
  // avoids assuming that it is the sole listener.
  const std::size_t listening = settings->OnLanguageChange.ListenerCount();
  Engine::Destroy(rich->GetSceneObject());
  // Gives the destruction a frame to take effect before the listeners are counted again.
  runner.Step();
  EXPECT_EQ(settings->OnLanguageChange.ListenerCount(), listening - 1);
  settings->SetLanguage(Languages::DE);
  EXPECT_EQ(translated, 1);
}

TEST_F(TextLocalizator, AssignRandomKeyDrawsATableKeyWithoutTranslating) {
  auto* rich = Make<TextLocalizatorRich>("play");
  // A fixed seed makes the draws repeatable, so the check that "next" turns up cannot pass on one
  // run and fail on another.
  Engine::Random::InitState(7);
  bool drewNext = false;
  for (int i = 0; i < 32; ++i) {
    rich->AssignRandomKey();
    EXPECT_THAT(rich->Key(), ::testing::AnyOf("play", "next"));
    drewNext |= rich->Key() == "next";
  }
  EXPECT_TRUE(drewNext);
  // Drawing changes the key alone; text and counter still stem from the translation on enabling.
  EXPECT_EQ(rich->CachedText()->GetText(), "Play");
  EXPECT_EQ(translated, 1);
}

TEST_F(TextLocalizator, AssignRandomKeyOnAnEmptyTableThrowsAndKeepsTheKey) {
  auto* rich = Make<TextLocalizatorRich>("play");
  table->Clear();
  // The draw fails before a key is assigned, so the old one survives. A null table, in contrast,
  // is passed over without an exception.
  EXPECT_THROW(rich->AssignRandomKey(), std::out_of_range);
  EXPECT_EQ(rich->Key(), "play");
  rich->LocalizationPack = nullptr;
  rich->AssignRandomKey();  // no table: nothing to draw from
  EXPECT_EQ(rich->Key(), "play");
}

}  // namespace
