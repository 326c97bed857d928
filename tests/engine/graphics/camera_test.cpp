/*
 * Tests of the camera by drawing plain coloured sprites into a 160 by 90 frame and measuring the
 * box of pixels that match a colour. The inherited scene supplies the main camera and the helpers
 * that make sprites and cameras and render a frame. Expected boxes follow from the default view, 9
 * units high and so 10 pixels per unit, with the camera's position at pixel (80, 45). Frame rows
 * run downwards from the top, while screen points and the pointer count upwards from the bottom.
 */
#include "engine/graphics/camera.h"

#include <gtest/gtest.h>

#include "engine/core/lifetime.h"
#include "engine/graphics/global_light2d.h"
#include "engine/graphics/material.h"
#include "engine/graphics/render_settings.h"
#include "engine/graphics/texture2d.h"
#include "engine/input/input.h"
#include "render_test_scene.h"

namespace {

using Engine::Color;
using Engine::Vector3;
using test::BoxOf;
using test::Packed;
using test::PixelAt;
using test::PixelBox;

constexpr Color kRed{1, 0, 0, 1};
constexpr Color kGreen{0, 1, 0, 1};

/// Fixture for `Camera`: the 160×90 rendered scene, with the sky cleared afterwards.
class Camera : public test::RenderScene {
 protected:
  // The sky is set through a static call and not on the fixture's camera, so it is removed here
  // lest it show up in a later test.
  void TearDown() override { Engine::RenderSettings::SetSkybox(nullptr); }

