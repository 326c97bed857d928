/*
 * Exercises the progress asset by itself: reset, change events, saving, loading, setting
 * unreadable files aside, and repair against a level library. The fixture creates one library and
 * one storage in a headless engine; tests then change the storage through its setters or overwrite
 * it from JSON, and compare its serialized text or the bytes of its file. One rule runs through
 * the tests: setters announce real changes, while Reset, LoadFromFile and RepairForPlay change
 * fields silently, which the event counters check. The derived fixture swaps in a library with a
 * known number of levels in each location, so that repaired values can be worked out by hand.
 */
#include "TheGame/persistent_data_storage.h"

#include <gtest/gtest.h>

#include "support/files.h"

#include <bit>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "TheGame/exceptions.h"
#include "TheGame/game_data_library.h"
#include "engine/assets/asset_database.h"
#include "engine/backend/headless_runner.h"
#include "engine/core/exceptions.h"
#include "engine/core/lifetime.h"
#include "engine/core/text_file.h"
#include "engine/serialization/json_serializer.h"
#include "engine/serialization/save_writer.h"

namespace {

using TheGame::AreaKeys;
using TheGame::CharacterKeys;

using test::kBom;
using test::ReadBytes;
using test::WriteBytes;

class PersistentDataStorage : public ::testing::Test {
 protected:
  // Write faults are set outside the fixture, so a test that stopped at a failed assertion would
  // otherwise hand its fault on to the next one.
  void TearDown() override { Engine::testing::ClearWriteFaults(); }

  // Declared first because members are initialised in declaration order: the engine has to exist
  // before the two assets below are created.
  Engine::HeadlessRunner runner;
  TheGame::GameDataLibrary* library =
      Engine::AssetDatabase::Create<TheGame::GameDataLibrary>("GameDataLibrary");
  TheGame::PersistentDataStorage* storage =
      Engine::AssetDatabase::Create<TheGame::PersistentDataStorage>("PersistentDataStorage");

  [[nodiscard]] std::filesystem::path File() const { return runner.DataFolder() / "perstData.txt"; }

  /// Every serialized field, as one comparable text.
  [[nodiscard]] std::string State() const { return Engine::JsonSerializer::ToJson(*storage); }

  // Sets the fields named in the JSON and keeps the others. A named list replaces the old one
  // whole, so "Progression":[] leaves no entries.
  template <class Asset>
  static void Overwrite(Asset& asset, const std::string& json) {
    const auto error = Engine::JsonSerializer::FromJsonOverwrite(json, asset);
    // The streamed part is evaluated only when the assertion fails, and then the error does hold a
    // message to dereference.
    ASSERT_EQ(error, std::nullopt) << *error;
  }

  // Copies the entries in stored order, so a comparison checks their order as well as their
  // values.
  [[nodiscard]] std::vector<std::pair<CharacterKeys, float>> Entries() const {
    std::vector<std::pair<CharacterKeys, float>> entries;
    for (const TheGame::CharacterProgress& entry : storage->Progression)
      entries.emplace_back(entry.Key, entry.Progress());
    return entries;
  }

  /// Counts every change event of the storage and of its progress entries.
  int CountEvents() {
    // Listens only to the entries that Progression holds at the time of the call, so call it after
    // the starting progress has been set up. The count is shared between the listeners and the
    // fixture and stays readable even if an entry and its listeners are gone.
    auto count = std::make_shared<int>(0);
    storage->OnCurrentAreaChange.AddListener([count](AreaKeys) { ++*count; });
    storage->OnCurrentLevelChange.AddListener([count](int32_t) { ++*count; });
    storage->OnCurrentCharacterChange.AddListener([count](CharacterKeys) { ++*count; });
    for (TheGame::CharacterProgress& entry : storage->Progression)
      entry.OnProgressChange.AddListener([count](CharacterKeys, float) { ++*count; });
    counters_.push_back(count);
    // The index for EventsSeen. Counters are only ever appended, so an earlier index stays good
    // when a test calls this again, as the repair loop does.
    return static_cast<int>(counters_.size()) - 1;
  }
  [[nodiscard]] int EventsSeen(int counter) const { return *counters_[counter]; }

