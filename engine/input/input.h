#pragma once
/// Device input: keys, mouse, touches, game controllers and named axes and buttons. The state
/// is fixed for the whole frame; backends and tests queue device events (`InputEvents`) that
/// take effect at the start of the next frame.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/input/input_axes.h"
#include "engine/input/key_code.h"

namespace Engine {

enum class TouchPhase : int32_t { Began = 0, Moved = 1, Stationary = 2, Ended = 3, Canceled = 4 };

struct Touch {
  int32_t fingerId = 0;
  Vector2 position;
  TouchPhase phase = TouchPhase::Began;
};

/// Reads the device state of the current frame. Every reading works before the first frame
/// (nothing is held then) and stays the same for the whole frame.
class Input {
 public:
  [[nodiscard]] static bool GetKey(KeyCode key);
  /// Went down in this frame (also when it went up again within the same frame).
  [[nodiscard]] static bool GetKeyDown(KeyCode key);
  /// Went up in this frame.
  [[nodiscard]] static bool GetKeyUp(KeyCode key);
  /// Buttons 0 (left), 1 (right), 2 (middle), 3 to 6 (extra): the keys `KeyCode::MouseN`.
  [[nodiscard]] static bool GetMouseButton(int button);
  [[nodiscard]] static bool GetMouseButtonDown(int button);
  [[nodiscard]] static bool GetMouseButtonUp(int button);
  /// The text typed in this frame, UTF-8 (empty when nothing was typed).
  [[nodiscard]] static std::string InputString();
  /// Pointer position in screen pixels, origin bottom left.
  [[nodiscard]] static Vector2 MousePosition();
  /// Touches of this frame, in the order they began; ended ones stay for the frame they end in.
  [[nodiscard]] static int TouchCount();
  /// Throws `std::out_of_range` unless 0 <= index < TouchCount().
  [[nodiscard]] static Touch GetTouch(int index);
  /// The left mouse button or a touch went down in this frame, anywhere on the screen.
  [[nodiscard]] static bool PrimaryPointerDown();
  /// Any key, mouse button or controller button is held / went down in this frame.
  [[nodiscard]] static bool AnyKey();
  [[nodiscard]] static bool AnyKeyDown();

  /// A named axis of the mapping, -1 to 1, smoothed as the axis is configured. Entries that
  /// share the name combine: the one furthest from 0 wins.
  [[nodiscard]] static float GetAxis(std::string_view name);
  /// A named axis without smoothing: -1, 0 or 1 for keys, the stick's value past its dead zone.
  [[nodiscard]] static float GetAxisRaw(std::string_view name);
  /// A named button of the mapping: held while one of its positive keys is held.
  [[nodiscard]] static bool GetButton(std::string_view name);
  /// One of its positive keys went down this frame while none of them was held before.
  [[nodiscard]] static bool GetButtonDown(std::string_view name);
  /// One of its positive keys went up this frame and none of them is held now.
  [[nodiscard]] static bool GetButtonUp(std::string_view name);
  /// Replaces the mapping of named axes and buttons; smoothed values restart at 0. Throws
  /// `Engine::Exception` for an entry without a name and `std::out_of_range` for a dead zone
  /// outside [0, 1) or a negative sensitivity or gravity.
  static void SetAxes(std::vector<InputAxis> axes);
  /// The mapping in use (`DefaultInputAxes()` until replaced).
  [[nodiscard]] static std::vector<InputAxis> Axes();

  /// The names of the connected game controllers, in connection order.
  [[nodiscard]] static std::vector<std::string> GetJoystickNames();
  /// How many controllers were connected or disconnected so far in this run: a change from one
  /// frame to the next is a hot-plug.
  [[nodiscard]] static uint32_t ControllerChanges();
  /// Axis `axis` of the `joystick`-th connected controller (as in GetJoystickNames), -1 to 1,
  /// as the device reports it (no dead zone); 0 when there is no such controller or axis.
  [[nodiscard]] static float GetJoystickAxis(int joystick, int axis);
};

}  // namespace Engine
