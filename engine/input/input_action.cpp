/*
 * Turns keyboard, mouse, touch and controller state into started, performed and canceled
 * callbacks. Control paths are parsed once into `controls_`, which runs parallel to `bindings_`
 * and must be rebuilt whenever the bindings change. In the input phase of each frame, the system
 * walks the enabled maps, each map updates its actions, and each action reads its bindings, keeps
 * the strongest one, compares it with its stored state and raises the phases that follow.
 * Callbacks may enable or disable maps in the middle of this, so the loops and the order in which
 * state is written are built to survive that. Loading goes through the same `Serialize` methods as
 * saving, with repairs and parsing done only when reading.
 */
#include "engine/input/input_action.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "engine/core/exceptions.h"
#include "engine/core/field_visitor.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/time.h"
#include "engine/input/internal/input_system.h"

namespace Engine {

/// The enabled action maps, read once per frame right after the device state is applied.
class InputActionsSystem final : public Subsystem {
 public:
  InputActionsSystem() {
    internal::InputSystem::Get();  // the device state is applied first, in the same phase
    Runtime::Subscribe(FramePhase::Input, this);
  }
  static InputActionsSystem& Get() { return Runtime::Get<InputActionsSystem>(); }
  // The result can be null and must be tested; a map's `Disable` and destructor use this instead
  // of `Get`.
  static InputActionsSystem* Find() { return Runtime::Find<InputActionsSystem>(); }

  // Does not look for duplicates: the `enabled_` check in `InputActionMap::Enable` is what keeps a
  // map from being listed, and so updated, twice.
  void Add(InputActionMap* map) { enabled_.push_back(map); }
  void Remove(InputActionMap* map) {
    std::erase(enabled_, map);
    // The slot is nulled, not erased, so the indices of a walk in progress stay right. Without
    // this, a map destroyed by a callback of an earlier map would still be dereferenced later in
    // the same walk.
    std::replace(walking_.begin(), walking_.end(), map, static_cast<InputActionMap*>(nullptr));
  }

  void Run(FramePhase) override {
    // Callbacks enable and disable maps (a screen opens, the game behind it stops listening).
    walking_.assign(enabled_.begin(), enabled_.end());
    // Walks a copy, so a map enabled by a callback is first updated in the next frame. The same
    // holds for a map that is disabled and enabled again before its turn, as its slot here is
    // already null.
    for (std::size_t i = 0; i < walking_.size(); ++i) {
      if (InputActionMap* map = walking_[i]; map != nullptr && map->Enabled()) map->Update();
    }
    walking_.clear();
  }

