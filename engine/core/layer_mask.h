#pragma once
/// A set of the 32 object layers, one bit per layer.

#include <cstdint>

namespace Engine {

struct LayerMask {
  int32_t value = 0;

  [[nodiscard]] static constexpr LayerMask Of(int32_t layer) {
    return {static_cast<int32_t>(uint32_t{1} << (static_cast<uint32_t>(layer) % 32))};
  }
  [[nodiscard]] constexpr bool Includes(int32_t layer) const {
    return (static_cast<uint32_t>(value) >> (static_cast<uint32_t>(layer) % 32)) & 1u;
  }
  friend constexpr bool operator==(LayerMask, LayerMask) = default;
};

}  // namespace Engine