 private:
  std::vector<std::shared_ptr<int>> counters_;
};

// The plain use: progress changed during play is saved to perstData.txt and loaded at the next
// start.
TEST_F(PersistentDataStorage, ProgressIsSavedToItsFileAndLoadedBack) {
  storage->Reset();
  storage->SetCurrentArea(AreaKeys::Location2);
  storage->SetCurrentLevel(3);
  storage->Progression[1].SetProgress(0.5f);
  storage->ApplyLastSkin = true;
  storage->SaveToFile(true);
  // Taken before the Reset below wipes the values, so that the later match can come only from the
  // file.
  const std::string saved = State();

  storage->Reset();
  ASSERT_TRUE(storage->LoadFromFile());

  EXPECT_EQ(storage->FileFullPath(), File().string());
  EXPECT_EQ(State(), saved);
  EXPECT_EQ(storage->CurrentArea(), AreaKeys::Location2);
  EXPECT_EQ(storage->CurrentLevel(), 3);
  EXPECT_EQ(storage->Progression[1].Progress(), 0.5f);
  EXPECT_TRUE(storage->ApplyLastSkin);
}

TEST_F(PersistentDataStorage, ResetSeedsTheNewPlayersProgressWithoutEvents) {
  // A newly created asset has no entries at all; it is Reset that adds one for each of the five
  // characters.
  EXPECT_EQ(State(),
            R"({"_currentArea":0,"_currentLevel":0,"_currentCharacter":0,"Progression":[],)"
            R"("ApplyLastSkin":false})");
  // Default character 1 instead of 0 shows that the seed follows the library: Key 1 gets progress
  // 1.0 and the other keys get 0.0.
  Overwrite(*library, R"({"_defaultCharacter":1})");
  const std::string seeded =
      R"({"_currentArea":0,"_currentLevel":0,"_currentCharacter":1,"Progression":[)"
      R"({"Key":0,"_progress":0.0},{"Key":1,"_progress":1.0},{"Key":2,"_progress":0.0},)"
      R"({"Key":3,"_progress":0.0},{"Key":4,"_progress":0.0}],"ApplyLastSkin":false})";

  storage->Reset();
  EXPECT_EQ(State(), seeded);

  // From played progress, Reset gives the same result and announces nothing.
  Overwrite(*storage, R"({"_currentArea":3,"_currentLevel":2,"_currentCharacter":4,)"
                      R"("Progression":[{"Key":4,"_progress":0.5}],"ApplyLastSkin":true})");
  // Attached after the overwrite, so that the single entry for Key 4 is listened to as well.
  const int counter = CountEvents();
  storage->Reset();
  EXPECT_EQ(State(), seeded);
  EXPECT_EQ(EventsSeen(counter), 0);
}

/// Checks one change-announcing property: no event for the stored value; for another value,
/// the value is stored before the one event is raised with it.
template <class T, class Get, class Set>
void ExpectAnnouncedChange(Engine::Event<T>& event, Get get, Set set, T other) {
  // Precondition: other differs from the stored value, or no event would be raised. The setter
  // runs three times, once with the stored value and twice with other, and only the second run may
  // announce anything.
  std::vector<std::pair<T, T>> raised;  // (argument, value read back inside the listener)
  const Engine::Subscription subscription =
      event.AddListener([&](T value) { raised.emplace_back(value, get()); });
  set(get());
  EXPECT_TRUE(raised.empty());
  set(other);
  set(other);
  // The listener refers to locals of this function while the event lives on, so it has to be
  // removed before they go out of scope.
  event.RemoveListener(subscription);
  EXPECT_EQ(get(), other);
  ASSERT_EQ(raised.size(), 1u);
  EXPECT_EQ(raised[0].first, other);
  EXPECT_EQ(raised[0].second, other);
}

TEST_F(PersistentDataStorage, PropertiesStoreThenAnnounceOnlyRealChanges) {
  TheGame::PersistentDataStorage& s = *storage;
  {
    SCOPED_TRACE("CurrentArea");
    ExpectAnnouncedChange(
        s.OnCurrentAreaChange, [&] { return s.CurrentArea(); },
        [&](AreaKeys v) { s.SetCurrentArea(v); }, AreaKeys::Location3);
  }
  {
    SCOPED_TRACE("CurrentLevel, not clamped");
    // The setter does not know how many levels a location has and stores 999 as it is. Bringing it
    // into range is the work of RepairForPlay.
    ExpectAnnouncedChange(
        s.OnCurrentLevelChange, [&] { return s.CurrentLevel(); },
        [&](int32_t v) { s.SetCurrentLevel(v); }, 999);
  }
  {
    SCOPED_TRACE("CurrentCharacter");
    ExpectAnnouncedChange(
        s.OnCurrentCharacterChange, [&] { return s.CurrentCharacter(); },
        [&](CharacterKeys v) { s.SetCurrentCharacter(v); }, CharacterKeys::Blackman);
  }
}

TEST_F(PersistentDataStorage, CharacterProgressIsNotClampedAndAnnouncesItsKey) {
  TheGame::CharacterProgress entry;
  entry.Key = CharacterKeys::PotBelly;
  std::vector<std::pair<CharacterKeys, float>> raised;
  entry.OnProgressChange.AddListener([&](CharacterKeys key, float progress) {
    // Reading the entry inside the listener shows that the new value is stored before the event is
    // raised.
    EXPECT_EQ(entry.Progress(), progress);
    raised.emplace_back(key, progress);
  });

  // A new entry already holds 0, so this raises nothing. Of the two calls with 1.1 that follow,
  // only the first is a change.
  entry.SetProgress(0.0f);
  entry.SetProgress(1.1f);
  entry.SetProgress(1.1f);

  EXPECT_EQ(entry.Progress(), 1.1f);
  EXPECT_EQ(raised,
            (std::vector<std::pair<CharacterKeys, float>>{{CharacterKeys::PotBelly, 1.1f}}));
}

TEST_F(PersistentDataStorage, LoadAssignsTheFileFieldsDirectlyAndKeepsAbsentOnes) {
  storage->Reset();
  storage->ApplyLastSkin = true;
  const int counter = CountEvents();
  // The file has a field the storage does not know, _coins, which is skipped, and it lacks
  // ApplyLastSkin, which therefore keeps the true set above.
  WriteBytes(File(), std::string(kBom) +
                         R"({"_currentArea":2,"_currentLevel":1,"_currentCharacter":3,"_coins":7,)"
                         R"("Progression":[{"Key":4,"_progress":0.25},{"Key":1,"_progress":1}]})");

  ASSERT_TRUE(storage->LoadFromFile());

  EXPECT_EQ(storage->CurrentArea(), AreaKeys::Location3);
  EXPECT_EQ(storage->CurrentLevel(), 1);
  EXPECT_EQ(storage->CurrentCharacter(), CharacterKeys::PotBelly);
  // The loaded list replaces all five seeded entries and keeps the order of the file, Key 4 before
  // Key 1. Sorting it and adding the missing characters is left to RepairForPlay.
  EXPECT_EQ(Entries(), (std::vector<std::pair<CharacterKeys, float>>{
                           {CharacterKeys::Strongman, 0.25f}, {CharacterKeys::Woman, 1.0f}}));
  EXPECT_TRUE(storage->ApplyLastSkin);
  EXPECT_EQ(EventsSeen(counter), 0);
}

TEST_F(PersistentDataStorage, LoadWithoutAFileChangesNothing) {
  storage->Reset();
  // Differs from the 0 that Reset gives, so a load that fell back to a new player's progress would
  // be noticed.
  storage->SetCurrentLevel(2);
  const std::string before = State();
  EXPECT_FALSE(storage->LoadFromFile());
  EXPECT_EQ(State(), before);
  EXPECT_FALSE(std::filesystem::exists(File()));
}

TEST_F(PersistentDataStorage, CompactFileIsTheMarkThenTheFieldsInDeclarationOrder) {
  storage->Reset();
  storage->SetCurrentArea(AreaKeys::Location2);
  storage->SetCurrentLevel(2);
  storage->SetCurrentCharacter(CharacterKeys::Woman);
  // 0.55 has no exact binary form. The file must show it as 0.55 and not with the digits of the
  // widened value, 0.550000011920929.
  storage->Progression[1].SetProgress(0.55f);
  storage->ApplyLastSkin = true;

  storage->SaveToFile(true);
  EXPECT_EQ(ReadBytes(File()),
            std::string(kBom) +
                R"({"_currentArea":1,"_currentLevel":2,"_currentCharacter":1,"Progression":[)"
                R"({"Key":0,"_progress":1.0},{"Key":1,"_progress":0.55},{"Key":2,"_progress":0.0},)"
                R"({"Key":3,"_progress":0.0},{"Key":4,"_progress":0.0}],"ApplyLastSkin":true})");

  // The flag changes the layout only: the indented file has to load back to the same state.
  storage->SaveToFile(false);
  const std::string indented = ReadBytes(File());
  EXPECT_TRUE(indented.starts_with(std::string(kBom) + "{\n    \"_currentArea\": 1,\n"))
      << indented;
  const std::string before = State();
  storage->Reset();
  ASSERT_TRUE(storage->LoadFromFile());
  EXPECT_EQ(State(), before);
}

TEST_F(PersistentDataStorage, ProgressReadsBackToTheSameBits) {
  // Values that careless rounding would change: two endless binary fractions, the largest float
  // below 1, the smallest positive float and 2 to the power of 24. There is one for each of the
  // five entries that Reset makes; a sixth would index past the end.
  const std::vector<float> values = {0.1f, 1.0f / 3.0f, std::nextafter(1.0f, 0.0f),
                                     std::numeric_limits<float>::denorm_min(), 16777216.0f};
  storage->Reset();
  for (std::size_t i = 0; i < values.size(); ++i) storage->Progression[i].SetProgress(values[i]);
  storage->SaveToFile(true);
  storage->Reset();

  ASSERT_TRUE(storage->LoadFromFile());
  for (std::size_t i = 0; i < values.size(); ++i) {
    EXPECT_EQ(std::bit_cast<uint32_t>(storage->Progression[i].Progress()),
              std::bit_cast<uint32_t>(values[i]))
        << "entry " << i;
  }
}

TEST_F(PersistentDataStorage, UnreadableFileIsMovedAsideAndTheProgressInForceStays) {
  // Each text fails at a different point: at the end of the input, at the outermost value, at a
  // field's type, inside a later entry, and at the range of an integer. 4294967296 is 2 to the
  // power of 32, which would turn into level 0 if it were cut to 32 bits.
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"cut short", std::string(kBom) + R"({"_currentArea":2,"_currentLevel":)"},
      {"not an object", "[0, 1, 2]"},
      {"level as text", R"({"_currentLevel":"three"})"},
      {"bad entry after good fields",
       R"({"_currentArea":4,"Progression":[{"Key":0,"_progress":"full"}]})"},
      {"level beyond 32 bits", R"({"_currentLevel":4294967296})"},
  };
  storage->Reset();
  // Area 1 and level 1 differ from the reset values and from the areas in the texts, so both a
  // reset and a half-applied load would show up in State().
  storage->SetCurrentArea(AreaKeys::Location2);
  storage->SetCurrentLevel(1);
  const std::string authored = State();
  const std::filesystem::path aside = File().string() + ".bad";

  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    runner.Log().Clear();
    // Starts each case without a copy, so the one read below comes from this case.
    std::filesystem::remove(aside);
    WriteBytes(File(), c.text);

    EXPECT_FALSE(storage->LoadFromFile());

    // Loading is all or nothing. In the case with the bad entry, area 4 has been read correctly
    // before the error, and still the old area stays.
    EXPECT_EQ(State(), authored);
    EXPECT_FALSE(std::filesystem::exists(File()));
    EXPECT_EQ(ReadBytes(aside), c.text);
    ASSERT_EQ(runner.Log().Errors().size(), 1u);
    EXPECT_NE(runner.Log().Errors()[0].find(File().string()), std::string::npos)
        << runner.Log().Errors()[0];
  }
}

