#pragma once
/// The handlers of the engine's device input: a named axis, a named button, a key, and any key.
/// Each raises its editor-configured events from its per-frame step.

#include <string>

#include "Corvane/Inputs/input_handler_base.h"
#include "engine/core/event.h"
#include "engine/input/key_code.h"

namespace Corvane::Inputs {

/// An editor-configured event with one float argument.
class InputAxisEvent1 final : public Engine::Event<float> {};
/// An editor-configured event with two float arguments: the previous value, then the current.
class InputAxisEvent2 final : public Engine::Event<float, float> {};

/// The engine's axis named `AxisName`, every frame.
class InputAxisHandler : public InputHandlerBase {
 public:
  std::string AxisName;
  /// Every frame, changed or not.
  InputAxisEvent2 Value;
  InputAxisEvent2 OnValueChange;
  /// The value leaves 0 (straight from one side to the other is no start).
  InputAxisEvent2 OnAxisStart;
  /// The value comes back to 0.
  InputAxisEvent2 OnAxisStop;
  InputAxisEvent2 WhileAxisPositiveHold;
  InputAxisEvent2 WhileAxisNegativeHold;

  void Serialize(Engine::FieldVisitor& v) override;

 protected:
  void UpdateInput() override;

 private:
  float _lastValue = 0;
  float _currentValue = 0;
};

/// The engine's button named `ButtonName`: down, held, up; the press frame raises down and held.
class InputButtonHandler : public InputHandlerBase {
 public:
  std::string ButtonName;
  Engine::Event<> OnButtonDown;
  Engine::Event<> WhileButtonHold;
  Engine::Event<> OnButtonUp;

  void Serialize(Engine::FieldVisitor& v) override;

 protected:
  void UpdateInput() override;
};

/// One key (`KeyCode::None`: none, nothing is raised).
class InputKeyHandler : public InputHandlerBase {
 public:
  Engine::KeyCode Key = Engine::KeyCode::None;
  Engine::Event<> OnKeyDown;
  Engine::Event<> WhileKeyHold;
  Engine::Event<> OnKeyUp;

  void Serialize(Engine::FieldVisitor& v) override;

 protected:
  void UpdateInput() override;
};

/// Any key, mouse button or controller button.
class AnyInputKeyHandler : public InputHandlerBase {
 public:
  Engine::Event<> OnAnyKeyDown;
  Engine::Event<> WhileAnyKeyHold;

  void Serialize(Engine::FieldVisitor& v) override;

 protected:
  void UpdateInput() override;
};

}  // namespace Corvane::Inputs
