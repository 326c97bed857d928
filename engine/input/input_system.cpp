/*
 * Turns the queued device events into the state that a frame reads: held keys, presses and
 * releases, typed text, touches and axis values. Run does this once per input phase: it resets
 * what belongs to the last frame, picks devices or tape as the source, applies the events in order
 * and then refreshes the axes. Key and controller events both end in Resolve, which alone changes
 * the held state and marks presses and releases. Touch events may be held back a frame, so that no
 * phase of a touch goes unseen.
 */
#include "engine/input/internal/input_system.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/core/exceptions.h"
#include "engine/core/log.h"
#include "engine/core/time.h"

namespace Engine::internal {
namespace {

using Kind = DeviceEvent::Kind;

constexpr int kJoystickSlot0 = static_cast<int>(KeyCode::JoystickButton0);

bool IsTouch(Kind kind) {
  return kind == Kind::TouchBegan || kind == Kind::TouchMoved || kind == Kind::TouchEnded ||
         kind == Kind::TouchCanceled;
}

bool IsOver(TouchPhase phase) {
  return phase == TouchPhase::Ended || phase == TouchPhase::Canceled;
}

// Lands exactly on the target once it is within one step, so it cannot overshoot: from 0.9 towards
// 1 with step 0.2 gives 1, not 1.1.
float MoveTowards(float from, float to, float step) {
  if (std::fabs(to - from) <= step) return to;
  return from + (to > from ? step : -step);
}

// On a tie the first argument wins, so RefreshAxes prefers the keys: key -1 against stick +1 gives
// -1.
float FurtherFromZero(float a, float b) { return std::fabs(b) > std::fabs(a) ? b : a; }

// The index serves only to point at an entry that has no name to be reported by.
void Validate(const InputAxis& axis, std::size_t index) {
  if (axis.name.empty())
    throw Exception("Input axis " + std::to_string(index) +
                    " has no name; every entry of the mapping needs one.");
  const std::string who = "Input axis \"" + axis.name + "\"";
  // Written so that NaN fails too.
  if (!(axis.deadZone >= 0 && axis.deadZone < 1))
    throw std::out_of_range(who + " has dead zone " + std::to_string(axis.deadZone) +
                            "; it must be at least 0 and below 1.");
  if (!(axis.sensitivity >= 0) || !(axis.gravity >= 0))
    throw std::out_of_range(who + " has a negative sensitivity or gravity; use 0 or more.");
  // StickValue indexes the axes of a controller with this number unchecked, so the upper bound
  // must hold here.
  if (axis.controllerAxis < -1 || axis.controllerAxis >= kControllerAxes)
    throw std::out_of_range(who + " reads controller axis " + std::to_string(axis.controllerAxis) +
                            "; use -1 for none or 0 to " + std::to_string(kControllerAxes - 1) +
                            ".");
}

}  // namespace

InputSystem::InputSystem() {
  Runtime::Subscribe(FramePhase::Input, this);
  SetAxes(DefaultInputAxes());
}

InputSystem::~InputSystem() = default;

// The result can be null and has to be tested, as InputTape::Stop does.
InputSystem* InputSystem::Instance() { return Runtime::Find<InputSystem>(); }

InputSystem& InputSystem::Get() { return Runtime::Get<InputSystem>(); }

void InputSystem::Run(FramePhase) {
  // Taken before any event is applied, so ButtonWasHeld answers for the end of the previous frame.
  wasHeld_ = held_;
  typed_.clear();
  down_.reset();
  up_.reset();
  // Touches that ended last frame leave; the others hold still until an event moves them.
  std::erase_if(touches_, [](const Touch& t) { return IsOver(t.phase); });
  // Must follow the removal above: an ended touch set to Stationary would no longer count as over
  // and would stay in the list.
  for (Touch& t : touches_) t.phase = TouchPhase::Stationary;

  if (replaying_) {
    // The devices (and anything else feeding them) are not heard: the recording stands in.
    queue_.clear();
    // The queue has to be empty before the swap, or the dropped device events would land in
    // played_ and be replayed next frame.
    std::swap(queue_, played_);
  } else if (recordSink_) {
    // Lines are written as events arrive, before the carried ones are merged in. An event held
    // back is thus recorded once, and a replay holds it back again by the same rules.
    for (const DeviceEvent& event : queue_) recordSink_(FormatDeviceEvent(event));
  }
  batch_.clear();
  // The swap also leaves carried_ empty, ready to collect what this frame holds back.
  std::swap(batch_, carried_);  // events held back last frame go first
  batch_.insert(batch_.end(), std::make_move_iterator(queue_.begin()),
                std::make_move_iterator(queue_.end()));
  queue_.clear();
  carriedFingers_.clear();
  for (DeviceEvent& event : batch_) {
    if (!IsTouch(event.kind)) {
      Apply(event);
      continue;
    }
    // Once one event of a finger waits, the later ones wait behind it to keep their order.
    const bool waiting = std::find(carriedFingers_.begin(), carriedFingers_.end(), event.id) !=
                         carriedFingers_.end();
    // Example: finger 5 begins, ends and begins again within one frame. The first frame shows
    // Began and carries the other two events; the second applies the end, but refuses the new
    // start, which is carried once more; the third removes the old touch and begins the new one.
    if (waiting || !ApplyTouch(event)) {
      if (!waiting) carriedFingers_.push_back(event.id);
      carried_.push_back(std::move(event));
    }
  }
  batch_.clear();
  // Runs after the whole batch, so a key pressed and released within the frame does not move its
  // axis, though down_ and up_ both record it.
  RefreshAxes(Time::UnscaledDelta());
}

// Each switch replaces the sink and drops played lines that no frame has taken yet, so replay must
// be switched on before lines are played.
void InputSystem::SetTape(std::function<void(std::string_view)> sink, bool replay) {
  recordSink_ = std::move(sink);
  replaying_ = replay;
  played_.clear();
}

// Ids of key events and indexes of controller events are used unchecked; InputEvents and
// ParseDeviceEvent keep them in range.
void InputSystem::Apply(const DeviceEvent& e) {
  switch (e.kind) {
    case Kind::KeyDown:
    case Kind::KeyUp:
      // direct_ holds only what key events say. Controller buttons are stored per controller, so a
      // key-up event cannot release a button that a controller still holds.
      direct_[static_cast<std::size_t>(e.id)] = e.kind == Kind::KeyDown;
      Resolve(e.id);
      break;
    case Kind::MouseMove:
      mouse_ = e.position;
      break;
    case Kind::TextInput:
      typed_ += e.name;
      break;
    case Kind::ControllerConnected:
      if (std::none_of(controllers_.begin(), controllers_.end(),
                       [&](const Controller& c) { return c.id == e.id; })) {
        controllers_.push_back({e.id, e.name, {}, {}});
        ++controllerChanges_;
      }
      break;
    case Kind::ControllerDisconnected: {
      auto it = std::find_if(controllers_.begin(), controllers_.end(),
                             [&](const Controller& c) { return c.id == e.id; });
      if (it == controllers_.end()) break;
      // The buttons are copied because erase destroys them, and resolved only afterwards, when
      // this controller no longer counts. A button that another controller also holds stays held.
      const std::bitset<kControllerButtons> released = it->buttons;
      controllers_.erase(it);
      ++controllerChanges_;
      for (int b = 0; b < kControllerButtons; ++b) {
        if (released[static_cast<std::size_t>(b)]) Resolve(kJoystickSlot0 + b);
      }
      break;
    }
    case Kind::ControllerButton:
    case Kind::ControllerAxis:
      // Events for an id that is not connected match nothing and are ignored.
      for (Controller& c : controllers_) {
        if (c.id != e.id) continue;
        if (e.kind == Kind::ControllerAxis) {
          c.axes[static_cast<std::size_t>(e.index)] = e.value;
        } else {
          c.buttons[static_cast<std::size_t>(e.index)] = e.value != 0;
          Resolve(kJoystickSlot0 + e.index);
        }
      }
      break;
    case Kind::TouchBegan:
    case Kind::TouchMoved:
    case Kind::TouchEnded:
    case Kind::TouchCanceled:
      break;
  }
}

// False means the event must wait for the next frame. Events that make no sense, such as a move of
// an unknown finger, return true: they are used up without effect.
bool InputSystem::ApplyTouch(const DeviceEvent& e) {
  auto it = std::find_if(touches_.begin(), touches_.end(),
                         [&](const Touch& t) { return t.fingerId == e.id; });
  const bool known = it != touches_.end();
  switch (e.kind) {
    case Kind::TouchBegan:
      if (!known) {
        touches_.push_back({e.id, e.position, TouchPhase::Began});
        return true;
      }
      // A finger that began or ended this frame starts again in the next one.
      if (it->phase == TouchPhase::Began || IsOver(it->phase)) return false;
      it->position = e.position;  // its end was lost: start it over
      it->phase = TouchPhase::Began;
      return true;
    case Kind::TouchMoved:
      if (!known || IsOver(it->phase)) return true;
      it->position = e.position;
      // A finger that began this frame keeps Began and only takes the new position; otherwise its
      // start would never be seen.
      if (it->phase != TouchPhase::Began) it->phase = TouchPhase::Moved;
      return true;
    case Kind::TouchEnded:
    case Kind::TouchCanceled:
      if (!known || IsOver(it->phase)) return true;
      if (it->phase == TouchPhase::Began) return false;  // a quick tap still shows its start
      // A cancel event carries no position, so the last known one stays.
      if (e.kind == Kind::TouchEnded) it->position = e.position;
      it->phase = e.kind == Kind::TouchEnded ? TouchPhase::Ended : TouchPhase::Canceled;
      return true;
    default:
      return true;
  }
}

// A slot is held while a key event or at least one controller holds it, and only a change of that
// sum marks a press or release. If two controllers hold button 0 and one lets go, nothing is
// reported until the other does too.
void InputSystem::Resolve(int slot) {
  const auto s = static_cast<std::size_t>(slot);
  bool now = direct_[s];
  const int button = slot - kJoystickSlot0;
  if (button >= 0 && button < kControllerButtons) {
    for (const Controller& c : controllers_)
      now = now || c.buttons[static_cast<std::size_t>(button)];
  }
  if (held_[s] == now) return;
  held_[s] = now;
  (now ? down_ : up_)[s] = true;
}

bool InputSystem::HeldKey(KeyCode key) const {
  const int slot = SlotOf(key);
  return slot >= 0 && held_[static_cast<std::size_t>(slot)];
}

// The dead zone is a plain threshold without rescaling: with 0.19, a stick at 0.18 gives 0 and one
// at 0.20 gives 0.20. Among several controllers the strongest push wins.
float InputSystem::StickValue(const InputAxis& axis) const {
  if (axis.controllerAxis < 0) return 0;
  float value = 0;
  for (const Controller& c : controllers_) {
    const float v = c.axes[static_cast<std::size_t>(axis.controllerAxis)];
    if (std::fabs(v) >= axis.deadZone) value = FurtherFromZero(value, v);
  }
  return value;
}

void InputSystem::RefreshAxes(float delta) {
  for (std::size_t i = 0; i < axes_.size(); ++i) {
    const InputAxis& axis = axes_[i];
    // Gives -1, 0 or 1. Keys held in both directions cancel to 0, and the axis then falls back by
    // gravity.
    const float target =
        static_cast<float>(HeldKey(axis.positiveKey) || HeldKey(axis.altPositiveKey)) -
        static_cast<float>(HeldKey(axis.negativeKey) || HeldKey(axis.altNegativeKey));
    float& value = keyValues_[i];
    if (target != 0) {
      // Example with sensitivity 3, a 0.1 s frame and value 0.6 when the opposite key is pressed:
      // with snap the value becomes 0 and then -0.3, without it 0.3.
      if (axis.snap && value * target < 0) value = 0;
      value = MoveTowards(value, target, axis.sensitivity * delta);
    } else {
      value = MoveTowards(value, 0, axis.gravity * delta);
    }
    const float stick = StickValue(axis);
    const float sign = axis.invert ? -1.0f : 1.0f;
    // keyValues_ stays free of stick and sign, so neither feeds into the next frame's smoothing.
    smoothed_[i] = sign * FurtherFromZero(value, stick);
    raw_[i] = sign * FurtherFromZero(target, stick);
  }
}

void InputSystem::SetAxes(std::vector<InputAxis> axes) {
  // All entries are checked before any member changes, so an exception leaves the previous mapping
  // in force.
  for (std::size_t i = 0; i < axes.size(); ++i) Validate(axes[i], i);
  axes_ = std::move(axes);
  byName_.clear();
  for (std::size_t i = 0; i < axes_.size(); ++i) byName_[axes_[i].name].push_back(i);
  // These three arrays run parallel to axes_ and must be resized with it, since RefreshAxes uses
  // one index for all.
  keyValues_.assign(axes_.size(), 0.0f);
  smoothed_.assign(axes_.size(), 0.0f);
  raw_.assign(axes_.size(), 0.0f);
  RefreshAxes(0);  // raw readings hold at once, smoothing starts from 0
}

// The pointer leads into byName_ and is valid only until the next SetAxes. An unknown name gives
// null and is logged the first time only, so a query repeated every frame does not flood the log.
const std::vector<std::size_t>* InputSystem::Entries(std::string_view name) {
  if (auto it = byName_.find(name); it != byName_.end()) return &it->second;
  if (reported_.insert(std::string(name)).second)
    Log::Error("Input axis \"" + std::string(name) +
               "\" is not set up; add it to the mapping with Input::SetAxes or use one of its "
               "names.");
  return nullptr;
}

bool InputSystem::ButtonHeld(const std::vector<std::size_t>& entries) const {
  return std::any_of(entries.begin(), entries.end(), [&](std::size_t i) {
    return HeldKey(axes_[i].positiveKey) || HeldKey(axes_[i].altPositiveKey);
  });
}

// With one key of a button held since the last frame, pressing a second makes ButtonWent report a
// press while this is true as well; the pair tells a fresh press from an added key.
bool InputSystem::ButtonWasHeld(const std::vector<std::size_t>& entries) const {
  auto was = [&](KeyCode key) {
    const int slot = SlotOf(key);
    return slot >= 0 && wasHeld_[static_cast<std::size_t>(slot)];
  };
  return std::any_of(entries.begin(), entries.end(), [&](std::size_t i) {
    return was(axes_[i].positiveKey) || was(axes_[i].altPositiveKey);
  });
}

// Looks at single keys, not at the button as a whole. A key tapped within one frame answers true
// for both directions.
bool InputSystem::ButtonWent(const std::vector<std::size_t>& entries, bool down) const {
  const auto& went = down ? down_ : up_;
  auto test = [&](KeyCode key) {
    const int slot = SlotOf(key);
    return slot >= 0 && went[static_cast<std::size_t>(slot)];
  };
  return std::any_of(entries.begin(), entries.end(), [&](std::size_t i) {
    return test(axes_[i].positiveKey) || test(axes_[i].altPositiveKey);
  });
}

}  // namespace Engine::internal