  // The shader name decides how the two colours are used: "SkyGradient" runs from the main colour
  // at the top to the second at the bottom, and "Unlit" shows the main colour alone.
  Engine::Material* Sky(const char* shader, Color top, Color bottom) {
    auto* sky = Engine::AssetDatabase::Create<Engine::Material>("Sky");
    sky->Shader = shader;
    sky->MainColor = top;
    sky->SecondColor = bottom;
    return sky;
  }
};

TEST_F(Camera, ShowsTheWorldAroundItsPositionTenPixelsPerUnit) {
  MakeSprite("Crate", kRed, {0, 0});
  EXPECT_EQ(Engine::Camera::Main(), camera);
  const Engine::PixelTarget& frame = Render();
  ASSERT_EQ(frame.Width(), 160);
  ASSERT_EQ(frame.Height(), 90);
  // One unit is 10 pixels, so the crate reaches 5 pixels to each side of (80, 45). The far edges
  // are exclusive: 85 - 75 = 10 columns by 10 rows make the count of 100.
  EXPECT_EQ(BoxOf(frame, kRed), (PixelBox{75, 40, 85, 50, 100}));
  EXPECT_FLOAT_EQ(camera->Aspect(), 160.0f / 90.0f);

  camera->GetTransform()->SetPosition({2, -1, -10});  // the view follows: the crate goes left, up
  EXPECT_EQ(BoxOf(Render(), kRed), (PixelBox{55, 30, 65, 40, 100}));
}

TEST_F(Camera, WorldAndScreenPointsMapBothWays) {
  camera->GetTransform()->SetPosition({3, -2, -10});
  // The view is now 4.5 units high and 8 wide, which puts its left edge at 3 - 4 = -1 and its
  // bottom at -2 - 2.25 = -4.25.
  camera->SetOrthographicSize(2.25f);  // 20 pixels per unit
  struct Case {
    Vector3 world;
    Vector3 screen;
  };
  const Case cases[] = {
      {{3, -2, 0}, {80, 45, 10}},        // the centre, 10 units in front
      {{-1, -4.25f, 0}, {0, 0, 10}},     // bottom left corner
      {{7, 0.25f, 5}, {160, 90, 15}},    // top right corner
      {{3.5f, -1.5f, 0}, {90, 55, 10}},  // up is up on the screen
  };
  for (const Case& c : cases) {
    const Vector3 screen = camera->WorldToScreenPoint(c.world);
    EXPECT_NEAR(screen.x, c.screen.x, 1e-4f);
    EXPECT_NEAR(screen.y, c.screen.y, 1e-4f);
    EXPECT_NEAR(screen.z, c.screen.z, 1e-4f);
    // The screen point's z holds the distance in front of the camera; the way back needs it to
    // restore the world z.
    const Vector3 back = camera->ScreenToWorldPoint(screen);
    EXPECT_NEAR(back.x, c.world.x, 1e-4f);
    EXPECT_NEAR(back.y, c.world.y, 1e-4f);
    EXPECT_NEAR(back.z, c.world.z, 1e-4f);
  }
}

TEST_F(Camera, ThePointerOverASpriteMapsOntoIt) {
  MakeSprite("Button", kRed, {2, 1});
  const Engine::PixelTarget& frame = Render();
  const PixelBox box = BoxOf(frame, kRed);
  ASSERT_EQ(box.count, 100);
  // The pointer counts rows from the bottom; the frame's rows run from the top.
  runner.PointerMove({static_cast<float>(box.x0 + 1), static_cast<float>(90 - box.y1 + 1)});
  runner.Step();
  // The sprite covers columns 95 to 105 and rows 30 to 40, so the pointer is at (96, 51). That
  // maps to x = (96 - 80) / 10 = 1.6 and y = (51 - 45) / 10 = 0.6, just inside the sprite's lower
  // left corner.
  const Vector3 world = camera->ScreenToWorldPoint(Engine::Input::MousePosition());
  EXPECT_GT(world.x, 1.5f);
  EXPECT_LT(world.x, 2.5f);
  EXPECT_GT(world.y, 0.5f);
  EXPECT_LT(world.y, 1.5f);
}

TEST_F(Camera, OrthographicSizeIsHalfTheViewHeight) {
  MakeSprite("Crate", kRed, {0, 0}, {2, 2});
  camera->SetOrthographicSize(9);  // 5 pixels per unit
  EXPECT_EQ(BoxOf(Render(), kRed), (PixelBox{75, 40, 85, 50, 100}));

  // Sizes of zero or below are refused with an error in the log, and the last valid size stays.
  camera->SetOrthographicSize(0);
  camera->SetOrthographicSize(-1);
  EXPECT_FLOAT_EQ(camera->OrthographicSize(), 9);
  EXPECT_TRUE(runner.Log().Contains(Engine::LogLevel::Error, "must be above 0"));
}

TEST_F(Camera, ClearsToItsBackgroundOrTheSceneSky) {
  camera->SetBackgroundColor(kGreen);
  EXPECT_EQ(BoxOf(Render(), kGreen).count, 160 * 90);

  camera->SetClearFlags(Engine::CameraClearFlags::Skybox);  // no sky yet: the background
  EXPECT_EQ(BoxOf(Render(), kGreen).count, 160 * 90);

  Engine::RenderSettings::SetSkybox(Sky("SkyGradient", {0, 0, 1, 1}, {1, 1, 1, 1}));
  const Engine::PixelTarget& frame = Render();
  // Rows are sampled at their centres: row 0 lies 0.5 / 90 of the way from blue to white, and row
  // 89 lies 89.5 / 90 of the way.
  EXPECT_NEAR(frame.GetPixel(10, 0).b, 1, 1e-6f);
  EXPECT_NEAR(frame.GetPixel(10, 0).r, 0.5f / 90, 1.0f / 255);    // top: the main colour
  EXPECT_NEAR(frame.GetPixel(10, 89).r, 89.5f / 90, 1.0f / 255);  // bottom: the second
  for (int y = 1; y < 90; ++y) {
    EXPECT_GE(frame.GetPixel(0, y).r, frame.GetPixel(0, y - 1).r) << y;
    EXPECT_EQ(PixelAt(frame, 0, y), PixelAt(frame, 159, y)) << y;
  }

  Engine::RenderSettings::SetSkybox(Sky("Unlit", kRed, kGreen));
  EXPECT_EQ(BoxOf(Render(), kRed).count, 160 * 90);
  camera->SetClearFlags(Engine::CameraClearFlags::SolidColor);  // the sky only when asked for
  EXPECT_EQ(BoxOf(Render(), kGreen).count, 160 * 90);
}

TEST_F(Camera, TheSkyIsLitByTheGlobalLightButTheBackgroundIsNot) {
  auto* light = Engine::SceneObject::Create("Light")->AddComponent<Engine::GlobalLight2D>();
  light->SetColor({0.5f, 0.5f, 0.5f, 1});
  camera->SetBackgroundColor(Color::White());
  EXPECT_EQ(BoxOf(Render(), Color::White()).count, 160 * 90);
  camera->SetClearFlags(Engine::CameraClearFlags::Skybox);
  Engine::RenderSettings::SetSkybox(Sky("Unlit", Color::White(), Color::White()));
  // White sky times the half-bright light gives mid grey; the white background above stayed white
  // under the same light.
  EXPECT_EQ(PixelAt(Render(), 0, 0), Packed({0.5f, 0.5f, 0.5f, 1}));
}

TEST_F(Camera, CamerasDrawByDepthAndByTheirCullingMasks) {
  Engine::SpriteRenderer* hud = MakeSprite("Hud", kGreen, {0, 0}, {4, 4});
  hud->GetSceneObject()->SetLayer(5);
  MakeSprite("Crate", kRed, {0, 0}, {2, 2});
  // Every layer but 5, so the main camera never draws the Hud and green can only come from the
  // overlay.
  camera->SetCullingMask({~(1 << 5)});

  Engine::Camera* overlay = MakeCamera("Overlay");
  overlay->GetSceneObject()->SetTag("Untagged");
  overlay->SetClearFlags(Engine::CameraClearFlags::Depth);  // draws over the main picture
  overlay->SetCullingMask(Engine::LayerMask::Of(5));
  overlay->SetDepth(-1);  // but first, so the main camera's clear hides it
  const Engine::PixelTarget& below = Render();
  EXPECT_EQ(BoxOf(below, kGreen).count, 0);
  EXPECT_EQ(BoxOf(below, kRed).count, 400);

  overlay->SetDepth(1);
  const Engine::PixelTarget& above = Render();
  // The Hud is 4 units wide, 40 pixels, and fully covers the 20 by 20 crate, so no red is left.
  EXPECT_EQ(BoxOf(above, kGreen), (PixelBox{60, 25, 100, 65, 1600}));
  EXPECT_EQ(BoxOf(above, kRed).count, 0);

  overlay->SetEnabled(false);
  EXPECT_EQ(BoxOf(Render(), kRed).count, 400);
}

TEST_F(Camera, MainIsTheEnabledOneTaggedSoElseTheFirstEnabled) {
  Engine::Camera* second = MakeCamera("Second");
  // Cameras from MakeCamera qualify as main until their tag is taken away, as the one named Tagged
  // shows below.
  second->GetSceneObject()->SetTag("Untagged");
  EXPECT_EQ(Engine::Camera::Main(), camera);
  camera->GetSceneObject()->SetTag("Untagged");
  Engine::Camera* tagged = MakeCamera("Tagged");
  EXPECT_EQ(Engine::Camera::Main(), tagged);
  tagged->SetEnabled(false);
  EXPECT_EQ(Engine::Camera::Main(), camera);
  Engine::DestroyImmediate(camera->GetSceneObject());
  // No tagged camera is enabled at this point, so the choice falls to the first enabled one left.
  EXPECT_EQ(Engine::Camera::Main(), second);
  second->GetSceneObject()->SetActive(false);
  EXPECT_EQ(Engine::Camera::Main(), nullptr);
}

TEST_F(Camera, RendersIntoItsTargetTextureBeforeTheScreenCamerasShowIt) {
  auto* monitor = Engine::AssetDatabase::Create<Engine::RenderTexture>("Monitor", 16, 9);
  monitor->SetFilter(Engine::FilterMode::Point);
  Engine::Camera* security = MakeCamera("Security");
  security->GetSceneObject()->SetTag("Untagged");
  // At x = 100 the crate is far outside the main view, which is 16 units wide, so red on the
  // screen can only arrive through the texture.
  security->GetTransform()->SetPosition({100, 0, -10});  // looks at a red crate far away
  security->SetTargetTexture(monitor);
  security->SetDepth(5);  // a high depth, yet it draws before the screen
  MakeSprite("Far crate", kRed, {100, 0}, {16, 9});
  EXPECT_EQ(security->PixelWidth(), 16);
  EXPECT_FLOAT_EQ(security->Aspect(), 16.0f / 9.0f);

  Engine::SpriteRenderer* screen = MakeSprite("Screen", Color::White(), {0, 0}, {1.6f, 0.9f});
  screen->Sprite()->Texture = monitor;
  const Engine::PixelTarget& frame = Render();
  EXPECT_EQ(BoxOf(monitor->Target(), kRed).count, 16 * 9);
  // The sprite is 16 by 9 pixels, one for each texel, and the point filter keeps the red exact. It
  // spans rows 40.5 to 49.5; the row centre on the upper edge counts and the one on the lower edge
  // does not, which gives 40 up to 49.
  EXPECT_EQ(BoxOf(frame, kRed), (PixelBox{72, 40, 88, 49, 16 * 9}));
}

}  // namespace
