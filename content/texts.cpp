/*
 * Gathers the loaded localization tables into one and keeps text objects translated from it.
 * JoinTexts makes the table that GameTexts finds by name, so it must run before Localize, which
 * hands that table to an object's localizer. When the localizer has written a translation,
 * TextArguments replaces the numbered placeholders in it, and it does so again after each later
 * translation.
 */
#include "content/texts.h"

#include "engine/assets/asset_database.h"
#include "engine/core/field_visitor.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/ui/text.h"

namespace Content {

using Corvane::Localization;
using Languages = Localization::Languages;

Localization* JoinTexts() {
  Localization* joined = GameTexts();
  if (joined == nullptr) joined = Engine::AssetDatabase::Create<Localization>(kGameTexts);
  for (Localization* table : Engine::AssetDatabase::FindAll<Localization>()) {
    // FindAll returns the joined table too; copying it into itself would add to the table being
    // read.
    if (table == joined) continue;
    for (const Localization::LocalizationEntry& entry : table->GetEntries(""))
      joined->AddEntry(entry, false);
  }
  const std::vector<Localization::LocalizationEntry> english =
      joined->GetEntries("", Languages::EN);
  for (Languages lang : Localization::AllLanguages) {
    // Only a language without a single entry is filled; one that lacks some keys keeps its gaps.
    if (lang == Languages::EN || !joined->GetEntries("", lang).empty()) continue;
    Engine::Log::Warning("No texts were loaded in " + Localization::LanguageName(lang) +
                         "; its players read the English texts.");
    for (const Localization::LocalizationEntry& entry : english)
      joined->AddEntry({entry.Key, lang, entry.Value}, false);
  }
  return joined;
}

Localization* GameTexts() { return Engine::AssetDatabase::Find<Localization>(kGameTexts); }

void TextArguments::Argument::Serialize(Engine::FieldVisitor& v) {
  Engine::Field(v, "Value", Value);
  Engine::Field(v, "IsKey", IsKey);
}

// Apply has already overwritten the placeholders, so new values need the localizer to write the
// text afresh; Apply then runs from OnTranslated.
void TextArguments::SetArguments(std::vector<Argument> arguments) {
  Arguments = std::move(arguments);
  if (auto* localizator = GetComponent<Corvane::UI::TextLocalizatorPlain>())
    localizator->Translate();
}

void TextArguments::Apply() {
  auto* text = GetComponent<Engine::Text>();
  if (text == nullptr) return;
  const auto* localizator = GetComponent<Corvane::UI::TextLocalizatorPlain>();
  const Localization* table = localizator ? localizator->LocalizationPack.Get() : nullptr;
  std::string shown = text->GetText();
  for (std::size_t i = 0; i < Arguments.size(); ++i) {
    std::string value = Arguments[i].Value;
    if (Arguments[i].IsKey && table != nullptr) {
      // The language change is stored before it is announced, so this is the new language.
      value =
          table->GetValue(value, Corvane::ApplicationSettingsBase::Instance()->Language(), true);
      // Looks the key up again in English, because `value` now holds the blank result.
      if (Corvane::internal::IsNullOrWhiteSpace(value))
        value = table->GetValue(Arguments[i].Value, Languages::EN, true);
    }
    const std::string placeholder = "{" + std::to_string(i) + "}";
    // Goes on behind the inserted value, so a value that itself contains "{0}" cannot loop
    // forever. With 120 as argument 0, "{0} kg" becomes "120 kg".
    for (std::size_t at = shown.find(placeholder); at != std::string::npos;
         at = shown.find(placeholder, at + value.size()))
      shown.replace(at, placeholder.size(), value);
  }
  text->SetText(std::move(shown));
}

void TextArguments::Awake() {
  if (auto* localizator = GetComponent<Corvane::UI::TextLocalizatorPlain>())
    localizator->OnTranslated.AddListener(this, &TextArguments::Apply);
  Apply();  // the localizer may have translated already, when it was enabled
}

void TextArguments::Serialize(Engine::FieldVisitor& v) { Engine::Field(v, "Arguments", Arguments); }

Corvane::UI::TextLocalizatorPlain* Localize(Engine::SceneObject* object, const std::string& key,
                                            std::vector<TextArguments::Argument> arguments) {
  // Set up inactive, so the first translation already knows its table, key and arguments.
  const bool active = object->ActiveSelf();
  object->SetActive(false);
  auto* localizator = object->AddComponent<Corvane::UI::TextLocalizatorPlain>();
  localizator->LocalizationPack = GameTexts();
  localizator->SetKey(key);
  localizator->MakeRoomFor(key);
  // Added after the localizer, which its Awake looks for to hear of translations.
  if (!arguments.empty()) object->AddComponent<TextArguments>()->Arguments = std::move(arguments);
  // An object that was inactive before stays so; localizing it does not show it.
  object->SetActive(active);
  return localizator;
}

}  // namespace Content