TEST_F(PersistentDataStorage, FailedSaveKeepsThePreviousFile) {
  storage->Reset();
  storage->SaveToFile(true);
  const std::string previous = ReadBytes(File());
  // Level 5 now exists only in memory while the file holds 0, so old and new content can be told
  // apart.
  storage->SetCurrentLevel(5);

  Engine::testing::FailWritesAfter(20);
  storage->SaveToFile(true);
  Engine::SaveWriter::Flush();  // the fault must hold while the writer writes
  Engine::testing::ClearWriteFaults();

  EXPECT_EQ(ReadBytes(File()), previous);
  // Counts the entries of the data folder. Exactly one means that the failed save left no partial
  // or temporary file beside the old one.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(runner.DataFolder()),
                          std::filesystem::directory_iterator()),
            1);
  ASSERT_EQ(runner.Log().Errors().size(), 1u);
  EXPECT_NE(runner.Log().Errors()[0].find(File().string()), std::string::npos);

  // The failed write did not touch the values in memory, so simply saving again is enough to get
  // level 5 into the file.
  storage->SaveToFile(true);
  EXPECT_NE(ReadBytes(File()).find(R"("_currentLevel":5)"), std::string::npos);
}

TEST_F(PersistentDataStorage, InstanceNeedsExactlyOneProgressAsset) {
  // Turns the outcome of the call into text. If nothing is thrown, the result is "no exception",
  // which fails the comparison instead of passing unnoticed.
  auto message = [] {
    try {
      (void)TheGame::PersistentDataStorage::Instance();
    } catch (const Engine::Exception& e) {
      return std::string(e.what());
    }
    return std::string("no exception");
  };
  EXPECT_EQ(TheGame::PersistentDataStorage::Instance(), storage);

  // From here on storage points to a destroyed asset; the rest of the test uses only one and two.
  Engine::DestroyImmediate(storage);
  EXPECT_EQ(message(), TheGame::Exceptions::PersistentDataStorageMustBeUnique);

  auto* one = Engine::AssetDatabase::Create<TheGame::PersistentDataStorage>("One");
  auto* two = Engine::AssetDatabase::Create<TheGame::PersistentDataStorage>("Two");
  EXPECT_EQ(message(), TheGame::Exceptions::PersistentDataStorageMustBeUnique);

  // The assets are counted afresh at each call: with one of the two gone, Instance works again and
  // returns the one that is left.
  Engine::DestroyImmediate(one);
  EXPECT_EQ(TheGame::PersistentDataStorage::Instance(), two);
}

