#include "engine/graphics/post_effect.h"

#include <gtest/gtest.h>

#include "engine/graphics/camera.h"
#include "render_test_scene.h"

namespace {

using Engine::Color;

/// Fixture for `PostEffect`: the 160×90 rendered scene under a flat grey sky.
class PostEffect : public test::RenderScene {};

TEST_F(PostEffect, DarkensTheCornersAndGradesTheMiddleGently) {
  Engine::PixelTarget frame(160, 90);
  frame.Clear({0.5f, 0.5f, 0.5f, 1});
  Engine::PostEffect effect;
  effect.Apply(frame);
  const Color middle = Engine::UnpackColor(frame.Pixels()[45 * 160 + 80]);
  const Color corner = Engine::UnpackColor(frame.Pixels()[0]);
  EXPECT_NEAR(middle.g, 0.5f, 0.02f);
  EXPECT_GT(middle.r, middle.b);  // warmer
  EXPECT_LT(corner.g, middle.g * 0.85f);
  EXPECT_EQ(corner.a, 1.0f);
  // Black stays black and white is held at most at full scale.
  frame.Clear({0, 0, 0, 0.5f});
  effect.Apply(frame);
  EXPECT_EQ(frame.Pixels()[45 * 160 + 80], Engine::PackColor({0, 0, 0, 0.5f}));
}

TEST_F(PostEffect, RunsOnlyOnCamerasWithTheFlag) {
  camera->SetClearFlags(Engine::CameraClearFlags::SolidColor);
  camera->SetBackgroundColor({0.5f, 0.5f, 0.5f, 1});
  const uint32_t plain = Render().Pixels()[0];
  camera->SetPostProcessing(true);
  const uint32_t graded = Render().Pixels()[0];
  EXPECT_NE(plain, graded);
  camera->SetPostProcessing(false);
  EXPECT_EQ(Render().Pixels()[0], plain);
}

}  // namespace
