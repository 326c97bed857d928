#pragma once
/// `InputHandlerBase`: the base of every input handler. A handler belongs to a group that
/// switches it on and off, and may serve one kind of input device only: it then runs while the
/// player's `CurrentInputType` is that kind or `Undefined`.

#include "Corvane/input_type.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"

namespace Corvane {
class ApplicationSettingsBase;
}

namespace Corvane::Inputs {

class InputHandlersGroup;

class InputHandlerBase : public Engine::Component {
 public:
  /// The handler's group; editor-set, or found on the first frame.
  Engine::Ref<InputHandlersGroup> HandlersGroup;
  /// On the first frame, take the group of this object or its nearest ancestor (an editor-set
  /// group is replaced, by nothing when none is found).
  bool SearchGroupInParentOnStart = true;
  /// The device kind the handler serves; `Undefined` serves every kind.
  InputType InputDevice = InputType::Undefined;

  /// Whether `InputDevice` fits the current setting; the per-frame step runs only then.
  [[nodiscard]] bool InputDeviceIsSelectedInSettings() const {
    return _inputDeviceIsSelectedInSettings;
  }
  /// `device` serves `setting` when either is `Undefined` or they are equal.
  [[nodiscard]] static bool Fits(InputType device, InputType setting);

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;
  void Serialize(Engine::FieldVisitor& v) override;

 protected:
  /// The per-frame input step of a concrete handler.
  virtual void UpdateInput() = 0;

 private:
  void OnInputTypeChange(InputType previous, InputType current);

  bool _inputDeviceIsSelectedInSettings = false;
  Engine::Ref<ApplicationSettingsBase> _settings;  // the settings may go first at exit
  Engine::Subscription _settingsSubscription;
};

}  // namespace Corvane::Inputs
