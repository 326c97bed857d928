/*
 * Builds the default mapping as plain InputAxis records, through one helper for key pairs, one for
 * sticks and one for buttons. DefaultInputAxes gives a key entry and a stick entry the same name,
 * so that readings of the name draw on both.
 */
#include "engine/input/input_axes.h"

namespace Engine {
namespace {

/// Buttons follow their keys at once.
constexpr float kInstant = 1000;

InputAxis KeyAxis(std::string name, KeyCode negative, KeyCode positive, KeyCode altNegative,
                  KeyCode altPositive) {
  InputAxis axis;
  axis.name = std::move(name);
  axis.negativeKey = negative;
  axis.positiveKey = positive;
  axis.altNegativeKey = altNegative;
  axis.altPositiveKey = altPositive;
  axis.snap = true;
  return axis;
}

InputAxis Stick(std::string name, int32_t controllerAxis, bool invert) {
  InputAxis axis;
  axis.name = std::move(name);
  axis.controllerAxis = controllerAxis;
  // A stick at rest seldom reports exactly 0, so anything smaller than 0.19 in either direction
  // reads as 0.
  axis.deadZone = 0.19f;
  axis.invert = invert;
  return axis;
}

InputAxis Button(std::string name, KeyCode key, KeyCode altKey = KeyCode::None) {
  InputAxis axis;
  axis.name = std::move(name);
  axis.positiveKey = key;
  axis.altPositiveKey = altKey;
  // At 1000 units per second the value covers the full step from 0 to 1 in any frame of 1 ms or
  // longer.
  axis.sensitivity = kInstant;
  axis.gravity = kInstant;
  return axis;
}

}  // namespace

std::vector<InputAxis> DefaultInputAxes() {
  using K = KeyCode;
  return {
      KeyAxis("Horizontal", K::LeftArrow, K::RightArrow, K::A, K::D),
      Stick("Horizontal", 0, false),
      KeyAxis("Vertical", K::DownArrow, K::UpArrow, K::S, K::W),
      Stick("Vertical", 1, true),  // sticks report down as positive
      Button("Fire1", K::LeftControl, K::Mouse0),
      Button("Fire1", K::JoystickButton0),
      Button("Submit", K::Return, K::Space),
      Button("Submit", K::KeypadEnter, K::JoystickButton0),
      Button("Cancel", K::Escape, K::JoystickButton1),
      Button("Jump", K::Space, K::JoystickButton3),
  };
}

}  // namespace Engine
