/*
 * Checks that the level manager builds the saved level into the scene and that a win advances and
 * saves the progress. The fixture authors five locations and registers a scene builder; LoadLevel
 * then runs that builder, and the manager places scenery and plates for the area and level held in
 * the storage. NextLevel works only on the storage: it moves to the next level or location,
 * rewards a character and writes the file, and nothing new appears until the scene is loaded
 * again. Storage and library are assets, so they outlast a scene reload, while the scene pointers
 * are set afresh by it.
 */
#include "TheGame/level_manager.h"

#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "TheGame/game_data_library.h"
#include "TheGame/gameplay_manager.h"
#include "TheGame/persistent_data_storage.h"
#include "engine/assets/asset_database.h"
#include "engine/assets/asset_files.h"
#include "engine/assets/object_template.h"
#include "engine/backend/headless_runner.h"
#include "engine/core/exceptions.h"
#include "engine/core/lifetime.h"
#include "engine/core/scene.h"
#include "engine/graphics/material.h"
#include "engine/graphics/render_settings.h"
#include "engine/serialization/json_serializer.h"
#include "support/files.h"

namespace {

using ::testing::ElementsAre;
using TheGame::AreaKeys;

/// Where the level scene puts the barbell's ends and the scenery parent.
constexpr Engine::Vector3 kSceneryRoot{100, 0, 0};
// The parents stand away from the origin, so a template placed in the wrong space ends up at a
// visibly different position.
constexpr Engine::Vector3 kBarbell{0, 10, 0};
constexpr Engine::Vector3 kLeftEnd{-5, 0, 0};  // under the barbell
constexpr Engine::Vector3 kRightEnd{5, 0, 0};
/// Where the templates were authored.
constexpr Engine::Vector3 kSceneryPlace{3, 4, 0};
constexpr Engine::Vector3 kPlatePlace{0.5f, 0, 0};

// Assets are made once per test in the constructor, the scene objects on each load in Build.
class LevelManager : public ::testing::Test {
 protected:
  LevelManager() {
    sky["Gym sky"] = Engine::AssetDatabase::Create<Engine::Material>("Gym sky");
    sky["Park sky"] = Engine::AssetDatabase::Create<Engine::Material>("Park sky");
    for (const char* name : {"Scenery A", "Scenery B", "Scenery C", "Scenery D"})
      Template(name, kSceneryPlace);
    for (const char* name : {"Plate A", "Plate B", "Plate C", "Plate E"})
      Template(name, kPlatePlace);
    // Location1 and Location2 have two full levels each, except that D has no plate and E no
    // scenery; Location3 has three empty levels and Location4 none at all.
    Author(R"({"_areas":[
        {"SkyboxMaterial":"Gym sky","Levels":[
            {"LocationTemplate":"Scenery A","WeightTemplate":"Plate A"},
            {"LocationTemplate":"Scenery B","WeightTemplate":"Plate B"}]},
        {"SkyboxMaterial":"Park sky","Levels":[
            {"LocationTemplate":"Scenery C","WeightTemplate":"Plate C"},
            {"LocationTemplate":"Scenery D"}]},
        {"Levels":[{},{},{}]},
        {"SkyboxMaterial":"Park sky","Levels":[]},
        {"Levels":[{"WeightTemplate":"Plate E"}]}]})");
    // Starts at the first level of Location1, which the tests that load without calling Progress
    // rely on.
    storage->Reset();
    // Only stores the builder. Nothing is built until a test loads the scene, so it can set the
    // progress first.
    Engine::SceneManager::RegisterScene(kScene, [this](Engine::Scene& scene) { Build(scene); });
  }
  // The runner's shutdown drops the scene registry, so the builder that points at this
  // fixture goes with the run and needs no undoing here.

  static constexpr const char* kScene = "LevelManager level";

  /// The level scene: the scenery parent, the barbell with its two ends, and the level object
  /// whose victory advances the progress.
  void Build(Engine::Scene& scene) {
    // Each load overwrites the fixture's pointers, since the objects of the scene before are gone.
    sceneryRoot = scene.CreateObject("Scenery root")->GetTransform();
    sceneryRoot->SetLocalPosition(kSceneryRoot);
    Engine::Transform* barbell = scene.CreateObject("Barbell")->GetTransform();
    barbell->SetLocalPosition(kBarbell);
    leftEnd = Engine::SceneObject::Create("Left end", barbell)->GetTransform();
    leftEnd->SetLocalPosition(kLeftEnd);
    rightEnd = Engine::SceneObject::Create("Right end", barbell)->GetTransform();
    rightEnd->SetLocalPosition(kRightEnd);
    Engine::SceneObject* level = scene.CreateObject("Level");
    gameplay = level->AddComponent<TheGame::GameplayManager>();
    manager = level->AddComponent<TheGame::LevelManager>();
    // The roots are assigned after the component is added, so the level can be built only after
    // this function has set them, later in the load.
    manager->LocationRoot = sceneryRoot;
    manager->LeftWeightRoot = leftEnd;
    manager->RightWeightRoot = rightEnd;
    // This is the one link from the game status to the progress: a victory calls NextLevel.
    gameplay->OnVictory.AddListener(manager, &TheGame::LevelManager::NextLevel);
  }

  void LoadLevel() { Engine::SceneManager::LoadSceneNow(kScene); }

  /// A level manager that does not build at creation, for the progress operations alone.
  TheGame::LevelManager* IdleManager() {
    Engine::SceneObject* object = runner.CreateScene()->CreateObject("Idle level");
    // Keeps the manager from building on creation; its roots are unset, which NextLevel does not
    // mind.
    object->SetActive(false);
    return object->AddComponent<TheGame::LevelManager>();
  }

  static Engine::ObjectTemplate* Template(const std::string& name, Engine::Vector3 place) {
    // The database takes over the template and returns it as a more general type. The cast is
    // valid because the object was created as an ObjectTemplate on the next line.
    auto* added = static_cast<Engine::ObjectTemplate*>(
        Engine::AssetDatabase::Add(std::make_unique<Engine::ObjectTemplate>(name)));
    added->Root()->GetTransform()->SetLocalPosition(place);
    return added;
  }

  void Author(const std::string& json) {
    const Engine::JsonReferences byName{&Engine::AssetFiles::FindByName};
    const auto error = Engine::JsonSerializer::FromJsonOverwrite(json, *library, &byName);
    ASSERT_EQ(error, std::nullopt) << *error;
  }

  // The setters raise the storage's change events, so a test that records events has to clear its
  // record afterwards.
  void Progress(AreaKeys area, int32_t level) {
    storage->SetCurrentArea(area);
    storage->SetCurrentLevel(level);
  }

  /// Names of the live children of `root`, leaving out those being destroyed.
  static std::vector<std::string> Children(const Engine::Transform* root) {
    std::vector<std::string> names;
    const Engine::SceneObject* owner = root->GetSceneObject();
    for (std::size_t i = 0; i < owner->ChildCount(); ++i) {
      // A destroyed object remains a child until the end of the frame, so ChildCount alone would
      // still count it.
      if (!owner->Child(i)->IsBeingDestroyed()) names.push_back(owner->Child(i)->Name());
    }
    return names;
  }

  [[nodiscard]] std::filesystem::path SavedFile() const {
    return runner.DataFolder() / TheGame::PersistentDataStorage::FileName;
  }
  /// The progress as a compact save writes it.
  [[nodiscard]] std::string CompactSave() const {
    // A saved file starts with a byte order mark before the JSON, so comparing raw bytes has to
    // include it.
    return std::string(test::kBom) + Engine::JsonSerializer::ToJson(*storage);
  }

  Engine::HeadlessRunner runner;
  // Members are initialised in the order they are declared, so the assets must stay below the
  // runner whose engine they are created in.
  TheGame::GameDataLibrary* library =
      Engine::AssetDatabase::Create<TheGame::GameDataLibrary>("Game Data");
  TheGame::PersistentDataStorage* storage =
      Engine::AssetDatabase::Create<TheGame::PersistentDataStorage>("Progress");
  std::map<std::string, Engine::Material*> sky;
  Engine::Transform* sceneryRoot = nullptr;
  Engine::Transform* leftEnd = nullptr;
  Engine::Transform* rightEnd = nullptr;
  TheGame::GameplayManager* gameplay = nullptr;
  TheGame::LevelManager* manager = nullptr;
};

