/*
 * Checks how the game data library is filled, found and read. Author overwrites a library from
 * JSON, turning asset names into references, and the tests then read entries by area or character
 * key. The rest covers Instance(), which looks for a single library among the loaded assets,
 * caches it, and throws when there is none or more than one. Assets live in the shared database,
 * so each test creates the ones it needs.
 */
#include "TheGame/game_data_library.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "TheGame/exceptions.h"
#include "engine/assets/asset_database.h"
#include "engine/backend/headless_runner.h"
#include "engine/core/exceptions.h"
#include "engine/core/lifetime.h"
#include "engine/serialization/json_serializer.h"

namespace {

using TheGame::AreaKeys;
using TheGame::CharacterKeys;

// The fixture has the same name as the class under test, so the tests spell that class out as
// TheGame::GameDataLibrary.
class GameDataLibrary : public ::testing::Test {
 protected:
  Engine::HeadlessRunner runner;

  static TheGame::GameDataLibrary* CreateLibrary(const std::string& name = "GameDataLibrary") {
    return Engine::AssetDatabase::Create<TheGame::GameDataLibrary>(name);
  }

  /// Fills the library as a designer's data file does: references are asset names.
  static void Author(TheGame::GameDataLibrary& library, const std::string& json) {
    // An asset must match in both name and class, so a reference never binds to an asset of the
    // wrong type that shares the name. An unmatched name gives null.
    const Engine::JsonReferences byName{
        [](const std::string& name, const Engine::ObjectClass& target) -> Engine::Object* {
          for (Engine::DataAsset* asset : Engine::AssetDatabase::All()) {
            if (asset->Name() == name && target.IsInstance(asset)) return asset;
          }
          return nullptr;
        }};
    const auto error = Engine::JsonSerializer::FromJsonOverwrite(json, library, &byName);
    // An empty result means success. A fatal assertion leaves only Author, so the calling test
    // still runs on after a failure here.
    ASSERT_EQ(error, std::nullopt) << *error;
  }

  // Turns the outcome into text, so that a lookup that wrongly succeeds shows up as a plain
  // mismatch against the expected message.
  static std::string InstanceError() {
    try {
      (void)TheGame::GameDataLibrary::Instance();
    } catch (const Engine::Exception& e) {
      return e.what();
    }
    return "no exception";
  }
};

// The plain use: the authored library, found through Instance() and read by key.
TEST_F(GameDataLibrary, InstanceReadsTheAuthoredLocationsAndCharacters) {
  auto* sky = Engine::AssetDatabase::Create<Engine::Material>("Gym sky");
  auto* scenery = Engine::AssetDatabase::Create<Engine::ObjectTemplate>("Gym", "Gym");
  auto* plate = Engine::AssetDatabase::Create<Engine::ObjectTemplate>("Plate 20", "Plate 20");
  auto* animator = Engine::AssetDatabase::Create<Engine::AnimatorController>("Strongman");
  TheGame::GameDataLibrary* library = CreateLibrary();
  // Entries are matched to keys by position: the four empty objects fill indices 0 to 3, so the
  // filled one is index 4, Location5 or Strongman. The default character is stored as its number,
  // and 1 is Woman.
  Author(*library, R"({"_areas":[{},{},{},{},{"SkyboxMaterial":"Gym sky","Levels":[
                        {"LocationTemplate":"Gym","WeightTemplate":"Plate 20"},{}]}],
                       "_characters":[{},{},{},{},{"AnimatorAsset":"Strongman"}],
                       "_defaultCharacter":1})");

  TheGame::GameDataLibrary* found = TheGame::GameDataLibrary::Instance();

  ASSERT_EQ(found, library);
  const TheGame::AreaDefinition fifth = (*found)[AreaKeys::Location5];
  EXPECT_EQ(fifth.SkyboxMaterial, sky);
  // Fatal, because the lines below index both levels.
  ASSERT_EQ(fifth.Levels.size(), 2u);
  EXPECT_EQ(fifth.Levels[0].LocationTemplate, scenery);
  EXPECT_EQ(fifth.Levels[0].WeightTemplate, plate);
  // An omitted field leaves its reference null, as in the empty second level.
  EXPECT_EQ(fifth.Levels[1].WeightTemplate, nullptr);
  EXPECT_TRUE((*found)[AreaKeys::Location4].Levels.empty());
  EXPECT_EQ((*found)[CharacterKeys::Strongman].AnimatorAsset, animator);
  EXPECT_EQ((*found)[CharacterKeys::PotBelly].AnimatorAsset, nullptr);
  EXPECT_EQ(found->DefaultCharacter(), CharacterKeys::Woman);
}

