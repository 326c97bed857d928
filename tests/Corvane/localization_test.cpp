/*
 * Exercises a text table whose entries are a key, a language and a value, held in order. Keys are
 * folded to lower case on the way in through AddEntry and again on each lookup, so callers may use
 * any case. Most tests author entries through AddEntry, while those needing a state it would not
 * produce load JSON straight into the table. Results are read back with GetEntries, where an empty
 * key means no key filter, and failures are read from a log capture.
 */
#include "Corvane/localization.h"

#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/assets/asset_database.h"
#include "engine/backend/headless_runner.h"
#include "engine/core/log.h"
#include "engine/serialization/json_serializer.h"

namespace {

using Entry = Corvane::Localization::LocalizationEntry;
using Languages = Corvane::Localization::Languages;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class Localization : public ::testing::Test {
 protected:
  // Passes overwrite as true, so a repeated key and language would replace the earlier value. Keys
  // are folded on this path, which is why it cannot set up capitals or duplicates.
  void Author(std::vector<Entry> entries) {
    for (Entry& entry : entries) table->AddEntry(entry, true);
  }

  Engine::HeadlessRunner runner;
  // The asset name matters: failure messages quote it as "[Texts]".
  Corvane::Localization* table = Engine::AssetDatabase::Create<Corvane::Localization>("Texts");
};

// The plain use: keys are stored lower-case and found whatever their case.
TEST_F(Localization, StoresKeysLowerCaseAndFindsThemInAnyCase) {
  EXPECT_TRUE(table->AddEntry({"Menu.Play", Languages::EN, "Play"}, false));
  EXPECT_TRUE(table->AddEntry({"Menu.Play", Languages::RU, "Играть"}, false));
  EXPECT_THAT(table->GetEntries(""), ElementsAre(Entry{"menu.play", Languages::EN, "Play"},
                                                 Entry{"menu.play", Languages::RU, "Играть"}));
  EXPECT_EQ(table->GetValue("MENU.PLAY", Languages::EN, true), "Play");
  EXPECT_EQ(table->GetValue("menu.play", Languages::RU, true), "Играть");
}

// Cyrillic letters take two bytes each in UTF-8, so lowering single ASCII bytes would leave them
// unchanged. Both spellings here must fold to "меню".
TEST_F(Localization, CyrillicKeysFoldToLowerCaseToo) {
  ASSERT_TRUE(table->AddEntry({"МЕНЮ", Languages::RU, "x"}, false));
  EXPECT_EQ(table->GetValue("Меню", Languages::RU, false), "x");
}

// Deserializing stores the key as written, without AddEntry's folding. The lookup folds its
// argument to "menu.play", which does not equal the stored "Menu.Play", so even the exact spelling
// misses.
TEST_F(Localization, AnEntryAuthoredWithCapitalsIsNeverFound) {
  ASSERT_EQ(Engine::JsonSerializer::FromJsonOverwrite(
                R"({"_entries":[{"Key":"Menu.Play","Language":0,"Value":"Play"}]})", *table),
            std::nullopt);
  Engine::LogCapture log;
  EXPECT_EQ(table->GetValue("Menu.Play", Languages::EN, false), "");
  EXPECT_FALSE(table->RemoveEntry("Menu.Play", Languages::EN));
  EXPECT_THAT(table->GetEntries("Menu.Play"), IsEmpty());
  EXPECT_THAT(log.Errors(), IsEmpty());
}

TEST_F(Localization, AMissingPairLogsTheFailureTextOnlyWhenAsked) {
  Author({{"title", Languages::EN, "Lifter"}});
  Engine::LogCapture log;
  EXPECT_EQ(table->GetValue("Title", Languages::RU, false), "");
  EXPECT_THAT(log.Errors(), IsEmpty());
  // The return value is the same empty string in both modes; the flag decides just whether an
  // error is logged. The message quotes the folded key, "title", not the "Title" passed in.
  EXPECT_EQ(table->GetValue("Title", Languages::RU, true), "");
  EXPECT_THAT(log.Errors(),
              ElementsAre("Localization failure: key[title] lang [RU] not found in [Texts];"));
  log.Clear();
  // A value outside the enumerators has no name, so the message falls back to its number.
  EXPECT_EQ(table->GetValue("title", static_cast<Languages>(9), true), "");
  EXPECT_THAT(log.Errors(),
              ElementsAre("Localization failure: key[title] lang [9] not found in [Texts];"));
}

TEST_F(Localization, LookupReturnsTheFirstOfDuplicatesAndEmptyValuesAsTheyAre) {
  // AddEntry would refuse or rewrite the second "a", so the duplicate pair has to come from JSON.
  // Language 4 is DE.
  ASSERT_EQ(Engine::JsonSerializer::FromJsonOverwrite(
                R"({"_entries":[{"Key":"a","Language":4,"Value":"erst"},
                                {"Key":"a","Language":4,"Value":"zweit"},
                                {"Key":"b","Language":4,"Value":""}]})",
                *table),
            std::nullopt);
  Engine::LogCapture log;
  EXPECT_EQ(table->GetValue("a", Languages::DE, true), "erst");
  EXPECT_EQ(table->GetValue("b", Languages::DE, true), "");
  EXPECT_THAT(log.Errors(), IsEmpty());  // an empty value is a value, not a missing pair
}