// The plain use: loading the level scene builds the saved level; the scenery keeps its authored
// world placement, each plate sits at its authored offset from its end of the barbell.
TEST_F(LevelManager, LevelSceneBuildsTheSavedLevelAtCreation) {
  Progress(AreaKeys::Location1, 1);

  LoadLevel();

  EXPECT_EQ(Engine::RenderSettings::Skybox(), sky["Gym sky"]);
  ASSERT_THAT(Children(sceneryRoot), ElementsAre("Scenery B"));
  ASSERT_THAT(Children(leftEnd), ElementsAre("Plate B"));
  ASSERT_THAT(Children(rightEnd), ElementsAre("Plate B"));
  // The scenery keeps its world position (3, 4, 0) under a parent at x = 100, so its local x
  // becomes -97. Plates do the opposite and keep their local offset.
  EXPECT_EQ(sceneryRoot->GetChild(0)->Position(), kSceneryPlace);
  EXPECT_EQ(leftEnd->GetChild(0)->LocalPosition(), kPlatePlace);
  // (0, 10, 0) + (-5, 0, 0) + (0.5, 0, 0) = (-4.5, 10, 0). The right plate comes to (5.5, 10, 0):
  // the offset is not mirrored.
  EXPECT_EQ(leftEnd->GetChild(0)->Position(), kBarbell + kLeftEnd + kPlatePlace);
  EXPECT_EQ(rightEnd->GetChild(0)->Position(), kBarbell + kRightEnd + kPlatePlace);
}

