#include "Corvane/VFX/decals_canvas.h"

#include <gtest/gtest.h>

#include "engine/assets/asset_database.h"
#include "engine/backend/headless_runner.h"
#include "engine/core/lifetime.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"

namespace {

using Corvane::VFX::DecalEntry;

/// Fixture for `DecalsCanvas`: a 4 x 2 unit canvas of 32 pixels per unit (128 x 64) shown by
/// a renderer at the origin, and decal textures whose red channel numbers their columns.
class DecalsCanvas : public ::testing::Test {
 protected:
  static constexpr int kW = 128, kH = 64;

  DecalsCanvas() {
    canvas->Size = {4, 2};
    canvas->PixelsPerUnit = 32;
    canvas->TargetSpriteRenderer = shown;
    surface->SetActive(true);
    runner.Step();  // creation and first frame: the canvas exists
  }

  /// A `side` x `side` opaque decal: red = its column + 1, green = its row from the bottom + 1.
  Engine::Texture2D* Decal(int side) {
    auto* decal = Engine::AssetDatabase::Create<Engine::Texture2D>("Decal", side, side);
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x)
        decal->Pixels()[static_cast<std::size_t>(y * side + x)] =
            static_cast<uint32_t>(x + 1) | static_cast<uint32_t>(side - y) << 8 | 0xFF000000u;
    return decal;
  }
  /// The world point over canvas pixel (px, py).
  static Engine::Vector2 Over(int px, int py) {
    return {(static_cast<float>(px) - kW / 2) / 32.0f, (static_cast<float>(py) - kH / 2) / 32.0f};
  }
  /// The canvas texel in column x, row y from the bottom.
  [[nodiscard]] uint32_t At(int x, int y) const {
    const Engine::Texture2D* texture = canvas->CanvasTexture();
    return texture
        ->Pixels()[static_cast<std::size_t>(kH - 1 - y) * kW + static_cast<std::size_t>(x)];
  }
  [[nodiscard]] int Painted() const {
    int count = 0;
    for (uint32_t texel : canvas->CanvasTexture()->Pixels()) count += texel != 0 ? 1 : 0;
    return count;
  }

  Engine::HeadlessRunner runner;
  Engine::Scene* scene = runner.CreateScene();
  Engine::SceneObject* surface = [] {
    Engine::SceneObject* object = Engine::SceneObject::Create("Floor");
    object->SetActive(false);
    return object;
  }();
  Engine::SpriteRenderer* shown = Engine::SceneObject::Create("Decals", surface->GetTransform())
                                      ->AddComponent<Engine::SpriteRenderer>();
  Corvane::VFX::DecalsCanvas* canvas = surface->AddComponent<Corvane::VFX::DecalsCanvas>();
};

TEST_F(DecalsCanvas, ShowsATransparentCanvasSpanningItsSizeInWorldUnits) {
  ASSERT_NE(canvas->CanvasTexture(), nullptr);
  EXPECT_EQ(canvas->CanvasWidth(), kW);
  EXPECT_EQ(canvas->CanvasHeight(), kH);
  EXPECT_EQ(canvas->CanvasTexture()->Width(), kW);
  EXPECT_EQ(canvas->CanvasTexture()->Filter(), Engine::FilterMode::Point);
  EXPECT_EQ(Painted(), 0);
  Engine::Sprite* sprite = shown->Sprite();
  ASSERT_EQ(sprite, canvas->CanvasSprite());
  EXPECT_EQ(sprite->Size, (Engine::Vector2{4, 2}));
  EXPECT_EQ(sprite->Pivot, (Engine::Vector2{0.5f, 0.5f}));
}

TEST_F(DecalsCanvas, ADecalAtTheRenderersOriginLandsOnTheCanvasMiddle) {
  shown->GetTransform()->SetPosition({10, 5, 0});  // canvas space follows the renderer
  canvas->Paint({Decal(4), {10, 5}});
  EXPECT_EQ(Painted(), 0);  // nothing before the frame's end
  runner.Step();
  EXPECT_EQ(Painted(), 16);
  // Centre (64, 32), half size 2: columns 62..65, rows 30..33.
  EXPECT_EQ(At(62, 30) & 0xFFFF, 0x0101u);  // the decal's lower-left texel: column 1, row 1
  EXPECT_EQ(At(65, 33) & 0xFFFF, 0x0404u);
  EXPECT_EQ(At(61, 30), 0u);
}

