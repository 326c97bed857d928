/*
 * Answers static input queries by forwarding them to the one InputSystem. Device readings use
 * Instance(), which can be null, and then fall back to a neutral value such as false, 0 or an
 * empty string. Named axes, named buttons and the mapping use Get(), which yields a reference and
 * needs no such test. Key and mouse button readings share one path: a code becomes a slot, and
 * ReadSlot looks it up.
 */
#include "engine/input/input.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "engine/input/internal/input_system.h"

namespace Engine {
namespace {

using internal::InputSystem;
using internal::SlotOf;

/// Reads a key-table bit; before the first device event there is no system and nothing is held.
template <class Read>
bool ReadSlot(int slot, Read read) {
  // The read argument is a member function such as Held, Down or Up, so the three kinds of reading
  // share these tests. A negative slot means there is no such key and reads as false.
  const InputSystem* system = InputSystem::Instance();
  return system != nullptr && slot >= 0 && (system->*read)(slot);
}

// Relies on the mouse key codes being consecutive: button 2 becomes Mouse0 + 2. A button out of
// range becomes -1, which ReadSlot answers with false.
int MouseSlot(int button) {
  return button >= 0 && button < internal::kMouseButtons
             ? static_cast<int>(KeyCode::Mouse0) + button
             : -1;
}

}  // namespace

bool Input::GetKey(KeyCode key) { return ReadSlot(SlotOf(key), &InputSystem::Held); }
bool Input::GetKeyDown(KeyCode key) { return ReadSlot(SlotOf(key), &InputSystem::Down); }
bool Input::GetKeyUp(KeyCode key) { return ReadSlot(SlotOf(key), &InputSystem::Up); }

bool Input::GetMouseButton(int button) { return ReadSlot(MouseSlot(button), &InputSystem::Held); }
bool Input::GetMouseButtonDown(int button) {
  return ReadSlot(MouseSlot(button), &InputSystem::Down);
}
bool Input::GetMouseButtonUp(int button) { return ReadSlot(MouseSlot(button), &InputSystem::Up); }

std::string Input::InputString() {
  const InputSystem* system = InputSystem::Instance();
  return system ? system->TypedText() : std::string();
}

Vector2 Input::MousePosition() {
  const InputSystem* system = InputSystem::Instance();
  return system ? system->MousePosition() : Vector2{};
}

int Input::TouchCount() {
  const InputSystem* system = InputSystem::Instance();
  return system ? static_cast<int>(system->Touches().size()) : 0;
}

Touch Input::GetTouch(int index) {
  // The count is 0 when there is no system, so the range check throws before Instance() is
  // dereferenced below.
  const int count = TouchCount();
  if (index < 0 || index >= count)
    throw std::out_of_range("Touch " + std::to_string(index) + " does not exist; there are " +
                            std::to_string(count) + " touches this frame (see Input::TouchCount).");
  return InputSystem::Instance()->Touches()[static_cast<std::size_t>(index)];
}

bool Input::PrimaryPointerDown() {
  if (GetMouseButtonDown(0)) return true;
  const InputSystem* system = InputSystem::Instance();
  if (system == nullptr) return false;
  // One touch in its Began phase is enough, so a second finger landing while the first still rests
  // on the screen counts too.
  for (const Touch& t : system->Touches()) {
    if (t.phase == TouchPhase::Began) return true;
  }
  return false;
}

bool Input::AnyKey() {
  const InputSystem* system = InputSystem::Instance();
  return system != nullptr && system->AnyHeld();
}

bool Input::AnyKeyDown() {
  const InputSystem* system = InputSystem::Instance();
  return system != nullptr && system->AnyDown();
}

float Input::GetAxis(std::string_view name) {
  InputSystem& system = InputSystem::Get();
  const auto* entries = system.Entries(name);
  // A name that the mapping lacks reads as 0 instead of raising an error.
  if (entries == nullptr) return 0;
  float value = 0;
  for (std::size_t i : *entries) {
    // Magnitudes are compared but the signed value is kept: -0.8 beats 0.5 and returns -0.8. The
    // comparison is strict, so on a tie such as 1 and -1 the earlier entry wins.
    if (std::fabs(system.Smoothed(i)) > std::fabs(value)) value = system.Smoothed(i);
  }
  return value;
}

float Input::GetAxisRaw(std::string_view name) {
  InputSystem& system = InputSystem::Get();
  const auto* entries = system.Entries(name);
  if (entries == nullptr) return 0;
  float value = 0;
  for (std::size_t i : *entries) {
    // Entries compete and are not summed: a key at 1 and a stick at 0.3 give 1, not 1.3.
    if (std::fabs(system.Raw(i)) > std::fabs(value)) value = system.Raw(i);
  }
  return value;
}

bool Input::GetButton(std::string_view name) {
  InputSystem& system = InputSystem::Get();
  const auto* entries = system.Entries(name);
  return entries != nullptr && system.ButtonHeld(*entries);
}

bool Input::GetButtonDown(std::string_view name) {
  InputSystem& system = InputSystem::Get();
  const auto* entries = system.Entries(name);
  // The test of the earlier state makes several keys act as one button: pressing a second key
  // while the first was already held is not a new press.
  return entries != nullptr && system.ButtonWent(*entries, true) && !system.ButtonWasHeld(*entries);
}

bool Input::GetButtonUp(std::string_view name) {
  InputSystem& system = InputSystem::Get();
  const auto* entries = system.Entries(name);
  // The mirror case tests the present state: letting go of one of two held keys reports nothing
  // until the other is released as well.
  return entries != nullptr && system.ButtonWent(*entries, false) && !system.ButtonHeld(*entries);
}

void Input::SetAxes(std::vector<InputAxis> axes) { InputSystem::Get().SetAxes(std::move(axes)); }

std::vector<InputAxis> Input::Axes() { return InputSystem::Get().Axes(); }

std::vector<std::string> Input::GetJoystickNames() {
  std::vector<std::string> names;
  if (const InputSystem* system = InputSystem::Instance()) {
    for (const auto& c : system->Controllers()) names.push_back(c.name);
  }
  return names;
}

uint32_t Input::ControllerChanges() {
  const InputSystem* system = InputSystem::Instance();
  return system != nullptr ? system->ControllerChanges() : 0;
}

float Input::GetJoystickAxis(int joystick, int axis) {
  const InputSystem* system = InputSystem::Instance();
  if (system == nullptr || joystick < 0 || axis < 0 || axis >= internal::kControllerAxes) return 0;
  const auto& controllers = system->Controllers();
  // The axis limit is a constant, but the joystick limit is the current controller list, so it is
  // tested only once the system is known to exist.
  if (static_cast<std::size_t>(joystick) >= controllers.size()) return 0;
  return controllers[static_cast<std::size_t>(joystick)].axes[static_cast<std::size_t>(axis)];
}

}  // namespace Engine
