#pragma once
/// Text graphics: a string drawn in a rectangle with a font size, colour, alignment and
/// wrapping. `Text` is the plain UI text; `RichTextLabel` (rich_text_label.h) reads markup.
///
/// Glyphs come from DejaVu Sans (regular and bold), with WenQuanYi Micro Hei for Chinese,
/// Japanese and Korean characters that DejaVu lacks, or for every glyph when the text asks for
/// the CJK font. The rendered picture is kept until something that shapes it changes, so an
/// unchanged label costs nothing per frame.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/ui/graphic.h"

namespace Engine {

class Texture2D;

/// Where the text sits in its rectangle.
enum class TextAnchor : int32_t {
  UpperLeft = 0,
  UpperCenter = 1,
  UpperRight = 2,
  MiddleLeft = 3,
  MiddleCenter = 4,
  MiddleRight = 5,
  LowerLeft = 6,
  LowerCenter = 7,
  LowerRight = 8,
};

enum class FontStyle : int32_t { Normal = 0, Bold = 1, Italic = 2, BoldAndItalic = 3 };

/// The typeface family of a text.
enum class TextFont : int32_t {
  /// DejaVu Sans, with the CJK font for glyphs it lacks.
  Sans = 0,
  /// WenQuanYi Micro Hei for every glyph (Chinese texts look consistent).
  Cjk = 1,
};

/// The characters of UTF-8 `text` (line feeds aside) that no font of the text system draws in
/// this family and weight: they would show as missing-glyph boxes. Bytes that are not UTF-8
/// count as U+FFFD.
[[nodiscard]] std::u32string MissingGlyphs(std::string_view text, TextFont font, bool bold);

/// What `Text` and `RichTextLabel` share.
class TextGraphic : public Graphic {
 public:
  TextGraphic();
  TextGraphic(const TextGraphic& other);
  TextGraphic& operator=(const TextGraphic&) = delete;
  ~TextGraphic() override;

  /// The text as stored (with its markup, for a rich text).
  [[nodiscard]] const std::string& GetText() const { return text_; }
  /// Copied into the text's kept room, so that a text changing each frame allocates nothing.
  virtual void SetText(std::string_view text) { text_.assign(text); }
  /// Room for a text of `size` bytes, made ahead (as the level is built) for texts set later.
  void ReserveText(std::size_t size) { text_.reserve(size); }
  /// Height of the font in canvas units; values below 1 are raised to 1.
  [[nodiscard]] float FontSize() const { return fontSize_; }
  void SetFontSize(float size);
  [[nodiscard]] TextAnchor Alignment() const { return alignment_; }
  void SetAlignment(TextAnchor alignment) { alignment_ = alignment; }
  /// Lines break to fit the rectangle's width (otherwise only at line feeds).
  [[nodiscard]] bool WrapText() const { return wrap_; }
  void SetWrapText(bool wrap) { wrap_ = wrap; }
  [[nodiscard]] FontStyle GetFontStyle() const { return fontStyle_; }
  void SetFontStyle(FontStyle style) { fontStyle_ = style; }
  [[nodiscard]] TextFont Font() const { return font_; }
  void SetFont(TextFont font) { font_ = font; }
  /// Distance between lines as a multiple of the font's line height.
  [[nodiscard]] float LineSpacing() const { return lineSpacing_; }
  void SetLineSpacing(float spacing) { lineSpacing_ = spacing; }
  /// A rim of `color` around every glyph, `width` canvas units wide (0: none), so that the text
  /// reads on any background.
  [[nodiscard]] Color OutlineColor() const { return outlineColor_; }
  [[nodiscard]] float OutlineWidth() const { return outlineWidth_; }
  void SetOutline(Color color, float width);
  /// The scale (at most 1) the text was last drawn at: below 1 when it had to shrink to stay
  /// inside its rectangle.
  [[nodiscard]] float DrawnScale() const { return drawnScale_; }
  /// Whether the text last drawn lay wholly inside its rectangle (true before the first draw);
  /// false only for a rectangle too small for any legible size.
  [[nodiscard]] bool DrawnInside() const { return drawnInside_; }
  /// Whether the markup of `RichTextLabel` is read.
  [[nodiscard]] virtual bool SupportsRichText() const { return false; }

  /// The size the text needs without wrapping (width) and wrapped to the rectangle when it
  /// wraps (height), in canvas units.
  [[nodiscard]] Vector2 PreferredSize() const;
  /// The number of lines as the text is laid out in its rectangle.
  [[nodiscard]] int32_t LineCount() const;
  /// The text without markup.
  [[nodiscard]] std::string PlainText() const;
  /// Local x of the caret before the `index`-th character (code point) on a single line.
  [[nodiscard]] float CaretX(int32_t index) const;

  void OnDraw(UiPainter& painter) override;
  void Serialize(FieldVisitor& v) override;

 protected:
  /// The text that is drawn (an input field shows a masked or placeholder text through it).
  [[nodiscard]] virtual std::string_view DisplayText() const { return text_; }

 private:
  struct Cache;
  class SpareCaches;
  [[nodiscard]] float WrapWidth(float pixelScale) const;

  std::string text_;
  float fontSize_ = 14;
  TextAnchor alignment_ = TextAnchor::UpperLeft;
  bool wrap_ = true;
  FontStyle fontStyle_ = FontStyle::Normal;
  TextFont font_ = TextFont::Sans;
  float lineSpacing_ = 1;
  Color outlineColor_{0, 0, 0, 0};
  float outlineWidth_ = 0;
  float drawnScale_ = 1;
  bool drawnInside_ = true;
  std::unique_ptr<Cache> cache_;
};

/// A plain UI text: markup is shown as written unless `SupportRichText` is set.
class Text : public TextGraphic {
 public:
  [[nodiscard]] bool SupportRichText() const { return richText_; }
  void SetSupportRichText(bool value) { richText_ = value; }
  [[nodiscard]] bool SupportsRichText() const override { return richText_; }
  void Serialize(FieldVisitor& v) override;

 private:
  bool richText_ = false;
};

}  // namespace Engine
