// The soft view behind the pause and settings screens.

#include "content/menu_backdrop.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "Corvane/UI/menu_base2.h"
#include "Corvane/system_dependent_object_activator.h"
#include "TheGame/gameplay_manager.h"
#include "TheGame/on_game_loading.h"
#include "content/game_content.h"
#include "content/level_scene.h"
#include "engine/assets/asset_database.h"
#include "engine/backend/headless_runner.h"
#include "engine/core/application.h"
#include "engine/core/transform.h"
#include "engine/graphics/camera.h"
#include "engine/ui/graphic.h"

namespace {

/// Fixture for `MenuBackdrop`: the game booted headless on the level scene, rendering.
class MenuBackdrop : public ::testing::Test {
 protected:
  // A failed load ends the setup with a fatal failure, and the test body is then skipped, so no
  // test uses an unset `level`.
  void SetUp() override {
    Engine::Application::ClearStartupHooksForTesting();
    ASSERT_TRUE(Content::Load(Content::DefaultFolder()));
    TheGame::OnGameLoading::RegisterStartupHooks();
    Corvane::UI::MenuBase2::RegisterStartupHooks();
    Corvane::SystemDependentObjectActivator::RegisterStartupHooks();
    Engine::Application::RunStartupHooks();
    // Registered before the load below, because the callback is what fills `level` with the
    // objects that the tests reach for.
    Content::RegisterLevelScene({},
                                [this](const Content::LevelSceneObjects& built) { level = built; });
    Engine::SceneManager::LoadSceneNow(Content::kLevelScene);
    runner.Step(5);
  }
  void TearDown() override { Engine::Application::ClearStartupHooksForTesting(); }

  // Looks the texture up by name at each call and dereferences the result, so the asset must exist
  // by then.
  static Engine::RenderTexture& Backdrop() {
    return *Engine::AssetDatabase::Find<Engine::RenderTexture>(Content::kMenuBackdropTexture);
  }
  /// The energy of the colour steps between horizontal neighbours: a blur spreads each step over
  /// several texels, which lowers it.
  static long Roughness(const Engine::Texture2D& picture) {
    long sum = 0;
    const auto pixels = picture.Pixels();
    for (int y = 0; y < picture.Height(); ++y)
      for (int x = 1; x < picture.Width(); ++x) {
        // Each texel is compared with its left neighbour, which is why x starts at 1; steps across
        // the end of a row do not count.
        const uint32_t a = pixels[static_cast<std::size_t>(y * picture.Width() + x - 1)];
        const uint32_t b = pixels[static_cast<std::size_t>(y * picture.Width() + x)];
        // Shifts 0, 8 and 16 cover the three low bytes; the top byte is left out.
        for (int shift = 0; shift < 24; shift += 8) {
          const long step =
              static_cast<long>((a >> shift) & 255) - static_cast<long>((b >> shift) & 255);
          // Squaring is what makes spreading count: one step of 100 adds 10000, while the same
          // change as four steps of 25 adds 4 * 625 = 2500.
          sum += step * step;
        }
      }
    return sum;
  }

  // Rendering is on because the tests read pixels. No size is given, so the quarter sizes expected
  // below rest on a default of 1280 by 720.
  Engine::HeadlessRunner runner{Engine::HeadlessOptions{.render = true}};
  Content::LevelSceneObjects level;
};

TEST_F(MenuBackdrop, PausingShowsAQuarterSizeBlurredSnapshotOfTheGameBehindTheMenu) {
  level.gameplay->SwitchGameplayPause();
  runner.Step(40);
  Engine::RenderTexture& backdrop = Backdrop();
  // 320 by 180, the size given to `sharp` below, so that the two pictures can be compared index by
  // index.
  EXPECT_EQ(backdrop.Width(), 1280 / 4);
  EXPECT_EQ(backdrop.Height(), 720 / 4);

  // The same view, sharp: the snapshot is the game camera's, softened.
  Engine::RenderTexture sharp(320, 180);
  Engine::Camera* camera = Engine::Camera::Main();
  camera->SetTargetTexture(&sharp);
  camera->Render();
  // `sharp` is a local, so the camera must let go of it before the test returns.
  camera->SetTargetTexture(nullptr);
  // The snapshot must keep less than a quarter of the sharp picture's energy.
  EXPECT_LT(Roughness(backdrop) * 4, Roughness(sharp));
  long difference = 0;
  // Takes every 97th of the 57600 texels, 594 samples, and compares their lowest byte. The mean
  // must stay below 24, which catches a backdrop that is smooth only because it is blank or shows
  // something else.
  for (std::size_t i = 0; i < sharp.Pixels().size(); i += 97)
    difference += std::abs(static_cast<int>(sharp.Pixels()[i] & 255) -
                           static_cast<int>(backdrop.Pixels()[i] & 255));
  EXPECT_LT(difference / static_cast<long>(sharp.Pixels().size() / 97), 24) << "the same picture";

  // Behind everything else of the pause screen.
  Engine::Transform* first = level.ui.pauseScreen->GetTransform()->GetChild(0);
  EXPECT_EQ(first->GetSceneObject()->Name(), "Blurred View");
  auto* image = first->GetSceneObject()->GetComponent<Engine::Image>();
  ASSERT_NE(image, nullptr);
  // Compares addresses: the image must show this very texture, not a copy of it.
  EXPECT_EQ(image->GetSprite()->Texture.Get(), &backdrop);
  EXPECT_TRUE(runner.Log().Errors().empty()) << runner.Log().Errors().front();
}

TEST_F(MenuBackdrop, TheSettingsScreenOpensOverTheSameSoftView) {
  Engine::Transform* first = level.ui.settingsScreen->GetTransform()->GetChild(0);
  EXPECT_EQ(first->GetSceneObject()->Name(), "Blurred View");
  // Dropped first, so that finding it created again one frame after opening proves that this
  // screen took its own snapshot.
  Backdrop().Release();
  level.ui.settingsScreen->Open();
  runner.Step();
  EXPECT_TRUE(Backdrop().IsCreated());
  EXPECT_EQ(Backdrop().Width(), 320);
}

TEST_F(MenuBackdrop, TheResultScreensKeepTheLiveViewSharp) {
  // Looks at the direct children by name, the level at which the other tests find the view.
  for (Corvane::UI::MenuBase2* result : {level.ui.victoryScreen, level.ui.defeatScreen})
    for (int i = 0; i < result->GetTransform()->ChildCount(); ++i)
      EXPECT_NE(result->GetTransform()->GetChild(i)->GetSceneObject()->Name(), "Blurred View");
}

}  // namespace