TEST_F(LevelManager, LevelsWithoutATemplatePlaceNothingForIt) {
  struct Case {
    AreaKeys area;
    int32_t level;
    std::vector<std::string> scenery;
    std::vector<std::string> plate;  // on each end
  };
  const std::vector<Case> cases = {
      {AreaKeys::Location1, 0, {"Scenery A"}, {"Plate A"}},
      {AreaKeys::Location2, 1, {"Scenery D"}, {}},
      {AreaKeys::Location5, 0, {}, {"Plate E"}},
      {AreaKeys::Location3, 2, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("location " + std::to_string(static_cast<int>(c.area)) + " level " +
                 std::to_string(c.level));
    Progress(c.area, c.level);
    // Each load brings new roots, so nothing placed by the case before can be counted here.
    LoadLevel();
    EXPECT_EQ(Children(sceneryRoot), c.scenery);
    EXPECT_EQ(Children(leftEnd), c.plate);
    EXPECT_EQ(Children(rightEnd), c.plate);
  }
}

TEST_F(LevelManager, BuildingTwiceInOneFrameLeavesOneLevelAfterTheFrame) {
  Progress(AreaKeys::Location1, 0);
  LoadLevel();
  // A Ref compares equal to null once its object is destroyed, which a raw pointer could not show.
  const Engine::Ref<Engine::SceneObject> first = sceneryRoot->GetChild(0)->GetSceneObject();

  manager->BuildCurrentLevel();
  manager->BuildCurrentLevel();
  // One scenery from the load and one from each build. Each build marks the one before it for
  // destruction but does not remove it at once.
  EXPECT_EQ(sceneryRoot->ChildCount(), 3);  // the older two go at the end of the frame
  runner.Step(1, 0.5f);

  EXPECT_EQ(first, nullptr);
  EXPECT_EQ(sceneryRoot->ChildCount(), 1);
  EXPECT_EQ(leftEnd->ChildCount(), 1);
  EXPECT_EQ(rightEnd->ChildCount(), 1);
  EXPECT_THAT(Children(sceneryRoot), ElementsAre("Scenery A"));
}

TEST_F(LevelManager, CopyBuildsItsOwnLevelAndLeavesTheOriginalsAlone) {
  LoadLevel();
  Engine::SceneObject* builder = Engine::SceneObject::Create("Second builder");
  // Inactive until its roots are set, because activation is what makes it build.
  builder->SetActive(false);
  auto* second = builder->AddComponent<TheGame::LevelManager>();
  second->LocationRoot = sceneryRoot;
  second->LeftWeightRoot = leftEnd;
  second->RightWeightRoot = rightEnd;
  builder->SetActive(true);

  // The copy is made from an active manager, so it builds at once, using the same roots as its
  // original.
  Engine::Instantiate(*second);
  runner.Step(1, 0.5f);

  // One level each from the scene's manager, the second and the copy. A manager destroys only what
  // it built itself; a copy that took over its original's objects would leave fewer than three.
  EXPECT_THAT(Children(sceneryRoot), ElementsAre("Scenery A", "Scenery A", "Scenery A"));
  EXPECT_THAT(Children(leftEnd), ElementsAre("Plate A", "Plate A", "Plate A"));
}

TEST_F(LevelManager, BrokenLevelFailsAfterTheSkyIsSetAndTheOldLevelIsDestroyed) {
  Progress(AreaKeys::Location1, 0);
  LoadLevel();
  {
    SCOPED_TRACE("level index outside the location");
    // Location2 has levels 0 and 1, so 2 is the first index past its end.
    Progress(AreaKeys::Location2, 2);
    EXPECT_THROW(manager->BuildCurrentLevel(), std::out_of_range);
    runner.Step(1, 0.5f);
    EXPECT_EQ(Engine::RenderSettings::Skybox(), sky["Park sky"]);
    // The old level is already gone when the index is found to be bad, so a failed build leaves
    // the roots empty.
    EXPECT_EQ(sceneryRoot->ChildCount(), 0);
    EXPECT_EQ(leftEnd->ChildCount(), 0);
    EXPECT_EQ(rightEnd->ChildCount(), 0);
  }
  {
    SCOPED_TRACE("a location without levels");
    Progress(AreaKeys::Location1, 1);
    // A good build in between puts the other sky and a level in place, so the checks below can
    // only pass if the failing build changed both.
    manager->BuildCurrentLevel();
    Progress(AreaKeys::Location4, 0);
    // A location with an empty list fails differently from a bad index: a null reference, not
    // out_of_range.
    EXPECT_THROW(manager->BuildCurrentLevel(), Engine::NullReferenceException);
    runner.Step(1, 0.5f);
    EXPECT_EQ(Engine::RenderSettings::Skybox(), sky["Park sky"]);
    EXPECT_EQ(sceneryRoot->ChildCount(), 0);
    EXPECT_EQ(leftEnd->ChildCount(), 0);
  }
}

TEST_F(LevelManager, NextLevelMovesThroughTheLevelsThenTheLocationsAndSaves) {
  struct Case {
    AreaKeys area;
    int32_t level;
    AreaKeys nextArea;
    int32_t nextLevel;
    std::vector<std::string> events;
  };
  // Areas appear in the events by value, so Location4 is "area 3". Leaving level 2 of Location3,
  // which has three levels, gives the area event first and the reset to level 0 after it.
  const std::vector<Case> cases = {
      {AreaKeys::Location3, 1, AreaKeys::Location3, 2, {"level 2"}},
      // The location is stored first: its listeners still read the old level.
      {AreaKeys::Location3, 2, AreaKeys::Location4, 0, {"area 3 at level 2", "level 0"}},
      {AreaKeys::Location1, 1, AreaKeys::Location2, 0, {"area 1 at level 1", "level 0"}},
      // The very last level is played again.
      {AreaKeys::Location5, 0, AreaKeys::Location5, 0, {}},
  };
  TheGame::LevelManager* levels = IdleManager();
  std::vector<std::string> events;
  storage->OnCurrentAreaChange.AddListener([&](AreaKeys area) {
    events.push_back("area " + std::to_string(static_cast<int>(area)) + " at level " +
                     std::to_string(storage->CurrentLevel()));
  });
  storage->OnCurrentLevelChange.AddListener(
      [&](int32_t level) { events.push_back("level " + std::to_string(level)); });
  for (const Case& c : cases) {
    SCOPED_TRACE("location " + std::to_string(static_cast<int>(c.area)) + " level " +
                 std::to_string(c.level));
    // Removes the file of the case before, so the file read below must come from this win. The
    // replayed last level changes no position but still has to save.
    std::filesystem::remove(SavedFile());
    Progress(c.area, c.level);
    // Drops the events that Progress has just raised.
    events.clear();

    levels->NextLevel();

    EXPECT_EQ(storage->CurrentArea(), c.nextArea);
    EXPECT_EQ(storage->CurrentLevel(), c.nextLevel);
    EXPECT_EQ(events, c.events);
    EXPECT_EQ(test::ReadBytes(SavedFile()), CompactSave());
  }
}

TEST_F(LevelManager, NextLevelRewardsOnlyTheFirstLockedCharacter) {
  struct Case {
    std::vector<float> before;
    bool applyLastSkinBefore;
    std::vector<float> after;
    bool applyLastSkinAfter;
  };
  // A character counts as unlocked from 1 upwards, and a win adds 0.1 to the first one below that.
  // In the first row 0.95 becomes 1.05, and the third character stays at 0. In the last row nobody
  // is locked, so nothing changes.
  const std::vector<Case> cases = {
      {{1, 0.95f, 0}, false, {1, 1.05f, 0}, true},  // unlocks, no clamp
      {{1, 0.3f, 0}, false, {1, 0.4f, 0}, false},
      {{1, 0.3f, 0}, true, {1, 0.4f, 0}, true},  // a pending skin stays pending
      {{1, 1, 1.5f}, false, {1, 1, 1.5f}, false},
  };
  Progress(AreaKeys::Location5, 0);  // the last level: every win replays it
  TheGame::LevelManager* levels = IdleManager();
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.before));
    storage->Progression.clear();
    std::vector<int> changes(c.before.size(), 0);
    for (std::size_t i = 0; i < c.before.size(); ++i) {
      TheGame::CharacterProgress& entry = storage->Progression.emplace_back();
      entry.Key = static_cast<TheGame::CharacterKeys>(i);
      entry.SetProgress(c.before[i]);
      // Added after the starting value is set, so only changes made by NextLevel are counted.
      entry.OnProgressChange.AddListener(
          [&changes, i](TheGame::CharacterKeys, float) { ++changes[i]; });
    }
    storage->ApplyLastSkin = c.applyLastSkinBefore;

    levels->NextLevel();

    std::vector<float> after;
    for (const TheGame::CharacterProgress& entry : storage->Progression)
      after.push_back(entry.Progress());
    // Compared as floats within rounding, since 0.3 + 0.1 need not give exactly the nearest float
    // to 0.4.
    EXPECT_THAT(after, ::testing::Pointwise(::testing::FloatEq(), c.after));
    EXPECT_EQ(storage->ApplyLastSkin, c.applyLastSkinAfter);
    int total = 0;
    for (int n : changes) total += n;
    // At most one entry may change, and only once; a win with all characters unlocked must raise
    // no event.
    EXPECT_EQ(total, c.before == c.after ? 0 : 1);
  }
}

