// The marks of the lifts: each location's floor as a tile map, chalk and sweat that paint the
// stage during a lift, and a clean stage on the next level.

#include "content/stage_marks.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <string_view>

#include "Corvane/UI/menu_base2.h"
#include "Corvane/VFX/decals_canvas.h"
#include "Corvane/VFX/make_tilemap_mask.h"
#include "Corvane/system_dependent_object_activator.h"
#include "TheGame/gameplay_manager.h"
#include "TheGame/on_game_loading.h"
#include "TheGame/roller.h"
#include "TheGame/tapper.h"
#include "content/game_content.h"
#include "content/level_scene.h"
#include "engine/assets/asset_database.h"
#include "engine/assets/object_template.h"
#include "engine/backend/headless_runner.h"
#include "engine/core/application.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/graphics/sprite_mask.h"
#include "engine/graphics/tilemap.h"

namespace {

using Status = TheGame::GameplayManager::GameplayStatus;

/// Fixture for `LiftMarks` and the stage floor: the game booted headless on the level scene.
class StageMarks : public ::testing::Test {
 protected:
  // The hooks are cleared first and the content loaded before they run, since the scene is built
  // from that content. The step after loading gives the new scene its first frame.
  void SetUp() override {
    Engine::Application::ClearStartupHooksForTesting();
    ASSERT_TRUE(Content::Load(Content::DefaultFolder()));
    TheGame::OnGameLoading::RegisterStartupHooks();
    Corvane::UI::MenuBase2::RegisterStartupHooks();
    Corvane::SystemDependentObjectActivator::RegisterStartupHooks();
    Engine::Application::RunStartupHooks();
    Content::RegisterLevelScene({}, [this](const Content::LevelSceneObjects& built) {
      level = built;
      // The callback runs again when the scene is reloaded. `level` then holds the new objects,
      // and the count proves that a rebuild took place.
      ++builds;
    });
    Engine::SceneManager::LoadSceneNow(Content::kLevelScene);
    runner.Step();
  }
  void TearDown() override { Engine::Application::ClearStartupHooksForTesting(); }

  // The default limit is 1800 frames, half a minute at 60 a second, as a wait may span a whole
  // phase of the lift.
  bool StepUntil(const std::function<bool()>& done, int limit = 1800) {
    for (int i = 0; i < limit && !done(); ++i) runner.Step();
    return done();
  }
  // One tap at a fixed point serves the whole lift: it starts it, stops the roller and feeds the
  // tapper.
  void Tap() {
    runner.PointerDown({30, 30});
    runner.Step();
    runner.PointerUp(Engine::Vector2{30, 30});
    runner.Step();
  }
  /// Plays the lift to its end, as a player who hits the green zone and taps fast.
  void Lift() {
    Tap();
    bool timing = false, tapping = false;
    // The listeners are added before the waits step any frames, so a start during a wait is not
    // missed.
    level.roller->OnStarted.AddListener([&] { timing = true; });
    level.tapper->OnStarted.AddListener([&] { tapping = true; });
    ASSERT_TRUE(StepUntil([&] { return timing; }));
    // The target lies 0.03 either side of the middle, which leaves room for the roller to move on
    // during the frame in which the tap lands.
    ASSERT_TRUE(StepUntil(
        [&] { return level.roller->Value() >= 0.47f && level.roller->Value() <= 0.53f; }));
    Tap();
    ASSERT_TRUE(StepUntil([&] { return tapping; }));
    // Each round takes six frames, two for the tap and four after it, so about ten taps a second.
    // The loop ends as soon as the game is no longer playing, whether won or lost, so the caller
    // must check the outcome.
    for (int i = 0; i < 300 && level.gameplay->GameStatus() == Status::Playing; ++i) {
      Tap();
      runner.Step(4);
    }
  }
  /// The first object named `name` in the active scene, or nullptr.
  static Engine::SceneObject* Named(std::string_view name) {
    // A `std::function`, because the lambda has to call itself. It looks at an object before its
    // children, so of two objects with the same name on one branch the upper one is found.
    const std::function<Engine::SceneObject*(Engine::Transform*)> search =
        [&](Engine::Transform* t) -> Engine::SceneObject* {
      if (t->GetSceneObject()->Name() == name) return t->GetSceneObject();
      for (int i = 0; i < t->ChildCount(); ++i)
        if (Engine::SceneObject* found = search(t->GetChild(i))) return found;
      return nullptr;
    };
    for (Engine::SceneObject* root : Engine::SceneManager::GetActiveScene()->GetRootObjects())
      if (Engine::SceneObject* found = search(root->GetTransform())) return found;
    return nullptr;
  }
  // Looked up anew on each call, because a reload replaces the stage together with its canvas.
  static Corvane::VFX::DecalsCanvas* Canvas() {
    Engine::SceneObject* stage = Named("Stage");
    return stage != nullptr ? stage->GetComponent<Corvane::VFX::DecalsCanvas>() : nullptr;
  }
  static int Marked(const Corvane::VFX::DecalsCanvas& canvas) {
    int count = 0;
    // The top byte of a texel is its alpha, so even a faint mark counts and only fully clear
    // texels are left out.
    for (uint32_t texel : canvas.CanvasTexture()->Pixels()) count += (texel >> 24) > 0 ? 1 : 0;
    return count;
  }

