#include "Corvane/UI/text_typer.h"

namespace Corvane::UI {

std::string TextTyperRich::GetText() {
  const Engine::RichTextLabel* label = CachedText();
  return label != nullptr ? label->GetText() : std::string();
}

void TextTyperRich::SetText(const std::string& text) {
  if (Engine::RichTextLabel* label = CachedText()) label->SetText(text);
}

std::string TextTyperPlain::GetText() {
  const Engine::Text* label = CachedText();
  return label != nullptr ? label->GetText() : std::string();
}

void TextTyperPlain::SetText(const std::string& text) {
  if (Engine::Text* label = CachedText()) label->SetText(text);
}

}  // namespace Corvane::UI
