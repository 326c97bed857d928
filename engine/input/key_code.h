#pragma once
/// Names of keys, mouse buttons and controller buttons.

#include <cstdint>

namespace Engine {

// One key per line would bury the numbering, which follows long-standing key-code values.
// clang-format off
enum class KeyCode : int32_t {
  None = 0,
  Backspace = 8,
  Tab = 9,
  Return = 13,
  Pause = 19,
  Escape = 27,
  Space = 32,
  Quote = 39,
  Comma = 44, Minus, Period, Slash,
  Alpha0 = 48, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
  Semicolon = 59,
  Equals = 61,
  LeftBracket = 91, Backslash, RightBracket,
  BackQuote = 96,
  A = 97, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Delete = 127,
  Keypad0 = 256, Keypad1, Keypad2, Keypad3, Keypad4, Keypad5, Keypad6, Keypad7, Keypad8, Keypad9,
  KeypadPeriod = 266, KeypadDivide, KeypadMultiply, KeypadMinus, KeypadPlus, KeypadEnter,
  KeypadEquals,
  UpArrow = 273, DownArrow, RightArrow, LeftArrow,
  Insert = 277, Home, End, PageUp, PageDown,
  F1 = 282, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  Numlock = 300, CapsLock, ScrollLock,
  RightShift = 303, LeftShift, RightControl, LeftControl, RightAlt, LeftAlt,
  Mouse0 = 323, Mouse1, Mouse2, Mouse3, Mouse4, Mouse5, Mouse6,
  JoystickButton0 = 330, JoystickButton1, JoystickButton2, JoystickButton3, JoystickButton4,
  JoystickButton5, JoystickButton6, JoystickButton7, JoystickButton8, JoystickButton9,
  JoystickButton10, JoystickButton11, JoystickButton12, JoystickButton13, JoystickButton14,
  JoystickButton15,
};
// clang-format on

/// A controller's buttons by their place on the pad; each is also a key,
/// `KeyCode::JoystickButton0` onwards in this order (`KeyOf`). Backends translate to these.
enum class GamepadButton : int32_t {
  South = 0,  // the face button nearest the player: confirms
  East,       // cancels
  West,
  North,
  Back,
  Guide,
  Start,
  LeftStick,
  RightStick,
  LeftShoulder,
  RightShoulder,
  DPadUp,
  DPadDown,
  DPadLeft,
  DPadRight,
};

/// The key a controller button stands for.
[[nodiscard]] constexpr KeyCode KeyOf(GamepadButton button) {
  return static_cast<KeyCode>(static_cast<int32_t>(KeyCode::JoystickButton0) +
                              static_cast<int32_t>(button));
}

}  // namespace Engine
