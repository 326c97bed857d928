/*
 * Grades and darkens a picture through lookup tables, which keeps floating-point work out of the
 * pixel loop. The constructor fills the grade table once; Apply has Fit rebuild the falloff tables
 * when the picture's size changes, then looks up each colour channel and scales it by its column's
 * falloff times its row's.
 */
#include "engine/graphics/post_effect.h"

#include <algorithm>
#include <cmath>

namespace Engine {
namespace {

/// The falloff along one axis, 256 at the centre: flat in the middle, darker toward the edges.
uint16_t Falloff(int i, int size) {
  // Maps the index to -1..1, so both ends get 256 * 0.8, rounded to 205; a single pixel counts as
  // the centre and gets 256.
  const float u = size > 1 ? 2.0f * static_cast<float>(i) / static_cast<float>(size - 1) - 1 : 0;
  const float u2 = u * u;
  return static_cast<uint16_t>(std::lround(256.0f * (1.0f - 0.2f * u2 * u2)));
}

}  // namespace

PostEffect::PostEffect() {
  // A gentle S-curve for contrast, then a warm balance: red up, blue down a little.
  const float balance[3] = {1.04f, 1.0f, 0.95f};
  for (int v = 0; v < 256; ++v) {
    const float x = static_cast<float>(v) / 255.0f;
    const float s = x * x * (3.0f - 2.0f * x);
    // Mixes in 30% of the curve: 0.25 becomes about 0.222 and 0.75 about 0.778, while 0, 0.5 and 1
    // stay put.
    const float contrasted = x + 0.3f * (s - x);
    // Red needs the upper clamp: at full value 1.04 * 255 rounds to 265, which would wrap in a
    // byte.
    for (int c = 0; c < 3; ++c)
      grade_[static_cast<std::size_t>(c)][static_cast<std::size_t>(v)] =
          static_cast<uint8_t>(std::clamp(std::lround(contrasted * balance[c] * 255.0f), 0L, 255L));
  }
}

void PostEffect::Fit(int width, int height) {
  if (width == width_ && height == height_) return;
  width_ = width;
  height_ = height;
  columns_.resize(static_cast<std::size_t>(width));
  rows_.resize(static_cast<std::size_t>(height));
  line_.resize(static_cast<std::size_t>(width));
  for (int x = 0; x < width; ++x) columns_[static_cast<std::size_t>(x)] = Falloff(x, width);
  for (int y = 0; y < height; ++y) rows_[static_cast<std::size_t>(y)] = Falloff(y, height);
}

void PostEffect::Apply(PixelTarget& target) {
  const int width = target.Width();
  const int height = target.Height();
  if (width <= 0 || height <= 0) return;
  Fit(width, height);
  const uint8_t* red = grade_[0].data();
  const uint8_t* green = grade_[1].data();
  const uint8_t* blue = grade_[2].data();
  auto* bytes = reinterpret_cast<uint8_t*>(target.Pixels());
  for (int y = 0; y < height; ++y) {
    const uint32_t row = rows_[static_cast<std::size_t>(y)];
    // A corner gets (205 * 205) >> 8 = 164, about 64% brightness.
    for (int x = 0; x < width; ++x)
      line_[static_cast<std::size_t>(x)] =
          static_cast<uint16_t>((columns_[static_cast<std::size_t>(x)] * row) >> 8);
    uint8_t* p = bytes + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 4;
    for (int x = 0; x < width; ++x, p += 4) {
      const uint32_t f = line_[static_cast<std::size_t>(x)];
      // A factor of 256 keeps the graded value exactly, as (255 * 256) >> 8 = 255.
      p[0] = static_cast<uint8_t>((red[p[0]] * f) >> 8);
      p[1] = static_cast<uint8_t>((green[p[1]] * f) >> 8);
      p[2] = static_cast<uint8_t>((blue[p[2]] * f) >> 8);
    }
  }
}

}  // namespace Engine