TEST_F(Localization, AddEntryRewritesInPlaceOrRefuses) {
  Author({{"a", Languages::EN, "1"}, {"b", Languages::EN, "2"}, {"c", Languages::EN, "3"}});
  // "B" folds to "b" and meets the existing pair. Without overwrite the call returns false and the
  // old value stays.
  EXPECT_FALSE(table->AddEntry({"B", Languages::EN, "new"}, false));
  EXPECT_EQ(table->GetValue("b", Languages::EN, false), "2");
  EXPECT_TRUE(table->AddEntry({"B", Languages::EN, "new"}, true));
  // The rewritten entry keeps its position; removing and appending it would give a, c, b.
  EXPECT_THAT(table->GetKeys(), ElementsAre("a", "b", "c"));
  EXPECT_EQ(table->GetEntries("")[1], (Entry{"b", Languages::EN, "new"}));
  // An empty key is refused even with overwrite on, and nothing is stored.
  EXPECT_FALSE(table->AddEntry({"", Languages::EN, "x"}, true));
  EXPECT_EQ(table->GetEntries("").size(), 3u);
}

// Folding applies to the stored copy, so the caller's key keeps its capitals.
TEST_F(Localization, AddEntryLeavesTheCallersRecordAsItWas) {
  const Entry entry{"Menu.Play", Languages::EN, "Play"};
  ASSERT_TRUE(table->AddEntry(entry, false));
  EXPECT_EQ(entry.Key, "Menu.Play");
}

TEST_F(Localization, RemoveEntryTakesOnlyThatLanguage) {
  Author({{"a", Languages::EN, "1"}, {"a", Languages::DE, "eins"}});
  // For removal an empty key matches nothing, unlike in GetEntries, where it matches every key.
  EXPECT_FALSE(table->RemoveEntry("", Languages::EN));
  EXPECT_FALSE(table->RemoveEntry("a", Languages::FR));
  EXPECT_TRUE(table->RemoveEntry("A", Languages::EN));
  EXPECT_THAT(table->GetEntries(""), ElementsAre(Entry{"a", Languages::DE, "eins"}));
}

TEST_F(Localization, GetEntriesFiltersByKeyAndLanguage) {
  Author({{"a", Languages::EN, "1"}, {"b", Languages::EN, "2"}, {"a", Languages::DE, "eins"}});
  // Key and language filters combine, and each can be left out: an empty key or an omitted
  // language puts no limit on that side. Matches keep table order.
  EXPECT_THAT(table->GetEntries("A", Languages::DE),
              ElementsAre(Entry{"a", Languages::DE, "eins"}));
  EXPECT_THAT(table->GetEntries("", Languages::EN),
              ElementsAre(Entry{"a", Languages::EN, "1"}, Entry{"b", Languages::EN, "2"}));
  EXPECT_THAT(table->GetEntries("a"),
              ElementsAre(Entry{"a", Languages::EN, "1"}, Entry{"a", Languages::DE, "eins"}));
  EXPECT_EQ(table->GetEntries("").size(), 3u);
}

TEST_F(Localization, AddKeyFillsTheMissingLanguagesInOrder) {
  Author({{"k", Languages::EN, "en"}, {"k", Languages::RU, "ru"}});
  // The two existing entries keep their values and the five absent languages are appended with
  // empty ones, 2 + 5 = 7. "K" folds to "k", so no second key appears.
  table->AddKey("K");
  EXPECT_THAT(table->GetEntries("k"),
              ElementsAre(Entry{"k", Languages::EN, "en"}, Entry{"k", Languages::RU, "ru"},
                          Entry{"k", Languages::ZH, ""}, Entry{"k", Languages::ES, ""},
                          Entry{"k", Languages::DE, ""}, Entry{"k", Languages::PT, ""},
                          Entry{"k", Languages::FR, ""}));
  // An empty key adds nothing, so the count stays at 7.
  table->AddKey("");
  EXPECT_EQ(table->GetEntries("").size(), 7u);
}

