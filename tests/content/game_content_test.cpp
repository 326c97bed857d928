/*
 * Checks the game's content as it is loaded from the default folder: locations and their levels,
 * plates, characters, starting progress and settings. The fixture loads everything afresh for each
 * test, which then reads the library and storage singletons that the load filled. Two further
 * tests go without the fixture, because they are about the folder itself: where it lies, and what
 * happens when it holds no data.
 */
#include "content/game_content.h"

#include <algorithm>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "TheGame/application_settings.h"
#include "TheGame/game_data_library.h"
#include "TheGame/persistent_data_storage.h"
#include "content/characters.h"
#include "content/weight_plate.h"
#include "engine/assets/object_template.h"
#include "engine/backend/headless_runner.h"
#include "engine/core/transform.h"
#include "engine/serialization/json_serializer.h"

using TheGame::AreaKeys;
using TheGame::CharacterKeys;

namespace {

class GameContent : public ::testing::Test {
 protected:
  Engine::HeadlessRunner runner;
  void SetUp() override { ASSERT_TRUE(Content::Load(Content::DefaultFolder())); }
};

TEST_F(GameContent, ShipsFiveLocationsWhoseLevelsGrowHeavier) {
  EXPECT_TRUE(runner.Log().Errors().empty());
  TheGame::GameDataLibrary& library = *TheGame::GameDataLibrary::Instance();
  // Carried over from one location to the next, so the first level of location 2 must outweigh the
  // last of location 1. Starting from 0, it also demands a positive weight on the very first
  // level.
  float previous = 0;
  for (int32_t key = 0; key < 5; ++key) {
    const TheGame::AreaDefinition area = library[static_cast<AreaKeys>(key)];
    ASSERT_TRUE(area.SkyboxMaterial) << key;
    EXPECT_TRUE(area.Icon) << key;
    EXPECT_GE(area.Levels.size(), 5u) << key;
    EXPECT_LE(area.Levels.size(), 10u) << key;
    for (const TheGame::LevelDefinition& level : area.Levels) {
      // Fatal, because the lines below go through the template's root.
      ASSERT_TRUE(level.LocationTemplate);
      ASSERT_TRUE(level.WeightTemplate);
      auto* plate = level.WeightTemplate->Root()->GetComponent<Content::WeightPlate>();
      ASSERT_NE(plate, nullptr);
      EXPECT_GT(plate->Kilograms, previous) << "every level is heavier than the one before";
      previous = plate->Kilograms;
    }
  }
}

// The bar lies on its plates: on every level the tallest disc reaches from the bar down to the
// stage it rests on, light plates too, so no barbell hangs in the air.
TEST_F(GameContent, EveryLevelsPlatesReachTheStageTheBarRestsOn) {
  TheGame::GameDataLibrary& library = *TheGame::GameDataLibrary::Instance();
  for (int32_t key = 0; key < 5; ++key)
    for (const TheGame::LevelDefinition& level : library[static_cast<AreaKeys>(key)].Levels) {
      ASSERT_TRUE(level.WeightTemplate);
      Engine::Transform* plate = level.WeightTemplate->Root()->GetTransform();
      float tallest = 0;
      // Looks at the plate's direct children named "Disc" and takes their y scale as the diameter,
      // so half of it is the reach below the bar: a disc 0.45 tall reaches down 0.225. A plate
      // with no disc leaves `tallest` at 0 and counts as reaching nowhere.
      for (int i = 0; i < plate->ChildCount(); ++i)
        if (plate->GetChild(i)->Name() == "Disc")
          tallest = std::max(tallest, plate->GetChild(i)->LocalScale().y);
      EXPECT_NEAR(tallest / 2, Content::kBarRestHeight, 0.01f) << level.WeightTemplate->Name();
    }
}

TEST_F(GameContent, ShipsFiveCharactersAndThinmanFirst) {
  TheGame::GameDataLibrary& library = *TheGame::GameDataLibrary::Instance();
  EXPECT_EQ(library.DefaultCharacter(), CharacterKeys::Thinman);
  for (int32_t key = 0; key < 5; ++key) {
    // The keys run from 0 to 4 without gaps, so counting through them visits each character once.
    const TheGame::CharacterDefinition character = library[static_cast<CharacterKeys>(key)];
    EXPECT_TRUE(character.Icon && character.IconBlack && character.AnimatorAsset &&
                character.AvatarAsset)
        << key;
  }
}

TEST_F(GameContent, ShippedProgressIsTheDefaultsSeedingAndSettingsAreTheDefaults) {
  TheGame::PersistentDataStorage& shipped = *TheGame::PersistentDataStorage::Instance();
  TheGame::PersistentDataStorage seeded;
  // Reset does the seeding, so a storage that is merely constructed would not be a fair
  // comparison.
  seeded.Reset();
  // Comparing the JSON covers every serialized field at once, so a field added later is checked
  // without touching this test.
  EXPECT_EQ(Engine::JsonSerializer::ToJson(shipped), Engine::JsonSerializer::ToJson(seeded));

  // The one authored difference: the game ships with the frame counter off.
  TheGame::ApplicationSettings fresh;
  // Made on the fresh copy, so every other setting must still match the defaults set in code.
  fresh.SetShowFps(false);
  auto* settings = TheGame::ApplicationSettings::Instance();
  ASSERT_NE(settings, nullptr);
  EXPECT_EQ(Engine::JsonSerializer::ToJson(*settings), Engine::JsonSerializer::ToJson(fresh));
}

// The game reads the copy beside its program (share/lifter beside bin/, the same layout in the
// build tree), never the source tree, so an installed or moved game finds its content.
TEST(GameContentFolder, IsTheCopyBesideTheProgram) {
  const std::filesystem::path folder = Content::DefaultFolder();
  EXPECT_EQ(folder.filename(), "lifter");
  EXPECT_EQ(folder.parent_path().filename(), "share");
  EXPECT_TRUE(std::filesystem::is_regular_file(folder / "data" / "game_data.asset.json"));
  // Not __FILE__: a compiler cache may make it relative to the build folder.
  const std::filesystem::path source =
      std::filesystem::path(LIFTER_TESTS_DIR).parent_path() / "content";
  const std::string shipped = (source / "data" / "game_data.asset.json").string();
  ASSERT_TRUE(std::filesystem::is_regular_file(shipped)) << shipped;
  // `equivalent` follows links, so a link back to the source tree would fail here. The size check
  // then ties the two separate files together as copies.
  EXPECT_FALSE(std::filesystem::equivalent(folder / "data" / "game_data.asset.json", shipped));
  EXPECT_EQ(std::filesystem::file_size(folder / "data" / "game_data.asset.json"),
            std::filesystem::file_size(shipped));
}

TEST(GameContentFolder, AFolderWithoutDataIsRefusedByName) {
  Engine::HeadlessRunner runner;
  const std::filesystem::path empty = runner.DataFolder() / "no-content";
  // The folder itself exists, so the load is refused for the missing data and not for a bad path.
  std::filesystem::create_directories(empty);
  EXPECT_FALSE(Content::Load(empty));
  // The message names the data folder inside the given one, which is the place that was searched.
  EXPECT_TRUE(runner.Log().Contains(Engine::LogLevel::Error,
                                    "No game data was found in " + (empty / "data").string()));
}

}  // namespace
