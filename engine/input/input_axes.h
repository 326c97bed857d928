#pragma once
/// The mapping from devices to named axes and buttons ("Horizontal", "Fire1", ...).

#include <cstdint>
#include <string>
#include <vector>

#include "engine/input/key_code.h"

namespace Engine {

/// One entry of the mapping. Several entries may share a name (keys in one, a stick in
/// another); readings of that name combine them. As a button, only the positive keys count.
struct InputAxis {
  std::string name;
  /// Keys that push the axis towards -1 / +1; `KeyCode::None` for no key. Mouse buttons and
  /// controller buttons are keys too (`KeyCode::Mouse0`, `KeyCode::JoystickButton0`).
  KeyCode negativeKey = KeyCode::None;
  KeyCode positiveKey = KeyCode::None;
  KeyCode altNegativeKey = KeyCode::None;
  KeyCode altPositiveKey = KeyCode::None;
  /// The controller axis read by this entry (any connected controller), or -1 for none. With
  /// keys too, the reading further from 0 wins.
  int32_t controllerAxis = -1;
  /// Stick values closer to 0 than this read as 0.
  float deadZone = 0.001f;
  /// Units per second a key axis moves towards its target while a key is held.
  float sensitivity = 3;
  /// Units per second a key axis falls back to 0 once its keys are released.
  float gravity = 3;
  /// Pressing the opposite key jumps to 0 first instead of gliding through it.
  bool snap = false;
  /// Flips the sign of every reading of this entry.
  bool invert = false;
};

/// The mapping a desktop game ships with: "Horizontal" and "Vertical" (arrows, WASD, the left
/// stick), "Fire1", "Submit", "Cancel" and "Jump".
[[nodiscard]] std::vector<InputAxis> DefaultInputAxes();

}  // namespace Engine
