#pragma once
// Text shaping for the UI: rich-text markup, font choice with per-glyph fallback, line
// breaking and rendering through SDL2_ttf. Private to engine/ui.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"

namespace Engine {
class Texture2D;
}

namespace Engine::internal {

enum class FontFace : int32_t { Regular = 0, Bold = 1, Cjk = 2 };

/// A stretch of text with one style; it views the text it was cut from, which must outlive it.
struct TextSpan {
  std::string_view text;
  Color color = Color::White();
  float size = 14;
  bool bold = false;
  bool italic = false;
};

/// Splits markup into `spans` (cleared first). Known tags: <b>, <i>, <color=#hex or name>,
/// <size=N>, each with its closing tag; anything else stays as text.
void ParseRichText(std::string_view text, const TextSpan& base, std::vector<TextSpan>& spans);

struct ShapeSettings {
  /// Pixels per text unit (the canvas's scale on the screen).
  float pixelScale = 1;
  /// Lines break to fit this many pixels; 0 or less: only at line feeds.
  float maxWidth = 0;
  /// Use the CJK face for every glyph instead of only as a fallback.
  bool cjkFace = false;
  float lineSpacing = 1;
};

/// A run of glyphs drawn with one font and colour, placed in pixels from the text's top left.
struct GlyphRun {
  FontFace face = FontFace::Regular;
  int32_t pixelSize = 14;
  bool italic = false;
  /// Where the run's glyphs start in `ShapedText::glyphs`, and their length in bytes.
  uint32_t textBegin = 0;
  uint32_t textLength = 0;
  Color color;
  float x = 0;
  float top = 0;
  float width = 0;
  int32_t line = 0;
};

struct ShapedText {
  std::vector<GlyphRun> runs;
  /// The runs' glyphs, each run's followed by a NUL, in one buffer that keeps its room when the
  /// text is shaped again.
  std::string glyphs;
  /// Width of each line without its trailing spaces, in pixels.
  std::vector<float> lineWidths;
  std::vector<float> lineTops;
  std::vector<float> lineHeights;
  float width = 0;
  float height = 0;

  [[nodiscard]] const char* RunText(const GlyphRun& run) const {
    return glyphs.c_str() + run.textBegin;
  }
};

/// Lays out `spans` into `shaped`, reusing its buffers; without usable fonts the result is
/// empty (the failure is logged once).
void Shape(const std::vector<TextSpan>& spans, const ShapeSettings& settings, ShapedText& shaped);
[[nodiscard]] ShapedText Shape(const std::vector<TextSpan>& spans, const ShapeSettings& settings);

/// Width in pixels of a single line of text in one style (no markup, no wrapping).
[[nodiscard]] float MeasureLine(std::string_view text, const TextSpan& style,
                                const ShapeSettings& settings);

/// Draws `text` into `texture` (which keeps its size), shifting every line by `lineOffsets`
/// and the whole text by `offsetY`, in pixels.
void Render(const ShapedText& text, const std::vector<float>& lineOffsets, float offsetY,
            Texture2D& texture);

/// The code points of `text` (line feeds aside) that neither the face of `bold` (or the CJK
/// face alone, with `cjkFace`) nor its CJK fallback can draw.
[[nodiscard]] std::u32string MissingGlyphs(std::string_view text, bool bold, bool cjkFace);

/// Whether the font files could be opened.
[[nodiscard]] bool FontsAvailable();

}  // namespace Engine::internal
