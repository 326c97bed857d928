#pragma once
/// The settings screen's adapters: each binds one UI control to one setting. A change made on
/// the control writes the setting at once; enabling the control shows the setting's value.
/// None of them saves the settings file.

#include <cstdint>
#include <string>
#include <vector>

#include "Corvane/localization.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/graphics/sprite.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/slider.h"
#include "engine/ui/toggle.h"

namespace TheGame::UI {

template <class T>
class ISettingsControl {
 public:
  virtual ~ISettingsControl() = default;
  virtual void SetValue(T value) = 0;
  [[nodiscard]] virtual T GetValue() = 0;
};

/// A slider bound to one of the four volumes.
class SettingsSlider : public Engine::Component, public ISettingsControl<float> {
 public:
  enum class SliderTargetOption : int32_t {
    MasterVolume = 0,
    MusicVolume = 1,
    SFXVolume = 2,
    VoiceVolume = 3
  };
  SliderTargetOption TargetProperty = SliderTargetOption::MasterVolume;
  Engine::Ref<Engine::Slider> CachedSlider;

  void SetValue(float value) override;
  [[nodiscard]] float GetValue() override;

  void Reset() override;
  void Awake() override;
  void OnEnable() override;
  void OnDestroy() override;
  void Serialize(Engine::FieldVisitor& v) override;

 private:
  Engine::Subscription _subscription;
  Engine::Ref<Engine::Slider> _subscribed;
};

/// A toggle bound to one of the three display switches.
class SettingsToggle : public Engine::Component, public ISettingsControl<bool> {
 public:
  enum class ToggleTargetOption : int32_t { ShowFPS = 0, AnimMenus = 1, Postprocessing = 2 };
  ToggleTargetOption TargetProperty = ToggleTargetOption::ShowFPS;
  Engine::Ref<Engine::Toggle> CachedToggle;

  void SetValue(bool value) override;
  [[nodiscard]] bool GetValue() override;

  void Reset() override;
  void Awake() override;
  void OnEnable() override;
  void OnDestroy() override;
  void Serialize(Engine::FieldVisitor& v) override;

 private:
  Engine::Subscription _subscription;
  Engine::Ref<Engine::Toggle> _subscribed;
};

/// A dropdown of languages bound to `Language`.
class LanguageDropdown : public Engine::Component, public ISettingsControl<int32_t> {
 public:
  struct LanguageDropdownItem {
    Corvane::Localization::Languages Language = Corvane::Localization::Languages::EN;
    std::string Text;
    Engine::Ref<Engine::Sprite> Image;
    [[nodiscard]] Engine::Dropdown::OptionData ToOption() const { return {Text, Image}; }
    void Serialize(Engine::FieldVisitor& v);
  };
  std::vector<LanguageDropdownItem> LanguagesList;
  Engine::Ref<Engine::Dropdown> CachedDropdown;

  /// Throws std::out_of_range for an index outside the list.
  void SetValue(int32_t value) override;
  [[nodiscard]] int32_t GetValue() override;

  void Reset() override;
  void Awake() override;
  void OnEnable() override;
  void OnDestroy() override;
  void Serialize(Engine::FieldVisitor& v) override;

 private:
  Engine::Subscription _subscription;
  Engine::Ref<Engine::Dropdown> _subscribed;
};

/// A dropdown of screen sizes bound to the screen's resolution (not to a setting). Where the
/// screen's size is in no entry, the dropdown shows it as an extra last entry, and choosing
/// that entry changes nothing.
class ResolutionDropdown : public Engine::Component, public ISettingsControl<int32_t> {
 public:
  struct ResolutionDropdownItem {
    int32_t Width = 0;
    int32_t Height = 0;
    std::string Text;
    Engine::Ref<Engine::Sprite> Image;
    [[nodiscard]] Engine::Dropdown::OptionData ToOption() const { return {Text, Image}; }
    void Serialize(Engine::FieldVisitor& v);
  };
  std::vector<ResolutionDropdownItem> ResolutionsList;
  Engine::Ref<Engine::Dropdown> CachedDropdown;

  /// The built-in list, 800*600 to 2560*1440.
  [[nodiscard]] static std::vector<ResolutionDropdownItem> BuiltInList();
  /// The display's sizes when the platform tells them, otherwise the built-in list.
  [[nodiscard]] static std::vector<ResolutionDropdownItem> DisplayList();

  /// Switches the screen to the item's size, keeping full screen as it is; nothing when the
  /// size is the screen's already. Throws std::out_of_range outside the list.
  void SetValue(int32_t value) override;
  [[nodiscard]] int32_t GetValue() override;

  void Reset() override;
  void Awake() override;
  void OnEnable() override;
  void OnDestroy() override;
  void Serialize(Engine::FieldVisitor& v) override;

 private:
  void ShowOptions();

  Engine::Subscription _subscription;
  Engine::Ref<Engine::Dropdown> _subscribed;
  /// Whether the dropdown's last option is the screen's own size, outside the list.
  bool _extraEntry = false;
};

}  // namespace TheGame::UI
