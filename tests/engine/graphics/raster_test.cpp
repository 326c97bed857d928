#include "engine/graphics/raster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <vector>

#include "engine/core/log.h"
#include "engine/graphics/texture2d.h"
#include "render_test_scene.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

namespace {

using Engine::Color;
using Engine::RasterVertex;
using Engine::Vector2;
using test::BoxOf;
using test::Packed;
using test::PixelAt;
using test::PixelBox;

constexpr Color kRed{1, 0, 0, 1};
constexpr Color kGreen{0, 1, 0, 1};
constexpr Color kBlue{0, 0, 1, 1};

/// Fixture for `PixelTarget`: a 16×16 picture cleared to black.
class PixelTarget : public ::testing::Test {
 protected:
  Engine::PixelTarget target{16, 16};
  void SetUp() override { target.Clear(Color::Black()); }

  /// A rectangle as two triangles, wound as `clockwise` says.
  void RectAsTriangles(float x, float y, float w, float h, Color color, bool clockwise = true) {
    const std::array<RasterVertex, 4> corners{{{{x, y}, {0, 0}, color},
                                               {{x + w, y}, {1, 0}, color},
                                               {{x + w, y + h}, {1, 1}, color},
                                               {{x, y + h}, {0, 1}, color}}};
    const std::array<uint32_t, 6> cw{0, 1, 2, 0, 2, 3}, ccw{0, 2, 1, 0, 3, 2};
    target.DrawTriangles(corners, clockwise ? cw : ccw, nullptr);
  }
};

TEST_F(PixelTarget, FillsRectanglesAndReadsPixelsBack) {
  target.FillRect(2, 3, 4, 5, kRed);
  EXPECT_EQ(BoxOf(target, kRed), (PixelBox{2, 3, 6, 8, 20}));
  EXPECT_EQ(target.GetPixel(2, 3), kRed);
  EXPECT_EQ(target.GetPixel(6, 3), Color::Black());
  EXPECT_EQ(target.GetPixel(-1, 0), Color::Clear());  // outside reads as nothing
  EXPECT_EQ(target.GetPixel(16, 0), Color::Clear());
}

TEST_F(PixelTarget, RectanglesCoverThePixelsWhoseCentresTheyHold) {
  struct Case {
    float x, y, w, h;
    PixelBox expected;
  };
  const Case cases[] = {
      {1.4f, 1.6f, 2.2f, 1.0f, {1, 2, 4, 3, 3}},  // centres 1.5..3.5 across, 2.5 down
      {1.5f, 1.5f, 1.0f, 1.0f, {1, 1, 2, 2, 1}},  // a centre on the left/top edge is in
      {1.6f, 1.6f, 0.8f, 0.8f, {}},               // between centres: nothing
      {-3, -3, 5, 5, {0, 0, 2, 2, 4}},            // clipped by the picture
      {14, 14, 1e9f, 1e9f, {14, 14, 16, 16, 4}},  // huge sizes clip without overflow
      {3, 3, -2, 2, {}},                          // negative sizes draw nothing
  };
  for (const Case& c : cases) {
    target.Clear(Color::Black());
    target.FillRect(c.x, c.y, c.w, c.h, kRed);
    EXPECT_EQ(BoxOf(target, kRed), c.expected) << c.x << "," << c.y << " " << c.w << "x" << c.h;
  }
}

TEST_F(PixelTarget, BlendsStraightAlphaOverOpaqueAndTransparentPictures) {
  target.Clear(Color::White());
  target.FillRect(0, 0, 1, 1, {1, 0, 0, 0.5f});  // alpha 128 of 255
  EXPECT_EQ(PixelAt(target, 0, 0), Engine::PackColor({1, 127 / 255.0f, 127 / 255.0f, 1}));

  // On a transparent picture the source keeps its colour and its alpha adds up.
  Engine::PixelTarget layer(2, 1);
  layer.FillRect(0, 0, 2, 1, {0, 0, 1, 0.5f});
  EXPECT_EQ(PixelAt(layer, 0, 0), Engine::PackColor({0, 0, 1, 128 / 255.0f}));
  layer.FillRect(0, 0, 1, 1, {1, 0, 0, 0.5f});
  const Color mixed = layer.GetPixel(0, 0);
  EXPECT_NEAR(mixed.a, 192 / 255.0f, 1e-6f);  // 128 + 128 * 127 / 255
  EXPECT_NEAR(mixed.r, 128 / 192.0f, 1.5f / 255);
  EXPECT_NEAR(mixed.b, 64 / 192.0f, 1.5f / 255);

  layer.FillRect(1, 0, 1, 1, Color::Clear());  // fully transparent draws nothing
  EXPECT_EQ(PixelAt(layer, 1, 0), Engine::PackColor({0, 0, 1, 128 / 255.0f}));
}

TEST_F(PixelTarget, ClipLimitsEveryKindOfDrawingUntilReset) {
  target.SetClip(4, 4, 3, 2);
  target.Clear(kBlue);
  EXPECT_EQ(BoxOf(target, kBlue), (PixelBox{4, 4, 7, 6, 6}));
  target.FillRect(0, 0, 16, 16, kRed);
  RectAsTriangles(0, 0, 16, 16, kRed);
  EXPECT_EQ(BoxOf(target, kRed), (PixelBox{4, 4, 7, 6, 6}));

  target.SetClip(-100, -100, 1 << 30, 1 << 30);  // clamped to the picture
  target.FillRect(0, 0, 16, 16, kGreen);
  EXPECT_EQ(BoxOf(target, kGreen).count, 256);

  target.SetClip(2, 2, 1, 1);
  target.ResetClip();
  target.Clear(kBlue);
  EXPECT_EQ(BoxOf(target, kBlue).count, 256);
}

TEST_F(PixelTarget, TrianglesFollowTheTopLeftRule) {
  // Pixel centres inside, and those on the top and left edges; not those on the long edge.
  const std::array<RasterVertex, 3> corner{
      {{{0.5f, 0.5f}, {}, kRed}, {{8.5f, 0.5f}, {}, kRed}, {{0.5f, 8.5f}, {}, kRed}}};
  const std::array<uint32_t, 3> once{0, 1, 2};
  target.DrawTriangles(corner, once, nullptr);
  int expected = 0;
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) {
      const bool inside = x + y + 1 < 9;  // centres on the long edge belong to the neighbour
      expected += inside;
      EXPECT_EQ(PixelAt(target, x, y) == Packed(kRed), inside) << x << "," << y;
    }
  EXPECT_EQ(BoxOf(target, kRed).count, expected);
}

