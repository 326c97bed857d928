#pragma once
/// Input actions: named things a player does ("Lift", "Navigate"), each bound to controls of
/// several devices. Actions live in action maps that are enabled and disabled as a whole; an
/// action asset holds several maps and is loaded from a data file:
///
///   {"class": "InputActionAsset", "name": "Controls", "fields": {"maps": [
///     {"name": "Gameplay", "id": "5d0c...", "actions": [
///       {"name": "Lift", "id": "8e2f...", "type": "Button", "bindings": [
///         {"path": "Keyboard/Space"}, {"path": "Controller/A"}, {"path": "Touch/Press"}]},
///       {"name": "Steer", "id": "...", "type": "Axis", "bindings": [
///         {"composite": "Axis", "negative": "Keyboard/LeftArrow", "positive":
///         "Keyboard/RightArrow"},
///         {"path": "Controller/LeftStickX", "deadZone": 0.2}]}]}]}}
///
/// Control paths: "Keyboard/<key>" (Space, Enter, Escape, Backspace, Tab, UpArrow, A...Z, 0...9,
/// PageUp, F1...), "Mouse/Left|Right|Middle", "Touch/Press" (any finger on the screen),
/// "Controller/<button>" (A, B, X, Y, Back, Guide, Start, LeftStickPress, RightStickPress,
/// LeftShoulder, RightShoulder, DpadUp, DpadDown, DpadLeft, DpadRight), "Controller/<axis>"
/// (LeftStickX, LeftStickY, RightStickX, RightStickY, LeftTrigger, RightTrigger; y grows upwards)
/// and "Controller/LeftStick|RightStick" (both axes as a 2-D value). Controllers count together:
/// the one pushed furthest wins.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/data_asset.h"
#include "engine/core/event.h"
#include "engine/core/math.h"

namespace Engine {

class FieldVisitor;
class InputActionMap;

/// The device a control belongs to.
enum class InputDeviceKind : int32_t { None = 0, Keyboard, Mouse, Touchscreen, Controller };

/// One control, parsed from its path.
struct InputControl {
  enum class Kind : int32_t { Key = 0, Touch, ControllerAxis, ControllerStick };
  Kind kind = Kind::Key;
  /// Key code (`Key`), controller axis (`ControllerAxis`) or the stick's x axis
  /// (`ControllerStick`).
  int32_t index = 0;
  /// Readings are negated: controllers report stick y growing downwards.
  bool flipY = false;
  InputDeviceKind device = InputDeviceKind::None;

  /// The control named by `path`, or nullopt for a path that names none.
  [[nodiscard]] static std::optional<InputControl> Parse(std::string_view path);
};

/// What an action reads and how its phases run.
/// `Button`: started and performed when a control is pressed (past half way), performed again
/// when another of its keys or fingers goes down meanwhile, canceled when all are let go. `Axis`
/// and `Vector2`: started and performed when the value leaves 0, performed on every change,
/// canceled when it is back at 0.
enum class InputActionType : int32_t { Button = 0, Axis = 1, Vector2 = 2 };

enum class InputActionPhase : int32_t { Disabled = 0, Waiting, Started, Performed, Canceled };

/// One way to drive an action: a single control (`path`), or a composite of controls: "Axis"
/// (`negative` and `positive` as one axis, -1..1) or "Vector2" (`up`, `down`, `left`, `right`).
struct InputBinding {
  std::string path;
  std::string composite;
  std::string negative, positive;
  std::string up, down, left, right;
  /// Controller axes and sticks read 0 closer to the middle than this.
  float deadZone = 0.19f;

  void Serialize(FieldVisitor& v);
};

class InputAction {
 public:
  /// What a phase callback is told.
  struct CallbackContext {
    InputAction* action = nullptr;
    InputActionPhase phase = InputActionPhase::Waiting;
    /// The value as a float: a button's 0 or 1, an axis' value, a 2-D value's length.
    float value = 0;
    Vector2 vector;
    /// The path of the control that drove the action ("Keyboard/Space"), and its device.
    std::string_view control;
    InputDeviceKind device = InputDeviceKind::None;

    [[nodiscard]] float ReadValue() const { return value; }
    [[nodiscard]] Vector2 ReadVector2() const { return vector; }
  };
  using PhaseEvent = Event<const CallbackContext&>;

  InputAction() = default;
  /// An empty `id` is made from the names, so that a map built in code keeps its ids.
  InputAction(std::string name, InputActionType type, std::string id = {});
  InputAction(const InputAction& other);
  InputAction& operator=(const InputAction&) = delete;

  PhaseEvent started, performed, canceled;

