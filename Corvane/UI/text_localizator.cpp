/*
 * Writes translated text into the cached label of either kind; without a label the text is
 * dropped.
 */
#include "Corvane/UI/text_localizator.h"

namespace Corvane::UI {

void TextLocalizatorRich::SetText(const std::string& text) {
  if (Engine::RichTextLabel* label = CachedText()) label->SetText(text);
}

void TextLocalizatorPlain::SetText(const std::string& text) {
  if (Engine::Text* label = CachedText()) label->SetText(text);
}

}  // namespace Corvane::UI
