#pragma once

#include <cstdint>

namespace Corvane {

/// The kind of input device the player uses.
enum class InputType : int32_t {
  Undefined = 0,
  MouseAndKeyboard = 1,
  Controller = 2,
  Touchscreen = 3
};

}  // namespace Corvane