 private:
  // Not owned. The order of enabling is the order of updating.
  std::vector<InputActionMap*> enabled_;
  // Filled only while `Run` is walking; kept as a member so that `Remove` can reach it and its
  // storage is reused.
  std::vector<InputActionMap*> walking_;
};

namespace {

using Kind = InputControl::Kind;

struct NamedKey {
  std::string_view name;
  KeyCode key;
};

// clang-format off
constexpr std::array kKeyNames{
    NamedKey{"Space", KeyCode::Space}, NamedKey{"Enter", KeyCode::Return},
    NamedKey{"Escape", KeyCode::Escape}, NamedKey{"Backspace", KeyCode::Backspace},
    NamedKey{"Tab", KeyCode::Tab}, NamedKey{"Delete", KeyCode::Delete},
    NamedKey{"UpArrow", KeyCode::UpArrow}, NamedKey{"DownArrow", KeyCode::DownArrow},
    NamedKey{"LeftArrow", KeyCode::LeftArrow}, NamedKey{"RightArrow", KeyCode::RightArrow},
    NamedKey{"PageUp", KeyCode::PageUp}, NamedKey{"PageDown", KeyCode::PageDown},
    NamedKey{"Home", KeyCode::Home}, NamedKey{"End", KeyCode::End},
    NamedKey{"KeypadEnter", KeyCode::KeypadEnter}, NamedKey{"Pause", KeyCode::Pause},
    NamedKey{"LeftShift", KeyCode::LeftShift}, NamedKey{"RightShift", KeyCode::RightShift},
    NamedKey{"LeftControl", KeyCode::LeftControl}, NamedKey{"RightControl", KeyCode::RightControl},
    NamedKey{"LeftAlt", KeyCode::LeftAlt}, NamedKey{"RightAlt", KeyCode::RightAlt},
    NamedKey{"Comma", KeyCode::Comma}, NamedKey{"Period", KeyCode::Period},
    NamedKey{"Minus", KeyCode::Minus}, NamedKey{"Equals", KeyCode::Equals},
    NamedKey{"LeftBracket", KeyCode::LeftBracket}, NamedKey{"RightBracket", KeyCode::RightBracket},
};

// Button numbers as the controller backend reports them.
constexpr std::array<std::string_view, 15> kControllerButtons{
    "A", "B", "X", "Y", "Back", "Guide", "Start", "LeftStickPress", "RightStickPress",
    "LeftShoulder", "RightShoulder", "DpadUp", "DpadDown", "DpadLeft", "DpadRight"};

// The position is the axis number used to index a controller's `axes`. `InputControl::Parse`
// relies on this order: 1 and 3 are the y axes, and each stick's y follows its x.
constexpr std::array<std::string_view, 6> kControllerAxes{
    "LeftStickX", "LeftStickY", "RightStickX", "RightStickY", "LeftTrigger", "RightTrigger"};
// clang-format on

std::optional<KeyCode> KeyNamed(std::string_view name) {
  // Matching is exact and case-sensitive. The table goes first; letters, digits and function keys
  // are computed below.
  for (const NamedKey& k : kKeyNames) {
    if (k.name == name) return k.key;
  }
  // Needs the key codes for A to Z to be consecutive: "C" gives `KeyCode::A` + 2. The digits and F
  // keys below need the same of their ranges.
  if (name.size() == 1 && name[0] >= 'A' && name[0] <= 'Z')
    return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (name[0] - 'A'));
  if (name.size() == 1 && name[0] >= '0' && name[0] <= '9')
    return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (name[0] - '0'));
  // The length limit leaves one or two digits, so `n` cannot overflow. "F12" gives `n` = 12 and
  // `KeyCode::F1` + 11; "F0" and "F13" name no key. A lone "F" was already taken as a letter.
  if (name.size() >= 2 && name.size() <= 3 && name[0] == 'F') {
    int n = 0;
    for (char c : name.substr(1)) {
      if (c < '0' || c > '9') return std::nullopt;
      n = n * 10 + (c - '0');
    }
    if (n >= 1 && n <= 12) return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + n - 1);
  }
  return std::nullopt;
}

// Returns the position in the table or -1. The position is used as a button or axis number, so the
// tables' order matters, not just their contents.
template <std::size_t N>
int IndexIn(const std::array<std::string_view, N>& names, std::string_view name) {
  for (std::size_t i = 0; i < N; ++i) {
    if (names[i] == name) return static_cast<int>(i);
  }
  return -1;
}

// A value exactly at the dead zone passes, and nothing is rescaled: with 0.19, readings jump from
// 0 straight to 0.19.
float DeadZoned(float value, float deadZone) { return std::fabs(value) < deadZone ? 0 : value; }

std::string_view TypeName(InputActionType type) {
  switch (type) {
    case InputActionType::Button:
      return "Button";
    case InputActionType::Axis:
      return "Axis";
    case InputActionType::Vector2:
      return "Vector2";
  }
  // Reached only by a value outside the enumeration, which is then written as a button.
  return "Button";
}

// Searches through `TypeName`, so the texts that are written and the texts that are accepted
// cannot drift apart.
std::optional<InputActionType> TypeNamed(std::string_view name) {
  for (auto type : {InputActionType::Button, InputActionType::Axis, InputActionType::Vector2}) {
    if (TypeName(type) == name) return type;
  }
  return std::nullopt;
}

// `hash` is the starting state, which lets `GuidFromName` chain two runs. Bytes are taken as
// unsigned so that non-ASCII characters are not sign-extended, and the multiplication wraps by
// design. Changing any of this changes every id made from a name.
uint64_t Fnv1a(std::string_view text, uint64_t hash) {
  for (unsigned char c : text) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  return hash;
}

}  // namespace

// ---------------------------------------------------------------- controls and ids

