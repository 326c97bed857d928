/*
 * Tests of texture copies and blits, which fill small textures with known texels and compare the
 * results as packed 32-bit values. Coordinates count rows from the bottom while storage begins
 * with the top row, so At and Set flip y on the way. Numbered writes each texel's own position
 * into its colour, which shows where a copied texel came from. For blits with a program, the
 * material's shader name selects the arithmetic, and the expected bytes are that arithmetic
 * rounded.
 */
#include "engine/graphics/graphics_device.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "engine/assets/asset_database.h"
#include "engine/backend/headless_runner.h"
#include "engine/core/log.h"
#include "engine/graphics/raster.h"

namespace {

using Engine::Material;
using Engine::RenderTexture;
using Engine::Texture2D;

// Red takes the lowest byte and alpha the highest. Each channel must be 0 to 255: nothing masks
// it, and a larger value would spill into the next channel.
constexpr uint32_t Rgba(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
  return r | (g << 8) | (b << 16) | (a << 24);
}

/// Fixture for `GraphicsDevice`: a headless run (the blits keep scratch memory in it) and
/// textures addressed as the device does, rows counted from the bottom.
class GraphicsDevice : public ::testing::Test {
 protected:
  /// The texel in column x, row y from the bottom.
  static uint32_t At(const Texture2D& texture, int x, int y) {
    // In a 4 by 4 texture, (1, 0) is index (4 - 1 - 0) × 4 + 1 = 13, in the last stored row.
    // Nothing here checks the range, so x and y must lie inside the texture.
    return texture.Pixels()[static_cast<std::size_t>(texture.Height() - 1 - y) *
                                static_cast<std::size_t>(texture.Width()) +
                            static_cast<std::size_t>(x)];
  }
  // Uses the same flipped index as At; the two must change together, or tests would read other
  // texels than they wrote.
  static void Set(Texture2D& texture, int x, int y, uint32_t texel) {
    texture.Pixels()[static_cast<std::size_t>(texture.Height() - 1 - y) *
                         static_cast<std::size_t>(texture.Width()) +
                     static_cast<std::size_t>(x)] = texel;
  }
  /// Every texel numbered: red = column, green = row from the bottom, opaque.
  static Texture2D Numbered(int width, int height) {
    Texture2D texture(width, height);  // returned by copy elision: textures are not movable
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        Set(texture, x, y, Rgba(static_cast<uint32_t>(x), static_cast<uint32_t>(y), 7, 255));
    return texture;
  }
  // The name serves both as the asset's name and as the shader. Any string is accepted at this
  // point; an unknown program is only noticed by the blit.
  Material& Program(const char* shader) {
    auto* material = Engine::AssetDatabase::Create<Material>(shader);
    material->Shader = shader;
    return *material;
  }
  static std::vector<uint32_t> Row(const Texture2D& texture, int y) {
    std::vector<uint32_t> row;
    for (int x = 0; x < texture.Width(); ++x) row.push_back(At(texture, x, y));
    return row;
  }

  Engine::HeadlessRunner runner;
};

TEST_F(GraphicsDevice, CopiesARegionBetweenTexturesCountingRowsFromTheBottom) {
  const Texture2D source = Numbered(4, 4);
  RenderTexture target(5, 5);
  Engine::GraphicsDevice::CopyTexture(source, 1, 0, 2, 3, target, 3, 1);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 5; ++x) {
      // The 2 by 3 region lands on columns 3 and 4 and rows 1 to 3. Going back to the source
      // subtracts the target corner and adds the source corner, x - 3 + 1 and y - 1 + 0, so target
      // (4, 3) holds source (2, 2).
      const bool inside = x >= 3 && x < 5 && y >= 1 && y < 4;
      const uint32_t expected =
          inside ? Rgba(static_cast<uint32_t>(x - 2), static_cast<uint32_t>(y - 1), 7, 255) : 0;
      EXPECT_EQ(At(target, x, y), expected) << x << "," << y;
    }
}