  [[nodiscard]] const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  /// The id as GUID text: 36 characters, lower-case hexadecimal groups of 8-4-4-4-12.
  [[nodiscard]] const std::string& Id() const { return id_; }
  [[nodiscard]] InputActionType Type() const { return type_; }
  [[nodiscard]] const std::vector<InputBinding>& Bindings() const { return bindings_; }
  /// Adds a single-control binding; returns this action for chaining.
  InputAction& AddBinding(std::string path, float deadZone = 0.19f);
  InputAction& AddBinding(InputBinding binding);
  /// Adds an "Axis" composite of two controls.
  InputAction& AddAxisComposite(std::string negative, std::string positive);
  /// Adds a "Vector2" composite of four controls.
  InputAction& AddVector2Composite(std::string up, std::string down, std::string left,
                                   std::string right);

  [[nodiscard]] InputActionPhase Phase() const { return phase_; }
  /// Started or performed and not yet canceled.
  [[nodiscard]] bool InProgress() const {
    return phase_ == InputActionPhase::Started || phase_ == InputActionPhase::Performed;
  }
  [[nodiscard]] float ReadValue() const { return value_; }
  [[nodiscard]] Vector2 ReadVector2() const { return vector_; }
  /// The map that holds this action, or nullptr.
  [[nodiscard]] InputActionMap* ActionMap() const { return map_; }

  void Serialize(FieldVisitor& v);

 private:
  friend class InputActionMap;
  struct Reading;

  void Parse();
  [[nodiscard]] Reading Read() const;
  void Update();
  void OnEnabled();
  void OnDisabled();
  void Raise(PhaseEvent& event, InputActionPhase phase, const Reading& reading);

  std::string name_;
  std::string id_;
  InputActionType type_ = InputActionType::Button;
  std::vector<InputBinding> bindings_;
  std::vector<std::vector<std::optional<InputControl>>> controls_;  // per binding, per part
  InputActionMap* map_ = nullptr;
  InputActionPhase phase_ = InputActionPhase::Disabled;
  float value_ = 0;
  Vector2 vector_;
  bool actuated_ = false;
  // A control held when the map was enabled counts only once it is let go and used again.
  bool blocked_ = false;
  int64_t enabledFrame_ = -1;
};

class InputActionMap {
 public:
  InputActionMap() = default;
  explicit InputActionMap(std::string name, std::string id = {});
  /// Copies the actions and bindings; the copy starts disabled, with no callbacks.
  InputActionMap(const InputActionMap& other);
  InputActionMap& operator=(const InputActionMap& other);
  ~InputActionMap();

  [[nodiscard]] const std::string& Name() const { return name_; }
  [[nodiscard]] const std::string& Id() const { return id_; }
  /// The actions, in their order; addresses stay put while the map lives.
  [[nodiscard]] const std::vector<std::unique_ptr<InputAction>>& Actions() const {
    return actions_;
  }
  /// Appends an action; an action of that name is a mistake the caller hears about
  /// (`Engine::Exception`).
  InputAction& AddAction(std::string name, InputActionType type, std::string id = {});
  /// Removes the action with this name or id; returns whether there was one.
  bool RemoveAction(std::string_view nameOrId);
  /// The action with this name, else the one with this id, else nullptr.
  [[nodiscard]] InputAction* FindAction(std::string_view nameOrId) const;

  [[nodiscard]] bool Enabled() const { return enabled_; }
  /// Starts reading the actions each frame, in the input step. Controls already held wait to
  /// be let go, so the press that opened a screen does not also act on it.
  void Enable();
  /// Stops reading; actions in progress are canceled.
  void Disable();

  void Serialize(FieldVisitor& v);

 private:
  friend class InputActionsSystem;
  void Update();

  std::string name_;
  std::string id_;
  std::vector<std::unique_ptr<InputAction>> actions_;
  bool enabled_ = false;
};

/// A data asset of several action maps.
class InputActionAsset : public DataAsset {
 public:
  using DataAsset::DataAsset;

  [[nodiscard]] const std::vector<std::unique_ptr<InputActionMap>>& Maps() const { return maps_; }
  InputActionMap& AddActionMap(std::string name, std::string id = {});
  /// The map with this name, else the one with this id text, else nullptr (never throws).
  [[nodiscard]] InputActionMap* FindActionMap(std::string_view nameOrId) const;

  void Serialize(FieldVisitor& v) override;

 private:
  std::vector<std::unique_ptr<InputActionMap>> maps_;
};

/// Whether `text` is GUID text: 36 characters, lower-case hexadecimal in groups 8-4-4-4-12.
[[nodiscard]] bool IsGuidText(std::string_view text);
/// GUID text made from a name, the same for the same name.
[[nodiscard]] std::string GuidFromName(std::string_view name);

}  // namespace Engine