std::optional<InputControl> InputControl::Parse(std::string_view path) {
  // Only the first slash separates; any later one belongs to the name, so "Keyboard/A/B" names no
  // key.
  const auto slash = path.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  const std::string_view device = path.substr(0, slash);
  const std::string_view name = path.substr(slash + 1);
  InputControl c;
  if (device == "Keyboard") {
    const auto key = KeyNamed(name);
    if (!key) return std::nullopt;
    c.index = static_cast<int32_t>(*key);
    c.device = InputDeviceKind::Keyboard;
    return c;
  }
  if (device == "Mouse") {
    const int button = name == "Left" ? 0 : name == "Right" ? 1 : name == "Middle" ? 2 : -1;
    if (button < 0) return std::nullopt;
    // Mouse buttons, like controller buttons below, are key codes too. They keep the default
    // `Kind::Key` and are read through the same slots as keyboard keys; only `device` tells them
    // apart.
    c.index = static_cast<int32_t>(KeyCode::Mouse0) + button;
    c.device = InputDeviceKind::Mouse;
    return c;
  }
  if (device == "Touch") {
    if (name != "Press") return std::nullopt;
    c.kind = Kind::Touch;
    c.device = InputDeviceKind::Touchscreen;
    return c;
  }
  if (device != "Controller") return std::nullopt;
  c.device = InputDeviceKind::Controller;
  if (const int button = IndexIn(kControllerButtons, name); button >= 0) {
    c.index = static_cast<int32_t>(KeyCode::JoystickButton0) + button;
    return c;
  }
  if (const int axis = IndexIn(kControllerAxes, name); axis >= 0) {
    c.kind = Kind::ControllerAxis;
    c.index = axis;
    c.flipY = axis == 1 || axis == 3;
    return c;
  }
  if (name == "LeftStick" || name == "RightStick") {
    c.kind = Kind::ControllerStick;
    // This is the stick's x axis; `ReadControl` takes y from `index + 1`.
    c.index = name == "LeftStick" ? 0 : 2;
    c.flipY = true;
    return c;
  }
  return std::nullopt;
}

// Upper-case digits are refused because ids are compared as plain text in the lookups.
bool IsGuidText(std::string_view text) {
  if (text.size() != 36) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (c != '-') return false;
    } else if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
      return false;
    }
  }
  return true;
}

std::string GuidFromName(std::string_view name) {
  const uint64_t high = Fnv1a(name, 14695981039346656037ull);
  // The second half hashes the same name from a state derived from the first half, so the two
  // 64-bit words differ.
  const uint64_t low = Fnv1a(name, high ^ 0x9e3779b97f4a7c15ull);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(36);
  for (int i = 0; i < 32; ++i) {
    // Counts digits, not characters: dashes before digits 8, 12, 16 and 20 land at text positions
    // 8, 13, 18 and 23, where `IsGuidText` expects them.
    if (i == 8 || i == 12 || i == 16 || i == 20) out += '-';
    const uint64_t word = i < 16 ? high : low;
    // Takes the highest four bits first: `i` = 0 shifts by 60, `i` = 15 by 0, and `i` = 16 starts
    // again at 60 in the low word.
    out += kHex[(word >> (60 - 4 * (i % 16))) & 0xf];
  }
  return out;
}

// ---------------------------------------------------------------- bindings

void InputBinding::Serialize(FieldVisitor& v) {
  Field(v, "path", path);
  Field(v, "composite", composite);
  Field(v, "negative", negative);
  Field(v, "positive", positive);
  Field(v, "up", up);
  Field(v, "down", down);
  Field(v, "left", left);
  Field(v, "right", right);
  Field(v, "deadZone", deadZone);
}

// ---------------------------------------------------------------- actions

struct InputAction::Reading {
  float value = 0;
  Vector2 vector;
  float magnitude = 0;
  // Points into a string of `bindings_`, so a reading must not outlive a change to the bindings.
  // Null when nothing reads above 0.
  const std::string* control = nullptr;
  InputDeviceKind device = InputDeviceKind::None;
  /// A key or finger of a single-control binding went down in this frame.
  bool pressed = false;
  // Kept apart from `control` because the key that just went down need not be the strongest: with
  // one key already held, a second one only ties with it.
  const std::string* pressedControl = nullptr;
  InputDeviceKind pressedDevice = InputDeviceKind::None;
};

