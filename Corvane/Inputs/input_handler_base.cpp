/*
 * Ties a handler to its group and to the player's input-type setting. Awake subscribes to changes
 * of the setting, Start settles the group and takes the first reading, and OnInputTypeChange keeps
 * the cached flag current, so Update only has to test a bool. OnDestroy undoes both ties.
 */
#include "Corvane/Inputs/input_handler_base.h"

#include "Corvane/Inputs/input_handlers_group.h"
#include "Corvane/application_settings_base.h"
#include "engine/core/field_visitor.h"

namespace Corvane::Inputs {

bool InputHandlerBase::Fits(InputType device, InputType setting) {
  return device == InputType::Undefined || setting == InputType::Undefined || device == setting;
}

void InputHandlerBase::Awake() {
  // RegisterHandler also disables this handler, which then waits for its group to switch it on.
  if (InputHandlersGroup* group = HandlersGroup.Get()) group->RegisterHandler(this);
  ApplicationSettingsBase* settings = ApplicationSettingsBase::Instance();
  _settings = settings;
  _settingsSubscription =
      settings->OnCurrentInputTypeChange.AddListener(this, &InputHandlerBase::OnInputTypeChange);
}

void InputHandlerBase::Start() {
  if (SearchGroupInParentOnStart) HandlersGroup = GetComponentInParent<InputHandlersGroup>();
  // Registers with a group found just above; for a group that already knows the handler the call
  // changes nothing.
  if (InputHandlersGroup* group = HandlersGroup.Get()) group->RegisterHandler(this);
  _inputDeviceIsSelectedInSettings =
      Fits(InputDevice, ApplicationSettingsBase::Instance()->CurrentInputType());
}

void InputHandlerBase::Update() {
  if (_inputDeviceIsSelectedInSettings) UpdateInput();
}

void InputHandlerBase::OnInputTypeChange(InputType, InputType current) {
  _inputDeviceIsSelectedInSettings = Fits(InputDevice, current);
}

void InputHandlerBase::OnDestroy() {
  if (InputHandlersGroup* group = HandlersGroup.Get()) group->UnregisterHandler(this);
  HandlersGroup = nullptr;
  // Empty if the settings were destroyed first; there is then no event left to unsubscribe from.
  if (ApplicationSettingsBase* settings = _settings.Get())
    settings->OnCurrentInputTypeChange.RemoveListener(_settingsSubscription);
  _settingsSubscription = {};
}

void InputHandlerBase::Serialize(Engine::FieldVisitor& v) {
  Engine::Field(v, "HandlersGroup", HandlersGroup);
  Engine::Field(v, "SearchGroupInParentOnStart", SearchGroupInParentOnStart);
  Engine::Field(v, "InputDevice", InputDevice);
}

}  // namespace Corvane::Inputs
