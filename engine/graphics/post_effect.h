#pragma once
/// The cameras' post-processing: a soft vignette and a gentle colour grade (a touch more
/// contrast, slightly warmer), applied to what a camera drew before the interface goes on top.

#include <array>
#include <cstdint>
#include <vector>

#include "engine/graphics/raster.h"

namespace Engine {

class PostEffect {
 public:
  PostEffect();
  /// Grades and vignettes every pixel of `target` in place; alpha is kept.
  void Apply(PixelTarget& target);

 private:
  void Fit(int width, int height);

  std::array<std::array<uint8_t, 256>, 3> grade_{};  // per channel, value to value
  std::vector<uint16_t> columns_;                    // 0..256 falloff over x
  std::vector<uint16_t> rows_;                       // 0..256 falloff over y
  std::vector<uint16_t> line_;                       // one row's falloff, columns x row
  int width_ = 0;
  int height_ = 0;
};

}  // namespace Engine