namespace {

struct PartReading {
  float value = 0;       // a key's 0 or 1, an axis' signed value
  Vector2 vector;        // sticks only
  bool pressed = false;  // went down in this frame
};

PartReading ReadControl(const InputControl& c, float deadZone) {
  using internal::InputSystem;
  InputSystem* input = InputSystem::Instance();
  // Without an input system every control reads as released.
  if (input == nullptr) return {};
  PartReading r;
  switch (c.kind) {
    case Kind::Key: {
      // A negative slot means the key has no state to read, so it counts as released.
      const int slot = internal::SlotOf(static_cast<KeyCode>(c.index));
      // A key tapped within one frame still counts in that frame.
      if (slot >= 0 && (input->Held(slot) || input->Down(slot))) r.value = 1;
      r.pressed = slot >= 0 && input->Down(slot);
      break;
    }
    case Kind::Touch:
      // All fingers act as one control: the value is 1 while at least one is on the screen, and
      // each new finger counts as a press even if others are already down.
      for (const Touch& t : input->Touches()) {
        if (t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled) r.value = 1;
        if (t.phase == TouchPhase::Began) r.pressed = true;
      }
      break;
    case Kind::ControllerAxis:
      for (const internal::Controller& pad : input->Controllers()) {
        float v = pad.axes[static_cast<std::size_t>(c.index)];
        if (c.flipY) v = -v;
        v = DeadZoned(v, deadZone);
        // Compares by distance from 0 but keeps the sign: -0.8 on one controller beats 0.5 on
        // another. On a tie the earlier controller stays.
        if (std::fabs(v) > std::fabs(r.value)) r.value = v;
      }
      break;
    case Kind::ControllerStick:
      for (const internal::Controller& pad : input->Controllers()) {
        Vector2 v{pad.axes[static_cast<std::size_t>(c.index)],
                  pad.axes[static_cast<std::size_t>(c.index + 1)]};
        if (c.flipY) v.y = -v.y;
        // The dead zone is tested on the stick's length, not per axis. At 0.19 a push of (0.15,
        // 0.15) counts, as its length is about 0.21, though either axis alone would read 0.
        if (v.Magnitude() < deadZone) continue;
        if (v.Magnitude() > r.vector.Magnitude()) r.vector = v;
      }
      // A stick's plain value is its length, so it is never negative, even on an "Axis" action.
      r.value = r.vector.Magnitude();
      break;
  }
  return r;
}

}  // namespace

InputAction::InputAction(std::string name, InputActionType type, std::string id)
    : name_(std::move(name)), id_(std::move(id)), type_(type) {
  // The id depends on the action's name alone, so same-named actions in different maps get the
  // same generated id.
  if (id_.empty()) id_ = GuidFromName("action:" + name_);
  // A malformed id throws here, whereas `Serialize` logs it and falls back to the generated one.
  if (!IsGuidText(id_))
    throw Exception("Input action \"" + name_ + "\" has id \"" + id_ +
                    "\"; write it as GUID text, 8-4-4-4-12 lower-case hexadecimal digits.");
}

// Copies the definition only. Callbacks, phase, values and `map_` start fresh, and a map that
// copies its actions has to set `map_` itself. `controls_` can be copied as is, since it holds no
// pointers into the bindings.
InputAction::InputAction(const InputAction& other)
    : name_(other.name_),
      id_(other.id_),
      type_(other.type_),
      bindings_(other.bindings_),
      controls_(other.controls_) {}

InputAction& InputAction::AddBinding(std::string path, float deadZone) {
  InputBinding binding;
  binding.path = std::move(path);
  binding.deadZone = deadZone;
  return AddBinding(std::move(binding));
}

InputAction& InputAction::AddBinding(InputBinding binding) {
  bindings_.push_back(std::move(binding));
  // Parses the whole list again, so an error in an earlier binding is logged once more with each
  // later addition.
  Parse();
  return *this;
}

InputAction& InputAction::AddAxisComposite(std::string negative, std::string positive) {
  InputBinding binding;
  binding.composite = "Axis";
  binding.negative = std::move(negative);
  binding.positive = std::move(positive);
  return AddBinding(std::move(binding));
}

InputAction& InputAction::AddVector2Composite(std::string up, std::string down, std::string left,
                                              std::string right) {
  InputBinding binding;
  binding.composite = "Vector2";
  binding.up = std::move(up);
  binding.down = std::move(down);
  binding.left = std::move(left);
  binding.right = std::move(right);
  return AddBinding(std::move(binding));
}

