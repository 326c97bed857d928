/*
 * Checks a component that recreates a render texture at a divided or multiplied size and can
 * render a camera into it. The base size comes either from Width and Height or, while
 * UseScreenSize is left on, from the display for DownScale and the game's screen for UpScale. Each
 * test picks the source and the mode, makes the call and reads the size back from the shared
 * target.
 */
#include "Corvane/VFX/render_texture_resize.h"

#include <gtest/gtest.h>

#include "engine/assets/asset_database.h"
#include "engine/backend/headless_runner.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/graphics/screen.h"
#include "engine/graphics/sprite_renderer.h"

namespace {

using Modes = Corvane::VFX::RenderTextureResize::ScaleModes;

/// Fixture for `RenderTextureResize`: a 1280x720 headless run on a 1920x1080 display, a
/// render texture and the component pointed at it.
class RenderTextureResize : public ::testing::Test {
 protected:
  // The display differs from the 1280x720 screen so that a test can tell which of the two sizes
  // was used.
  void SetUp() override { Engine::Screen::SetDisplayResolution(1920, 1080); }
  // The display size is set through a static call, so it is put back instead of being left to the
  // next test.
  void TearDown() override { Engine::Screen::SetDisplayResolution(0, 0); }

  Engine::HeadlessRunner runner;
  Engine::Scene* scene = runner.CreateScene();
  Engine::RenderTexture* target =
      Engine::AssetDatabase::Create<Engine::RenderTexture>("Shared", 8, 8);
  // The initialiser reads target through this, so target has to be declared above it.
  Corvane::VFX::RenderTextureResize* resize = [this] {
    auto* made =
        Engine::SceneObject::Create("Resize")->AddComponent<Corvane::VFX::RenderTextureResize>();
    made->Target = target;
    return made;
  }();
};

TEST_F(RenderTextureResize, DownScaleDividesTheSetSizeByTheMode) {
  resize->UseScreenSize = false;
  struct Case {
    int32_t width, height;
    Modes mode;
    int32_t expectedWidth, expectedHeight;
  };
  const Case cases[] = {
      {1000, 600, Modes::x4, 250, 150},  {1000, 600, Modes::x8, 125, 75},
      {1001, 600, Modes::x2, 500, 300},  // truncated
      {1000, 600, Modes::x1, 1000, 600}, {1000, 600, Modes::x16, 62, 37},
  };
  // All cases reuse one target, so each call also replaces the size left by the one before. With
  // x16, 1000 / 16 = 62.5 and 600 / 16 = 37.5 both lose their fraction.
  for (const Case& c : cases) {
    resize->Width = c.width;
    resize->Height = c.height;
    resize->DownScaleMode = c.mode;
    resize->DownScale();
    EXPECT_TRUE(target->IsCreated());
    EXPECT_EQ(target->Width(), c.expectedWidth);
    EXPECT_EQ(target->Height(), c.expectedHeight);
  }
}

TEST_F(RenderTextureResize, UpScaleMultipliesTheSetSize) {
  resize->UseScreenSize = false;
  resize->Width = 250;
  resize->Height = 150;
  resize->UpScaleMode = Modes::x4;
  resize->UpScale();
  EXPECT_EQ(target->Width(), 1000);
  EXPECT_EQ(target->Height(), 600);
}

TEST_F(RenderTextureResize, DownScaleTakesTheDisplayAndUpScaleTheGamesScreen) {
  resize->DownScaleMode = Modes::x4;
  resize->DownScale();
  // The display's size divided by four: 1920 / 4 = 480 and 1080 / 4 = 270.
  EXPECT_EQ(target->Width(), 480);
  EXPECT_EQ(target->Height(), 270);
  resize->UpScaleMode = Modes::x2;
  resize->UpScale();
  // The screen's size doubled: 1280 * 2 = 2560 and 720 * 2 = 1440.
  EXPECT_EQ(target->Width(), 2560);
  EXPECT_EQ(target->Height(), 1440);
}

TEST_F(RenderTextureResize, AModeLeftAtZeroCountsAsOneWithAWarning) {
  Engine::LogCapture log;
  resize->UseScreenSize = false;
  resize->Width = 300;
  resize->Height = 200;
  // Neither mode has been assigned, so both calls meet a zero; dividing by it is avoided by
  // counting it as one.
  resize->DownScale();
  EXPECT_EQ(target->Width(), 300);
  resize->UpScale();
  EXPECT_EQ(target->Height(), 200);
  EXPECT_EQ(log.Warnings().size(), 2u);
  EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "DownScaleMode is 0"));
  EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "UpScaleMode is 0"));
}

TEST_F(RenderTextureResize, RendersTheGrabCameraIntoTheNewTexture) {
  Engine::SceneObject* view = Engine::SceneObject::Create("View");
  auto* camera = view->AddComponent<Engine::Camera>();
  camera->SetClearFlags(Engine::CameraClearFlags::SolidColor);
  camera->SetBackgroundColor({0, 0, 1});
  resize->GrabCamera = camera;
  resize->DownScaleMode = Modes::x16;
  resize->DownScale();
  // 1920 / 16 = 120 and 1080 / 16 truncates to 67, so pixel (60, 30) read next lies well inside.
  EXPECT_EQ(target->Width(), 120);
  EXPECT_EQ(target->GetPixel(60, 30), (Engine::Color{0, 0, 1, 1}));
  EXPECT_EQ(camera->TargetTexture(), nullptr);  // back to the screen
}

TEST_F(RenderTextureResize, WithoutATargetEachCallLogsOnceAndChangesNothing) {
  Engine::LogCapture log;
  resize->Target = nullptr;
  resize->DownScaleMode = Modes::x2;
  resize->DownScale();
  resize->UpScale();
  EXPECT_EQ(log.Errors(), (std::vector<std::string>{"Target render texture isn't assigned.",
                                                    "Target render texture isn't assigned."}));
  // The fixture's own pointer still reaches the texture, which keeps the 8 it was created with.
  EXPECT_EQ(target->Width(), 8);
}

}  // namespace
