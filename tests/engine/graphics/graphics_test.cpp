/*
 * Tests whole rendered frames: the cameras' picture, the overlay passes on top of it, the
 * resolution and screenshots. Tests in the `GraphicsFrame` fixture add passes or change the scene,
 * call `Render()` and count the pixels of a given colour. Passes and the last frame are reached
 * through static calls on `Graphics`, so the fixture keeps the ids it is given and removes those
 * passes afterwards. The last test builds its own runner, because it needs a run in which
 * rendering is still off.
 */
#include "engine/graphics/graphics.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/graphics/screen.h"
#include "render_test_scene.h"

namespace {

using Engine::Color;
using Engine::Graphics;
using test::BoxOf;
using test::Packed;
using test::PixelAt;
using test::PixelBox;

constexpr Color kRed{1, 0, 0, 1};

/// Fixture for `Graphics`: the 160×90 rendered scene with a red crate in the middle; overlay
/// passes added by a test are removed after it.
class GraphicsFrame : public test::RenderScene {
 protected:
  void SetUp() override { MakeSprite("Crate", kRed, {0, 0}); }
  void TearDown() override {
    // Some ids may already be gone, as when a pass removed itself; this relies on removal ignoring
    // unknown ids.
    for (int id : passes) Graphics::RemoveOverlayPass(id);
  }

  int AddPass(int order, std::function<void(Engine::PixelTarget&)> pass) {
    passes.push_back(Graphics::AddOverlayPass(order, std::move(pass)));
    return passes.back();
  }

  std::vector<int> passes;
};

// The passes are added in reverse, so that their order numbers must put 10 before 20. The green
// square has 20 × 20 = 400 pixels and the blue one covers 100 of them, leaving 300; the unit crate
// is 10 × 10 pixels.
TEST_F(GraphicsFrame, EveryStepRendersTheCamerasThenTheOverlayPasses) {
  std::vector<std::string> drawn;
  AddPass(20, [&](Engine::PixelTarget& screen) {
    drawn.push_back("menu");
    screen.FillRect(0, 0, 10, 10, {0, 0, 1, 1});
  });
  AddPass(10, [&](Engine::PixelTarget& screen) {
    drawn.push_back("hud");
    EXPECT_EQ(PixelAt(screen, 80, 45), Packed(kRed));  // the cameras drew first
    screen.FillRect(0, 0, 20, 20, {0, 1, 0, 1});
  });
  const Engine::PixelTarget& frame = Render();
  EXPECT_EQ(drawn, (std::vector<std::string>{"hud", "menu"}));
  EXPECT_EQ(BoxOf(frame, {0, 0, 1, 1}).count, 100);  // the later pass on top
  EXPECT_EQ(BoxOf(frame, {0, 1, 0, 1}).count, 300);
  EXPECT_EQ(BoxOf(frame, kRed).count, 100);
  EXPECT_EQ(&frame, &Graphics::LastFrame());
}

TEST_F(GraphicsFrame, PassesMayAddAndRemovePassesWhileTheyDraw) {
  int selfRemoving = 0, lateAdded = 0, later = 0;
  int self = 0;
  // `self` is captured by reference because the id exists only once `AddPass` has returned, which
  // is before the pass first runs.
  self = AddPass(0, [&](Engine::PixelTarget&) {
    ++selfRemoving;
    Graphics::RemoveOverlayPass(self);
    passes.push_back(AddPass(-5, [&](Engine::PixelTarget&) { ++lateAdded; }));
  });
  AddPass(1, [&](Engine::PixelTarget&) { ++later; });
  Render();
  EXPECT_EQ(selfRemoving, 1);
  EXPECT_EQ(lateAdded, 0);  // added while drawing: from the next frame on
  EXPECT_EQ(later, 1);
  Render();
  EXPECT_EQ(selfRemoving, 1);
  EXPECT_EQ(lateAdded, 1);
  EXPECT_EQ(later, 2);
  Graphics::RemoveOverlayPass(987654);  // unknown ids are ignored
}

TEST_F(GraphicsFrame, AFailingPassIsReportedAndTheFrameGoesOn) {
  AddPass(0, [](Engine::PixelTarget&) { throw std::runtime_error("font missing"); });
  int after = 0;
  AddPass(1, [&](Engine::PixelTarget&) { ++after; });
  Render();
  EXPECT_EQ(after, 1);
  EXPECT_TRUE(runner.Log().Contains(Engine::LogLevel::Error, "font missing"));
}

TEST_F(GraphicsFrame, TheFrameFollowsTheScreenResolution) {
  Engine::Screen::SetResolution(40, 30);
  const Engine::PixelTarget& frame = Render();
  EXPECT_EQ(frame.Width(), 40);
  EXPECT_EQ(frame.Height(), 30);
  // 30 rows show 9 units: the unit crate spans 18.3..21.7, the centres of four pixels.
  EXPECT_EQ(BoxOf(frame, kRed), (PixelBox{18, 13, 22, 17, 16}));

  // A zero width is refused as a whole: the old size stays and the error names it.
  Engine::Screen::SetResolution(0, 30);
  EXPECT_EQ(Engine::Screen::Width(), 40);
  EXPECT_TRUE(runner.Log().Contains(Engine::LogLevel::Error, "keeping 40x30"));
}

TEST_F(GraphicsFrame, WithoutACameraTheFrameIsBlack) {
  camera->SetEnabled(false);
  EXPECT_EQ(BoxOf(Render(), Color::Black()).count, 160 * 90);
}

TEST_F(GraphicsFrame, RenderFrameDrawsIntoAnyPictureAndLeavesTheLastFrame) {
  Render();
  Engine::PixelTarget thumbnail(16, 9);
  Graphics::RenderFrame(thumbnail);
  // Nine rows for 9 units make one pixel per unit, so the crate spans x = 7.5 to 8.5. A centre on
  // the left edge counts and one on the right edge does not, which leaves pixel 7 alone.
  EXPECT_EQ(BoxOf(thumbnail, kRed), (PixelBox{7, 4, 8, 5, 1}));
  EXPECT_EQ(Graphics::LastFrame().Width(), 160);
}

TEST_F(GraphicsFrame, ScreenshotsAreThePngOfTheLastFrame) {
  const auto path = runner.DataFolder() / "shot.png";
  EXPECT_FALSE(Graphics::SaveScreenshot(path));  // nothing rendered yet
  EXPECT_TRUE(runner.Log().Contains(Engine::LogLevel::Error, "No frame has been rendered"));
  Render();
  ASSERT_TRUE(Graphics::SaveScreenshot(path));
  EXPECT_GT(std::filesystem::file_size(path), 0u);
}

TEST(GraphicsHeadless, LogicRunsRenderNothingUnlessAsked) {
  Engine::HeadlessRunner runner;
  runner.CreateScene();
  EXPECT_FALSE(Graphics::RenderingEnabled());
  runner.Step();
  EXPECT_EQ(Graphics::LastFrame().Width(), 0);

  Graphics::SetRenderingEnabled(true);
  runner.Step();
  EXPECT_EQ(Graphics::LastFrame().Width(), 1280);
  EXPECT_EQ(Graphics::LastFrame().Height(), 720);
}

}  // namespace