TEST_F(GraphicsDevice, CutsRegionsToBothTexturesAndSkipsEmptyOnes) {
  const Texture2D source = Numbered(4, 4);
  struct Case {
    int srcX, srcY, width, height, dstX, dstY;
    int copied;          // texels written
    int firstX, firstY;  // the lowest written texel of the target...
    uint32_t first;      // ...and what it holds
  };
  // Cutting one side has to move the other along. In the second case the target corner (-2, -3)
  // loses two columns and three rows, leaving 2 by 1 texels that begin at source (2, 3). In the
  // third the missing source column shifts the first written texel to x = 1, and the height of 5
  // is cut to the two rows left above row 2.
  const Case cases[] = {
      {0, 0, 4, 4, 3, 3, 1, 3, 3, Rgba(0, 0, 7, 255)},    // hangs over the top right
      {0, 0, 4, 4, -2, -3, 2, 0, 0, Rgba(2, 3, 7, 255)},  // hangs over the bottom left
      {-1, 2, 3, 5, 0, 0, 4, 1, 0, Rgba(0, 2, 7, 255)},   // starts left of the source
      {0, 0, 0, 3, 0, 0, 0, 0, 0, 0},                     // no width
      {0, 0, 3, -1, 0, 0, 0, 0, 0, 0},                    // negative height
      {4, 0, 2, 2, 0, 0, 0, 0, 0, 0},                     // beyond the source
      {0, 0, 2, 2, 4, 0, 0, 0, 0, 0},                     // beyond the target
  };
  for (const Case& c : cases) {
    Texture2D target(4, 4);
    Engine::GraphicsDevice::CopyTexture(source, c.srcX, c.srcY, c.width, c.height, target, c.dstX,
                                        c.dstY);
    int copied = 0;
    // Numbered texels have blue 7 and full alpha, so they are never 0, and any nonzero texel must
    // have been copied.
    for (uint32_t texel : target.Pixels()) copied += texel != 0 ? 1 : 0;
    EXPECT_EQ(copied, c.copied) << c.srcX << "," << c.srcY << " " << c.width << "x" << c.height;
    if (c.copied > 0) {
      EXPECT_EQ(At(target, c.firstX, c.firstY), c.first);
    }
  }
}

TEST_F(GraphicsDevice, OverlappingCopiesInOneTextureReadTheOriginal) {
  Texture2D up = Numbered(4, 4);
  // Copied in place from the bottom left, (1, 1) would be overwritten before it is read for (2,
  // 2), and texel (0, 0) would smear along the diagonal. The second copy runs the opposite way, so
  // one fixed loop order cannot satisfy both.
  Engine::GraphicsDevice::CopyTexture(up, 0, 0, 3, 3, up, 1, 1);  // up and right by one
  EXPECT_EQ(At(up, 3, 3), Rgba(2, 2, 7, 255));
  EXPECT_EQ(At(up, 1, 1), Rgba(0, 0, 7, 255));
  Texture2D down = Numbered(4, 4);
  Engine::GraphicsDevice::CopyTexture(down, 1, 1, 3, 3, down, 0, 0);  // down and left
  EXPECT_EQ(At(down, 0, 0), Rgba(1, 1, 7, 255));
  EXPECT_EQ(At(down, 2, 2), Rgba(3, 3, 7, 255));
}

TEST_F(GraphicsDevice, PlainBlitCopiesOrStretchesByTheSourceFilter) {
  Texture2D source = Numbered(2, 1);
  source.SetFilter(Engine::FilterMode::Point);
  RenderTexture same(2, 1), wide(4, 1);
  Engine::GraphicsDevice::Blit(source, same);
  EXPECT_EQ(Row(same, 0), Row(source, 0));
  // The four pixel centres fall at 0.25, 0.75, 1.25 and 1.75 source texels, so the point filter
  // takes texels 0, 0, 1 and 1.
  Engine::GraphicsDevice::Blit(source, wide);
  EXPECT_EQ(Row(wide, 0), (std::vector<uint32_t>{Rgba(0, 0, 7, 255), Rgba(0, 0, 7, 255),
                                                 Rgba(1, 0, 7, 255), Rgba(1, 0, 7, 255)}));
}