TEST_F(PixelTarget, TrianglesSharingAnEdgeDrawEachPixelOnceInEitherWinding) {
  const Color half{1, 1, 1, 0.5f};
  target.FillRect(0, 0, 16, 16, half);
  const uint32_t once = PixelAt(target, 0, 0);
  for (bool clockwise : {true, false}) {
    for (const std::array<float, 4>& r :
         {std::array<float, 4>{1.3f, 2.7f, 9.1f, 6.2f}, std::array<float, 4>{0, 0, 16, 16}}) {
      target.Clear(Color::Black());
      RectAsTriangles(r[0], r[1], r[2], r[3], half, clockwise);
      Engine::PixelTarget reference(16, 16);
      reference.Clear(Color::Black());
      reference.FillRect(r[0], r[1], r[2], r[3], half);
      // The same pixels as the rectangle path, each blended exactly once: no seam.
      EXPECT_EQ(BoxOf(target, Engine::UnpackColor(once)),
                BoxOf(reference, Engine::UnpackColor(once)));
      EXPECT_EQ(
          BoxOf(target, Color::Black()).count + BoxOf(target, Engine::UnpackColor(once)).count,
          256);
    }
  }
}

TEST_F(PixelTarget, WideTrianglesCoverThePixelCentresInsideThemAndNoSeams) {
  // Wide triangles find their rows' ends by another route than narrow ones: same rules.
  Engine::PixelTarget wide(96, 64);
  wide.Clear(Color::Black());
  const Vector2 p[3] = {{3.3f, 2.1f}, {90.7f, 20.4f}, {20.2f, 61.9f}};
  const std::array<RasterVertex, 3> corners{{{p[0], {}, kRed}, {p[1], {}, kRed}, {p[2], {}, kRed}}};
  wide.DrawTriangles(corners, std::array<uint32_t, 3>{0, 2, 1}, nullptr);
  int mismatches = 0, inside = 0;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 96; ++x) {
      const double cx = x + 0.5, cy = y + 0.5;
      double nearest = 1e9;
      bool in = true;
      for (int i = 0; i < 3; ++i) {
        const Vector2 a = p[i], b = p[(i + 1) % 3];
        const double ex = b.x - a.x, ey = b.y - a.y;
        const double side = (ex * (cy - a.y) - ey * (cx - a.x)) / std::hypot(ex, ey);
        nearest = std::min(nearest, std::fabs(side));
        in = in && side > 0;
      }
      if (nearest < 1e-3) continue;  // on an edge: the fill rule decides
      inside += in;
      mismatches += (PixelAt(wide, x, y) == Packed(kRed)) != in;
    }
  EXPECT_EQ(mismatches, 0);
  EXPECT_GT(inside, 1500);

  const Color half{1, 1, 1, 0.5f};
  Engine::PixelTarget reference(96, 64);
  reference.Clear(Color::Black());
  reference.FillRect(1.3f, 2.7f, 90.1f, 57.2f, half);
  wide.Clear(Color::Black());
  const std::array<RasterVertex, 4> quad{{{{1.3f, 2.7f}, {}, half},
                                          {{91.4f, 2.7f}, {}, half},
                                          {{91.4f, 59.9f}, {}, half},
                                          {{1.3f, 59.9f}, {}, half}}};
  wide.DrawTriangles(quad, std::array<uint32_t, 6>{0, 1, 2, 0, 2, 3}, nullptr);
  EXPECT_TRUE(std::equal(wide.Pixels(), wide.Pixels() + 96 * 64, reference.Pixels()));
}

