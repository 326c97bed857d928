#include "Corvane/VFX/make_tilemap_mask.h"

#include <gtest/gtest.h>

#include "engine/assets/asset_database.h"
#include "engine/backend/headless_runner.h"
#include "engine/core/lifetime.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"

namespace {

/// Fixture for `MakeTilemapMask`: a tile map with a mask object under it, and atlases whose
/// texels are opaque or clear.
class MakeTilemapMask : public ::testing::Test {
 protected:
  /// A `side` x `side` sprite of an atlas of its own, opaque white, with its lower-left quarter
  /// clear when `notched`.
  Engine::Sprite* Tile(int side, bool notched = false) {
    auto* atlas = Engine::AssetDatabase::Create<Engine::Texture2D>("Atlas", side * 2, side);
    atlas->SetFilter(Engine::FilterMode::Point);
    atlas->Fill(Engine::Color::White());
    if (notched)
      for (int y = side / 2; y < side; ++y)
        for (int x = side; x < side + side / 2; ++x) atlas->SetPixel(x, y, Engine::Color::Clear());
    // The right half of the atlas; its left half stays unused.
    return Engine::Sprite::Create(
        atlas, {static_cast<float>(side), 0, static_cast<float>(side), static_cast<float>(side)},
        {0.5f, 0.5f}, static_cast<float>(side));
  }
  /// Alpha of the mask texel in column x, row y from the bottom.
  [[nodiscard]] uint32_t AlphaAt(int x, int y) const {
    const Engine::Texture2D* mask = maker->MaskTexture();
    return mask->Pixels()[static_cast<std::size_t>(mask->Height() - 1 - y) *
                              static_cast<std::size_t>(mask->Width()) +
                          static_cast<std::size_t>(x)] >>
           24;
  }
  static std::size_t TextureCount() {
    return Engine::AssetDatabase::FindAll<Engine::Texture2D>().size();
  }

  Engine::HeadlessRunner runner;
  Engine::Scene* scene = runner.CreateScene();
  Engine::SceneObject* grid = Engine::SceneObject::Create("Map");
  Engine::Tilemap* map = grid->AddComponent<Engine::Tilemap>();
  Engine::SceneObject* maskObject = [this] {
    Engine::SceneObject* object = Engine::SceneObject::Create("Mask", grid->GetTransform());
    object->SetActive(false);  // wired before its creation step
    return object;
  }();
  Engine::SpriteMask* mask = maskObject->AddComponent<Engine::SpriteMask>();
  Corvane::VFX::MakeTilemapMask* maker = [this] {
    auto* made = maskObject->AddComponent<Corvane::VFX::MakeTilemapMask>();
    made->TargetTilemap = map;
    return made;
  }();
};

TEST_F(MakeTilemapMask, TurnsTheMapIntoASpriteOneUnitPerCellCentredOnItsCells) {
  Engine::Sprite* tile = Tile(32);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) map->SetTile({x, y, 0}, tile);
  maskObject->SetActive(true);
  runner.Step();
  Engine::Sprite* sprite = mask->Sprite();
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(sprite, maker->MaskSprite());
  EXPECT_EQ(maker->MaskTexture()->Width(), 96);
  EXPECT_EQ(maker->MaskTexture()->Height(), 64);
  EXPECT_EQ(sprite->Size, (Engine::Vector2{3, 2}));
  EXPECT_EQ(sprite->Pivot, (Engine::Vector2{0.5f, 0.5f}));
  EXPECT_EQ(maskObject->GetTransform()->LocalPosition(), (Engine::Vector3{1.5f, 1, 0}));
  for (int y = 0; y < 64; y += 7)
    for (int x = 0; x < 96; x += 5) EXPECT_EQ(AlphaAt(x, y), 255u) << x << "," << y;
}

TEST_F(MakeTilemapMask, CellsFromTwoAtlasesAtAnyOriginKeepTheirPlacesAndShapes) {
  map->SetTile({-2, -1, 0}, Tile(16, true));  // scaled up to 32
  map->SetTile({0, -1, 0}, Tile(64));         // scaled down to 32
  map->SetTile({0, 0, 0}, Tile(32));
  // Cell (-1, -1) stays unpainted; so does (-2, 0) and (-1, 0).
  maskObject->SetActive(true);
  runner.Step();
  ASSERT_EQ(maker->MaskTexture()->Width(), 96);
  ASSERT_EQ(maker->MaskTexture()->Height(), 64);
  EXPECT_EQ(maskObject->GetTransform()->LocalPosition(), (Engine::Vector3{-0.5f, 0, 0}));
  // Cell (-2, -1) at mask pixel (0, 0): its notch, the tile's lower-left quarter, is clear
  // there, scaled with the tile; the rest is solid.
  EXPECT_EQ(AlphaAt(2, 2), 0u);
  EXPECT_EQ(AlphaAt(13, 13), 0u);
  EXPECT_EQ(AlphaAt(2, 30), 255u);
  EXPECT_EQ(AlphaAt(30, 2), 255u);
  EXPECT_EQ(AlphaAt(30, 30), 255u);
  // The unpainted cells are clear blocks.
  for (int y = 0; y < 64; y += 3) EXPECT_EQ(AlphaAt(40, y), 0u) << y;
  EXPECT_EQ(AlphaAt(10, 50), 0u);
  // The 64-texel tile fills its cell, and the plain one above it.
  EXPECT_EQ(AlphaAt(64, 0), 255u);
  EXPECT_EQ(AlphaAt(95, 31), 255u);
  EXPECT_EQ(AlphaAt(80, 60), 255u);
}

TEST_F(MakeTilemapMask, NoScratchTextureOutlivesItsCell) {
  const std::size_t before = TextureCount();
  map->SetTile({0, 0, 0}, Tile(16));
  map->SetTile({1, 0, 0}, Tile(16));
  map->SetTile({3, 0, 0}, Tile(64));
  const std::size_t atlases = TextureCount() - before;
  maskObject->SetActive(true);
  runner.Step();
  runner.Step();  // destroyed scratch textures are freed as a frame starts
  // The mask and the empty-cell texture stay; no tile's scratch copy does.
  EXPECT_EQ(TextureCount(), before + atlases + 2);
  // The temporary render texture went back to the pool: it is handed out again.
  Engine::RenderTexture* reused = Engine::RenderTexture::GetTemporary(32, 32);
  EXPECT_EQ(reused->Name(), "Temporary 32x32");
  Engine::RenderTexture::ReleaseTemporary(reused);

  const Engine::Ref<Engine::Texture2D> maskTexture(maker->MaskTexture());
  const Engine::Ref<Engine::Sprite> maskSprite(maker->MaskSprite());
  Engine::Destroy(maker);
  runner.Step(2);
  EXPECT_FALSE(maskTexture);
  EXPECT_FALSE(maskSprite);
  EXPECT_EQ(TextureCount(), before + atlases);
}

TEST_F(MakeTilemapMask, WithoutATileMapTheMaskKeepsItsSpriteAndNothingIsMade) {
  Engine::Sprite* previous = Tile(8);
  mask->SetSprite(previous);
  maker->TargetTilemap = nullptr;
  const std::size_t before = TextureCount();
  maskObject->SetActive(true);
  runner.Step();
  EXPECT_EQ(mask->Sprite(), previous);
  EXPECT_EQ(maker->MaskTexture(), nullptr);
  EXPECT_EQ(TextureCount(), before);
}

}  // namespace
