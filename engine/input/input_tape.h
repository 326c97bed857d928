#pragma once
/// Recording and replaying device input at its source: every device event a frame takes, as one
/// line of text each, or recorded lines played back in place of the devices.
///
/// A line is a word and its values, separated by single spaces; numbers are written so that
/// they read back exactly:
///   key-down CODE | key-up CODE            CODE: a `KeyCode` value (mouse and controller
///                                          buttons too, as `Mouse0` or `JoystickButton0`)
///   mouse-move X Y                         screen pixels, origin bottom left
///   text TEXT                              typed UTF-8 text, escaped (see below)
///   touch-began F X Y | touch-moved F X Y | touch-ended F X Y | touch-canceled F
///   controller-added ID NAME | controller-removed ID
///   controller-button ID BUTTON 1|0        down or up
///   controller-axis ID AXIS VALUE          -1..1
/// TEXT and NAME run to the end of the line; a backslash escapes `\\`, `\n`, `\r`, `\t` and
/// `\xHH` (any other control byte, and a space that would end the line).

#include <functional>
#include <string>
#include <string_view>

namespace Engine {

class InputTape {
 public:
  /// From now on, every device event that a frame's input phase takes is handed to `sink` as
  /// one line, in the order the frame applies them.
  static void Record(std::function<void(std::string_view line)> sink);
  /// From now on, the devices' events are dropped: each frame takes only the lines played
  /// (`Play`) since the last frame.
  static void Replay();
  /// Queues the recorded `line` for the next frame; false, with `error` saying what is wrong
  /// with it, when it is not a device event.
  static bool Play(std::string_view line, std::string& error);
  /// Back to the devices, recording nothing.
  static void Stop();

  /// Whether `line` names a device event (it may still be malformed: see `Check`).
  [[nodiscard]] static bool IsEvent(std::string_view line);
  /// Empty when `line` is a well-formed device event; otherwise what is wrong with it.
  [[nodiscard]] static std::string Check(std::string_view line);
};

}  // namespace Engine
