/*
 * Turns calls from backends and tests into DeviceEvent records and queues them on the InputSystem.
 * Keys and mouse buttons share one path as key slots, while touches and controllers carry their
 * own ids. Key, button and axis numbers are checked here because the system later uses them as
 * indexes without a check of its own.
 */
#include "engine/input/input_events.h"

#include <cmath>
#include <utility>

#include "engine/input/internal/input_system.h"

namespace Engine {
namespace {

using internal::DeviceEvent;
using internal::InputSystem;
using Kind = DeviceEvent::Kind;

// A negative slot stands for no key; the event is dropped before it could index the key state.
void QueueKey(Kind kind, int slot) {
  if (slot >= 0) InputSystem::Get().Queue({kind, slot, 0, 0, {}, {}});
}

// Relies on the mouse buttons being consecutive KeyCode values: button 2 becomes the slot of
// Mouse0 plus 2.
int MouseSlot(int button) {
  return button >= 0 && button < internal::kMouseButtons
             ? static_cast<int>(KeyCode::Mouse0) + button
             : -1;
}

}  // namespace

void InputEvents::KeyDown(KeyCode key) { QueueKey(Kind::KeyDown, internal::SlotOf(key)); }
void InputEvents::KeyUp(KeyCode key) { QueueKey(Kind::KeyUp, internal::SlotOf(key)); }
void InputEvents::MouseButtonDown(int button) { QueueKey(Kind::KeyDown, MouseSlot(button)); }
void InputEvents::MouseButtonUp(int button) { QueueKey(Kind::KeyUp, MouseSlot(button)); }

void InputEvents::MouseMove(Vector2 position) {
  InputSystem::Get().Queue({Kind::MouseMove, 0, 0, 0, position, {}});
}

void InputEvents::TextInput(std::string text) {
  // An empty text would add nothing to the frame, and its recorded line would be refused on
  // parsing.
  if (text.empty()) return;
  InputSystem::Get().Queue({Kind::TextInput, 0, 0, 0, {}, std::move(text)});
}

void InputEvents::TouchBegan(int32_t fingerId, Vector2 position) {
  InputSystem::Get().Queue({Kind::TouchBegan, fingerId, 0, 0, position, {}});
}
void InputEvents::TouchMoved(int32_t fingerId, Vector2 position) {
  InputSystem::Get().Queue({Kind::TouchMoved, fingerId, 0, 0, position, {}});
}
void InputEvents::TouchEnded(int32_t fingerId, Vector2 position) {
  InputSystem::Get().Queue({Kind::TouchEnded, fingerId, 0, 0, position, {}});
}
void InputEvents::TouchCanceled(int32_t fingerId) {
  InputSystem::Get().Queue({Kind::TouchCanceled, fingerId, 0, 0, {}, {}});
}

void InputEvents::ControllerConnected(int32_t id, std::string name) {
  InputSystem::Get().Queue({Kind::ControllerConnected, id, 0, 0, {}, std::move(name)});
}
void InputEvents::ControllerDisconnected(int32_t id) {
  InputSystem::Get().Queue({Kind::ControllerDisconnected, id, 0, 0, {}, {}});
}
void InputEvents::ControllerButton(int32_t id, int button, bool down) {
  if (button < 0 || button >= internal::kControllerButtons) return;
  InputSystem::Get().Queue({Kind::ControllerButton, id, button, down ? 1.0f : 0.0f, {}, {}});
}
void InputEvents::ControllerAxis(int32_t id, int axis, float value) {
  if (axis < 0 || axis >= internal::kControllerAxes) return;
  // fmin and fmax ignore a NaN operand, so without the test a NaN would come out as 1, a full
  // push. Infinities clamp to -1 or 1.
  const float clamped = std::isnan(value) ? 0.0f : std::fmax(-1.0f, std::fmin(1.0f, value));
  InputSystem::Get().Queue({Kind::ControllerAxis, id, axis, clamped, {}, {}});
}

}  // namespace Engine
