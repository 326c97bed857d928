/*
 * Cuts sprites out of small atlases and checks their size, texture coordinates and drawn pixels,
 * then the freeing of sprites made at run time. Regions are given in texture pixels with row 0 at
 * the bottom, while SetPixel counts rows from the top.
 */
#include "engine/graphics/sprite.h"

#include <gtest/gtest.h>

#include "engine/assets/asset_database.h"
#include "engine/core/lifetime.h"
#include "render_test_scene.h"

namespace {

using test::BoxOf;
using test::PixelBox;

/// Fixture for `Sprite`: the rendered test scene, ten pixels to a unit.
class Sprite : public test::RenderScene {};

TEST_F(Sprite, MadeFromATextureRegionItShowsThatRegionAtItsPixelsPerUnit) {
  // A 4x2 atlas: its left half red, its right half green.
  auto* atlas = Engine::AssetDatabase::Create<Engine::Texture2D>("Atlas", 4, 2);
  atlas->SetFilter(Engine::FilterMode::Point);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x)
      atlas->SetPixel(x, y, x < 2 ? Engine::Color{1, 0, 0} : Engine::Color{0, 1, 0});
  // The region is 2x2 pixels at half a pixel per unit, so the sprite measures 2 / 0.5 = 4 units
  // each way.
  Engine::Sprite* green = Engine::Sprite::Create(atlas, {2, 0, 2, 2}, {0.5f, 0.5f}, 0.5f);
  EXPECT_EQ(green->Size, (Engine::Vector2{4, 4}));
  Engine::Vector2 uvMin, uvMax;
  green->UvRect(uvMin, uvMax);
  // The region starts at pixel 2 of 4 across, so u runs from 0.5 to 1.
  EXPECT_EQ(uvMin, (Engine::Vector2{0.5f, 0}));
  EXPECT_EQ(uvMax, (Engine::Vector2{1, 1}));

  auto* renderer = Engine::SceneObject::Create("Tile")->AddComponent<Engine::SpriteRenderer>();
  renderer->SetSprite(green);
  const Engine::PixelTarget& frame = Render();
  // Four units are 40 pixels, centred on (80, 45) in the frame: x 60..100, y 25..65.
  EXPECT_EQ(BoxOf(frame, {0, 1, 0}), (PixelBox{60, 25, 100, 65, 1600}));
  EXPECT_EQ(BoxOf(frame, {1, 0, 0}).count, 0);
}

TEST_F(Sprite, RowsOfTheRegionCountFromTheTexturesBottom) {
  auto* atlas = Engine::AssetDatabase::Create<Engine::Texture2D>("Atlas", 1, 4);
  atlas->SetFilter(Engine::FilterMode::Point);
  atlas->Fill({0, 0, 1});
  atlas->SetPixel(0, 3, {1, 0, 0});  // the bottom row in memory
  Engine::Sprite* bottom = Engine::Sprite::Create(atlas, {0, 0, 1, 1}, {0.5f, 0.5f}, 1);
  EXPECT_EQ(bottom->PixelRect(), (Engine::Rect{0, 0, 1, 1}));
  auto* renderer = Engine::SceneObject::Create("Tile")->AddComponent<Engine::SpriteRenderer>();
  renderer->SetSprite(bottom);
  const Engine::PixelTarget& frame = Render();
  // One texture pixel at one pixel per unit fills one unit, or 10x10 frame pixels.
  EXPECT_EQ(BoxOf(frame, {1, 0, 0}).count, 100);
  EXPECT_EQ(BoxOf(frame, {0, 0, 1}).count, 0);
}

TEST_F(Sprite, ADestroyedRunTimeSpriteIsFreedByTheNextFrame) {
  auto* texture = Engine::AssetDatabase::Create<Engine::Texture2D>("Canvas", 64, 64);
  Engine::Sprite* sprite = Engine::Sprite::Create(texture, {0, 0, 64, 64}, {0.5f, 0.5f}, 32);
  const Engine::Ref<Engine::Sprite> ref(sprite);
  // Counted while both assets exist, so freeing the sprite and its texture must lower it by
  // exactly two.
  const std::size_t before = Engine::AssetDatabase::All().size();
  Engine::Destroy(sprite);
  Engine::Destroy(texture);
  Render();
  EXPECT_FALSE(ref);
  EXPECT_EQ(Engine::AssetDatabase::All().size(), before - 2);
}

}  // namespace