TEST_F(PixelTarget, DrawsTexturesPointSampledTintedAndByUvRectangle) {
  Engine::Texture2D checker(2, 2);
  checker.SetFilter(Engine::FilterMode::Point);
  checker.SetPixel(0, 0, kRed);
  checker.SetPixel(1, 0, kGreen);
  checker.SetPixel(0, 1, kBlue);
  checker.SetPixel(1, 1, Color::White());

  target.DrawTexture(0, 0, 4, 4, checker, Color::White());
  EXPECT_EQ(BoxOf(target, kRed), (PixelBox{0, 0, 2, 2, 4}));
  EXPECT_EQ(BoxOf(target, kGreen), (PixelBox{2, 0, 4, 2, 4}));
  EXPECT_EQ(BoxOf(target, kBlue), (PixelBox{0, 2, 2, 4, 4}));
  EXPECT_EQ(BoxOf(target, Color::White()), (PixelBox{2, 2, 4, 4, 4}));

  // Mapped by triangles with the same uvs, the picture is the same.
  Engine::PixelTarget byTriangles(16, 16);
  byTriangles.Clear(Color::Black());
  const std::array<RasterVertex, 4> quad{{{{0, 0}, {0, 0}, Color::White()},
                                          {{4, 0}, {1, 0}, Color::White()},
                                          {{4, 4}, {1, 1}, Color::White()},
                                          {{0, 4}, {0, 1}, Color::White()}}};
  const std::array<uint32_t, 6> two{0, 1, 2, 0, 2, 3};
  byTriangles.DrawTriangles(quad, two, &checker);
  EXPECT_TRUE(std::equal(target.Pixels(), target.Pixels() + 256, byTriangles.Pixels()));

  target.Clear(Color::Black());
  target.DrawTexture(0, 0, 4, 4, checker, {0.5f, 1, 1, 1}, {0.5f, 0}, {1, 0.5f});  // green only
  EXPECT_EQ(BoxOf(target, kGreen).count, 16);
  target.DrawTexture(8, 0, 2, 2, checker, {1, 0.5f, 1, 1}, {0, 0}, {0.5f, 0.5f});  // half red
  EXPECT_EQ(PixelAt(target, 8, 0), Engine::PackColor({1, 0, 0, 1}));
  target.DrawTexture(8, 4, 2, 2, checker, {0.5f, 1, 1, 1});
  EXPECT_EQ(PixelAt(target, 8, 4), Engine::PackColor({128 / 255.0f, 0, 0, 1}));
}