void InputAction::Parse() {
  controls_.clear();
  for (const InputBinding& b : bindings_) {
    std::vector<const std::string*> parts;
    if (b.composite.empty()) {
      parts = {&b.path};
    } else if (b.composite == "Axis") {
      // The order of the parts here is the order `Read` indexes them by: 0 is negative and 1
      // positive, or up, down, left, right below.
      parts = {&b.negative, &b.positive};
    } else if (b.composite == "Vector2") {
      parts = {&b.up, &b.down, &b.left, &b.right};
    } else {
      Log::Error("Input action \"" + name_ + "\" has a binding of composite \"" + b.composite +
                 "\"; use \"Axis\" or \"Vector2\", or none with a \"path\". It is ignored.");
    }
    // Added even for an unknown composite, with no parts, so that `controls_[i]` keeps matching
    // `bindings_[i]`.
    auto& parsed = controls_.emplace_back();
    for (const std::string* part : parts) {
      std::optional<InputControl> control;
      // An empty part is skipped without an error, so a composite may leave a direction unbound.
      if (!part->empty()) {
        control = InputControl::Parse(*part);
        if (!control)
          Log::Error("Input action \"" + name_ + "\" is bound to \"" + *part +
                     "\", which names no control (write \"Keyboard/Space\", \"Mouse/Left\", "
                     "\"Touch/Press\", \"Controller/A\"...); that part is ignored.");
      }
      // An unusable part is stored as nullopt, not dropped; otherwise the parts after it would
      // shift into the wrong direction.
      parsed.push_back(control);
    }
  }
}

InputAction::Reading InputAction::Read() const {
  Reading best;
  for (std::size_t i = 0; i < bindings_.size() && i < controls_.size(); ++i) {
    const InputBinding& b = bindings_[i];
    const auto& parts = controls_[i];
    Reading r;
    auto part = [&](std::size_t k) {
      // A missing part reads as 0, so the remaining parts of a composite still work.
      if (k >= parts.size() || !parts[k]) return PartReading{};
      return ReadControl(*parts[k], b.deadZone);
    };
    // The control of a composite that reads furthest from 0 is the one that drove it.
    auto drive = [&](std::size_t k, const std::string& path, float reading, float& strongest) {
      if (std::fabs(reading) > strongest && parts[k]) {
        strongest = std::fabs(reading);
        r.control = &path;
        r.device = parts[k]->device;
      }
    };
    if (b.composite.empty()) {
      if (parts.empty() || !parts[0]) continue;
      const PartReading p = part(0);
      // A control with one value fills x only, so a key bound to a "Vector2" action reads as (1,
      // 0).
      r.vector = parts[0]->kind == Kind::ControllerStick ? p.vector : Vector2{p.value, 0};
      r.value = p.value;
      r.control = &b.path;
      r.device = parts[0]->device;
      // The first binding pressed in this frame is reported. Composites do not set this, so their
      // keys cannot make a held button perform again.
      if (p.pressed && !best.pressed) {
        best.pressed = true;
        best.pressedControl = &b.path;
        best.pressedDevice = parts[0]->device;
      }
    } else if (b.composite == "Axis") {
      // Parts count by how far they are pushed, in either direction; the side they are bound to
      // supplies the sign.
      const float negative = std::fabs(part(0).value), positive = std::fabs(part(1).value);
      float strongest = 0;
      drive(0, b.negative, negative, strongest);
      drive(1, b.positive, positive, strongest);
      // Opposite keys held together cancel out: 1 - 1 = 0, and the binding then reads as
      // untouched.
      r.value = positive - negative;
      r.vector = {r.value, 0};
    } else if (b.composite == "Vector2") {
      const float up = std::fabs(part(0).value), down = std::fabs(part(1).value);
      const float left = std::fabs(part(2).value), right = std::fabs(part(3).value);
      float strongest = 0;
      drive(0, b.up, up, strongest);
      drive(1, b.down, down, strongest);
      drive(2, b.left, left, strongest);
      drive(3, b.right, right, strongest);
      r.vector = {right - left, up - down};
      // Keeps diagonals from being stronger than straight directions: up and right give (1, 1)
      // with length 1.41, which becomes about (0.71, 0.71). Shorter vectors are left as they are.
      if (r.vector.Magnitude() > 1) r.vector = r.vector / r.vector.Magnitude();
      r.value = r.vector.Magnitude();
    } else {
      continue;
    }
    r.magnitude = type_ == InputActionType::Vector2 ? r.vector.Magnitude() : std::fabs(r.value);
    // Strictly greater, so the earlier binding wins a tie and a binding at rest never replaces the
    // empty reading. The press fields are carried over because they are gathered across all
    // bindings, while `best = r` would wipe them.
    if (r.magnitude > best.magnitude) {
      const bool pressed = best.pressed;
      const std::string* pressedControl = best.pressedControl;
      const InputDeviceKind pressedDevice = best.pressedDevice;
      best = r;
      best.pressed = pressed;
      best.pressedControl = pressedControl;
      best.pressedDevice = pressedDevice;
    }
  }
  // Applied after the strongest binding is chosen, so a trigger at 0.6 reads as 1 and one at 0.4
  // as 0. `magnitude` stays analog for the tests in `Update`.
  if (type_ == InputActionType::Button) best.value = best.magnitude >= 0.5f ? 1.0f : 0.0f;
  if (type_ == InputActionType::Vector2) best.value = best.vector.Magnitude();
  return best;
}

