#pragma once
/// The shared random generator. Seeded, it repeats the same sequence on every machine.

#include <cstdint>

#include "engine/core/math.h"

namespace Engine {

class Random {
 public:
  static void InitState(uint32_t seed);
  /// Uniform over the closed range [min, max] (either order).
  [[nodiscard]] static float Range(float min, float max);
  /// Uniform over the half-open range [min, max); `min` when the range is empty.
  [[nodiscard]] static int32_t Range(int32_t min, int32_t max);
  /// Uniform over [0, 1].
  [[nodiscard]] static float Value();
  /// A point inside the circle of radius 1, uniform over its area.
  [[nodiscard]] static Vector2 InsideUnitCircle();
};

}  // namespace Engine