TEST_F(GraphicsDevice, OverBlendsTheSourceByItsAlpha) {
  struct Case {
    uint32_t source, target, expected;
  };
  // The result is stored with its colour divided by its alpha. With both translucent, alpha is 128
  // + 128 × 127 / 255 = 191.7, so 192, and red is 255 × 128 / 191.7 = 170. Over nothing, the same
  // division gives back the source's full red instead of a darkened one.
  const Case cases[] = {
      {Rgba(255, 0, 0, 128), Rgba(0, 0, 255, 255), Rgba(128, 0, 127, 255)},  // half over opaque
      {Rgba(255, 0, 0, 128), Rgba(0, 0, 0, 0), Rgba(255, 0, 0, 128)},        // over nothing
      {Rgba(255, 0, 0, 128), Rgba(0, 0, 255, 128), Rgba(170, 0, 85, 192)},   // both translucent
      {Rgba(9, 9, 9, 0), Rgba(1, 2, 3, 4), Rgba(1, 2, 3, 4)},                // invisible source
      {Rgba(10, 20, 30, 255), Rgba(1, 2, 3, 4), Rgba(10, 20, 30, 255)},      // opaque source
  };
  Material& over = Program(Material::kOver);
  for (const Case& c : cases) {
    // Sixteen texels wide: the runs of eight and the remainder both blend.
    Texture2D source(19, 1);
    RenderTexture target(19, 1);
    // Nineteen texels make two runs of eight and a remainder of three; all hold the same pair, so
    // each must give the same result.
    for (int x = 0; x < 19; ++x) {
      Set(source, x, 0, c.source);
      Set(target, x, 0, c.target);
    }
    Engine::GraphicsDevice::Blit(source, target, over);
    for (int x = 0; x < 19; ++x) EXPECT_EQ(At(target, x, 0), c.expected) << std::hex << c.source;
  }
}

TEST_F(GraphicsDevice, PremultipliedAddSumsColourTimesAlpha) {
  struct Case {
    uint32_t source, target, expected;
  };
  // In the second case the premultiplied 200 × 100 / 255 = 78.4 is held as the byte 78, and
  // dividing by the summed alpha gives 78 × 255 / 200 = 99.45, so 99. In the first, the alphas sum
  // to 383 and are held at 255.
  const Case cases[] = {
      {Rgba(255, 0, 0, 128), Rgba(0, 0, 255, 255), Rgba(128, 0, 255, 255)},
      {Rgba(200, 100, 0, 100), Rgba(0, 100, 200, 100), Rgba(99, 99, 99, 200)},
      {Rgba(255, 255, 255, 255), Rgba(255, 0, 0, 255), Rgba(255, 255, 255, 255)},  // held at 1
      {Rgba(50, 60, 70, 0), Rgba(1, 2, 3, 4), Rgba(1, 2, 3, 4)},
  };
  Material& add = Program(Material::kPremultipliedAdd);
  for (const Case& c : cases) {
    Texture2D source(1, 1);
    RenderTexture target(1, 1);
    Set(source, 0, 0, c.source);
    Set(target, 0, 0, c.target);
    Engine::GraphicsDevice::Blit(source, target, add);
    EXPECT_EQ(At(target, 0, 0), c.expected) << std::hex << c.source;
  }
}

