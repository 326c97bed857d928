#pragma once
/// A text label that understands inline markup: <b>, <i>, <color=#ff0000> (or a colour name)
/// and <size=N>, each closed by its end tag (</b>, </color>...). Unknown tags show as text.

#include <string>

#include "engine/ui/text.h"

namespace Engine {

class RichTextLabel : public TextGraphic {
 public:
  RichTextLabel() { SetFontSize(32); }

  /// The text with its markup.
  [[nodiscard]] const std::string& Text() const { return GetText(); }
  /// The colour of text outside colour tags.
  [[nodiscard]] Color TextColor() const { return GetColor(); }
  void SetTextColor(Color color) { SetColor(color); }

  [[nodiscard]] bool SupportsRichText() const override { return true; }
};

}  // namespace Engine