TEST_F(DecalsCanvas, DecalsAtTheEdgesAreCutByTheRegionCopy) {
  Engine::Texture2D* decal = Decal(20);
  canvas->Paint({decal, Over(kW - 5, 40)});
  canvas->Paint({decal, Over(3, 12)});
  runner.Step();
  // At px = W - 5 its left 15 columns land on W - 15 .. W - 1.
  EXPECT_EQ(At(kW - 15, 40) & 255, 1u);
  EXPECT_EQ(At(kW - 1, 40) & 255, 15u);
  EXPECT_EQ(At(kW - 16, 40), 0u);
  // At px = 3 its columns 7 .. 19 land on 0 .. 12.
  EXPECT_EQ(At(0, 12) & 255, 8u);
  EXPECT_EQ(At(12, 12) & 255, 20u);
  EXPECT_EQ(At(13, 12), 0u);
  EXPECT_EQ(Painted(), 15 * 20 + 13 * 20);
}

TEST_F(DecalsCanvas, FarPositionsAreHeldToTheNearestEdgeAndStampedHalfCut) {
  canvas->Paint({Decal(10), {500, -500}});
  runner.Step();
  // Held to (W, 0): only the decal's upper-left quarter lies on the canvas.
  EXPECT_EQ(Painted(), 25);
  EXPECT_EQ(At(kW - 5, 0) & 0xFFFF, 0x0601u);
  EXPECT_EQ(At(kW - 1, 4) & 0xFFFF, 0x0A05u);
}

TEST_F(DecalsCanvas, SeveralPaintsInOneFrameAreStampedInOnePass) {
  Engine::Texture2D* decal = Decal(4);
  for (int i = 0; i < 5; ++i) canvas->Paint({decal, Over(10 + 20 * i, 20)});
  EXPECT_EQ(canvas->QueuedCount(), 5u);
  runner.Step();
  EXPECT_EQ(canvas->QueuedCount(), 0u);
  EXPECT_EQ(Painted(), 5 * 16);
  // Without a material the canvas copies the layer, which keeps every decal stamped so far.
  canvas->Paint({decal, Over(100, 50)});
  runner.Step();
  EXPECT_EQ(Painted(), 6 * 16);
}

TEST_F(DecalsCanvas, WithoutItsRendererItStaysDirtyUntilOneIsSet) {
  canvas->TargetSpriteRenderer = nullptr;
  canvas->Paint({Decal(4), Over(20, 20)});
  canvas->Paint({Decal(4), Over(60, 20)});
  runner.Step(3);
  EXPECT_EQ(canvas->QueuedCount(), 2u);
  EXPECT_EQ(Painted(), 0);
  canvas->TargetSpriteRenderer = shown;
  runner.Step();
  EXPECT_EQ(canvas->QueuedCount(), 0u);
  EXPECT_EQ(Painted(), 32);
}

TEST_F(DecalsCanvas, AnEntryWithoutATextureIsSkipped) {
  canvas->Paint({nullptr, Over(20, 20)});
  canvas->Paint({Decal(2), Over(40, 20)});
  runner.Step();
  EXPECT_EQ(canvas->QueuedCount(), 0u);
  EXPECT_EQ(Painted(), 4);
}

TEST_F(DecalsCanvas, ThroughAnOverMaterialLayersBlendOntoTheCanvas) {
  auto* over = Engine::AssetDatabase::Create<Engine::Material>("Over");
  over->Shader = Engine::Material::kOver;
  canvas->BlitMaterial = over;
  auto* faint = Engine::AssetDatabase::Create<Engine::Texture2D>("Faint", 2, 2);
  faint->Fill({1, 1, 1, 0.5f});
  canvas->Paint({faint, Over(20, 20)});
  runner.Step();
  EXPECT_EQ(At(20, 20) >> 24, 128u);
  // The next stamp draws the whole layer again: the first decal builds up.
  canvas->Paint({faint, Over(80, 20)});
  runner.Step();
  EXPECT_EQ(At(80, 20) >> 24, 128u);
  EXPECT_EQ(At(20, 20) >> 24, 192u);
}

TEST_F(DecalsCanvas, DestroyingItFreesItsTexturesAndSprite) {
  const Engine::Ref<Engine::Texture2D> texture(canvas->CanvasTexture());
  const Engine::Ref<Engine::Sprite> sprite(canvas->CanvasSprite());
  const std::size_t before = Engine::AssetDatabase::FindAll<Engine::Texture2D>().size();
  Engine::Destroy(canvas);
  runner.Step(2);
  EXPECT_FALSE(texture);
  EXPECT_FALSE(sprite);
  // The canvas and its two render textures.
  EXPECT_EQ(Engine::AssetDatabase::FindAll<Engine::Texture2D>().size(), before - 3);
}

}  // namespace