TEST_F(GraphicsDevice, BilinearScaleBlendsTheNearestTexelCentres) {
  Texture2D two(2, 1);
  two.SetFilter(Engine::FilterMode::Point);  // the program filters whatever the texture says
  Set(two, 0, 0, Rgba(0, 0, 0, 255));
  Set(two, 1, 0, Rgba(255, 0, 0, 255));
  RenderTexture up(4, 1);
  Material& scale = Program(Material::kBilinearScale);
  Engine::GraphicsDevice::Blit(two, up, scale);
  // The pixel centres lie at -0.25, 0.25, 0.75 and 1.25 between the two texel centres. The outer
  // two are held at the edge texels; the inner ones give 255 × 0.25 = 64 and 255 × 0.75 = 191.
  EXPECT_EQ(Row(up, 0), (std::vector<uint32_t>{Rgba(0, 0, 0, 255), Rgba(64, 0, 0, 255),
                                               Rgba(191, 0, 0, 255), Rgba(255, 0, 0, 255)}));

  Texture2D four(4, 1);
  for (int x = 0; x < 4; ++x)
    Set(four, x, 0, Rgba(static_cast<uint32_t>(std::min(x * 100, 255)), 0, 0, 255));
  RenderTexture down(2, 1);
  Engine::GraphicsDevice::Blit(four, down, scale);
  // Each target pixel falls midway between two source texels: (0 + 100) / 2 = 50 and (200 + 255) /
  // 2 = 227.5, rounded up to 228.
  EXPECT_EQ(Row(down, 0), (std::vector<uint32_t>{Rgba(50, 0, 0, 255), Rgba(228, 0, 0, 255)}));
}

TEST_F(GraphicsDevice, BlurSpreadsAWhitePixelOverASymmetricKernelSummingToOne) {
  constexpr int kSide = 9, kMiddle = 4;
  Texture2D dot(kSide, kSide);
  dot.Fill(Engine::Color::Black());
  Set(dot, kMiddle, kMiddle, Rgba(255, 255, 255, 255));
  RenderTexture blurred(kSide, kSide);
  Material& blur = Program(Material::kGaussianBlur);
  blur.SetFloat("Radius", 2);
  Engine::GraphicsDevice::Blit(dot, blurred, blur);

  auto red = [&](int x, int y) { return static_cast<int>(At(blurred, x, y) & 255); };
  int total = 0;
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      total += red(x, y);
      EXPECT_EQ(At(blurred, x, y) >> 24, 255u);
      EXPECT_EQ(red(x, y), red(kSide - 1 - x, y)) << x << "," << y;
      // Swapping x and y, together with the left-right mirror above, also proves the top-bottom
      // mirror.
      EXPECT_EQ(red(x, y), red(y, x)) << x << "," << y;
      // Two texels' reach: nothing beyond.
      if (std::abs(x - kMiddle) > 2 || std::abs(y - kMiddle) > 2) {
        EXPECT_EQ(red(x, y), 0);
      }
    }
  // The kernel is 14, 63, 102, 63, 14 in 256ths each way.
  EXPECT_EQ(red(kMiddle, kMiddle), 40);
  // The weights of both directions multiply: 255 × 102 × 102 / 65536 = 40 in the middle, 255 × 63
  // × 102 / 65536 = 25 beside it, and 255 × 14 × 14 / 65536 = 0.76 at the corner, which rounds to
  // 1.
  EXPECT_EQ(red(kMiddle + 1, kMiddle), 25);
  EXPECT_EQ(red(kMiddle + 2, kMiddle + 2), 1);
  EXPECT_NEAR(total, 255, 3);  // each of the 25 texels rounds on its own

  // A flat picture stays exactly flat: the weights sum to exactly one.
  Texture2D flat(kSide, kSide);
  flat.Fill({200 / 255.0f, 100 / 255.0f, 50 / 255.0f, 1});
  Engine::GraphicsDevice::Blit(flat, blurred, blur);
  for (uint32_t texel : blurred.Pixels()) EXPECT_EQ(texel, Rgba(200, 100, 50, 255));
}

