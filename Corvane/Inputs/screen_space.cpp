/*
 * Reads the screen's size, clamped so that callers can divide by a side, and tests names for
 * blankness.
 */
#include "Corvane/Inputs/screen_space.h"

#include <algorithm>
#include <cctype>

#include "engine/graphics/screen.h"

namespace Corvane::Inputs {

bool IsBlank(std::string_view text) {
  // True for an empty range; `unsigned char` keeps std::isspace defined for negative chars.
  return std::all_of(text.begin(), text.end(),
                     [](unsigned char c) { return std::isspace(c) != 0; });
}

Engine::Vector2 ScreenSize() {
  return {static_cast<float>(std::max(1, Engine::Screen::Width())),
          static_cast<float>(std::max(1, Engine::Screen::Height()))};
}

float ShorterScreenSide() {
  const Engine::Vector2 size = ScreenSize();
  return std::min(size.x, size.y);
}

}  // namespace Corvane::Inputs