TEST_F(PixelTarget, BilinearTexturesBlendNeighbouringTexelsAndClampAtTheEdges) {
  Engine::Texture2D ramp(2, 1);
  ramp.SetPixel(0, 0, Color::Black());
  ramp.SetPixel(1, 0, Color::White());
  ASSERT_EQ(ramp.Filter(), Engine::FilterMode::Bilinear);
  target.DrawTexture(0, 0, 4, 1, ramp, Color::White());
  const float expected[] = {0, 0.25f, 0.75f, 1};  // centres at texels 0.25, 0.75, 1.25, 1.75
  for (int x = 0; x < 4; ++x) EXPECT_NEAR(target.GetPixel(x, 0).r, expected[x], 1.0f / 255) << x;
}

// Upright bilinear pictures draw four pixels at a time where they can and one by one where
// they cannot (a translucent pixel under them, a row's ragged end): both must give the same
// pixels (within a step), and clear texels all round must leave a pixel as it was. Each pixel drawn
// alone (clipped to itself) takes the one-by-one way, so it is the reference for the whole row.
TEST_F(PixelTarget, BilinearRowsDrawTheSamePixelsFourAtATimeAsOneByOne) {
  struct Case {
    const char* name;
    int texels;   // across; fewer than the 61 pixels drawn stretches the picture
    Color under;  // the destination's first eight pixels; the rest are opaque
    Color tint;
  };
  const Case cases[] = {
      {"stretched over opaque", 13, {0.2f, 0.4f, 0.6f, 1}, Color::White()},
      {"stretched over translucent", 13, {0.2f, 0.4f, 0.6f, 0.5f}, Color::White()},
      {"shrunk over translucent", 150, {0.9f, 0.1f, 0.3f, 0.25f}, Color::White()},
      {"shrunk and tinted over clear", 150, Color::Clear(), {0.5f, 1, 0.8f, 0.7f}},
  };
  for (const Case& c : cases) {
    Engine::Texture2D picture(c.texels, 2);
    for (int x = 0; x < c.texels; ++x)
      for (int y = 0; y < 2; ++y) {
        // Runs of clear texels between translucent and opaque ones.
        const float alpha = (x / 3) % 3 == 0 ? 0.6f : ((x / 3) % 3 == 1 ? 1 : 0);
        picture.SetPixel(x, y, {x / static_cast<float>(c.texels), 0.5f, y * 0.7f, alpha});
      }
    ASSERT_EQ(picture.Filter(), Engine::FilterMode::Bilinear);
    Engine::PixelTarget whole(64, 2), alone(64, 2);
    for (Engine::PixelTarget* t : {&whole, &alone}) {
      t->Clear({0.1f, 0.8f, 0.3f, 1});
      for (int y = 0; y < 2; ++y) std::fill_n(t->Pixels() + y * 64, 8, Engine::PackColor(c.under));
    }
    const Engine::PixelTarget before = whole;
    whole.DrawTexture(1.5f, 0, 61, 2, picture, c.tint);
    for (int x = 0; x < 64; ++x) {
      alone.SetClip(x, 0, 1, 2);
      alone.DrawTexture(1.5f, 0, 61, 2, picture, c.tint);
    }
    alone.ResetClip();
    int changed = 0;
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 64; ++x) {
        // Stretched rows blend down before across, one pixel alone across before down.
        const uint32_t a = PixelAt(whole, x, y), b = PixelAt(alone, x, y);
        for (int shift = 0; shift < 32; shift += 8)
          EXPECT_LE(
              std::abs(static_cast<int>((a >> shift) & 255) - static_cast<int>((b >> shift) & 255)),
              1)
              << c.name << " at " << x << "," << y;
        changed += PixelAt(whole, x, y) != PixelAt(before, x, y);
      }
    EXPECT_GT(changed, 20) << c.name << ": the picture was drawn";
    EXPECT_LT(changed, 2 * 61) << c.name << ": clear runs left pixels alone";
  }
}

