/*
 * Keeps one localized text on the key that suits the input device in use. Start subscribes to the
 * settings' device changes and shows the present device at once, and each later change reaches
 * Show, which picks a key through KeyFor and hands it to the localizer on the same object.
 */
#include "content/input_hint.h"

#include "Corvane/UI/text_localizator.h"
#include "Corvane/application_settings_base.h"
#include "engine/core/field_visitor.h"

namespace Content {

const std::string& InputHint::KeyFor(Corvane::InputType type) const {
  switch (type) {
    case Corvane::InputType::MouseAndKeyboard:
      return KeysKey;
    case Corvane::InputType::Controller:
      return ControllerKey;
    case Corvane::InputType::Touchscreen:
    case Corvane::InputType::Undefined:
      break;
  }
  return TouchKey;
}

void InputHint::MakeRoom() {
  auto* text = GetComponent<Corvane::UI::TextLocalizatorPlain>();
  if (text == nullptr) return;
  for (const std::string* key : {&TouchKey, &KeysKey, &ControllerKey}) text->MakeRoomFor(*key);
}

void InputHint::Start() {
  Corvane::ApplicationSettingsBase* settings = Corvane::ApplicationSettingsBase::Instance();
  _settings = settings;
  _subscription = settings->OnCurrentInputTypeChange.AddListener(this, &InputHint::Show);
  // The event reports later changes only, so the first key is shown by hand. Show ignores its
  // first argument.
  Show(Corvane::InputType::Undefined, settings->CurrentInputType());
}

void InputHint::OnDestroy() {
  if (Corvane::ApplicationSettingsBase* settings = _settings.Get())
    settings->OnCurrentInputTypeChange.RemoveListener(_subscription);
}

void InputHint::Show(Corvane::InputType, Corvane::InputType current) {
  auto* text = GetComponent<Corvane::UI::TextLocalizatorPlain>();
  const std::string& key = KeyFor(current);
  // An empty key leaves the last text standing, and an unchanged key skips the translation.
  if (text == nullptr || key.empty() || text->Key() == key) return;
  text->SetKey(key);
  text->Translate();
}

void InputHint::Serialize(Engine::FieldVisitor& v) {
  Engine::Field(v, "TouchKey", TouchKey);
  Engine::Field(v, "KeysKey", KeysKey);
  Engine::Field(v, "ControllerKey", ControllerKey);
}

}  // namespace Content
