/*
 * Polls the engine's input in each UpdateInput and turns the answers into editor-configured
 * events. The button, key and any-key handlers keep no state between frames and pass on what the
 * engine reports. The axis handler remembers the previous value and derives change, start and stop
 * from the pair.
 */
#include "Corvane/Inputs/input_handlers.h"

#include "Corvane/Inputs/screen_space.h"
#include "engine/core/field_visitor.h"
#include "engine/input/input.h"

namespace Corvane::Inputs {

// Going from 0 to 0.5 raises Value, OnValueChange, OnAxisStart and WhileAxisPositiveHold, in that
// order; going back to 0 raises Value, OnValueChange and OnAxisStop.
void InputAxisHandler::UpdateInput() {
  if (IsBlank(AxisName)) return;
  _currentValue = Engine::Input::GetAxis(AxisName);
  Value.Invoke(_lastValue, _currentValue);
  if (_currentValue != _lastValue) OnValueChange.Invoke(_lastValue, _currentValue);
  // The comparison is exact, with no dead zone here: 0.01 still counts as held.
  if (_currentValue == 0) {
    if (_lastValue != 0) OnAxisStop.Invoke(_lastValue, 0);
  } else if (_currentValue > 0) {
    // A jump from -1 to 1 between two frames finds `_lastValue` at -1, so neither stop nor start
    // is raised, only the positive hold.
    if (_lastValue == 0) OnAxisStart.Invoke(_lastValue, _currentValue);
    WhileAxisPositiveHold.Invoke(_lastValue, _currentValue);
  } else if (_currentValue < 0) {
    if (_lastValue == 0) OnAxisStart.Invoke(_lastValue, _currentValue);
    WhileAxisNegativeHold.Invoke(_lastValue, _currentValue);
  }
  // Stored last, because the tests above need the value of the previous poll.
  _lastValue = _currentValue;
}

void InputAxisHandler::Serialize(Engine::FieldVisitor& v) {
  InputHandlerBase::Serialize(v);
  Engine::Field(v, "AxisName", AxisName);
  Engine::Field(v, "Value", Value);
  Engine::Field(v, "OnValueChange", OnValueChange);
  Engine::Field(v, "OnAxisStart", OnAxisStart);
  Engine::Field(v, "OnAxisStop", OnAxisStop);
  Engine::Field(v, "WhileAxisPositiveHold", WhileAxisPositiveHold);
  Engine::Field(v, "WhileAxisNegativeHold", WhileAxisNegativeHold);
}

void InputButtonHandler::UpdateInput() {
  if (IsBlank(ButtonName)) return;
  // Three independent tests, so one frame can raise several events, in the order down, hold, up.
  if (Engine::Input::GetButtonDown(ButtonName)) OnButtonDown.Invoke();
  if (Engine::Input::GetButton(ButtonName)) WhileButtonHold.Invoke();
  if (Engine::Input::GetButtonUp(ButtonName)) OnButtonUp.Invoke();
}

void InputButtonHandler::Serialize(Engine::FieldVisitor& v) {
  InputHandlerBase::Serialize(v);
  Engine::Field(v, "ButtonName", ButtonName);
  Engine::Field(v, "OnButtonDown", OnButtonDown);
  Engine::Field(v, "WhileButtonHold", WhileButtonHold);
  Engine::Field(v, "OnButtonUp", OnButtonUp);
}

void InputKeyHandler::UpdateInput() {
  // Without a key the engine is not polled at all.
  if (Key == Engine::KeyCode::None) return;
  if (Engine::Input::GetKeyDown(Key)) OnKeyDown.Invoke();
  if (Engine::Input::GetKey(Key)) WhileKeyHold.Invoke();
  if (Engine::Input::GetKeyUp(Key)) OnKeyUp.Invoke();
}

void InputKeyHandler::Serialize(Engine::FieldVisitor& v) {
  InputHandlerBase::Serialize(v);
  Engine::Field(v, "Key", Key);
  Engine::Field(v, "OnKeyDown", OnKeyDown);
  Engine::Field(v, "WhileKeyHold", WhileKeyHold);
  Engine::Field(v, "OnKeyUp", OnKeyUp);
}

void AnyInputKeyHandler::UpdateInput() {
  if (Engine::Input::AnyKeyDown()) OnAnyKeyDown.Invoke();
  if (Engine::Input::AnyKey()) WhileAnyKeyHold.Invoke();
}

void AnyInputKeyHandler::Serialize(Engine::FieldVisitor& v) {
  InputHandlerBase::Serialize(v);
  Engine::Field(v, "OnAnyKeyDown", OnAnyKeyDown);
  Engine::Field(v, "WhileAnyKeyHold", WhileAnyKeyHold);
}

}  // namespace Corvane::Inputs