void InputAction::Raise(PhaseEvent& event, InputActionPhase phase, const Reading& reading) {
  // Set before the callbacks run so that they see the new phase. `value_` and `vector_` must be up
  // to date before the call, since the context copies them.
  phase_ = phase;
  CallbackContext context;
  context.action = this;
  context.phase = phase;
  context.value = value_;
  context.vector = vector_;
  // A view of the binding's text, not a copy; a callback that wants to keep it must copy it.
  if (reading.control != nullptr) context.control = *reading.control;
  context.device = reading.device;
  // Outside a frame, for example when code calls `Disable` directly, an exception goes to that
  // caller. Within a frame it is logged so that one failing callback does not stop the other
  // actions.
  if (!Runtime::InFrame()) {
    event.Invoke(context);
    return;
  }
  try {
    event.Invoke(context);
  } catch (const std::exception& e) {
    Log::Error("Exception in a callback of input action \"" + name_ + "\": " + e.what());
  }
}

void InputAction::Update() {
  const Reading r = Read();
  // `OnEnabled` uses the same thresholds to decide what is already held; the two must change
  // together.
  const bool actuated = type_ == InputActionType::Button ? r.magnitude >= 0.5f : r.magnitude > 0.0f;
  // A button performs again when another of its keys or fingers goes down while one is held
  // (two thumbs tapping in turn), but not for the press of the frame that enabled its map.
  const bool freshPress =
      type_ == InputActionType::Button && r.pressed && Time::FrameCount() != enabledFrame_;
  if (blocked_) {
    // The block ends when the controls are let go or, for a button, on a fresh press: with Space
    // held since enabling, pressing Controller/A starts the action at once. A plain release
    // returns without `canceled`, because nothing was started.
    blocked_ = actuated && !freshPress;
    if (blocked_ || !actuated) return;
  }
  // A callback may disable the map; the phases after it are then not raised.
  auto stillOn = [&] { return map_ == nullptr || map_->Enabled(); };
  if (actuated) {
    // Must be computed before the stored values are overwritten.
    const bool changed = value_ != r.value || vector_ != r.vector;
    value_ = r.value;
    vector_ = r.vector;
    if (!actuated_) {
      // Set before raising, so that if the `started` callback disables the map, `OnDisabled` sees
      // an action in progress and cancels it.
      actuated_ = true;
      Raise(started, InputActionPhase::Started, r);
      if (stillOn()) Raise(performed, InputActionPhase::Performed, r);
    } else if (changed && type_ != InputActionType::Button) {
      Raise(performed, InputActionPhase::Performed, r);
    } else if (freshPress) {
      // Names the key that just went down. With Space held and Controller/A pressed, both read 1
      // and `r.control` may still be Space, but the event should report Controller/A.
      Reading again = r;
      again.control = r.pressedControl;
      again.device = r.pressedDevice;
      Raise(performed, InputActionPhase::Performed, again);
    }
  } else if (actuated_) {
    // State is cleared before the callbacks, so they read 0, and disabling the map from one of
    // them does not raise `canceled` a second time.
    actuated_ = false;
    value_ = 0;
    vector_ = {};
    Raise(canceled, InputActionPhase::Canceled, r);
    // If the callback disabled the map, the phase is already `Disabled` and must not be
    // overwritten.
    if (stillOn()) phase_ = InputActionPhase::Waiting;
  }
}

void InputAction::OnEnabled() {
  phase_ = InputActionPhase::Waiting;
  // A key that went down in this frame may still report so when `Update` runs later in it;
  // comparing the frame keeps that press from lifting the block.
  enabledFrame_ = Time::FrameCount();
  const Reading r = Read();
  blocked_ = type_ == InputActionType::Button ? r.magnitude >= 0.5f : r.magnitude > 0.0f;
  actuated_ = false;
  value_ = 0;
  vector_ = {};
}

