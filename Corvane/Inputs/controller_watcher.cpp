/*
 * Keeps the input type in step with the connected controllers. `Start` applies the list at once,
 * `Update` does so when the engine's change counter has moved, and the coroutine polls but acts
 * only on a changed list. All of them go through `Check`.
 */
#include "Corvane/Inputs/controller_watcher.h"

#include "Corvane/Inputs/screen_space.h"
#include "Corvane/application_settings_base.h"
#include "engine/core/coroutine.h"
#include "engine/core/field_visitor.h"
#include "engine/input/input.h"

namespace Corvane::Inputs {

void ControllerWatcher::Start() {
  Check(true);
  StartCoroutine(Watch());
}

Engine::Routine ControllerWatcher::Watch() {
  while (true) {
    co_await Engine::WaitForSecondsRealtime(Interval);
    // A look every interval catches a controller whose arrival went unannounced; an unchanged
    // list leaves the setting to the device the player last used.
    Check(false);
  }
}

void ControllerWatcher::Update() {
  if (Engine::Input::ControllerChanges() != _seenChanges) Check(true);
}

void ControllerWatcher::Check(bool always) {
  ++_checks;
  // Stored on every look, so a change already seen by the poll does not make `Update` check again.
  _seenChanges = Engine::Input::ControllerChanges();
  std::vector<std::string> names = Engine::Input::GetJoystickNames();
  const bool changed = names != _lastNames;
  _lastNames = std::move(names);
  if (!always && !changed) return;
  ApplicationSettingsBase* settings = ApplicationSettingsBase::Instance();
  // With `Controller` set, a blank slot followed by a named one switches to the fallback and then
  // back to `Controller`. An empty list leaves the setting alone.
  for (const std::string& name : _lastNames) {
    const bool present = !IsBlank(name);
    if (settings->CurrentInputType() == InputType::Controller) {
      if (present) break;
      settings->SetCurrentInputType(FallbackType);
    } else if (present) {
      settings->SetCurrentInputType(InputType::Controller);
      break;
    }
  }
}

void ControllerWatcher::Serialize(Engine::FieldVisitor& v) {
  Engine::Field(v, "Interval", Interval);
  Engine::Field(v, "FallbackType", FallbackType);
}

}  // namespace Corvane::Inputs
