/*
 * Gives the typer access to both kinds of label; without one, reads are empty and writes are
 * dropped.
 */
#include "Corvane/UI/text_typer.h"

namespace Corvane::UI {

// `ResetTyper` copies this view into `_message` before it empties the label.
std::string_view TextTyperRich::GetText() {
  const Engine::RichTextLabel* label = CachedText();
  return label != nullptr ? std::string_view(label->GetText()) : std::string_view();
}

void TextTyperRich::SetText(std::string_view text) {
  if (Engine::RichTextLabel* label = CachedText()) label->SetText(text);
}

std::string_view TextTyperPlain::GetText() {
  const Engine::Text* label = CachedText();
  return label != nullptr ? std::string_view(label->GetText()) : std::string_view();
}

void TextTyperPlain::SetText(std::string_view text) {
  if (Engine::Text* label = CachedText()) label->SetText(text);
}

}  // namespace Corvane::UI
