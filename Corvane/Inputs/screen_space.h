#pragma once
/// Small reads the input handlers and the tooltips share: whether an input's name (or a
/// controller slot) is blank, and the screen that pointer positions are measured on.

#include <string_view>

#include "engine/core/math.h"

namespace Corvane::Inputs {

/// Whether `text` is empty or only white space: no input named, no controller in the slot.
[[nodiscard]] bool IsBlank(std::string_view text);

/// The screen's size in pixels, each side at least 1: pointer positions lie inside it.
[[nodiscard]] Engine::Vector2 ScreenSize();

/// The screen's shorter side in pixels, at least 1: gestures measure how far a finger went in
/// it, so a swipe is the same on a phone upright and on its side.
[[nodiscard]] float ShorterScreenSide();

}  // namespace Corvane::Inputs