TEST_F(GraphicsDevice, BlurDoesNotDarkenColoursNextToTransparentTexels) {
  Texture2D half(8, 1);
  for (int x = 0; x < 4; ++x) Set(half, x, 0, Rgba(255, 40, 0, 255));
  RenderTexture blurred(8, 1);
  Material& blur = Program(Material::kGaussianBlur);
  blur.SetFloat("Radius", 3);
  Engine::GraphicsDevice::Blit(half, blurred, blur);
  // With a radius of 3, texel 6 still reaches the opaque texel 3, while texel 7 reaches back only
  // to the clear texel 4 and is left out.
  for (int x = 2; x < 7; ++x) {
    const uint32_t texel = At(blurred, x, 0);
    EXPECT_GT(texel >> 24, 0u) << x;
    EXPECT_LT(texel >> 24, x < 4 ? 256u : 255u) << x;
    // This holds only if colours are weighted by alpha; a plain average would let the clear, black
    // texels pull the red down.
    EXPECT_EQ(texel & 255, 255u) << x;  // still full red where it shows at all
    // Faint texels keep few bits of colour; clear ones keep it to a step.
    if ((texel >> 24) >= 64) {
      EXPECT_NEAR(static_cast<int>((texel >> 8) & 255), 40, 1) << x;
    }
  }
}

TEST_F(GraphicsDevice, BlitIntoItsOwnSourceReadsTheOriginal) {
  RenderTexture texture(9, 1);
  for (int x = 0; x < 9; ++x)
    Set(texture, x, 0, x == 4 ? Rgba(255, 255, 255, 255) : Rgba(0, 0, 0, 255));
  Material& blur = Program(Material::kGaussianBlur);
  blur.SetFloat("Radius", 2);
  // Every texel needs its neighbours' original values, so writing straight into the source would
  // feed blurred texels into later ones. The white 255 spreads as 255 × 14 / 256 = 14, 255 × 63 /
  // 256 = 63 and 255 × 102 / 256 = 102.
  Engine::GraphicsDevice::Blit(texture, texture, blur);
  // One row: the vertical taps all read it, so the row is blurred across alone.
  EXPECT_EQ(
      Row(texture, 0),
      (std::vector<uint32_t>{Rgba(0, 0, 0, 255), Rgba(0, 0, 0, 255), Rgba(14, 14, 14, 255),
                             Rgba(63, 63, 63, 255), Rgba(102, 102, 102, 255), Rgba(63, 63, 63, 255),
                             Rgba(14, 14, 14, 255), Rgba(0, 0, 0, 255), Rgba(0, 0, 0, 255)}));
}

TEST_F(GraphicsDevice, AnUnknownProgramBlitsPlainlyAndSaysSo) {
  // Created before the blit so that the error it logs is captured.
  Engine::LogCapture log;
  const Texture2D source = Numbered(3, 2);
  RenderTexture target(3, 2);
  Material& unknown = Program("Sparkle");
  Engine::GraphicsDevice::Blit(source, target, unknown);
  EXPECT_EQ(Row(target, 1), Row(source, 1));
  EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "\"Sparkle\", which is no blit program"));
}

TEST_F(GraphicsDevice, AReleasedTargetIsCreatedAgainByTheOperations) {
  const Texture2D source = Numbered(2, 2);
  RenderTexture target(2, 2);
  target.Release();
  Engine::GraphicsDevice::CopyTexture(source, target);
  EXPECT_TRUE(target.IsCreated());
  EXPECT_EQ(At(target, 1, 1), Rgba(1, 1, 7, 255));
  // Released a second time so that Blit has to create the storage itself and cannot rely on what
  // CopyTexture made.
  target.Release();
  Engine::GraphicsDevice::Blit(source, target);
  EXPECT_EQ(At(target, 1, 0), Rgba(1, 0, 7, 255));
}

}  // namespace
