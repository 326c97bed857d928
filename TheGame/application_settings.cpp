/*
 * Reads load the settings on demand, writes announce real changes with the old and new value, and
 * saving adds the game's fields after the framework's.
 */
#include "TheGame/application_settings.h"

namespace TheGame {

ApplicationSettings* ApplicationSettings::Instance() {
  return dynamic_cast<ApplicationSettings*>(ApplicationSettingsBase::Instance());
}

float ApplicationSettings::DemoProperty() {
  if (!IsLoaded()) (void)LoadFromFile();
  return _demoProperty;
}

void ApplicationSettings::SetDemoProperty(float value) {
  if (value == _demoProperty) return;
  const float old = _demoProperty;
  // Stored before the event, so a listener that sets the same value again stops at the equality
  // check.
  _demoProperty = value;
  OnDemoPropertyChange.Invoke(old, value);
}

void ApplicationSettings::Serialize(Engine::FieldVisitor& v) {
  ApplicationSettingsBase::Serialize(v);
  Engine::Field(v, "_demoProperty", _demoProperty,
                {.header = "Properties depend on game", .tooltip = {}});
  Engine::Field(v, "OnDemoPropertyChange", OnDemoPropertyChange);
}

}  // namespace TheGame