void InputAction::OnDisabled() {
  // Remembered before the reset, so `canceled` is raised only for an action that had started, not
  // for one still blocked.
  const bool wasOn = actuated_;
  actuated_ = false;
  blocked_ = false;
  value_ = 0;
  vector_ = {};
  // The empty reading gives the callback no control and no device. `Raise` leaves the phase at
  // `Canceled`, which is why `Disabled` is set after it.
  if (wasOn) Raise(canceled, InputActionPhase::Canceled, Reading{});
  phase_ = InputActionPhase::Disabled;
}

void InputAction::Serialize(FieldVisitor& v) {
  Field(v, "name", name_);
  Field(v, "id", id_);
  // The type travels as text; when writing, the work is finished after the bindings.
  std::string type(TypeName(type_));
  Field(v, "type", type);
  Field(v, "bindings", bindings_);
  if (!v.IsReading()) return;
  if (const auto parsed = TypeNamed(type)) {
    type_ = *parsed;
  } else {
    Log::Error("Input action \"" + name_ + "\" has type \"" + type +
               "\"; use \"Button\", \"Axis\" or \"Vector2\". It reads as a button.");
    type_ = InputActionType::Button;
  }
  if (id_.empty()) {
    id_ = GuidFromName("action:" + name_);
  } else if (!IsGuidText(id_)) {
    Log::Error("Input action \"" + name_ + "\" has id \"" + id_ +
               "\", which is not GUID text (8-4-4-4-12 lower-case hexadecimal); an id made "
               "from its name is used.");
    id_ = GuidFromName("action:" + name_);
  }
  // Only the path texts are stored, so the controls must be rebuilt after loading.
  Parse();
}

// ---------------------------------------------------------------- maps

InputActionMap::InputActionMap(std::string name, std::string id)
    : name_(std::move(name)), id_(std::move(id)) {
  // The "map:" prefix gives a map and an action of the same name different ids.
  if (id_.empty()) id_ = GuidFromName("map:" + name_);
  if (!IsGuidText(id_))
    throw Exception("Input action map \"" + name_ + "\" has id \"" + id_ +
                    "\"; write it as GUID text, 8-4-4-4-12 lower-case hexadecimal digits.");
}

InputActionMap::InputActionMap(const InputActionMap& other) : name_(other.name_), id_(other.id_) {
  for (const auto& action : other.actions_) {
    actions_.push_back(std::make_unique<InputAction>(*action));
    actions_.back()->map_ = this;
  }
}

InputActionMap& InputActionMap::operator=(const InputActionMap& other) {
  if (this == &other) return *this;
  // Done while the old actions still exist, so those in progress are canceled and the system drops
  // this map. The map stays disabled after the assignment, whatever state `other` is in.
  Disable();
  name_ = other.name_;
  id_ = other.id_;
  actions_.clear();
  for (const auto& action : other.actions_) {
    actions_.push_back(std::make_unique<InputAction>(*action));
    actions_.back()->map_ = this;
  }
  return *this;
}

InputActionMap::~InputActionMap() {
  // Unlike `Disable`, destruction raises no `canceled`; it only takes the map off the system's
  // lists.
  if (!enabled_) return;
  if (InputActionsSystem* system = InputActionsSystem::Find()) system->Remove(this);
}

InputAction& InputActionMap::AddAction(std::string name, InputActionType type, std::string id) {
  // Only names are checked; a repeated id is accepted, and lookups by it find the first action.
  if (std::any_of(actions_.begin(), actions_.end(),
                  [&](const auto& a) { return a->Name() == name; }))
    throw Exception("Input action map \"" + name_ + "\" already has an action \"" + name +
                    "\"; give each action its own name.");
  actions_.push_back(std::make_unique<InputAction>(std::move(name), type, std::move(id)));
  InputAction& action = *actions_.back();
  action.map_ = this;
  // An action added to a running map gets the same treatment as one present at `Enable`: a control
  // already held does not trigger it.
  if (enabled_) action.OnEnabled();
  return action;
}

bool InputActionMap::RemoveAction(std::string_view nameOrId) {
  InputAction* action = FindAction(nameOrId);
  if (action == nullptr) return false;
  // Cancels the action while it still exists. The erase below compares addresses, so another
  // action with the same name is left alone.
  if (enabled_) action->OnDisabled();
  std::erase_if(actions_, [&](const auto& a) { return a.get() == action; });
  return true;
}