/// Progress loaded from a file the levels cannot play, against a library whose locations have
/// 3, 2, 0, 1 and 4 levels and whose new players wear the Woman.
class PersistentDataStorageRepair : public PersistentDataStorage {
 protected:
  void SetUp() override {
    // The third location has no levels, so there even index 0 names no level.
    Overwrite(*library, R"({"_areas":[{"Levels":[{},{},{}]},{"Levels":[{},{}]},{},)"
                        R"({"Levels":[{}]},{"Levels":[{},{},{},{}]}],"_defaultCharacter":1})");
    // Has to come after the library is overwritten, because the seed takes its default character
    // from there.
    storage->Reset();
  }
};

TEST_F(PersistentDataStorageRepair, UnplayableProgressIsRepairedToTheNearestPlayable) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // The index is the character key. A missing entry is filled in from these values, so the Woman,
  // key 1, comes back with 1 and the others with 0.
  const std::vector<float> seeded = {0, 1, 0, 0, 0};
  // The area is repaired before the level. Area -1 with level 7 becomes Location1, and 7 is then
  // limited to 2, the last of its 3 levels. Level -2 becomes 0, and Location3, having no levels,
  // also gets 0. A level that fits the repaired area is kept, as with area 17 and level 2.
  const struct {
    // Null selects the case with non-finite progress, which is set through the setters because
    // JSON has no numbers for NaN and infinity.
    const char* loaded;  // fields overwritten on the seeded progress
    AreaKeys area;
    int32_t level;
    CharacterKeys character;
    // Of duplicate entries the first one counts: character 0 listed with 0.25 and later with 0.75
    // ends up at 0.25.
    std::vector<float> progress;  // by key
    const char* named;            // the warning names the repair
  } cases[] = {
      {R"({"_currentArea":17})", AreaKeys::Location1, 0, CharacterKeys::Woman, seeded,
       "_currentArea 17"},
      {R"({"_currentArea":-1,"_currentLevel":7})", AreaKeys::Location1, 2, CharacterKeys::Woman,
       seeded, "_currentArea -1"},
      {R"({"_currentArea":17,"_currentLevel":2})", AreaKeys::Location1, 2, CharacterKeys::Woman,
       seeded, "_currentArea 17"},
      {R"({"_currentArea":1,"_currentLevel":999})", AreaKeys::Location2, 1, CharacterKeys::Woman,
       seeded, "_currentLevel 999"},
      {R"({"_currentArea":4,"_currentLevel":-2})", AreaKeys::Location5, 0, CharacterKeys::Woman,
       seeded, "_currentLevel -2"},
      {R"({"_currentArea":2,"_currentLevel":1})", AreaKeys::Location3, 0, CharacterKeys::Woman,
       seeded, "_currentLevel 1"},
      {R"({"_currentCharacter":9})", AreaKeys::Location1, 0, CharacterKeys::Woman, seeded,
       "_currentCharacter 9"},
      {R"({"Progression":[]})", AreaKeys::Location1, 0, CharacterKeys::Woman, seeded, "missing"},
      {R"({"Progression":[{"Key":3,"_progress":0.5}]})",
       AreaKeys::Location1,
       0,
       CharacterKeys::Woman,
       {0, 1, 0, 0.5f, 0},
       "missing"},
      {R"({"Progression":[{"Key":0,"_progress":0.25},{"Key":1,"_progress":1},)"
       R"({"Key":0,"_progress":0.75},{"Key":2,"_progress":0},{"Key":3,"_progress":0},)"
       R"({"Key":4,"_progress":0}]})",
       AreaKeys::Location1,
       0,
       CharacterKeys::Woman,
       {0.25f, 1, 0, 0, 0},
       "duplicate"},
      {R"({"Progression":[{"Key":0,"_progress":0},{"Key":7,"_progress":1},{"Key":1,"_progress":1},)"
       R"({"Key":-1,"_progress":1},{"Key":2,"_progress":0},{"Key":3,"_progress":0},)"
       R"({"Key":4,"_progress":0}]})",
       AreaKeys::Location1, 0, CharacterKeys::Woman, seeded, "unknown character 7"},
      {R"({"Progression":[{"Key":4,"_progress":0},{"Key":3,"_progress":0},)"
       R"({"Key":2,"_progress":0.5},{"Key":1,"_progress":1},{"Key":0,"_progress":1}]})",
       AreaKeys::Location1,
       0,
       CharacterKeys::Woman,
       {1, 1, 0.5f, 0, 0},
       "order"},
      {nullptr, AreaKeys::Location1, 0, CharacterKeys::Woman, seeded, "progress of character 2"},
  };

  for (const auto& c : cases) {
    SCOPED_TRACE(c.loaded != nullptr ? c.loaded : "non-finite progress");
    // Needed for every case, since an overwrite changes only the fields it names and the rest
    // would carry over from the case before.
    storage->Reset();
    if (c.loaded != nullptr) {
      Overwrite(*storage, c.loaded);
    } else {
      storage->Progression[2].SetProgress(nan);
      storage->Progression[4].SetProgress(-inf);
    }
    // The log is cleared and the counter attached only now, so that whatever they show comes from
    // the repair and not from the preparation.
    runner.Log().Clear();
    const int counter = CountEvents();

    EXPECT_TRUE(storage->RepairForPlay(*library));

    EXPECT_EQ(storage->CurrentArea(), c.area);
    EXPECT_EQ(storage->CurrentLevel(), c.level);
    EXPECT_EQ(storage->CurrentCharacter(), c.character);
    std::vector<std::pair<CharacterKeys, float>> expected;
    for (std::size_t key = 0; key < c.progress.size(); ++key)
      expected.emplace_back(static_cast<CharacterKeys>(key), c.progress[key]);
    EXPECT_EQ(Entries(), expected);
    EXPECT_EQ(EventsSeen(counter), 0);
    // All repairs of one call share a single warning, even where several fields change, as with
    // area -1 and level 7.
    ASSERT_EQ(runner.Log().Entries().size(), 1u);
    EXPECT_EQ(runner.Log().Warnings().size(), 1u);
    EXPECT_NE(runner.Log().Entries()[0].message.find(c.named), std::string::npos)
        << runner.Log().Entries()[0].message;
    // Repaired progress is playable.
    EXPECT_FALSE(storage->RepairForPlay(*library));
  }
}