TEST_F(GameDataLibrary, NewLibraryHasFiveEmptyEntriesOfEachKindAndStartsWithThinman) {
  TheGame::GameDataLibrary* library = CreateLibrary();
  // The whole serialized state: five areas and five characters, each empty.
  EXPECT_EQ(Engine::JsonSerializer::ToJson(*library),
            R"({"_areas":[{"Levels":[]},{"Levels":[]},{"Levels":[]},{"Levels":[]},)"
            R"({"Levels":[]}],"_characters":[{},{},{},{},{}],"_defaultCharacter":0})");
  EXPECT_EQ(library->DefaultCharacter(), CharacterKeys::Thinman);
  EXPECT_EQ((*library)[AreaKeys::Location1].Icon, nullptr);
  EXPECT_EQ((*library)[CharacterKeys::Thinman].IconBlack, nullptr);
}

TEST_F(GameDataLibrary, KeysWithoutAnEntryAreOutOfRange) {
  TheGame::GameDataLibrary* library = CreateLibrary();
  // The arrays in the JSON replace the five default entries and can shorten them. Four areas leave
  // indices 0 to 3, so Location5 at index 4 has none; two characters leave only 0 and 1.
  Author(*library, R"({"_areas":[{},{},{},{}],"_characters":[{},{}]})");

  EXPECT_NO_THROW((void)(*library)[AreaKeys::Location4]);
  EXPECT_THROW((void)(*library)[AreaKeys::Location5], std::out_of_range);
  // A negative key must be refused too, not wrapped into some valid index.
  EXPECT_THROW((void)(*library)[static_cast<AreaKeys>(-1)], std::out_of_range);
  EXPECT_NO_THROW((void)(*library)[CharacterKeys::Woman]);
  EXPECT_THROW((void)(*library)[CharacterKeys::Blackman], std::out_of_range);
  EXPECT_THROW((void)(*library)[static_cast<CharacterKeys>(-1)], std::out_of_range);

  // A full library still refuses values beyond the enumerations.
  TheGame::GameDataLibrary full;
  // A new library has five entries of each kind, indices 0 to 4, so 5 is the first value past the
  // end.
  EXPECT_THROW((void)full[static_cast<AreaKeys>(5)], std::out_of_range);
  EXPECT_THROW((void)full[static_cast<CharacterKeys>(5)], std::out_of_range);
}

TEST_F(GameDataLibrary, IndexersReturnCopies) {
  auto* icon = Engine::AssetDatabase::Create<Engine::Sprite>("Icon");
  TheGame::GameDataLibrary* library = CreateLibrary();
  Author(*library, R"({"_areas":[{"Icon":"Icon","Levels":[{}]}],"_characters":[{"Icon":"Icon"}]})");

  TheGame::AreaDefinition area = (*library)[AreaKeys::Location1];
  area.Icon = nullptr;
  // The copy is deep enough to include the list of levels: clearing it here must not empty the one
  // in the library.
  area.Levels.clear();
  TheGame::CharacterDefinition character = (*library)[CharacterKeys::Thinman];
  character.Icon = nullptr;

  EXPECT_EQ((*library)[AreaKeys::Location1].Icon, icon);
  EXPECT_EQ((*library)[AreaKeys::Location1].Levels.size(), 1u);
  EXPECT_EQ((*library)[CharacterKeys::Thinman].Icon, icon);
}

TEST_F(GameDataLibrary, InstanceIsTheSameObjectOnEveryCall) {
  TheGame::GameDataLibrary* library = CreateLibrary();
  // This call fills the cache while only one library exists. With the second already loaded, the
  // same lookup would throw.
  EXPECT_EQ(TheGame::GameDataLibrary::Instance(), library);
  // The cached asset is kept while it lives, even once a second one is loaded.
  CreateLibrary("Second");
  EXPECT_EQ(TheGame::GameDataLibrary::Instance(), library);
}

TEST_F(GameDataLibrary, InstanceFailsWithoutExactlyOneLibraryUntilThereIsOne) {
  EXPECT_EQ(InstanceError(), TheGame::Exceptions::GameDataLibraryMustBeUnique);
  // Asked twice to show that a failed lookup leaves nothing behind that changes the next answer.
  EXPECT_EQ(InstanceError(), TheGame::Exceptions::GameDataLibraryMustBeUnique);

  TheGame::GameDataLibrary* first = CreateLibrary("First");
  TheGame::GameDataLibrary* second = CreateLibrary("Second");
  EXPECT_EQ(InstanceError(), TheGame::Exceptions::GameDataLibraryMustBeUnique);

  // Removes the library at once, so the second is the only one left within the same frame.
  Engine::DestroyImmediate(first);
  EXPECT_EQ(TheGame::GameDataLibrary::Instance(), second);
}

TEST_F(GameDataLibrary, DestroyedCachedLibraryIsLookedUpAgain) {
  TheGame::GameDataLibrary* first = CreateLibrary("First");
  ASSERT_EQ(TheGame::GameDataLibrary::Instance(), first);

  Engine::Destroy(first);  // still resolves until the end of the frame, but is on its way out
  TheGame::GameDataLibrary* second = CreateLibrary("Second");
  // The dying library is neither returned from the cache nor counted as a second one, which would
  // have made the lookup throw.
  EXPECT_EQ(TheGame::GameDataLibrary::Instance(), second);
}

}  // namespace