TEST_F(Localization, RemoveKeyTakesEveryLanguage) {
  Author({{"a", Languages::EN, "1"}, {"b", Languages::EN, "2"}, {"a", Languages::DE, "eins"}});
  // The empty key must not act as a wildcard here, or the call would wipe the whole table.
  table->RemoveKey("");
  EXPECT_EQ(table->GetEntries("").size(), 3u);
  table->RemoveKey("A");
  EXPECT_THAT(table->GetEntries(""), ElementsAre(Entry{"b", Languages::EN, "2"}));
}

TEST_F(Localization, GetKeysListsAKeyForTheLanguageOfItsFirstEntry) {
  // A key is listed once, under the language of its earliest entry. "b" starts with RU, so asking
  // for EN gives just "a", although "b" has an EN entry as well.
  Author({{"b", Languages::RU, ""}, {"a", Languages::EN, ""}, {"b", Languages::EN, ""}});
  EXPECT_THAT(table->GetKeys(), ElementsAre("b", "a"));
  EXPECT_THAT(table->GetKeys(Languages::EN), ElementsAre("a"));
  EXPECT_THAT(table->GetKeys(Languages::RU), ElementsAre("b"));
  EXPECT_THAT(table->GetKeys(Languages::FR), IsEmpty());
}

TEST_F(Localization, RestoreMissingEntriesOfOneLanguageAppendsInFirstOccurrenceOrder) {
  Author({{"a", Languages::EN, "1"},
          {"b", Languages::EN, "2"},
          {"b", Languages::ZH, "二"},
          {"c", Languages::ZH, "三"}});
  // No key has RU yet, so a, b and c each gain one empty entry after the original four: 4 + 3 = 7.
  // "b" occurs twice but is filled in once.
  table->RestoreMissingEntries(Languages::RU);
  const std::vector<Entry> all = table->GetEntries("");
  ASSERT_EQ(all.size(), 7u);
  EXPECT_THAT(std::vector<Entry>(all.begin() + 4, all.end()),
              ElementsAre(Entry{"a", Languages::RU, ""}, Entry{"b", Languages::RU, ""},
                          Entry{"c", Languages::RU, ""}));
}

TEST_F(Localization, RestoreMissingEntriesCompletesEveryLanguage) {
  Author({{"a", Languages::EN, "1"}, {"b", Languages::FR, "deux"}});
  table->RestoreMissingEntries();
  EXPECT_THAT(table->GetKeys(std::nullopt), ElementsAre("a", "b"));
  for (Languages lang : Corvane::Localization::AllLanguages) {
    EXPECT_EQ(table->GetEntries("a", lang).size(), 1u);
    EXPECT_EQ(table->GetEntries("b", lang).size(), 1u);
  }
  // Two keys times seven languages gives 14, with no pair doubled.
  EXPECT_EQ(table->GetEntries("").size(), 14u);
  EXPECT_EQ(table->GetValue("b", Languages::FR, false), "deux");
}

TEST_F(Localization, ClearEmptiesTheTable) {
  Author({{"a", Languages::EN, "1"}});
  table->Clear();
  EXPECT_THAT(table->GetEntries(""), IsEmpty());
}

TEST_F(Localization, LanguageNamesAndCodes) {
  EXPECT_EQ(Corvane::Localization::LanguageName(Languages::ZH), "ZH");
  EXPECT_EQ(Corvane::Localization::LanguageFromCode("pt"), Languages::PT);
  // Codes are matched in lower case only, with no folding as there is for keys.
  EXPECT_EQ(Corvane::Localization::LanguageFromCode("PT"), std::nullopt);
  EXPECT_EQ(Corvane::Localization::LanguageFromCode("xx"), std::nullopt);
  for (Languages lang : Corvane::Localization::AllLanguages) {
    std::string code = Corvane::Localization::LanguageName(lang);
    // Shifts an upper-case ASCII letter to lower case, for example 'P' to 'p'. This holds only
    // while names consist of the letters A to Z.
    for (char& c : code) c = static_cast<char>(c - 'A' + 'a');
    EXPECT_EQ(Corvane::Localization::LanguageFromCode(code), lang);
  }
}

}  // namespace