TEST_F(PixelTarget, VertexColoursBlendAcrossTriangles) {
  const std::array<RasterVertex, 4> quad{{{{0, 0}, {}, Color::Black()},
                                          {{16, 0}, {}, Color::White()},
                                          {{16, 16}, {}, Color::White()},
                                          {{0, 16}, {}, Color::Black()}}};
  const std::array<uint32_t, 6> two{0, 1, 2, 0, 2, 3};
  target.DrawTriangles(quad, two, nullptr);
  for (int y : {0, 7, 15})
    for (int x = 0; x < 16; ++x)
      EXPECT_NEAR(target.GetPixel(x, y).g, (x + 0.5f) / 16, 1.5f / 255) << x << "," << y;

  // A vertical gradient: each row one colour from top to bottom.
  const std::array<RasterVertex, 4> sky{
      {{{0, 0}, {}, kBlue}, {{16, 0}, {}, kBlue}, {{16, 16}, {}, kRed}, {{0, 16}, {}, kRed}}};
  target.DrawTriangles(sky, two, nullptr);
  for (int y = 0; y < 16; ++y) {
    EXPECT_EQ(PixelAt(target, 0, y), PixelAt(target, 15, y)) << y;
    EXPECT_NEAR(target.GetPixel(3, y).r, (y + 0.5f) / 16, 1.5f / 255) << y;
  }
}

TEST_F(PixelTarget, BadGeometryAndSizesAreRefusedWithoutHarm) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::array<RasterVertex, 5> vertices{{{{0, 0}, {}, kRed},
                                              {{8, 0}, {}, kRed},
                                              {{0, 8}, {}, kRed},
                                              {{nan, 0}, {}, kRed},
                                              {{1e30f, -1e30f}, {}, kRed}}};
  const std::array<uint32_t, 14> indices{0, 1, 9,  // index out of range
                                         0, 1, 3,  // NaN corner
                                         0, 4, 2,  // far beyond any picture
                                         0, 0, 1,  // no area
                                         0, 1};    // a dangling pair
  target.DrawTriangles(vertices, indices, nullptr);
  EXPECT_EQ(BoxOf(target, kRed).count, 0);
  Engine::LogCapture log;
  Engine::PixelTarget huge(1 << 20, 2);  // held to the largest side instead of exhausting memory
  EXPECT_EQ(huge.Width(), Engine::kMaxPictureSide);
  EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "too large"));
  Engine::PixelTarget empty;
  empty.FillRect(0, 0, 5, 5, kRed);
  empty.DrawTriangles(vertices, std::array<uint32_t, 3>{0, 1, 2}, nullptr);
  empty.Clear(kRed);
  EXPECT_EQ(empty.Width(), 0);
}

TEST_F(PixelTarget, SavesPngsThatReadBackPixelForPixel) {
  target.FillRect(3, 1, 5, 7, {0.2f, 0.4f, 0.6f, 1});
  target.FillRect(0, 0, 2, 2, {1, 0, 0, 0.25f});
  const auto path = std::filesystem::temp_directory_path() / "lifter-raster-test.png";
  ASSERT_TRUE(Engine::SavePng(target, path));
  int width = 0, height = 0, channels = 0;
  stbi_uc* read = stbi_load(path.string().c_str(), &width, &height, &channels, 4);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(width, 16);
  EXPECT_EQ(height, 16);
  EXPECT_EQ(std::memcmp(read, target.Pixels(), 16 * 16 * 4), 0);
  stbi_image_free(read);
  std::filesystem::remove(path);

  Engine::LogCapture log;
  EXPECT_FALSE(Engine::SavePng(target, "/nonexistent-folder/for/sure/shot.png"));
  EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "/nonexistent-folder/for/sure/shot.png"));
  EXPECT_FALSE(Engine::SavePng(Engine::PixelTarget(), path));
  EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "no pixels"));
}

}  // namespace