TEST_F(LevelManager, TenthWinUnlocksTheNextCharacterIn32BitArithmetic) {
  Progress(AreaKeys::Location5, 0);
  TheGame::LevelManager* levels = IdleManager();
  ASSERT_EQ(storage->Progression[1].Progress(), 0.0f);

  // Nine additions of 0.1 come to about 0.9, still locked.
  for (int win = 1; win <= 9; ++win) levels->NextLevel();
  EXPECT_LT(storage->Progression[1].Progress(), 1.0f);
  EXPECT_FALSE(storage->ApplyLastSkin);
  levels->NextLevel();

  // The exact comparison is deliberate. Ten float additions of 0.1 end one step above 1, so the
  // tenth win unlocks. Summed in double they end at 0.9999999999999999, and an eleventh win would
  // be needed.
  EXPECT_EQ(storage->Progression[1].Progress(), std::nextafter(1.0f, 2.0f));  // 1.0000001
  EXPECT_TRUE(storage->ApplyLastSkin);
  // What goes beyond 1 is not passed on to the next character.
  EXPECT_EQ(storage->Progression[2].Progress(), 0.0f);
  levels->NextLevel();  // the eleventh goes to the next character
  EXPECT_FLOAT_EQ(storage->Progression[2].Progress(), 0.1f);
}