  Engine::HeadlessRunner runner;
  Content::LevelSceneObjects level;
  int builds = 0;
};

TEST_F(StageMarks, EachLocationHasAFloorTileMapOfItsOwnWithAMaskOverIt) {
  std::set<const Engine::Texture2D*> atlases;
  for (int location = 0; location < 5; ++location) {
    // Asset names count from 1 and locations from 0. The templates are read directly, so no level
    // has to be played to see its floor.
    auto* scenery = Engine::AssetDatabase::Find<Engine::ObjectTemplate>(
        "Location" + std::to_string(location + 1) + " Scenery");
    ASSERT_NE(scenery, nullptr);
    Engine::Transform* floor = scenery->Root()->GetTransform()->Find("Stage Floor");
    ASSERT_NE(floor, nullptr) << location;
    auto* map = floor->GetSceneObject()->GetComponent<Engine::Tilemap>();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->Size(), (Engine::Vector3Int{13, 1, 1}));
    // Thirteen cells run from 0 to 12, so cell 6 is the middle one and cell 0 an end.
    const Engine::Texture2D* atlas = map->GetSprite({6, 0, 0})->Texture.Get();
    ASSERT_NE(atlas, nullptr);
    atlases.insert(atlas);
    EXPECT_NE(map->GetSprite({0, 0, 0}), map->GetSprite({6, 0, 0}));  // shaped ends
    Engine::Transform* mask = floor->Find("Floor Mask");
    ASSERT_NE(mask, nullptr);
    // The mask must be made from the very map it lies over, hence the comparison of pointers.
    EXPECT_EQ(
        mask->GetSceneObject()->GetComponent<Corvane::VFX::MakeTilemapMask>()->TargetTilemap.Get(),
        map);
    EXPECT_NE(mask->GetSceneObject()->GetComponent<Engine::SpriteMask>(), nullptr);
  }
  // The set drops repeats: five locations give three atlases, so some locations share a floor.
  EXPECT_EQ(atlases.size(), 3u);  // planks, mats and stone
  EXPECT_NE(Content::FloorOfLocation(0), Content::FloorOfLocation(1));
  EXPECT_EQ(Content::FloorOfLocation(4), Content::StageFloor::Stone);
}

TEST_F(StageMarks, TheLevelsFloorIsMaskedOnItsFirstFrame) {
  runner.Step();
  Engine::SceneObject* mask = Named("Floor Mask");
  ASSERT_NE(mask, nullptr);
  const Engine::Sprite* shape = mask->GetComponent<Engine::SpriteMask>()->Sprite();
  ASSERT_NE(shape, nullptr);
  // Thirteen cells of 32 pixels, 416 in all: the mask spans the whole floor and not a single tile.
  EXPECT_EQ(shape->Texture->Width(), 13 * 32);
  EXPECT_EQ(shape->Texture->Height(), 32);
}

TEST_F(StageMarks, ALiftMarksTheStageAndTheNextLevelStartsClean) {
  Corvane::VFX::DecalsCanvas* canvas = Canvas();
  ASSERT_NE(canvas, nullptr);
  ASSERT_NE(canvas->CanvasTexture(), nullptr);
  // The count starts at zero, so every texel counted later comes from the lift.
  EXPECT_EQ(Marked(*canvas), 0);
  Lift();
  ASSERT_EQ(level.gameplay->GameStatus(), Status::Victory);
  runner.Step(120);  // the last drops land
  const int marked = Marked(*canvas);
  EXPECT_GT(marked, 200) << "chalk and sweat land on the stage";

  // This reference does not keep the texture alive and turns false once it is destroyed, which a
  // plain pointer could not show.
  const Engine::Ref<Engine::Texture2D> old(canvas->CanvasTexture());
  Engine::SceneManager::LoadSceneNow(Content::kLevelScene);
  runner.Step(2);
  // Without a second build, the clean canvas below would prove nothing.
  ASSERT_EQ(builds, 2);
  EXPECT_FALSE(old) << "the last level's marks went with its stage";
  // `canvas` belongs to the stage that was replaced and must not be used from here on.
  Corvane::VFX::DecalsCanvas* fresh = Canvas();
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(Marked(*fresh), 0);
  // GoogleTest evaluates the message only when the check fails, so `front()` is not called on an
  // empty list.
  EXPECT_TRUE(runner.Log().Errors().empty()) << runner.Log().Errors().front();
}

}  // namespace