TEST_F(PersistentDataStorageRepair, PlayableProgressIsLeftAloneSilently) {
  // The last level of the last location; unlock progress beyond 1 and below 0 is playable.
  Overwrite(*storage, R"({"_currentArea":4,"_currentLevel":3,"_currentCharacter":3,)"
                      R"("Progression":[{"Key":0,"_progress":1},{"Key":1,"_progress":1.1},)"
                      R"({"Key":2,"_progress":-0.5},{"Key":3,"_progress":1},)"
                      R"({"Key":4,"_progress":0}],"ApplyLastSkin":true})");
  // Level 3 is the highest index among the 4 levels of Location5, the upper edge that has to pass
  // unchanged.
  const std::string loaded = State();
  runner.Log().Clear();

  EXPECT_FALSE(storage->RepairForPlay(*library));

  EXPECT_EQ(State(), loaded);
  EXPECT_TRUE(runner.Log().Entries().empty());
}

TEST_F(PersistentDataStorageRepair, LibraryWithoutTheLocationFailsAndChangesNothing) {
  // Now there is a single location, while area 3 is still one of the five valid keys. The area
  // itself needs no repair, so looking up its levels is what throws.
  Overwrite(*library, R"({"_areas":[{"Levels":[{}]}]})");
  // Character 8 would need a repair too. As State() must stay the same, the exception has to come
  // before any field is written.
  Overwrite(*storage, R"({"_currentArea":3,"_currentLevel":5,"_currentCharacter":8})");
  const std::string loaded = State();

  EXPECT_THROW((void)storage->RepairForPlay(*library), std::out_of_range);
  EXPECT_EQ(State(), loaded);
}

