/*
 * Paints cells of a tilemap and checks the bounds, the lookups and the pixels its renderer draws.
 * The bounds are the smallest box around the painted cells, so they grow and shrink as tiles are
 * set and cleared.
 */
#include "engine/graphics/tilemap.h"

#include <gtest/gtest.h>

#include "engine/assets/asset_database.h"
#include "render_test_scene.h"

namespace {

using test::BoxOf;
using test::PixelBox;

constexpr Engine::Color kRed{1, 0, 0};
constexpr Engine::Color kBlue{0, 0, 1};

/// Fixture for `Tilemap`: the rendered test scene and two one-colour atlases.
class Tilemap : public test::RenderScene {
 protected:
  Engine::Sprite* Tile(Engine::Color color) {
    auto* atlas = Engine::AssetDatabase::Create<Engine::Texture2D>("Atlas", 2, 2);
    atlas->SetFilter(Engine::FilterMode::Point);
    atlas->Fill(color);
    // Two pixels at two pixels per unit make a tile one unit wide and high.
    return Engine::Sprite::Create(atlas, {0, 0, 2, 2}, {0.5f, 0.5f}, 2);
  }
  Engine::SceneObject* object = Engine::SceneObject::Create("Map");
  // Uses object, so it must stay declared after it: members are initialised in declaration order.
  Engine::Tilemap* map = object->AddComponent<Engine::Tilemap>();
};

TEST_F(Tilemap, PaintedCellsSetItsBoundsAndTheirSpritesDrawOverTheirCells) {
  Engine::Sprite* red = Tile(kRed);
  Engine::Sprite* blue = Tile(kBlue);
  map->SetTile({-2, -1, 0}, red);
  map->SetTile({0, -1, 0}, blue);
  map->SetTile({0, 0, 0}, red);
  EXPECT_EQ(map->Origin(), (Engine::Vector3Int{-2, -1, 0}));
  // Painted x runs from -2 to 0 and y from -1 to 0, both ends included, which gives 3 by 2 cells.
  EXPECT_EQ(map->Size(), (Engine::Vector3Int{3, 2, 1}));
  // The centre is origin plus half the size: -2 + 1.5, -1 + 1 and 0 + 0.5.
  EXPECT_EQ(map->CellBounds().Center(), (Engine::Vector3{-0.5f, 0, 0.5f}));
  EXPECT_EQ(map->GetSprite({0, -1, 0}), blue);
  EXPECT_EQ(map->GetSprite({-1, -1, 0}), nullptr);  // inside the bounds, unpainted
  EXPECT_FALSE(map->HasTile({5, 5, 0}));
  EXPECT_EQ(map->TileCount(), 3);

  object->AddComponent<Engine::TilemapRenderer>();
  map->SetCellSize({2, 1, 0});
  const Engine::PixelTarget& frame = Render();
  // Cells are two units wide and one high: (-2, -1) covers x -4..-2, y -1..0.
  EXPECT_EQ(BoxOf(frame, kRed), (PixelBox{40, 35, 100, 55, 400}));
  // Cell (0, -1) covers x 0..2 and y -1..0, so the one-unit sprite is stretched to 20x10 pixels.
  EXPECT_EQ(BoxOf(frame, kBlue), (PixelBox{80, 45, 100, 55, 200}));
}

TEST_F(Tilemap, ClearingCellsShrinksTheBounds) {
  Engine::Sprite* red = Tile(kRed);
  map->SetTile({0, 0, 0}, red);
  map->SetTile({4, 2, 0}, red);
  map->SetTile({4, 2, 0}, nullptr);
  // Clearing (4, 2) leaves only the cell at the origin, so the bounds fall back to a single cell.
  EXPECT_EQ(map->CellBounds(), (Engine::BoundsInt{{0, 0, 0}, {1, 1, 1}}));
  map->ClearAllTiles();
  EXPECT_EQ(map->Size(), (Engine::Vector3Int{0, 0, 0}));
  object->AddComponent<Engine::TilemapRenderer>();
  EXPECT_EQ(BoxOf(Render(), kRed).count, 0);
}

}  // namespace
