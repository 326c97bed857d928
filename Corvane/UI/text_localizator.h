#pragma once
/// Localized text: a component that fills its text component from a localization table by key
/// and the settings' language, falling back to English, and translates again by itself when
/// enabled and when the language changes.

#include <algorithm>
#include <string>
#include <string_view>

#include "Corvane/application_settings_base.h"
#include "Corvane/internal/text.h"
#include "Corvane/localization.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/field_visitor.h"
#include "engine/core/object.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/ui/rich_text_label.h"
#include "engine/ui/text.h"

namespace Corvane::UI {

/// `T` is the kind of text component written to. At most one localizer per scene object.
///
/// Lifecycle: at creation the text component is taken from the same scene object (and added
/// when there is none); every enable translates (with `AutoTranslateOnEnable`); from the first
/// frame until destruction a language change translates into the new language (with
/// `AutoTranslateOnLanguageChange`), also while the localizer is disabled.
template <class T>
class TextLocalizator : public Engine::Component {
 public:
  using Languages = Localization::Languages;

  /// Raised after every translation that reached the text.
  Engine::Event<> OnTranslated;
  /// The table in which `Key` is looked up.
  Engine::Ref<Localization> LocalizationPack;
  bool AutoTranslateOnEnable = true;
  bool AutoTranslateOnLanguageChange = true;

  [[nodiscard]] T* CachedText() const { return _cachedText.Get(); }
  [[nodiscard]] const std::string& Key() const { return _key; }
  void SetKey(std::string_view key) { _key.assign(key); }
  /// Makes room for `key` and, in the text, for the longest of its translations, so that
  /// translating it later (a menu opening, a new language) allocates nothing. Called as the
  /// level is built, where every text is made.
  void MakeRoomFor(std::string_view key) {
    _key.reserve(key.size());
    T* text = _cachedText.Get() != nullptr ? _cachedText.Get() : GetComponent<T>();
    const Localization* pack = LocalizationPack.Get();
    if (text == nullptr || pack == nullptr) return;
    std::size_t longest = 0;
    for (Languages language : Localization::AllLanguages)
      if (const std::string* value = pack->FindValue(key, language, false))
        longest = std::max(longest, value->size());
    text->ReserveText(longest);
  }

  /// Translates into the settings' current language (which loads the settings when needed).
  void Translate() { Translate(ApplicationSettingsBase::Instance()->Language()); }

  /// Without a table or with a blank key nothing happens. Otherwise the text becomes the
  /// table's value for `language`, or the English value when that one is missing or blank
  /// (each missing pair is logged by the table), even when it ends up empty; then
  /// `OnTranslated` is raised.
  void Translate(Languages language) {
    const Localization* pack = LocalizationPack.Get();
    if (pack == nullptr || internal::IsNullOrWhiteSpace(_key)) return;
    static const std::string kNone;
    const std::string* value = pack->FindValue(_key, language, true);
    if (value == nullptr || internal::IsNullOrWhiteSpace(*value))
      value = pack->FindValue(_key, Languages::EN, true);
    SetText(value != nullptr ? *value : kNone);
    OnTranslated.Invoke();
  }

  /// Sets `Key` to a key of the table drawn with the engine's random generator; does not
  /// translate. Throws `std::out_of_range` when the table has no keys.
  void AssignRandomKey() {
    const Localization* pack = LocalizationPack.Get();
    if (pack == nullptr) return;
    const std::vector<std::string> keys = pack->GetKeys();
    const auto index = static_cast<std::size_t>(
        Engine::Random::Range(int32_t{0}, static_cast<int32_t>(keys.size())));
    _key = keys.at(index);
  }

  void Awake() override {
    if (_cachedText.Get() != nullptr) return;
    T* text = GetComponent<T>();
    // Our engine has no required-component rule: the localizer brings its text along.
    _cachedText = text != nullptr ? text : GetSceneObject()->template AddComponent<T>();
  }
  void OnEnable() override {
    if (AutoTranslateOnEnable) Translate();
  }
  void Start() override {
    ApplicationSettingsBase* settings = ApplicationSettingsBase::Instance();
    _settings = settings;
    _subscription = settings->OnLanguageChange.AddListener(
        [self = Engine::Ref<TextLocalizator>(this)](Languages, Languages language) {
          if (TextLocalizator* localizator = self.Get()) localizator->OnLanguageChange(language);
        });
  }
  void OnDestroy() override {
    if (ApplicationSettingsBase* settings = _settings.Get())
      settings->OnLanguageChange.RemoveListener(_subscription);
    _subscription = {};
  }

  void Serialize(Engine::FieldVisitor& v) override {
    Engine::Field(v, "OnTranslated", OnTranslated);
    Engine::Field(v, "LocalizationPack", LocalizationPack);
    Engine::Field(v, "AutoTranslateOnEnable", AutoTranslateOnEnable);
    Engine::Field(v, "AutoTranslateOnLanguageChange", AutoTranslateOnLanguageChange);
    Engine::Field(v, "_cachedText", _cachedText);
    Engine::Field(v, "_key", _key);
  }

 protected:
  void SetCachedText(T* text) { _cachedText = text; }
  /// Writes `text` into `CachedText`.
  virtual void SetText(const std::string& text) = 0;

 private:
  void OnLanguageChange(Languages language) {
    if (AutoTranslateOnLanguageChange) Translate(language);
  }

  Engine::Ref<T> _cachedText;
  std::string _key;
  Engine::Ref<ApplicationSettingsBase> _settings;
  Engine::Subscription _subscription;
};

/// The label access both kinds share: each writes its label's text alike.
template <class Label>
class LabelTextLocalizator : public TextLocalizator<Label> {
 protected:
  void SetText(const std::string& text) override {
    if (Label* label = this->CachedText()) label->SetText(text);
  }
};

/// Localized text on a rich text label.
class TextLocalizatorRich : public LabelTextLocalizator<Engine::RichTextLabel> {};

/// Localized text on a plain UI text.
class TextLocalizatorPlain : public LabelTextLocalizator<Engine::Text> {};

}  // namespace Corvane::UI
