#include "engine/graphics/sprite_mask.h"

#include <gtest/gtest.h>

#include "engine/assets/asset_database.h"
#include "render_test_scene.h"

namespace {

using test::BoxOf;
using test::PixelBox;

constexpr Engine::Color kRed{1, 0, 0};
constexpr Engine::Color kGreen{0, 1, 0};

/// Fixture for `SpriteMask`: the rendered test scene with a mask whose sprite is a 2x1
/// texture, 4 units wide, over the origin: its left texel solid, its right one `rightAlpha`.
class SpriteMask : public test::RenderScene {
 protected:
  Engine::SpriteMask* MakeMask(float rightAlpha, Engine::Vector2 at = {0, 0}) {
    auto* shape = Engine::AssetDatabase::Create<Engine::Texture2D>("Shape", 2, 1);
    shape->SetFilter(Engine::FilterMode::Point);
    shape->SetPixel(0, 0, {1, 1, 1, 1});
    shape->SetPixel(1, 0, {1, 1, 1, rightAlpha});
    Engine::SceneObject* object = Engine::SceneObject::Create("Mask");
    object->GetTransform()->SetPosition(at);
    auto* mask = object->AddComponent<Engine::SpriteMask>();
    mask->SetSprite(Engine::Sprite::Create(shape, {0, 0, 2, 1}, {0.5f, 0.5f}, 0.5f));
    mask->SetBackSortingOrder(0);
    mask->SetFrontSortingOrder(5);
    return mask;
  }
};

TEST_F(SpriteMask, ClipsTheRenderersInItsRangeToItsSpritesAlpha) {
  Engine::SpriteRenderer* inside = MakeSprite("Inside", kRed, {0, 0}, {6, 6});
  inside->SetSortingOrder(1);
  Engine::SpriteRenderer* above = MakeSprite("Above", kGreen, {0, 3.5f}, {6, 1});
  above->SetSortingOrder(6);  // outside the range: drawn whole
  MakeMask(0);
  const Engine::PixelTarget& frame = Render();
  // The mask's solid left half spans x -2..0, y -1..1 in the world.
  EXPECT_EQ(BoxOf(frame, kRed), (PixelBox{60, 35, 80, 55, 400}));
  EXPECT_EQ(BoxOf(frame, kGreen).count, 600);
}

TEST_F(SpriteMask, LetsThroughOnlyAlphaAboveTheCutoff) {
  MakeSprite("Inside", kRed, {0, 0}, {6, 6})->SetSortingOrder(3);
  Engine::SpriteMask* mask = MakeMask(0.5f);
  EXPECT_EQ(BoxOf(Render(), kRed).count, 800);  // 0.5 is above the default cutoff of 0.2
  mask->SetAlphaCutoff(0.6f);
  EXPECT_EQ(BoxOf(Render(), kRed).count, 400);
  mask->SetEnabled(false);
  EXPECT_EQ(BoxOf(Render(), kRed).count, 3600);
}

TEST_F(SpriteMask, RenderersInTwoMasksRangesShowWhereEitherLetsThrough) {
  MakeSprite("Inside", kRed, {0, 0}, {14, 6})->SetSortingOrder(2);
  MakeMask(0, {-3, 0});
  MakeMask(0, {3, 0});
  // Left halves: x -5..-3 and 1..3.
  EXPECT_EQ(BoxOf(Render(), kRed), (PixelBox{30, 35, 110, 55, 800}));
}

// A full-width opaque band lets the camera skip painting the background under it, unless a
// mask clips the band: the rows it leaves uncovered must still get their background, even over
// pixels of an earlier frame.
TEST_F(SpriteMask, ABandThatAMaskClipsLeavesTheBackgroundUnderIt) {
  constexpr Engine::Color kBlue{0, 0, 1};
  camera->SetBackgroundColor(kBlue);
  Engine::SpriteRenderer* stale = MakeSprite("Earlier", kGreen, {0, 0}, {20, 9});
  Render();
  stale->SetEnabled(false);
  MakeSprite("Band", kRed, {0, 0}, {20, 2})->SetSortingOrder(1);   // rows 35..55, inside
  MakeSprite("Cover", kRed, {0, 3}, {20, 1})->SetSortingOrder(6);  // rows 10..20, outside
  MakeMask(0);
  const Engine::PixelTarget& frame = Render();
  EXPECT_EQ(BoxOf(frame, kGreen).count, 0) << "an earlier frame shows through";
  // The band shows only in the mask's solid half; the cover band is drawn whole.
  EXPECT_EQ(BoxOf(frame, kRed).count, 400 + 160 * 10);
  EXPECT_EQ(test::PixelAt(frame, 10, 45), test::Packed(kBlue));
  EXPECT_EQ(test::PixelAt(frame, 150, 45), test::Packed(kBlue));
}

TEST_F(SpriteMask, TheRangeFollowsTheSortingLayersOrder) {
  const int32_t back = Engine::SortingLayer::Define("Back");
  const int32_t front = Engine::SortingLayer::Define("Front");
  Engine::SpriteMask* mask = MakeMask(0);
  mask->SetBackSortingLayerID(back);
  mask->SetBackSortingOrder(10);
  mask->SetFrontSortingLayerID(front);
  mask->SetFrontSortingOrder(-10);
  EXPECT_FALSE(mask->Clips(back, 10));
  EXPECT_TRUE(mask->Clips(back, 11));
  EXPECT_TRUE(mask->Clips(front, -10));
  EXPECT_FALSE(mask->Clips(front, -9));
  EXPECT_FALSE(mask->Clips(0, 3));  // "Default" sorts before both
}

}  // namespace