TEST_F(PersistentDataStorageRepair, ManyRepairsOfAKindAreCountedNotListed) {
  std::string json = R"({"_currentArea":9,"Progression":[)";
  // The keys run from 100 to 300099, none of them a known character. The first three are named in
  // the warning and 300000 - 3 = 299997 are only counted.
  for (int i = 0; i < 300000; ++i) json += R"({"Key":)" + std::to_string(100 + i) + "},";
  // The first entry of Key 0 is kept and the other four are duplicates: three are named and one is
  // counted.
  json += R"({"Key":0},{"Key":0},{"Key":0},{"Key":0},{"Key":0}]})";
  Overwrite(*storage, json);
  runner.Log().Clear();

  EXPECT_TRUE(storage->RepairForPlay(*library));

  ASSERT_EQ(runner.Log().Warnings().size(), 1u);
  const std::string line = runner.Log().Warnings()[0];
  // The length must not grow with the number of dropped entries, or a damaged file could flood the
  // log.
  EXPECT_LT(line.size(), 1000u) << line.substr(0, 2000);
  EXPECT_NE(line.find("_currentArea 9 is no location"), std::string::npos) << line;
  EXPECT_NE(line.find("unknown character 100 dropped; Progression entry of unknown character "
                      "101 dropped; Progression entry of unknown character 102 dropped and "
                      "299997 more like it"),
            std::string::npos)
      << line;
  EXPECT_NE(line.find("duplicate Progression entry of character 0 dropped and 1 more like it"),
            std::string::npos)
      << line;
  // One entry for character 0 is left, and the four missing characters are added to it.
  EXPECT_EQ(storage->Progression.size(), 5u);
}

TEST_F(PersistentDataStorage, AFolderNamedLikeTheFileIsMovedAsideAndTheNextSaveWorks) {
  // Puts a directory where the progress file belongs, so the path exists but cannot be read as a
  // file.
  std::filesystem::create_directories(File());
  storage->Reset();
  storage->SetCurrentLevel(2);

  EXPECT_FALSE(storage->LoadFromFile());
  EXPECT_EQ(storage->CurrentLevel(), 2);
  ASSERT_EQ(runner.Log().Errors().size(), 1u);
  EXPECT_NE(runner.Log().Errors()[0].find(File().string()), std::string::npos);
  EXPECT_TRUE(std::filesystem::is_directory(File().string() + ".bad"));

  // Moving the folder aside has freed the name, so an ordinary file can be written there.
  storage->SaveToFile(true);
  storage->Reset();
  ASSERT_TRUE(storage->LoadFromFile());
  EXPECT_EQ(storage->CurrentLevel(), 2);
  // Still only the error of the first load: the save and the second load have added none.
  EXPECT_EQ(runner.Log().Errors().size(), 1u);
}

}  // namespace
