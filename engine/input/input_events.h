#pragma once
/// The feeding side of device input, for backends and tests. Every call queues an event; the
/// queue is applied in order at the start of the next frame (`FramePhase::Input`).

#include <cstdint>
#include <string>

#include "engine/core/math.h"
#include "engine/input/key_code.h"

namespace Engine {

class InputEvents {
 public:
  /// A key went down; repeats while it is held are ignored. `KeyCode::MouseN` and
  /// `KeyCode::JoystickButtonN` are accepted too.
  static void KeyDown(KeyCode key);
  static void KeyUp(KeyCode key);
  /// Buttons 0 (left), 1 (right), 2 (middle), 3 to 6 (extra); others are ignored.
  static void MouseButtonDown(int button);
  static void MouseButtonUp(int button);
  /// The pointer moved to `position` (screen pixels, origin bottom left).
  static void MouseMove(Vector2 position);

  /// Text typed on the keyboard (UTF-8, after the layout and any input method composed it);
  /// it reads in `Input::InputString` in the next frame.
  static void TextInput(std::string text);

  /// A finger touched the screen at `position` (screen pixels, origin bottom left). A touch
  /// that begins and ends within one frame shows as began in that frame and as ended in the next.
  static void TouchBegan(int32_t fingerId, Vector2 position);
  static void TouchMoved(int32_t fingerId, Vector2 position);
  static void TouchEnded(int32_t fingerId, Vector2 position);
  /// The system took the touch away (the app went to the background, a call came in).
  static void TouchCanceled(int32_t fingerId);

  /// A game controller appeared; `id` names it in the events that follow (a second
  /// connection of a connected id is ignored).
  static void ControllerConnected(int32_t id, std::string name);
  /// Its held buttons are released and its axes go away.
  static void ControllerDisconnected(int32_t id);
  /// Button `button` of controller `id`: a `GamepadButton`, or 15 for one without a name; read
  /// as `KeyCode::JoystickButton0 + button`.
  static void ControllerButton(int32_t id, int button, bool down);
  /// Axis `axis` (0 to 15) of controller `id`, clamped to -1..1.
  static void ControllerAxis(int32_t id, int axis, float value);
};

}  // namespace Engine
