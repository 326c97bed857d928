#pragma once
/// The game's menu animator controllers: open and close transitions for `Corvane::UI::MenuBase2`
/// menus, built as assets of the asset database.
///
/// Every controller has the triggers "Open" and "Close" and the states "Closed" (the default),
/// "Opening", "Opened" and "Closing" on its first layer: "Open" leads from "Closed" through
/// "Opening" to "Opened", "Close" from "Opened" through "Closing" back to "Closed". A close
/// requested while opening plays once the opening has ended (the trigger waits for it).

#include <string>

#include "engine/animation/animator_controller.h"
#include "engine/core/math.h"

namespace Content {

/// A fade of the canvas group on the menu's object (or on the object at `path` below it).
struct FadeOptions {
  float seconds = 0.25f;
  std::string path;
};

/// A slide of the panel at `path` (empty: the menu's object) between two local positions.
struct SlideOptions {
  float seconds = 0.3f;
  std::string path;
  Engine::Vector2 openedPosition = {0, 0};
  /// Below the screen, out of sight.
  Engine::Vector2 closedPosition = {0, -1200};
};

/// A scale of the panel at `path` (empty: the menu's object) from `closedScale` up to 1.
struct ScaleOptions {
  float seconds = 0.2f;
  std::string path;
  float closedScale = 0;
};

class MenuAnimations {
 public:
  MenuAnimations() = delete;

  /// The controller and its four clips are named after `name` ("Pause Fade", "Pause Fade
  /// Opening", ...). A duration of 0 or less, or NaN, is taken as one frame at 60 Hz.
  static Engine::AnimatorController* CreateFade(const std::string& name,
                                                const FadeOptions& options = {});
  static Engine::AnimatorController* CreateSlide(const std::string& name,
                                                 const SlideOptions& options = {});
  static Engine::AnimatorController* CreateScale(const std::string& name,
                                                 const ScaleOptions& options = {});
};

}  // namespace Content
