#pragma once
/// Colours written as in HTML: "#RGB", "#RGBA", "#RRGGBB", "#RRGGBBAA" or a colour name.

#include <string_view>

#include "engine/core/math.h"

namespace Engine {

/// Parses `text` into `color` and returns true; on anything else returns false and leaves
/// `color` as it was. Names (red, green, blue, white, black, yellow, cyan, magenta, grey or
/// gray, orange, purple, brown, lime, navy, teal, olive, maroon, silver, aqua, fuchsia,
/// lightblue, darkblue, clear) ignore case.
[[nodiscard]] bool TryParseHtmlColor(std::string_view text, Color& color);

}  // namespace Engine
