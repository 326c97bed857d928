/*
 * Checks how a texture stores its pixels: packed bytes in row-major order, cleared on resizing,
 * with size and filter carried through JSON. The last test draws through a render texture's target
 * and reads the result back as a plain texture.
 */
#include "engine/graphics/texture2d.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/serialization/json_serializer.h"

namespace {

using Engine::Color;

/// Fixture for `Texture2D`: a 4×2 picture.
class Texture2D : public ::testing::Test {
 protected:
  // The framework builds a new fixture for each test, so each one starts with a transparent
  // picture.
  Engine::Texture2D texture{4, 2};
};

TEST_F(Texture2D, HoldsPixelsThatCanBeSetAndRead) {
  EXPECT_EQ(texture.Width(), 4);
  EXPECT_EQ(texture.Height(), 2);
  EXPECT_EQ(texture.GetPixel(3, 1), Color::Clear());  // starts transparent
  texture.SetPixel(3, 1, {1, 0, 0, 1});
  EXPECT_EQ(texture.GetPixel(3, 1), (Color{1, 0, 0, 1}));
  // Row-major, bytes R, G, B, A: the last pixel's first byte is red.
  ASSERT_EQ(texture.Pixels().size(), 8u);
  // Pixel (3, 1) has index 1 * 4 + 3 = 7, and each pixel takes four bytes.
  EXPECT_EQ(reinterpret_cast<const uint8_t*>(texture.Pixels().data())[7 * 4], 255);
  EXPECT_EQ(texture.Pixels()[7], Engine::PackColor({1, 0, 0, 1}));

  texture.SetPixel(4, 0, {0, 1, 0, 1});  // outside: ignored
  texture.SetPixel(-1, 0, {0, 1, 0, 1});
  EXPECT_EQ(texture.GetPixel(-1, 0), Color::Clear());
  // Seven of the eight pixels are still zero, so the write at x = 4 did not spill into the next
  // row.
  EXPECT_EQ(std::count(texture.Pixels().begin(), texture.Pixels().end(), 0u), 7);
}

TEST_F(Texture2D, ColoursAreStoredAsClampedBytes) {
  texture.SetPixel(0, 0, {2, -1, 0.5f, 0.25f});
  const Color stored = texture.GetPixel(0, 0);
  EXPECT_EQ(stored.r, 1);
  EXPECT_EQ(stored.g, 0);
  // A byte step is 1/255, so rounding is off by at most half a step; 0.51 leaves a little room.
  EXPECT_NEAR(stored.b, 0.5f, 0.51f / 255);
  EXPECT_NEAR(stored.a, 0.25f, 0.51f / 255);
}

TEST_F(Texture2D, ResizingStartsAFreshPicture) {
  texture.Fill({0, 0, 1, 1});
  texture.Resize(3, 3);
  EXPECT_EQ(texture.Pixels().size(), 9u);
  EXPECT_EQ(texture.GetPixel(0, 0), Color::Clear());
  texture.Resize(-5, 2);  // no negative sizes
  EXPECT_EQ(texture.Width(), 0);
  EXPECT_TRUE(texture.Pixels().empty());
}

TEST_F(Texture2D, ItsSizeAndFilterAreData) {
  texture.SetFilter(Engine::FilterMode::Point);
  const std::string json = Engine::JsonSerializer::ToJson(texture);
  // Starts without the fixture's size, so the 4x2 found below must come from the JSON.
  Engine::Texture2D copy;
  // The returned optional holds a value on failure, so an empty one means the text was read.
  ASSERT_FALSE(Engine::JsonSerializer::FromJsonOverwrite(json, copy).has_value());
  EXPECT_EQ(copy.Width(), 4);
  EXPECT_EQ(copy.Height(), 2);
  EXPECT_EQ(copy.Filter(), Engine::FilterMode::Point);
}

TEST(RenderTexture, IsATextureWhosePixelsCamerasDrawInto) {
  Engine::RenderTexture target(2, 2);
  target.Target().Clear({0, 1, 0, 1});
  const Engine::Texture2D& asTexture = target;
  EXPECT_EQ(asTexture.GetPixel(1, 1), (Color{0, 1, 0, 1}));
  EXPECT_EQ(target.Target().Width(), 2);
}

}  // namespace
