#pragma once
// The state behind `Input` and `InputEvents`: one subsystem per engine run, so a fresh run
// starts with nothing held. Private to engine/input.

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/runtime.h"
#include "engine/input/input.h"

namespace Engine::internal {

inline constexpr int kKeySlots = 512;  // every KeyCode value is below this
inline constexpr int kMouseButtons = 7;
inline constexpr int kControllerButtons = 16;
inline constexpr int kControllerAxes = 16;

struct DeviceEvent {
  enum class Kind : uint8_t {
    KeyDown,
    KeyUp,
    MouseMove,
    TouchBegan,
    TouchMoved,
    TouchEnded,
    TouchCanceled,
    ControllerConnected,
    ControllerDisconnected,
    ControllerButton,
    ControllerAxis,
    TextInput,
  };
  Kind kind = Kind::KeyDown;
  int32_t id = 0;     // key slot, finger or controller
  int32_t index = 0;  // controller button or axis
  float value = 0;    // axis value; button: 1 down, 0 up
  Vector2 position;
  std::string name;
};

struct Controller {
  int32_t id = 0;
  std::string name;
  std::bitset<kControllerButtons> buttons;
  std::array<float, kControllerAxes> axes{};
};

struct StringHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

class InputSystem final : public Subsystem {
 public:
  InputSystem();
  ~InputSystem() override;
  InputSystem(const InputSystem&) = delete;
  InputSystem& operator=(const InputSystem&) = delete;

  /// The running system or nullptr: device readings never create one.
  static InputSystem* Instance();
  /// The running system, created (and subscribed) on first use.
  static InputSystem& Get();

  void Run(FramePhase phase) override;
  void Queue(DeviceEvent event) { queue_.push_back(std::move(event)); }
  /// Records every event a frame takes into `sink`, or (`replay`) takes only played events.
  void SetTape(std::function<void(std::string_view)> sink, bool replay);
  /// A recorded event for the next frame of a replay.
  void Play(DeviceEvent event) { played_.push_back(std::move(event)); }

  [[nodiscard]] bool Held(int slot) const { return held_[static_cast<std::size_t>(slot)]; }
  [[nodiscard]] bool Down(int slot) const { return down_[static_cast<std::size_t>(slot)]; }
  [[nodiscard]] bool Up(int slot) const { return up_[static_cast<std::size_t>(slot)]; }
  [[nodiscard]] bool AnyHeld() const { return held_.any(); }
  [[nodiscard]] bool AnyDown() const { return down_.any(); }
  [[nodiscard]] Vector2 MousePosition() const { return mouse_; }
  [[nodiscard]] const std::vector<Touch>& Touches() const { return touches_; }
  [[nodiscard]] const std::vector<Controller>& Controllers() const { return controllers_; }
  [[nodiscard]] const std::string& TypedText() const { return typed_; }
  [[nodiscard]] uint32_t ControllerChanges() const { return controllerChanges_; }

  void SetAxes(std::vector<InputAxis> axes);
  [[nodiscard]] const std::vector<InputAxis>& Axes() const { return axes_; }
  /// The mapping entries called `name`, or nullptr after logging the unknown name once.
  [[nodiscard]] const std::vector<std::size_t>* Entries(std::string_view name);
  [[nodiscard]] float Smoothed(std::size_t entry) const { return smoothed_[entry]; }
  [[nodiscard]] float Raw(std::size_t entry) const { return raw_[entry]; }
  /// Button readings of a name: held now, held at the end of the last frame, went down, went up.
  [[nodiscard]] bool ButtonHeld(const std::vector<std::size_t>& entries) const;
  [[nodiscard]] bool ButtonWasHeld(const std::vector<std::size_t>& entries) const;
  [[nodiscard]] bool ButtonWent(const std::vector<std::size_t>& entries, bool down) const;

 private:
  void Apply(const DeviceEvent& event);
  /// False when the event must wait for the next frame so that this frame's phase is seen.
  bool ApplyTouch(const DeviceEvent& event);
  void Resolve(int slot);
  [[nodiscard]] bool HeldKey(KeyCode key) const;
  [[nodiscard]] float StickValue(const InputAxis& axis) const;
  void RefreshAxes(float delta);

  std::vector<DeviceEvent> queue_;
  std::vector<DeviceEvent> carried_;
  std::vector<DeviceEvent> batch_;
  std::vector<int32_t> carriedFingers_;
  std::function<void(std::string_view)> recordSink_;
  bool replaying_ = false;
  std::vector<DeviceEvent> played_;

  std::bitset<kKeySlots> held_, wasHeld_, down_, up_;
  std::bitset<kKeySlots> direct_;  // held through KeyDown, apart from controller buttons
  Vector2 mouse_;
  std::string typed_;  // UTF-8 text typed this frame
  std::vector<Touch> touches_;
  std::vector<Controller> controllers_;
  uint32_t controllerChanges_ = 0;

  std::vector<InputAxis> axes_;
  std::vector<float> keyValues_;  // the smoothed key part of each entry, before inversion
  std::vector<float> smoothed_;
  std::vector<float> raw_;
  std::unordered_map<std::string, std::vector<std::size_t>, StringHash, std::equal_to<>> byName_;
  std::unordered_set<std::string, StringHash, std::equal_to<>> reported_;
};

/// The key-table slot of `key`, or -1 for `KeyCode::None` and values outside the table.
[[nodiscard]] inline int SlotOf(KeyCode key) {
  const int value = static_cast<int>(key);
  return value > 0 && value < kKeySlots ? value : -1;
}

/// The event as one line of a recording (see `InputTape`).
[[nodiscard]] std::string FormatDeviceEvent(const DeviceEvent& event);
/// Reads a recorded line into `event`; empty, or what is wrong with the line.
[[nodiscard]] std::string ParseDeviceEvent(std::string_view line, DeviceEvent& event);

}  // namespace Engine::internal
