/*
 * Holds the user's settings in memory, filling them from a file when a getter first needs them and
 * writing them back when asked. Getters pass through EnsureLoaded, while setters go through Assign
 * or AssignSwitch, which store a changed value and then notify listeners. Setters do not load, so
 * read a setting before changing one: a later load writes the file's values over the fields.
 * SaveToFile also loads first if that has not yet succeeded.
 */
#include "Corvane/application_settings_base.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "Corvane/asset_singleton.h"
#include "Corvane/exceptions.h"
#include "Corvane/internal/text.h"
#include "engine/core/application.h"
#include "engine/core/text_file.h"
#include "engine/serialization/save_writer.h"

namespace Corvane {
namespace {

/// Whether `number` names a member of `Languages` (its members run from EN to FR without gaps).
bool IsLanguageMember(int64_t number) {
  using L = Localization::Languages;
  // SelectNextLanguage relies on this upper bound. A language added after FR is reached only if
  // the bound moves with it.
  return number >= static_cast<int32_t>(L::EN) && number <= static_cast<int32_t>(L::FR);
}

/// The change-announcing assignment of a number or enumeration: (old, new) after storing.
template <class T, class... EventArgs>
void Assign(T& field, T value, Engine::Event<EventArgs...>& event) {
  // Setting an equal value raises nothing, so a listener that writes the same value back ends
  // there instead of looping.
  if (value == field) return;
  const T old = field;
  // Stored before the event is raised, so a listener that reads the field through its getter finds
  // the new value; the old one survives only as the argument.
  field = value;
  event.Invoke(old, value);
}

/// The change-announcing assignment of a switch: no arguments.
void AssignSwitch(bool& field, bool value, Engine::Event<>& event) {
  if (value == field) return;
  field = value;
  event.Invoke();
}

float ClampVolume(float value) {
  // The floor is above zero, so a request for 0 becomes 0.0001 and a request for 2 becomes 1.
  return std::clamp(value, ApplicationSettingsBase::AudioMin, ApplicationSettingsBase::AudioMax);
}

}  // namespace

Engine::Ref<ApplicationSettingsBase> ApplicationSettingsBase::_instance;

ApplicationSettingsBase* ApplicationSettingsBase::Instance() {
  return ResolveSingleAsset(_instance, Exceptions::ApplicationSettingsMustBeUnique);
}

std::string ApplicationSettingsBase::FileFullPath() const {
  return SaveLoadFile::PathInPersistentFolder(FileName);
}

bool ApplicationSettingsBase::FirstLoad() const {
  const std::string path = FileFullPath();
  // A path the save writer still reports as pending counts as saved, so a save made moments ago
  // already ends the first-load state even if the file is not there yet.
  return !Engine::FileExists(path) && !Engine::SaveWriter::Pending(path);
}

void ApplicationSettingsBase::SetIsLoaded(bool value) {
  if (_isLoaded != value) _isLoaded = value;
}

void ApplicationSettingsBase::SetAppID(const std::string& value) {
  if (_appID != value) _appID = value;
}

void ApplicationSettingsBase::EnsureLoaded() {
  // A failed load leaves the flag clear: the getter returns the value in memory, and the next
  // getter tries the file again.
  if (!_isLoaded) (void)LoadFromFile();
}

const std::string& ApplicationSettingsBase::AppID() {
  EnsureLoaded();
  // The reference is to the member itself, so a later load or save can change the text behind it.
  // Copy it to keep the present value.
  return _appID;
}

InputType ApplicationSettingsBase::CurrentInputType() {
  EnsureLoaded();
  return _currentInputType;
}
void ApplicationSettingsBase::SetCurrentInputType(InputType value) {
  Assign(_currentInputType, value, OnCurrentInputTypeChange);
}

float ApplicationSettingsBase::MouseSensitivity() {
  EnsureLoaded();
  return _mouseSensitivity;
}
void ApplicationSettingsBase::SetMouseSensitivity(float value) {
  // Stored as given: sensitivities have no range here, unlike the volumes.
  Assign(_mouseSensitivity, value, OnMouseSensitivityChange);
}

float ApplicationSettingsBase::ControllerSensitivity() {
  EnsureLoaded();
  return _controllerSensitivity;
}
void ApplicationSettingsBase::SetControllerSensitivity(float value) {
  Assign(_controllerSensitivity, value, OnControllerSensitivityChange);
}

float ApplicationSettingsBase::MasterVolume() {
  EnsureLoaded();
  return _masterVolume;
}
void ApplicationSettingsBase::SetMasterVolume(float value) {
  // Clamped before the comparison, so setting 0 twice from 0.55 raises one event, (0.55, 0.0001);
  // the second call finds 0.0001 already stored.
  Assign(_masterVolume, ClampVolume(value), OnMasterVolumeChange);
}

float ApplicationSettingsBase::MusicVolume() {
  EnsureLoaded();
  return _musicVolume;
}
void ApplicationSettingsBase::SetMusicVolume(float value) {
  Assign(_musicVolume, ClampVolume(value), OnMusicVolumeChange);
}

float ApplicationSettingsBase::SfxVolume() {
  EnsureLoaded();
  return _sfxVolume;
}
void ApplicationSettingsBase::SetSfxVolume(float value) {
  Assign(_sfxVolume, ClampVolume(value), OnSfxVolumeChange);
}

float ApplicationSettingsBase::VoiceVolume() {
  EnsureLoaded();
  return _voiceVolume;
}
void ApplicationSettingsBase::SetVoiceVolume(float value) {
  Assign(_voiceVolume, ClampVolume(value), OnVoiceVolumeChange);
}

bool ApplicationSettingsBase::ShowFps() {
  EnsureLoaded();
  return _showFps;
}
void ApplicationSettingsBase::SetShowFps(bool value) {
  // The event carries no arguments, so a listener has to ask for the new state.
  AssignSwitch(_showFps, value, OnShowFpsChange);
}

bool ApplicationSettingsBase::AnimMenus() {
  EnsureLoaded();
  return _animMenus;
}
void ApplicationSettingsBase::SetAnimMenus(bool value) {
  AssignSwitch(_animMenus, value, OnAnimMenusChange);
}

bool ApplicationSettingsBase::PostProcessing() {
  EnsureLoaded();
  return _postProcessing;
}
void ApplicationSettingsBase::SetPostProcessing(bool value) {
  AssignSwitch(_postProcessing, value, OnPostProcessingChange);
}

ApplicationSettingsBase::Languages ApplicationSettingsBase::Language() {
  EnsureLoaded();
  return _language;
}
void ApplicationSettingsBase::SetLanguage(Languages value) {
  Assign(_language, value, OnLanguageChange);
}

void ApplicationSettingsBase::SaveToFile(bool compressed) {
  // Must come before the identifier check, so that an identifier already in the file is found and
  // kept instead of being replaced by a new one.
  if (!_isLoaded) (void)LoadFromFile();
  if (internal::IsNullOrWhiteSpace(_appID)) {
    SetAppID(Engine::Application::DeviceUniqueIdentifier() + ":" +
             std::string(Engine::PlatformName(Engine::Application::Platform())));
  }
  (void)SaveLoadFile::Save(*this, FileFullPath(), compressed);
}

bool ApplicationSettingsBase::LoadFromFile() {
  if (!SaveLoadFile::Load(*this, FileFullPath())) return false;
  // Set before the event, so a listener of OnLoaded that calls a getter does not start another
  // load.
  SetIsLoaded(true);
  OnLoaded.Invoke();
  return true;
}

void ApplicationSettingsBase::SelectNextLanguage() {
  // The test reads the stored number; the step itself goes through the (loading) getter.
  if (IsLanguageMember(int64_t{static_cast<int32_t>(_language)} + 1)) {
    const int64_t next = int64_t{static_cast<int32_t>(Language())} + 1;
    SetLanguage(static_cast<Languages>(static_cast<int32_t>(next)));
  } else {
    // From FR the next number is outside the range, so the choice returns to EN. Like any step, it
    // goes through SetLanguage and raises the change event.
    SetLanguage(Languages::EN);
  }
}

// Loading fills the private fields through this method, not through the setters, which is why
// loaded volumes are not clamped and no change events fire.
void ApplicationSettingsBase::Serialize(Engine::FieldVisitor& v) {
  Engine::Field(v, "OnLoaded", OnLoaded);
  Engine::Field(v, "_appID", _appID, {.header = "Independent properties", .tooltip = {}});
  Engine::Field(v, "_currentInputType", _currentInputType);
  Engine::Field(v, "OnCurrentInputTypeChange", OnCurrentInputTypeChange);
  Engine::Field(v, "_mouseSensitivity", _mouseSensitivity);
  Engine::Field(v, "OnMouseSensitivityChange", OnMouseSensitivityChange);
  Engine::Field(v, "_controllerSensitivity", _controllerSensitivity);
  Engine::Field(v, "OnControllerSensitivityChange", OnControllerSensitivityChange);
  Engine::Field(v, "_masterVolume", _masterVolume);
  Engine::Field(v, "OnMasterVolumeChange", OnMasterVolumeChange);
  Engine::Field(v, "_musicVolume", _musicVolume);
  Engine::Field(v, "OnMusicVolumeChange", OnMusicVolumeChange);
  Engine::Field(v, "_sfxVolume", _sfxVolume);
  Engine::Field(v, "OnSfxVolumeChange", OnSfxVolumeChange);
  Engine::Field(v, "_voiceVolume", _voiceVolume);
  Engine::Field(v, "OnVoiceVolumeChange", OnVoiceVolumeChange);
  Engine::Field(v, "_showFps", _showFps);
  Engine::Field(v, "OnShowFpsChange", OnShowFpsChange);
  Engine::Field(v, "_animMenus", _animMenus);
  Engine::Field(v, "OnAnimMenusChange", OnAnimMenusChange);
  Engine::Field(v, "_postProcessing", _postProcessing);
  Engine::Field(v, "OnPostProcessingChange", OnPostProcessingChange);
  Engine::Field(v, "_language", _language);
  Engine::Field(v, "OnLanguageChange", OnLanguageChange);
}

}  // namespace Corvane