InputAction* InputActionMap::FindAction(std::string_view nameOrId) const {
  for (const auto& a : actions_) {
    if (a->Name() == nameOrId) return a.get();
  }
  for (const auto& a : actions_) {
    if (a->Id() == nameOrId) return a.get();
  }
  return nullptr;
}

void InputActionMap::Enable() {
  if (enabled_) return;
  enabled_ = true;
  InputActionsSystem::Get().Add(this);
  for (const auto& a : actions_) a->OnEnabled();
}

void InputActionMap::Disable() {
  if (!enabled_) return;
  // Cleared before the `canceled` callbacks, so a nested `Disable` returns at once and an `Update`
  // in progress stops after the current action.
  enabled_ = false;
  if (InputActionsSystem* system = InputActionsSystem::Find()) system->Remove(this);
  // Indexed, because a callback that adds an action may reallocate the vector.
  for (std::size_t i = 0; i < actions_.size(); ++i) actions_[i]->OnDisabled();
}

void InputActionMap::Update() {
  // `enabled_` is tested before each action, so once a callback disables the map the remaining
  // actions are not updated.
  for (std::size_t i = 0; i < actions_.size() && enabled_; ++i) actions_[i]->Update();
}

void InputActionMap::Serialize(FieldVisitor& v) {
  // Loading replaces the actions' contents, so running ones are canceled first. The map is left
  // disabled and has to be enabled again.
  if (v.IsReading()) Disable();
  Field(v, "name", name_);
  Field(v, "id", id_);
  std::size_t size = actions_.size();
  if (v.BeginArray("actions", size)) {
    if (v.IsReading()) {
      // Existing actions are reused by position and keep their callbacks; surplus ones are
      // destroyed, and new slots start null until filled below.
      actions_.resize(size);
      for (auto& a : actions_) {
        if (!a) a = std::make_unique<InputAction>();
      }
    }
    for (auto& a : actions_) {
      if (v.BeginObject({})) {
        a->Serialize(v);
        v.EndObject();
      }
    }
    v.EndArray();
  }
  if (!v.IsReading()) return;
  if (id_.empty()) {
    id_ = GuidFromName("map:" + name_);
  } else if (!IsGuidText(id_)) {
    Log::Error("Input action map \"" + name_ + "\" has id \"" + id_ +
               "\", which is not GUID text (8-4-4-4-12 lower-case hexadecimal); an id made from "
               "its name is used.");
    id_ = GuidFromName("map:" + name_);
  }
  // Actions created while loading do not know their map yet. Repeated names are only logged here,
  // while `AddAction` throws on them.
  for (std::size_t i = 0; i < actions_.size(); ++i) {
    actions_[i]->map_ = this;
    for (std::size_t j = 0; j < i; ++j) {
      if (actions_[j]->Name() == actions_[i]->Name())
        Log::Error("Input action map \"" + name_ + "\" has two actions \"" + actions_[i]->Name() +
                   "\"; lookups by that name find the first.");
    }
  }
}

// ---------------------------------------------------------------- assets

InputActionMap& InputActionAsset::AddActionMap(std::string name, std::string id) {
  // Names are not checked for duplicates; lookups return the first match. The returned reference
  // survives later additions, since the vector holds pointers.
  maps_.push_back(std::make_unique<InputActionMap>(std::move(name), std::move(id)));
  return *maps_.back();
}

InputActionMap* InputActionAsset::FindActionMap(std::string_view nameOrId) const {
  for (const auto& m : maps_) {
    if (m->Name() == nameOrId) return m.get();
  }
  for (const auto& m : maps_) {
    if (m->Id() == nameOrId) return m.get();
  }
  return nullptr;
}

void InputActionAsset::Serialize(FieldVisitor& v) {
  std::size_t size = maps_.size();
  // If the array cannot be opened, the current maps are left untouched.
  if (!v.BeginArray("maps", size)) return;
  if (v.IsReading()) {
    maps_.resize(size);
    // As with actions, existing maps are reused by position and only new slots need an object.
    for (auto& m : maps_) {
      if (!m) m = std::make_unique<InputActionMap>();
    }
  }
  for (auto& m : maps_) {
    if (v.BeginObject({})) {
      m->Serialize(v);
      v.EndObject();
    }
  }
  v.EndArray();
}

}  // namespace Engine
