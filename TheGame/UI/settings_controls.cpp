/*
 * Connects sliders, toggles and dropdowns to the game's settings or, for resolutions, to the
 * screen. In each adapter Awake finds the control and subscribes SetValue through Bind, OnEnable
 * pushes GetValue into the control, and OnDestroy ends the subscription through Unbind. The
 * dropdowns identify a choice by its index in their list, so options must be added in list order
 * and before the value is set.
 */
#include "TheGame/UI/settings_controls.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "TheGame/application_settings.h"
#include "engine/core/exceptions.h"
#include "engine/core/field_visitor.h"
#include "engine/core/scene_object.h"
#include "engine/graphics/screen.h"

namespace TheGame::UI {
namespace {

// Turns a missing settings object into an exception, so the adapters can use the reference without
// a null check of their own.
ApplicationSettings& Settings() {
  ApplicationSettings* settings = ApplicationSettings::Instance();
  if (settings == nullptr) throw Engine::NullReferenceException("The settings are not the game's.");
  return *settings;
}

/// Finds the control on the adapter's own object when the cached one is empty, then follows
/// its value changes with `set`.
template <class Control, class Adapter, class Value>
void Bind(Adapter& adapter, Engine::Ref<Control>& cached, Engine::Ref<Control>& subscribed,
          Engine::Subscription& subscription, void (Adapter::*set)(Value)) {
  if (!cached) cached = adapter.template GetComponent<Control>();
  Control* control = cached.Get();
  // Without a control the adapter stays unbound: subscribed remains empty, so Unbind has nothing
  // to remove later.
  if (control == nullptr) return;
  subscription = control->OnValueChanged.AddListener(&adapter, set);
  // Remembers the control that really holds the listener, because the cached reference is a public
  // field and may point elsewhere by the time of OnDestroy.
  subscribed = control;
}

// Removes the listener while the subscribed control still resolves, then empties the reference, so
// a second call does nothing.
template <class Control>
void Unbind(Engine::Ref<Control>& subscribed, Engine::Subscription subscription) {
  if (Control* control = subscribed.Get()) control->OnValueChanged.RemoveListener(subscription);
  subscribed = nullptr;
}

}  // namespace

// ---------------------------------------------------------------- SettingsSlider

void SettingsSlider::SetValue(float value) {
  // A known option returns from its case. The throw below is for a number outside the enum, which
  // a cast or loaded data can put into TargetProperty.
  switch (TargetProperty) {
    case SliderTargetOption::MasterVolume:
      Settings().SetMasterVolume(value);
      return;
    case SliderTargetOption::MusicVolume:
      Settings().SetMusicVolume(value);
      return;
    case SliderTargetOption::SFXVolume:
      Settings().SetSfxVolume(value);
      return;
    case SliderTargetOption::VoiceVolume:
      Settings().SetVoiceVolume(value);
      return;
  }
  throw Engine::NotImplementedException("SettingsSlider.TargetProperty has no such setting.");
}

float SettingsSlider::GetValue() {
  // Must pair options and settings exactly as SetValue does, or the slider would show one volume
  // and change another.
  switch (TargetProperty) {
    case SliderTargetOption::MasterVolume:
      return Settings().MasterVolume();
    case SliderTargetOption::MusicVolume:
      return Settings().MusicVolume();
    case SliderTargetOption::SFXVolume:
      return Settings().SfxVolume();
    case SliderTargetOption::VoiceVolume:
      return Settings().VoiceVolume();
  }
  throw Engine::NotImplementedException("SettingsSlider.TargetProperty has no such setting.");
}

// Overwrites the cached slider with the one on this object, whereas Bind keeps a reference that is
// already set.
void SettingsSlider::Reset() { CachedSlider = GetComponent<Engine::Slider>(); }
void SettingsSlider::Awake() {
  // Subscribing here and not in OnEnable means that disabling and enabling again adds no second
  // listener.
  Bind(*this, CachedSlider, _subscribed, _subscription, &SettingsSlider::SetValue);
}
void SettingsSlider::OnEnable() {
  // Reads the setting again on each enable, so a change made elsewhere in the meantime shows up.
  if (Engine::Slider* slider = CachedSlider.Get()) slider->SetValue(GetValue());
}
void SettingsSlider::OnDestroy() { Unbind(_subscribed, _subscription); }
void SettingsSlider::Serialize(Engine::FieldVisitor& v) {
  Component::Serialize(v);
  Engine::Field(v, "TargetProperty", TargetProperty);
  Engine::Field(v, "CachedSlider", CachedSlider);
}

// ---------------------------------------------------------------- SettingsToggle

void SettingsToggle::SetValue(bool value) {
  // An option added to the enum needs a case here and in GetValue; without one it ends in the
  // throw.
  switch (TargetProperty) {
    case ToggleTargetOption::ShowFPS:
      Settings().SetShowFps(value);
      return;
    case ToggleTargetOption::AnimMenus:
      Settings().SetAnimMenus(value);
      return;
    case ToggleTargetOption::Postprocessing:
      Settings().SetPostProcessing(value);
      return;
  }
  throw Engine::NotImplementedException("SettingsToggle.TargetProperty has no such setting.");
}

bool SettingsToggle::GetValue() {
  switch (TargetProperty) {
    case ToggleTargetOption::ShowFPS:
      return Settings().ShowFps();
    case ToggleTargetOption::AnimMenus:
      return Settings().AnimMenus();
    case ToggleTargetOption::Postprocessing:
      return Settings().PostProcessing();
  }
  throw Engine::NotImplementedException("SettingsToggle.TargetProperty has no such setting.");
}

void SettingsToggle::Reset() { CachedToggle = GetComponent<Engine::Toggle>(); }
void SettingsToggle::Awake() {
  Bind(*this, CachedToggle, _subscribed, _subscription, &SettingsToggle::SetValue);
}
void SettingsToggle::OnEnable() {
  if (Engine::Toggle* toggle = CachedToggle.Get()) toggle->SetIsOn(GetValue());
}
void SettingsToggle::OnDestroy() { Unbind(_subscribed, _subscription); }
void SettingsToggle::Serialize(Engine::FieldVisitor& v) {
  Component::Serialize(v);
  Engine::Field(v, "TargetProperty", TargetProperty);
  Engine::Field(v, "CachedToggle", CachedToggle);
}

// ---------------------------------------------------------------- LanguageDropdown

void LanguageDropdown::LanguageDropdownItem::Serialize(Engine::FieldVisitor& v) {
  Engine::Field(v, "Language", Language);
  Engine::Field(v, "Text", Text);
  Engine::Field(v, "Image", Image);
}

void LanguageDropdown::SetValue(int32_t value) {
  // The entry's Language is stored, not its index, so reordering the list does not change what a
  // stored setting means. A negative index becomes a huge size_t, for which at() throws.
  Settings().SetLanguage(LanguagesList.at(static_cast<std::size_t>(value)).Language);
}

int32_t LanguageDropdown::GetValue() {
  const Corvane::Localization::Languages current = Settings().Language();
  for (std::size_t i = 0; i < LanguagesList.size(); ++i)
    if (LanguagesList[i].Language == current) return static_cast<int32_t>(i);
  // A language outside the list shows as the first entry, so callers cannot tell this case from a
  // real match at index 0.
  return 0;
}

void LanguageDropdown::Reset() {
  using Languages = Corvane::Localization::Languages;
  // The order matters: the loop casts the position to Languages, so "RU" at index 2 is paired with
  // the value 2.
  static constexpr const char* kNames[] = {"EN", "ZH", "RU", "ES", "DE", "PT", "FR"};
  // Clearing first keeps a repeated Reset from appending the seven entries again.
  LanguagesList.clear();
  for (int32_t i = 0; i < 7; ++i)
    LanguagesList.push_back({static_cast<Languages>(i), kNames[i], nullptr});
  CachedDropdown = GetComponent<Engine::Dropdown>();
}

void LanguageDropdown::Awake() {
  // Looked up ahead of Bind because the options need the dropdown first.
  if (!CachedDropdown) CachedDropdown = GetComponent<Engine::Dropdown>();
  if (Engine::Dropdown* dropdown = CachedDropdown.Get()) {
    // Removes the options already there, so that option i stands for LanguagesList[i], as SetValue
    // and GetValue assume.
    dropdown->ClearOptions();
    std::vector<Engine::Dropdown::OptionData> options;
    for (const LanguageDropdownItem& item : LanguagesList) options.push_back(item.ToOption());
    dropdown->AddOptions(options);
  }
  // Comes after the filling, so a change event raised by replacing the options cannot reach
  // SetValue and overwrite the language.
  Bind(*this, CachedDropdown, _subscribed, _subscription, &LanguageDropdown::SetValue);
}

void LanguageDropdown::OnEnable() {
  if (Engine::Dropdown* dropdown = CachedDropdown.Get()) dropdown->SetValue(GetValue());
}
void LanguageDropdown::OnDestroy() { Unbind(_subscribed, _subscription); }
void LanguageDropdown::Serialize(Engine::FieldVisitor& v) {
  Component::Serialize(v);
  Engine::Field(v, "LanguagesList", LanguagesList);
  Engine::Field(v, "CachedDropdown", CachedDropdown);
}

// ---------------------------------------------------------------- ResolutionDropdown

void ResolutionDropdown::ResolutionDropdownItem::Serialize(Engine::FieldVisitor& v) {
  Engine::Field(v, "Width", Width);
  Engine::Field(v, "Height", Height);
  Engine::Field(v, "Text", Text);
  Engine::Field(v, "Image", Image);
}

namespace {
// Builds the label for listed sizes and for the extra entry alike: 1920 and 1080 give "1920*1080".
std::string SizeText(int width, int height) {
  return std::to_string(width) + "*" + std::to_string(height);
}
}  // namespace

std::vector<ResolutionDropdown::ResolutionDropdownItem> ResolutionDropdown::BuiltInList() {
  static constexpr int kSizes[][2] = {{800, 600},   {1024, 768},  {1280, 720},  {1280, 800},
                                      {1280, 1024}, {1360, 768},  {1366, 768},  {1440, 900},
                                      {1600, 900},  {1680, 1050}, {1920, 1080}, {1920, 1200},
                                      {2560, 1080}, {2560, 1440}};
  std::vector<ResolutionDropdownItem> list;
  for (const auto& size : kSizes)
    list.push_back({size[0], size[1], SizeText(size[0], size[1]), nullptr});
  return list;
}

std::vector<ResolutionDropdown::ResolutionDropdownItem> ResolutionDropdown::DisplayList() {
  const std::vector<Engine::Resolution>& modes = Engine::Screen::Resolutions();
  if (modes.empty()) return BuiltInList();
  // Modes are taken over in the order reported, without merging. If two have the same size,
  // GetValue settles on the first.
  std::vector<ResolutionDropdownItem> list;
  for (const Engine::Resolution& mode : modes)
    list.push_back({mode.width, mode.height, SizeText(mode.width, mode.height), nullptr});
  return list;
}

void ResolutionDropdown::SetValue(int32_t value) {
  // The extra entry sits one past the list, at index 14 when 14 sizes are listed. It must be
  // caught before at(), which would throw for it.
  if (_extraEntry && value == static_cast<int32_t>(ResolutionsList.size())) return;
  const ResolutionDropdownItem& item = ResolutionsList.at(static_cast<std::size_t>(value));
  if (item.Width != Engine::Screen::Width() || item.Height != Engine::Screen::Height())
    Engine::Screen::RequestResolution(item.Width, item.Height, Engine::Screen::FullScreen());
}

int32_t ResolutionDropdown::GetValue() {
  for (std::size_t i = 0; i < ResolutionsList.size(); ++i)
    if (ResolutionsList[i].Width == Engine::Screen::Width() &&
        ResolutionsList[i].Height == Engine::Screen::Height())
      return static_cast<int32_t>(i);
  // The flag dates from the last ShowOptions, so after a change of screen size that method has to
  // run before this one.
  return _extraEntry ? static_cast<int32_t>(ResolutionsList.size()) : 0;
}

// Rebuilds the options from the list and the screen's present size, and sets the flag that
// SetValue and GetValue read. The extra size goes into the options but not into ResolutionsList,
// so it is not serialized. Without a dropdown the flag stays as it was.
void ResolutionDropdown::ShowOptions() {
  Engine::Dropdown* dropdown = CachedDropdown.Get();
  if (dropdown == nullptr) return;
  std::vector<Engine::Dropdown::OptionData> options;
  for (const ResolutionDropdownItem& item : ResolutionsList) options.push_back(item.ToOption());
  // For an empty list none_of is true, which makes the screen's own size the sole option, at index
  // 0.
  _extraEntry = std::none_of(ResolutionsList.begin(), ResolutionsList.end(), [](const auto& item) {
    return item.Width == Engine::Screen::Width() && item.Height == Engine::Screen::Height();
  });
  if (_extraEntry)
    options.push_back({SizeText(Engine::Screen::Width(), Engine::Screen::Height()), nullptr});
  dropdown->ClearOptions();
  dropdown->AddOptions(options);
}

void ResolutionDropdown::Reset() {
  ResolutionsList = BuiltInList();
  CachedDropdown = GetComponent<Engine::Dropdown>();
}

void ResolutionDropdown::Awake() {
  if (!CachedDropdown) CachedDropdown = GetComponent<Engine::Dropdown>();
  // Runs before Bind, so filling the dropdown cannot trigger a switch of resolution through
  // SetValue.
  ShowOptions();
  Bind(*this, CachedDropdown, _subscribed, _subscription, &ResolutionDropdown::SetValue);
}

void ResolutionDropdown::OnEnable() {
  Engine::Dropdown* dropdown = CachedDropdown.Get();
  if (dropdown == nullptr) return;
  // The window may have changed size since: the extra entry follows it without a switch.
  ShowOptions();
  // Needs the rebuilt options, since the index may be that of the extra entry. If this calls back
  // into SetValue, no switch follows: the index stands for the screen's own size, listed or extra.
  dropdown->SetValue(GetValue());
}

void ResolutionDropdown::OnDestroy() { Unbind(_subscribed, _subscription); }
void ResolutionDropdown::Serialize(Engine::FieldVisitor& v) {
  Component::Serialize(v);
  Engine::Field(v, "ResolutionsList", ResolutionsList);
  Engine::Field(v, "CachedDropdown", CachedDropdown);
}

}  // namespace TheGame::UI