TEST_F(LevelManager, NextLevelInALocationWithoutLevelsChangesNothing) {
  Progress(AreaKeys::Location4, 0);
  // Takes the whole serialized state, so a reward given before the failure would show up as well
  // as a moved level.
  const std::string before = Engine::JsonSerializer::ToJson(*storage);

  EXPECT_THROW(IdleManager()->NextLevel(), Engine::NullReferenceException);

  EXPECT_EQ(Engine::JsonSerializer::ToJson(*storage), before);
  EXPECT_FALSE(std::filesystem::exists(SavedFile()));
}

// Each win saves the progress that the next load of the level scene builds, across the border
// between two locations and through a restart that reads the saved file.
TEST_F(LevelManager, WinsInARowBuildTheSavedLevelsAfterEachReload) {
  struct Built {
    Engine::Material* sky;
    std::vector<std::string> scenery;
    std::vector<std::string> plate;
  };
  // Indexed by the number of wins: two levels of Location1, then two of Location2. The last has no
  // plate.
  const std::vector<Built> expected = {
      {sky["Gym sky"], {"Scenery A"}, {"Plate A"}},
      {sky["Gym sky"], {"Scenery B"}, {"Plate B"}},
      {sky["Park sky"], {"Scenery C"}, {"Plate C"}},
      {sky["Park sky"], {"Scenery D"}, {}},
  };
  const auto expectBuilt = [&](const Built& built) {
    EXPECT_EQ(Engine::RenderSettings::Skybox(), built.sky);
    EXPECT_EQ(Children(sceneryRoot), built.scenery);
    EXPECT_EQ(Children(leftEnd), built.plate);
    EXPECT_EQ(Children(rightEnd), built.plate);
  };
  LoadLevel();
  expectBuilt(expected[0]);

  for (std::size_t win = 1; win < expected.size(); ++win) {
    SCOPED_TRACE("after win " + std::to_string(win));
    // Each reload makes a new manager that waits for the start, so Victory is a real change every
    // time; setting it twice on one manager would raise nothing.
    gameplay->SetGameStatus(TheGame::GameplayManager::GameplayStatus::Victory);
    EXPECT_EQ(test::ReadBytes(SavedFile()), CompactSave());
    // Unlike LoadSceneNow, this only asks for the load, which takes place during the step below.
    Engine::SceneManager::LoadScene(kScene);  // the retry control
    runner.Step(1, 0.5f);
    expectBuilt(expected[win]);
  }
  // Three wins of 0.1 each went to the second character, and the reloads in between did not reset
  // them.
  EXPECT_FLOAT_EQ(storage->Progression[1].Progress(), 0.3f);

  // The next run starts from the file.
  storage->Reset();
  // The storage was reset in memory just before, so the level built next can come only from the
  // file.
  ASSERT_TRUE(storage->LoadFromFile());
  LoadLevel();
  expectBuilt(expected.back());
}

}  // namespace
