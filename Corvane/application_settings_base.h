#pragma once
/// The user's settings: one data asset whose fields are read lazily from `settings.txt` in the
/// persistent data folder and written back on request. Every setting is a property with a
/// change event.

#include <string>

#include "Corvane/input_type.h"
#include "Corvane/localization.h"
#include "Corvane/save_load_file.h"
#include "engine/assets/data_asset.h"
#include "engine/core/event.h"
#include "engine/core/field_visitor.h"
#include "engine/core/object.h"

namespace Corvane {

/// The framework's settings asset; the game derives its own settings from it. Exactly one
/// settings asset (of this class or a derived one) is loaded per application.
///
/// Getters of the settings (and `AppID`) first load the file while the asset is not loaded yet;
/// setters never load or save. Volume setters clamp to `AudioMin` … `AudioMax`; every setter
/// does nothing for an equal value and otherwise stores it and then raises its event, with
/// (old, new) for numbers and enumerations and without arguments for the switches.
class ApplicationSettingsBase : public Engine::DataAsset, public ISaveLoadFile {
 public:
  using Languages = Localization::Languages;

  static constexpr const char* FileName = "settings.txt";
  /// The lowest volume (bit pattern 0x38D1B717); a setter never lets a volume reach 0.
  static constexpr float AudioMin = 0.0001f;
  static constexpr float AudioMax = 1.0f;

  /// The single settings asset, cached. Throws `Engine::Exception` with
  /// `Exceptions::ApplicationSettingsMustBeUnique` unless exactly one is loaded.
  [[nodiscard]] static ApplicationSettingsBase* Instance();

  /// Raised after every successful `LoadFromFile`.
  Engine::Event<> OnLoaded;
  Engine::Event<InputType, InputType> OnCurrentInputTypeChange;
  Engine::Event<float, float> OnMouseSensitivityChange;
  Engine::Event<float, float> OnControllerSensitivityChange;
  Engine::Event<float, float> OnMasterVolumeChange;
  Engine::Event<float, float> OnMusicVolumeChange;
  Engine::Event<float, float> OnSfxVolumeChange;
  Engine::Event<float, float> OnVoiceVolumeChange;
  Engine::Event<> OnShowFpsChange;
  Engine::Event<> OnAnimMenusChange;
  Engine::Event<> OnPostProcessingChange;
  Engine::Event<Languages, Languages> OnLanguageChange;

  /// The persistent data folder joined with `FileName`.
  [[nodiscard]] std::string FileFullPath() const override;
  /// True when no settings file exists. Does not load.
  [[nodiscard]] bool FirstLoad() const;
  /// True once the file has been read successfully. Does not load.
  [[nodiscard]] bool IsLoaded() const { return _isLoaded; }

  /// The installation identifier "<device id>:<platform name>"; created by the first save.
  [[nodiscard]] const std::string& AppID();

  [[nodiscard]] InputType CurrentInputType();
  void SetCurrentInputType(InputType value);
  [[nodiscard]] float MouseSensitivity();
  void SetMouseSensitivity(float value);
  [[nodiscard]] float ControllerSensitivity();
  void SetControllerSensitivity(float value);
  [[nodiscard]] float MasterVolume();
  void SetMasterVolume(float value);
  [[nodiscard]] float MusicVolume();
  void SetMusicVolume(float value);
  [[nodiscard]] float SfxVolume();
  void SetSfxVolume(float value);
  [[nodiscard]] float VoiceVolume();
  void SetVoiceVolume(float value);
  [[nodiscard]] bool ShowFps();
  void SetShowFps(bool value);
  [[nodiscard]] bool AnimMenus();
  void SetAnimMenus(bool value);
  [[nodiscard]] bool PostProcessing();
  void SetPostProcessing(bool value);
  [[nodiscard]] Languages Language();
  void SetLanguage(Languages value);

  /// Loads first when not loaded, creates the identifier when it is empty or white space, then
  /// replaces the file with the saved fields (compact or indented JSON). A failed write is
  /// logged and keeps the previous file.
  void SaveToFile(bool compressed) override;
  /// False, with nothing changed, when there is no file or it cannot be used (an unreadable
  /// file is logged and moved aside as `settings.txt.bad`). Otherwise overwrites the saved
  /// fields directly (no clamping, no change events), marks the asset loaded, raises
  /// `OnLoaded` and returns true.
  bool LoadFromFile() override;

  /// Steps `Language` to the next language, wrapping from the last one to `EN`.
  void SelectNextLanguage();

  /// The saved fields in file order (`_isLoaded` is not one of them); events are visited as
  /// listeners only, which JSON ignores.
  void Serialize(Engine::FieldVisitor& v) override;

 private:
  void SetIsLoaded(bool value);
  void SetAppID(const std::string& value);
  /// Step 1 of every loading getter.
  void EnsureLoaded();

  static Engine::Ref<ApplicationSettingsBase> _instance;

  bool _isLoaded = false;
  std::string _appID;
  InputType _currentInputType = InputType::Undefined;
  float _mouseSensitivity = 1.0f;
  float _controllerSensitivity = 1.0f;
  float _masterVolume = 0.55f;
  float _musicVolume = 0.55f;
  float _sfxVolume = 0.55f;
  float _voiceVolume = 0.55f;
  bool _showFps = true;
  bool _animMenus = true;
  bool _postProcessing = true;
  Languages _language = Languages::EN;
};

}  // namespace Corvane
