/*
 * Checks that painting a position queues decals on a canvas and that a later step stamps them into
 * the canvas texture. The queue tests read the count straight after Paint. The pixel tests need a
 * fixed order: give the canvas its size and target renderer while its object is off, switch it on,
 * step once to create the texture, paint, then step again to stamp.
 */
#include "Corvane/VFX/paint_decal.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/assets/asset_database.h"
#include "engine/backend/headless_runner.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"

namespace {

/// Fixture for `PaintDecal`: a painter with two textures, and a canvas whose queue is read.
class PaintDecal : public ::testing::Test {
 protected:
  PaintDecal() {
    // Seeds the engine's generator so that its random draws repeat from run to run, which the
    // count thresholds of the scatter test rely on.
    Engine::Random::InitState(17);
    // In this mode one Paint call takes every listed texture, whatever the weights, so two entries
    // give two decals.
    painter.Textures.SelectionMode = Corvane::RandomValueSelectionMode::Every;
    painter.Textures.Values = {{.Value = chalk, .Weight = 1}, {.Value = sweat, .Weight = 1}};
  }

  Engine::HeadlessRunner runner;
  Engine::Scene* scene = runner.CreateScene();
  Engine::Texture2D* chalk = Engine::AssetDatabase::Create<Engine::Texture2D>("Chalk", 2, 2);
  Engine::Texture2D* sweat = Engine::AssetDatabase::Create<Engine::Texture2D>("Sweat", 2, 2);
  /// Created switched off: a test sets its size before its creation step.
  Corvane::VFX::DecalsCanvas* canvas = [] {
    Engine::SceneObject* floor = Engine::SceneObject::Create("Floor");
    floor->SetActive(false);
    return floor->AddComponent<Corvane::VFX::DecalsCanvas>();
  }();
  Corvane::VFX::PaintDecal painter;
};

TEST_F(PaintDecal, QueuesEachDrawnTextureOnTheCanvas) {
  painter.Paint(*canvas, {1, 2, 9});
  // No step has run since Paint, so both decals are still waiting in the queue.
  EXPECT_EQ(canvas->QueuedCount(), 2u);
}

TEST_F(PaintDecal, WithPaintingOffItQueuesNothing) {
  painter.DoPaint = false;
  painter.Paint(*canvas, {1, 2, 0});
  EXPECT_EQ(canvas->QueuedCount(), 0u);
}

TEST_F(PaintDecal, ScattersEachDecalInsideTheSpreadEllipse) {
  // Stamp onto a 1-unit-per-pixel canvas and read where the decals went.
  canvas->Size = {64, 64};
  canvas->PixelsPerUnit = 1;
  canvas->TargetSpriteRenderer =
      Engine::SceneObject::Create("Shown")->AddComponent<Engine::SpriteRenderer>();
  auto* dot = Engine::AssetDatabase::Create<Engine::Texture2D>("Dot", 1, 1);
  dot->Fill(Engine::Color::White());
  painter.Textures.Values = {{.Value = dot, .Weight = 1}};
  painter.Textures.SelectionMode = Corvane::RandomValueSelectionMode::SeveralWithRepeats;
  painter.Textures.SelectionRounds = 200;
  painter.SpreadRadius = {20, 8};
  canvas->GetSceneObject()->SetActive(true);
  runner.Step();
  painter.Paint(*canvas, {0, 0, 0});
  runner.Step();
  int painted = 0, wide = 0;
  const auto pixels = canvas->CanvasTexture()->Pixels();
  ASSERT_EQ(pixels.size(), 64u * 64u);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      if (pixels[static_cast<std::size_t>(y * 64 + x)] == 0) continue;
      ++painted;
      // Columns count from the middle, 32; rows are stored from the top, so row 31 is height 0.
      // Half-axes 20 and 8 grow by one to 21 and 9. Texel (50, 31) gives 18 / 21, squared about
      // 0.73, which is inside.
      const float dx = (static_cast<float>(x) - 32) / 21, dy = (static_cast<float>(31 - y) - 0) / 9;
      EXPECT_LE(dx * dx + dy * dy, 1.0f) << x << "," << y;  // a pixel's slack on each half-axis
      if (std::abs(x - 32) > 10) ++wide;
    }
  // Decals landing on the same pixel count once, so the bound is far below the 200 rounds.
  EXPECT_GT(painted, 50);
  EXPECT_GT(wide, 10);  // the spread reaches well out along the wider axis
}

TEST_F(PaintDecal, WithoutSpreadEveryDecalLandsOnThePaintedPosition) {
  canvas->Size = {8, 8};
  canvas->PixelsPerUnit = 1;
  canvas->TargetSpriteRenderer =
      Engine::SceneObject::Create("Shown")->AddComponent<Engine::SpriteRenderer>();
  auto* dot = Engine::AssetDatabase::Create<Engine::Texture2D>("Dot", 1, 1);
  dot->Fill(Engine::Color::White());
  // The same dot is listed twice, so two decals are stamped and must share one pixel.
  painter.Textures.Values = {{.Value = dot, .Weight = 1}, {.Value = dot, .Weight = 1}};
  canvas->GetSceneObject()->SetActive(true);
  runner.Step();
  painter.Paint(*canvas, {1.5f, -2.5f, 0});
  runner.Step();
  // (1.5, -2.5) from the middle (4, 4): pixel column 5, row 1 from the bottom.
  const auto pixels = canvas->CanvasTexture()->Pixels();
  ASSERT_EQ(pixels.size(), 64u);
  int painted = 0;
  for (uint32_t texel : pixels) painted += texel != 0 ? 1 : 0;
  EXPECT_EQ(painted, 1);
  // Row 1 from the bottom is row 6 from the top, so the index is 6 * 8 + 5 = 53.
  EXPECT_NE(pixels[static_cast<std::size_t>((8 - 1 - 1) * 8 + 5)], 0u);
}

}  // namespace
