// The level holds up on a phone held upright and on a desktop: the lift stays in view and the
// skill bars sit below the lifter's feet, clear of the lift.

#include <string>

#include <gtest/gtest.h>

#include "TheGame/persistent_data_storage.h"
#include "TheGame/roller.h"
#include "content/characters.h"
#include "content/game_content.h"
#include "content/level_scene.h"
#include "engine/backend/headless_runner.h"
#include "engine/graphics/camera.h"
#include "engine/ui/rect_transform.h"

namespace {

struct ScreenCase {
  const char* name;
  int width;
  int height;
};

class LevelFraming : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(LevelFraming, TheLiftStaysInViewAboveTheBars) {
  const ScreenCase& c = GetParam();
  Engine::HeadlessRunner runner(Engine::HeadlessOptions{.width = c.width, .height = c.height});
  ASSERT_TRUE(Content::Load(Content::DefaultFolder()));
  TheGame::PersistentDataStorage::Instance()->Reset();
  runner.CreateScene("Level");
  const Content::LevelSceneObjects level =
      Content::BuildLevelScene(*Engine::SceneManager::GetActiveScene());
  runner.Step(2);
  const Engine::Camera* camera = Engine::Camera::Main();
  ASSERT_NE(camera, nullptr);

  // The lift's extent: the plates' outer edges, the feet, and the bar pressed overhead.
  float lowestLiftY = 1e9f;
  for (const Engine::Vector3 world :
       {Engine::Vector3{-1.3f, 0, 0}, Engine::Vector3{1.3f, 0, 0}, Engine::Vector3{0, 2.5f, 0},
        Engine::Vector3{-1.3f, 2.4f, 0}, Engine::Vector3{1.3f, 2.4f, 0}}) {
    const Engine::Vector3 screen = camera->WorldToScreenPoint(world);
    EXPECT_GE(screen.x, 0) << c.name;
    EXPECT_LE(screen.x, c.width) << c.name;
    EXPECT_GE(screen.y, 0) << c.name;
    EXPECT_LE(screen.y, c.height) << c.name;
    lowestLiftY = std::min(lowestLiftY, screen.y);
  }
  // The timing bar's track, which opens during the lift, lies below the feet.
  level.roller->StartRoller();
  runner.Step(30);
  Engine::RectTransform* bar = nullptr;
  for (Engine::SceneObject* root : Engine::SceneManager::GetActiveScene()->GetRootObjects())
    if (root->Name() == "Canvas")
      if (Engine::Transform* found = root->GetTransform()->Find("Timing Bar"))
        bar = Engine::RectTransform::Of(found->Find("Bar"));
  ASSERT_NE(bar, nullptr);
  const Engine::LayoutRect track = bar->ScreenRect();
  EXPECT_GT(track.width, c.width * 0.3f) << c.name << ": readable";
  EXPECT_LE(track.x + track.width, c.width) << c.name;
  EXPECT_GE(track.x, 0) << c.name;
  EXPECT_LT(track.y + track.height, lowestLiftY) << c.name << ": below the lifter's feet";
}

INSTANTIATE_TEST_SUITE_P(Screens, LevelFraming,
                         ::testing::Values(ScreenCase{"desktop", 1280, 720},
                                           ScreenCase{"phone upright", 720, 1280},
                                           ScreenCase{"tall phone upright", 1080, 2340},
                                           ScreenCase{"phone on its side", 2340, 1080}),
                         [](const auto& info) {
                           std::string name = info.param.name;
                           for (char& ch : name)
                             if (ch == ' ') ch = '_';
                           return name;
                         });

}  // namespace
