#include "engine/graphics/sprite_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/core/lifetime.h"
#include "engine/graphics/global_light2d.h"
#include "engine/graphics/renderer.h"
#include "engine/graphics/texture2d.h"
#include "render_test_scene.h"

namespace {

using Engine::Color;
using test::BoxOf;
using test::Packed;
using test::PixelAt;
using test::PixelBox;

constexpr Color kRed{1, 0, 0, 1};
constexpr Color kGreen{0, 1, 0, 1};
constexpr Color kBlue{0, 0, 1, 1};

/// Fixture for `SpriteRenderer`: the 160×90 rendered scene (ten pixels per unit); the sorting
/// layers it defines go with the run.
class SpriteRenderer : public test::RenderScene {
 protected:
  /// A point-sampled texture of one row (or column) of colours.
  static Engine::Texture2D* Strip(std::initializer_list<Color> colors, bool vertical = false) {
    const int n = static_cast<int>(colors.size());
    auto* texture = Engine::AssetDatabase::Create<Engine::Texture2D>("Strip", vertical ? 1 : n,
                                                                     vertical ? n : 1);
    texture->SetFilter(Engine::FilterMode::Point);
    int i = 0;
    for (Color c : colors) {
      texture->SetPixel(vertical ? 0 : i, vertical ? i : 0, c);
      ++i;
    }
    return texture;
  }
};

TEST_F(SpriteRenderer, DrawsItsSpriteAtItsObjectsPlaceAndScale) {
  Engine::SpriteRenderer* crate = MakeSprite("Crate", kRed, {1, 2}, {2, 1});
  EXPECT_EQ(BoxOf(Render(), kRed), (PixelBox{80, 20, 100, 30, 200}));

  crate->GetTransform()->SetLocalScale({0.5f, 3, 1});  // Size x scale: 1 by 3 units
  EXPECT_EQ(BoxOf(Render(), kRed), (PixelBox{85, 10, 95, 40, 300}));

  crate->Sprite()->Pivot = {0, 0};  // the object's place is now the sprite's bottom left
  EXPECT_EQ(BoxOf(Render(), kRed), (PixelBox{90, 0, 100, 25, 250}));  // top cut by the frame
}

TEST_F(SpriteRenderer, TurnsWithItsObject) {
  Engine::SpriteRenderer* plank = MakeSprite("Plank", kRed, {0, 0}, {2, 1});
  plank->GetTransform()->SetRotation(Engine::Quaternion::Euler(0, 0, 90));
  EXPECT_EQ(BoxOf(Render(), kRed), (PixelBox{75, 35, 85, 55, 200}));

  plank->GetTransform()->SetRotation(Engine::Quaternion::Euler(0, 0, 45));
  const Engine::PixelTarget& frame = Render();
  // Every pixel whose centre is clearly inside the turned plank is red, every other is not.
  const float c = std::cos(Engine::Mathf::kPi / 4);
  int mismatches = 0;
  for (int y = 0; y < test::kFrameHeight; ++y)
    for (int x = 0; x < test::kFrameWidth; ++x) {
      const float wx = (x + 0.5f - 80) / 10, wy = (45 - (y + 0.5f)) / 10;
      const float along = c * wx + c * wy, across = -c * wx + c * wy;
      const float margin = std::min(1 - std::fabs(along), 0.5f - std::fabs(across));
      if (std::fabs(margin) < 0.01f) continue;  // on the outline: either way
      mismatches += (PixelAt(frame, x, y) == Packed(kRed)) != (margin > 0);
    }
  EXPECT_EQ(mismatches, 0);
  EXPECT_NEAR(BoxOf(frame, kRed).count, 200, 20);
}

TEST_F(SpriteRenderer, AHigherSortingOrderDrawsOverALowerOne) {
  Engine::SpriteRenderer* front = MakeSprite("Front", kRed, {0, 0});
  Engine::SpriteRenderer* back = MakeSprite("Back", kGreen, {0.5f, 0});  // made later
  front->SetSortingOrder(2);
  back->SetSortingOrder(1);
  const Engine::PixelTarget& frame = Render();
  EXPECT_EQ(BoxOf(frame, kRed).count, 100);
  EXPECT_EQ(BoxOf(frame, kGreen), (PixelBox{85, 40, 90, 50, 50}));

  back->SetSortingOrder(2);  // a tie: the one made later draws on top
  EXPECT_EQ(BoxOf(Render(), kGreen).count, 100);
}

TEST_F(SpriteRenderer, ASortingLayerDefinedLaterDrawsOverAnEarlierOne) {
  Engine::SortingLayer::Define("Background");
  Engine::SortingLayer::Define("Foreground");
  Engine::SpriteRenderer* hill = MakeSprite("Hill", kGreen, {0, 0});
  Engine::SpriteRenderer* lifter = MakeSprite("Lifter", kRed, {0, 0});
  Engine::SpriteRenderer* floor = MakeSprite("Floor", kBlue, {0, 0});
  lifter->SetSortingLayerName("Foreground");
  lifter->SetSortingOrder(-100);
  hill->SetSortingLayerName("Background");
  hill->SetSortingOrder(100);
  floor->SetSortingOrder(500);  // "Default" comes before both
  EXPECT_EQ(BoxOf(Render(), kRed).count, 100);

  lifter->SetSortingLayerName("Background");  // now below the hill's order
  EXPECT_EQ(BoxOf(Render(), kGreen).count, 100);
}

TEST_F(SpriteRenderer, OnlyEnabledRenderersOnActiveObjectsWithASpriteDraw) {
  Engine::SpriteRenderer* red = MakeSprite("Red", kRed, {-3, 0});
  Engine::SpriteRenderer* green = MakeSprite("Green", kGreen, {0, 0});
  Engine::SpriteRenderer* blue = MakeSprite("Blue", kBlue, {3, 0});
  red->SetEnabled(false);
  green->GetSceneObject()->SetActive(false);
  blue->SetSprite(nullptr);
  const Engine::PixelTarget& frame = Render();
  EXPECT_EQ(BoxOf(frame, Color::Black()).count, 160 * 90);

  red->SetEnabled(true);
  green->GetSceneObject()->SetActive(true);
  Engine::Destroy(green->GetSceneObject());  // gone at the end of this frame
  EXPECT_EQ(BoxOf(Render(), kGreen).count, 100);
  EXPECT_EQ(BoxOf(Render(), kGreen).count, 0);
  EXPECT_EQ(BoxOf(Engine::Graphics::LastFrame(), kRed).count, 100);
}

TEST_F(SpriteRenderer, DrawsTheSpritesTextureFlippedOnRequest) {
  Engine::SpriteRenderer* flag = MakeSprite("Flag", Color::White(), {0, 0}, {2, 2});
  flag->Sprite()->Tint = kBlue;  // only for sprites without a picture
  flag->Sprite()->Texture = Strip({kRed, kGreen});
  EXPECT_EQ(BoxOf(Render(), kRed), (PixelBox{70, 35, 80, 55, 200}));
  flag->SetFlipX(true);
  EXPECT_EQ(BoxOf(Render(), kRed), (PixelBox{80, 35, 90, 55, 200}));

  flag->SetFlipX(false);
  flag->Sprite()->Texture = Strip({kRed, kGreen}, /*vertical*/ true);  // row 0 is the top
  EXPECT_EQ(BoxOf(Render(), kRed), (PixelBox{70, 35, 90, 45, 200}));
  flag->SetFlipY(true);
  EXPECT_EQ(BoxOf(Render(), kRed), (PixelBox{70, 45, 90, 55, 200}));

  flag->GetTransform()->SetLocalScale({-1, 1, 1});  // a mirrored object mirrors its picture
  flag->Sprite()->Texture = Strip({kRed, kGreen});
  flag->SetFlipY(false);
  EXPECT_EQ(BoxOf(Render(), kRed), (PixelBox{80, 35, 90, 55, 200}));
}

TEST_F(SpriteRenderer, ItsColourMultipliesThePicture) {
  camera->SetBackgroundColor(Color::White());
  Engine::SpriteRenderer* glass = MakeSprite("Glass", {1, 1, 0, 1}, {0, 0});
  glass->SetColor({1, 0.5f, 1, 0.5f});
  // Yellow times the colour is (1, 0.5, 0) at half alpha, over white.
  EXPECT_EQ(PixelAt(Render(), 80, 45), Packed({1, 191 / 255.0f, 127 / 255.0f, 1}));
}

TEST_F(SpriteRenderer, TheGlobalLightTintsWhatTheCameraDraws) {
  MakeSprite("Crate", {0.5f, 0.25f, 1, 1}, {0, 0});
  auto* light = Engine::SceneObject::Create("Light")->AddComponent<Engine::GlobalLight2D>();
  light->SetColor({1, 1, 0.5f, 1});
  light->SetIntensity(2);
  EXPECT_EQ(PixelAt(Render(), 80, 45), Packed({1, 0.5f, 1, 1}));  // bright light saturates
  light->SetEnabled(false);
  EXPECT_EQ(PixelAt(Render(), 80, 45), Packed({0.5f, 0.25f, 1, 1}));
}

}  // namespace
