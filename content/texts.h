#pragma once
/// The game's texts: the per-language tables of data/texts joined into one table, and the
/// localized labels of the screens.

#include <string>
#include <vector>

#include "Corvane/UI/text_localizator.h"
#include "Corvane/localization.h"
#include "engine/core/component.h"

namespace Engine {
class SceneObject;
}

namespace Content {

/// The table every screen text names.
inline constexpr const char* kGameTexts = "Game Texts";

/// Joins every loaded table into `kGameTexts` (first entry of a key and language wins). A
/// language of which nothing was loaded (its file unreadable or missing) gets the English texts,
/// so its players read English rather than blanks; the loader has logged why.
Corvane::Localization* JoinTexts();

/// The joined table, or nullptr before the content is loaded.
[[nodiscard]] Corvane::Localization* GameTexts();

/// Fills the placeholders {0}, {1}... of the translated text on its scene object with
/// `Arguments`, after every translation of the object's localizer.
class TextArguments : public Engine::Component {
 public:
  struct Argument {
    std::string Value;
    /// `Value` is a key of the localizer's table, shown in the settings' language.
    bool IsKey = false;
    void Serialize(Engine::FieldVisitor& v);
  };
  std::vector<Argument> Arguments;

  /// Stores new arguments and translates again.
  void SetArguments(std::vector<Argument> arguments);
  /// Replaces the placeholders in the text as it is now.
  void Apply();
  void Awake() override;
  void Serialize(Engine::FieldVisitor& v) override;
};

/// A localizer of `key` from the game's table on `object`'s UI text, and, when `arguments` are
/// given, the `TextArguments` that fill them in.
Corvane::UI::TextLocalizatorPlain* Localize(Engine::SceneObject* object, const std::string& key,
                                            std::vector<TextArguments::Argument> arguments = {});

/// A placeholder's value shown as it is.
[[nodiscard]] inline TextArguments::Argument Shown(std::string value) {
  return {std::move(value), false};
}
/// A placeholder's value that is itself a text of the table.
[[nodiscard]] inline TextArguments::Argument Translated(std::string key) {
  return {std::move(key), true};
}

}  // namespace Content
