/*
 * Turns marked-up text into styled spans, cuts the spans into measured pieces, places the pieces
 * on lines as glyph runs and blends the runs into a texture. ParseRichText feeds Shape, whose
 * result Render draws; MeasureLine uses the same cutting step without breaking lines. Fonts open
 * on demand in one FontLibrary, keyed by face, pixel size and slant, so measuring and drawing get
 * the same font. The working buffers sit in one static ShapeScratch, so each call overwrites what
 * the last one left there. Spans view the caller's text, which must live until Shape returns;
 * ShapedText holds its own copy of the bytes.
 */
#include "engine/ui/internal/text_shaper.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <tuple>

#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/graphics/raster.h"
#include "engine/graphics/texture2d.h"
#include "engine/ui/html_color.h"
#include "engine/ui/internal/font_files.h"

namespace Engine::internal {
namespace {

/// The family each face asks for by name, and the Debian package that installs it.
struct FaceFamily {
  const char* family;
  bool bold;
  const char* package;
};
// Indexed by the numeric value of FontFace, so the rows must stay in the order Regular, Bold, Cjk,
// and a new face needs a row here.
constexpr FaceFamily kFaceFamilies[] = {
    {"DejaVu Sans", false, "fonts-dejavu-core"},
    {"DejaVu Sans", true, "fonts-dejavu-core"},
    {"WenQuanYi Micro Hei", false, "fonts-wqy-microhei"},
};

/// Open fonts by face, pixel size and slant; closed when the engine shuts down.
class FontLibrary final : public Subsystem {
 public:
  FontLibrary() {
    ready_ = TTF_WasInit() > 0 || TTF_Init() == 0;
    if (!ready_) Log::Error(std::string("Text cannot be drawn: ") + TTF_GetError());
    owns_ = ready_;
  }
  ~FontLibrary() override {
    // Entries can be null because failed opens are cached too. Fonts are closed while SDL_ttf is
    // still running.
    for (auto& [key, font] : fonts_) {
      if (font != nullptr) TTF_CloseFont(font);
    }
    if (owns_) TTF_Quit();
  }
  FontLibrary(const FontLibrary&) = delete;
  FontLibrary& operator=(const FontLibrary&) = delete;
  void Run(FramePhase) override {}

  // Opens a font on its first request and returns the cached pointer afterwards. A failure is
  // cached as null, so the same face, size and slant is not tried again. The library keeps
  // ownership: callers must not close the font and must cope with null.
  TTF_Font* Get(FontFace face, int size, bool italic) {
    if (!ready_) return nullptr;
    // Clamped before the key is built, so sizes 1500 and 1024 share one entry.
    size = std::clamp(size, 1, 1024);
    const auto key = std::make_tuple(face, size, italic);
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    const std::optional<FontFile>& file = File(face);
    TTF_Font* font = file ? TTF_OpenFontIndex(file->path.c_str(), size, file->index) : nullptr;
    // insert().second is true just the first time, so a face that fails at several sizes is logged
    // once.
    if (file && font == nullptr && reported_.insert(face).second)
      Log::Error("The font " + file->path + " could not be opened (" + TTF_GetError() + ").");
    // The slant is a setting on the font object itself, which is why italic is part of the key:
    // upright and slanted text need separate objects.
    if (font != nullptr && italic) TTF_SetFontStyle(font, TTF_STYLE_ITALIC);
    fonts_[key] = font;
    return font;
  }

 private:
  /// Looked up once per face; a missing family is reported once.
  const std::optional<FontFile>& File(FontFace face) {
    if (auto it = files_.find(face); it != files_.end()) return it->second;
    const FaceFamily& wanted = kFaceFamilies[static_cast<int>(face)];
    std::string error;
    std::optional<FontFile> file = finder_.Find(wanted.family, wanted.bold, error);
    if (!file && reported_.insert(face).second)
      Log::Error(error + " Install it (on Debian: " + wanted.package + ").");
    // An empty result is stored as well, so a missing family is searched for once. Map nodes do
    // not move, so the returned reference survives later insertions.
    return files_[face] = std::move(file);
  }

  bool ready_ = false;
  bool owns_ = false;
  FontFinder finder_;
  std::map<FontFace, std::optional<FontFile>> files_;
  std::map<std::tuple<FontFace, int, bool>, TTF_Font*> fonts_;
  // Faces already logged, whether the family was missing or its file would not open.
  std::set<FontFace> reported_;
};

FontLibrary& Fonts() { return Runtime::Get<FontLibrary>(); }

/// Decodes one UTF-8 code point at `i`, advancing it; malformed bytes read as U+FFFD.
uint32_t NextCodePoint(std::string_view s, std::size_t& i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = byte(i);
  // The leading byte's high bits give the sequence length: 0xC3 >> 5 is 6, so two bytes. A
  // continuation byte in this position matches no case and gets 0.
  int length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
  // Stepping one byte on a bad start or a sequence cut off by the end keeps callers' loops moving
  // and resumes decoding at the very next byte.
  if (length == 0 || i + static_cast<std::size_t>(length) > s.size()) {
    ++i;
    return 0xFFFD;
  }
  // The mask drops the length bits. For E4 B8 AD it is 0x0F, leaving 0x4; adding six bits from
  // each following byte gives 0x138, then 0x4E2D.
  uint32_t cp = length == 1 ? c : c & (0xFF >> (length + 1));
  for (int k = 1; k < length; ++k) {
    const unsigned char next = byte(i + static_cast<std::size_t>(k));
    if ((next & 0xC0) != 0x80) {
      ++i;
      return 0xFFFD;
    }
    cp = (cp << 6) | (next & 0x3F);
  }
  i += static_cast<std::size_t>(length);
  return cp;
}

/// Lines may break before and after these scripts' characters, which use no spaces.
bool IsIdeographic(uint32_t cp) {
  // U+3000 lies in the first range, so Cut sees it both as a space and as ideographic.
  return (cp >= 0x2E80 && cp <= 0x9FFF) || (cp >= 0xAC00 && cp <= 0xD7AF) ||
         (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0xFF00 && cp <= 0xFFEF);
}

/// Bytes [begin, end) of one span's text.
struct Piece {
  // Byte offsets into the span's text rather than a view, so that Shape can narrow a copy of the
  // piece to a single character.
  std::size_t begin = 0;
  std::size_t end = 0;
  std::size_t span = 0;
  FontFace face = FontFace::Regular;
  bool space = false;  // a run of spaces: a break may follow
  bool breakAfter = false;
  bool lineFeed = false;
  float width = 0;
};

int PixelSize(const TextSpan& span, const ShapeSettings& settings) {
  // Fonts open at whole pixel sizes: size 14 at scale 1.25 is 17.5, which rounds to 18. The floor
  // of 1 keeps tiny scales from asking for size 0.
  return std::max(1, static_cast<int>(std::lround(span.size * settings.pixelScale)));
}

FontFace PreferredFace(const TextSpan& span, const ShapeSettings& settings) {
  if (settings.cjkFace) return FontFace::Cjk;
  return span.bold ? FontFace::Bold : FontFace::Regular;
}

// Falls back to the CJK face when it has a glyph the preferred face lacks. ASCII skips the
// look-up, and a character that neither face has stays with the preferred one.
FontFace FaceFor(uint32_t cp, FontFace preferred, int size, bool italic) {
  if (cp < 0x80 || preferred == FontFace::Cjk) return preferred;
  TTF_Font* font = Fonts().Get(preferred, size, italic);
  if (font != nullptr && TTF_GlyphIsProvided32(font, cp)) return preferred;
  TTF_Font* cjk = Fonts().Get(FontFace::Cjk, size, italic);
  if (cjk != nullptr && TTF_GlyphIsProvided32(cjk, cp)) return FontFace::Cjk;
  return preferred;
}

/// Appends `text` with its tabs drawn as spaces.
void AppendGlyphs(std::string& to, std::string_view text) {
  // Marks the old end, so text already in `to` keeps its tabs. A tab becomes one space byte, so
  // lengths do not change.
  const std::size_t from = to.size();
  to.append(text);
  std::replace(to.begin() + static_cast<std::ptrdiff_t>(from), to.end(), '\t', ' ');
}

/// The buffers of one shaping, kept from text to text so that shaping allocates nothing once
/// they have grown. Shaping runs on the main thread and never re-enters itself.
struct ShapeScratch {
  std::vector<Piece> pieces;
  std::vector<Piece> placed;            // the pieces line by line
  std::vector<std::size_t> lineStarts;  // where each line begins in `placed`
  std::string measured;
  // ParseRichText's styles and the names of the tags they opened.
  std::vector<TextSpan> styles;
  std::vector<std::string_view> open;
};

ShapeScratch& Scratch() {
  static ShapeScratch scratch;
  return scratch;
}

// SDL_ttf needs a terminated string and a view has no terminator, so the text is copied into the
// scratch buffer. The copy goes through AppendGlyphs, as the drawn text does, so tabs measure as
// they are drawn. A null font or a failed measurement counts as width 0.
float TextWidth(TTF_Font* font, std::string_view text) {
  if (font == nullptr || text.empty()) return 0;
  std::string& measured = Scratch().measured;
  measured.clear();
  AppendGlyphs(measured, text);
  int w = 0, h = 0;
  if (TTF_SizeUTF8(font, measured.c_str(), &w, &h) != 0) return 0;
  return static_cast<float>(w);
}

std::string_view PieceText(std::span<const TextSpan> spans, const Piece& piece) {
  return spans[piece.span].text.substr(piece.begin, piece.end - piece.begin);
}

/// Cuts the spans into `pieces`, which never contain a break opportunity inside.
void Cut(std::span<const TextSpan> spans, const ShapeSettings& settings,
         std::vector<Piece>& pieces) {
  pieces.clear();
  for (std::size_t s = 0; s < spans.size(); ++s) {
    const TextSpan& span = spans[s];
    const int size = PixelSize(span, settings);
    const FontFace preferred = PreferredFace(span, settings);
    std::size_t i = 0;
    while (i < span.text.size()) {
      const std::size_t start = i;
      const uint32_t cp = NextCodePoint(span.text, i);
      if (cp == '\n') {
        // A line feed becomes an empty marker piece. Shape reads its flag and does not place it.
        pieces.push_back({start, start, s, preferred, false, true, true, 0});
        continue;
      }
      // Makes no piece, so a CR LF pair breaks the line once, at the LF.
      if (cp == '\r') continue;
      const bool space = cp == ' ' || cp == '\t' || cp == 0x3000;
      const FontFace face = space ? preferred : FaceFor(cp, preferred, size, span.italic);
      const bool ideographic = IsIdeographic(cp);
      Piece* last = pieces.empty() ? nullptr : &pieces.back();
      // A piece grows while span, face and kind stay the same and no break may follow it. Spaces
      // are created with breakAfter set, so each one is a piece of its own: two letters with two
      // spaces between them make four pieces. A change of span or face starts a new piece but
      // allows no break, so a word that is partly bold stays together.
      const bool joins = last != nullptr && !last->lineFeed && last->span == s &&
                         last->face == face && last->space == space && !last->breakAfter &&
                         !ideographic;
      if (joins) {
        last->end = i;
      } else {
        // Permits a break before the ideograph by marking the piece in front of it. This must
        // precede push_back, which may move the buffer that `last` points into.
        if (ideographic && last != nullptr) last->breakAfter = true;
        pieces.push_back({start, i, s, face, space, space || ideographic, false, 0});
      }
    }
  }
  // Widths wait until the cutting is done because pieces are still growing until then. Measuring a
  // whole piece at once also lets kerning between its letters count.
  for (Piece& piece : pieces) {
    const TextSpan& span = spans[piece.span];
    piece.width = TextWidth(Fonts().Get(piece.face, PixelSize(span, settings), span.italic),
                            PieceText(spans, piece));
  }
}

}  // namespace

// Probes with the regular face alone; the outcome is cached, so later calls cost a map look-up.
// The bold or CJK face may still be missing when this returns true.
bool FontsAvailable() { return Fonts().Get(FontFace::Regular, 12, false) != nullptr; }

// Lists missing characters in text order, and one that occurs twice appears twice. Malformed bytes
// are tested as U+FFFD.
std::u32string MissingGlyphs(std::string_view text, bool bold, bool cjkFace) {
  constexpr int kSize = 16;  // coverage does not depend on the size
  const FontFace preferred = cjkFace ? FontFace::Cjk : bold ? FontFace::Bold : FontFace::Regular;
  TTF_Font* own = Fonts().Get(preferred, kSize, false);
  TTF_Font* cjk = Fonts().Get(FontFace::Cjk, kSize, false);
  std::u32string missing;
  for (std::size_t i = 0; i < text.size();) {
    const uint32_t cp = NextCodePoint(text, i);
    if (cp == '\n') continue;
    const bool drawn = (own != nullptr && TTF_GlyphIsProvided32(own, cp)) ||
                       (cjk != nullptr && TTF_GlyphIsProvided32(cjk, cp));
    if (!drawn) missing.push_back(static_cast<char32_t>(cp));
  }
  return missing;
}

namespace {

/// Reads a positive, finite size into `size`; false (and `size` kept) otherwise.
bool ParseSize(std::string_view digits, float& size) {
  // strtof wants a terminated string: a short one is copied on the stack.
  char local[32] = {};
  std::string heap;
  const char* value = local;
  // Strictly less, so that a 31-character value still leaves a zero at the end of the array.
  if (digits.size() < sizeof local) {
    std::copy(digits.begin(), digits.end(), local);
  } else {
    heap.assign(digits);
    value = heap.c_str();
  }
  char* end = nullptr;
  const float parsed = std::strtof(value, &end);
  // No number at the front fails the first test, and writing !(parsed > 0) rejects NaN along with
  // zero and negatives. Text after the number is ignored, so 12px reads as 12.
  if (end == value || !(parsed > 0) || !std::isfinite(parsed)) return false;
  size = parsed;
  return true;
}

}  // namespace

// Keeps a stack of styles and cuts a span each time a known tag changes the top one. For a<b>c</b>
// it emits "a" in the base style and "c" in bold.
void ParseRichText(std::string_view text, const TextSpan& base, std::vector<TextSpan>& spans) {
  spans.clear();
  std::vector<TextSpan>& stack = Scratch().styles;
  // The base style stays at the bottom: styles are pushed and popped together with `open`, and
  // nothing is popped while `open` is empty. stack.back() is therefore valid throughout.
  stack.assign(1, base);
  // The tag names opened, to match their closing tags.
  std::vector<std::string_view>& open = Scratch().open;
  open.clear();
  // A span's text runs unbroken through the source, from `start` to the next known tag.
  std::size_t start = 0;
  std::size_t i = 0;
  // Emits the source from `start` up to `i` in the current style, so it must run before the stack
  // changes. An empty stretch emits nothing, which keeps adjacent tags from making empty spans.
  auto flush = [&] {
    if (i == start) return;
    TextSpan span = stack.back();
    span.text = text.substr(start, i - start);
    spans.push_back(span);
  };
  while (i < text.size()) {
    if (text[i] == '<') {
      const std::size_t close = text.find('>', i);
      if (close != std::string_view::npos) {
        const std::string_view tag = text.substr(i + 1, close - i - 1);
        // Edited as a copy, so a tag whose value fails to parse leaves the current style alone.
        TextSpan next = stack.back();
        bool known = true;
        std::string_view name;
        if (tag == "b") {
          next.bold = true;
          name = "b";
        } else if (tag == "i") {
          next.italic = true;
          name = "i";
        } else if (tag.rfind("color=", 0) == 0) {
          std::string_view value = tag.substr(6);
          if (value.size() >= 2 && (value.front() == '"' || value.front() == '\''))
            value = value.substr(1, value.size() - 2);
          known = TryParseHtmlColor(value, next.color);
          name = "color";
        } else if (tag.rfind("size=", 0) == 0) {
          known = ParseSize(tag.substr(5), next.size);
          name = "size";
        } else if (!tag.empty() && tag.front() == '/') {
          const std::string_view closing = tag.substr(1);
          // A closing tag counts when it matches the innermost open one. In <b><i>x</b> the </b>
          // does not match and stays in the text.
          if (!open.empty() && open.back() == closing) {
            flush();
            open.pop_back();
            stack.pop_back();
            // Moving both indices past the tag keeps the markup out of the next span.
            i = start = close + 1;
            continue;
          }
          known = false;
        } else {
          known = false;
        }
        if (known) {
          flush();
          stack.push_back(next);
          open.push_back(name);
          i = start = close + 1;
          continue;
        }
      }
    }
    // Steps over a single character even after an unknown tag, so a real tag inside it is still
    // found: in <<b> the first < becomes text and <b> takes effect.
    ++i;
  }
  // Emits the tail; a tag left open applies to the end of the text.
  flush();
}

void Shape(const std::vector<TextSpan>& spans, const ShapeSettings& settings, ShapedText& shaped) {
  shaped.runs.clear();
  shaped.glyphs.clear();
  shaped.lineWidths.clear();
  shaped.lineTops.clear();
  shaped.lineHeights.clear();
  shaped.width = shaped.height = 0;
  // Checked after the clearing above, so a reused result does not keep its old runs when there are
  // no fonts.
  if (!FontsAvailable()) return;
  ShapeScratch& scratch = Scratch();
  std::vector<Piece>& pieces = scratch.pieces;
  Cut(spans, settings, pieces);
  const bool wraps = settings.maxWidth > 0;

  // Break into lines: a word (pieces up to a break opportunity) moves to the next line when it
  // does not fit; a word wider than a whole line is cut between its characters.
  std::vector<Piece>& placed = scratch.placed;
  std::vector<std::size_t>& lineStarts = scratch.lineStarts;
  placed.clear();
  // There is one line from the start, so empty input still yields a line with a height.
  lineStarts.assign(1, 0);
  const auto newLine = [&] { lineStarts.push_back(placed.size()); };
  float lineWidth = 0;
  std::size_t i = 0;
  while (i < pieces.size()) {
    if (pieces[i].lineFeed) {
      newLine();
      lineWidth = 0;
      ++i;
      continue;
    }
    std::size_t end = i;
    float wordWidth = 0;
    while (end < pieces.size() && !pieces[end].lineFeed) {
      // Spaces are left out, so a word may end flush with the edge: at width 60 of 100, a 40-pixel
      // word with a space behind it stays on the line.
      wordWidth += pieces[end].space ? 0 : pieces[end].width;
      // `end` advances at least once, because the piece at `i` is not a line feed, and that
      // guarantees progress for the outer loop.
      if (pieces[end++].breakAfter) break;
    }
    const bool leadingSpace = pieces[i].space;
    // A space does not start a new line; it may hang over the edge, and the word after it wraps
    // instead.
    if (wraps && !leadingSpace && lineWidth > 0 && lineWidth + wordWidth > settings.maxWidth) {
      newLine();
      lineWidth = 0;
    }
    for (std::size_t k = i; k < end; ++k) {
      const Piece& piece = pieces[k];
      const bool lineEmpty = placed.size() == lineStarts.back();
      // Drops spaces at the start of every line but the first, whether the line began by wrapping
      // or at a line feed.
      if (piece.space && lineWidth == 0 && lineStarts.size() > 1 && lineEmpty) continue;
      // Reached when the word is wider than a whole line, since the test above has already moved
      // it to a fresh line if the current one was in use.
      if (wraps && !piece.space && piece.width > settings.maxWidth - lineWidth) {
        // Too long for any line: place it character by character.
        const TextSpan& span = spans[piece.span];
        TTF_Font* font = Fonts().Get(piece.face, PixelSize(span, settings), span.italic);
        // Starts at the span's beginning so that piece offsets still apply, and stops at the
        // piece's end so that decoding cannot run past it.
        const std::string_view text = span.text.substr(0, piece.end);
        std::size_t c = piece.begin;
        while (c < piece.end) {
          const std::size_t start = c;
          NextCodePoint(text, c);
          Piece glyph = piece;
          glyph.begin = start;
          glyph.end = c;
          glyph.width = TextWidth(font, text.substr(start, c - start));
          // The lineWidth > 0 test lets a character wider than the limit stand alone on a line
          // instead of leaving an empty line before it.
          if (lineWidth > 0 && lineWidth + glyph.width > settings.maxWidth) {
            newLine();
            lineWidth = 0;
          }
          lineWidth += glyph.width;
          placed.push_back(glyph);
        }
        continue;
      }
      lineWidth += piece.width;
      placed.push_back(piece);
    }
    i = end;
  }

  // Each line takes two passes: the tallest ascent must be known before any run can be set on the
  // common baseline.
  float top = 0;
  const std::size_t lineCount = lineStarts.size();
  for (std::size_t l = 0; l < lineCount; ++l) {
    const std::span<const Piece> line(
        placed.data() + lineStarts[l],
        (l + 1 < lineCount ? lineStarts[l + 1] : placed.size()) - lineStarts[l]);
    float ascent = 0;
    float height = 0;
    for (const Piece& piece : line) {
      const TextSpan& span = spans[piece.span];
      TTF_Font* font = Fonts().Get(piece.face, PixelSize(span, settings), span.italic);
      if (font == nullptr) continue;
      ascent = std::max(ascent, static_cast<float>(TTF_FontAscent(font)));
      height = std::max(height, static_cast<float>(TTF_FontLineSkip(font)));
    }
    // The height comes from the first span, or from the default style when there are no spans,
    // whichever span the line feed was in.
    if (height == 0) {
      // An empty line is as tall as the style it would have had.
      const TextSpan& span = spans.empty() ? TextSpan{} : spans.front();
      if (TTF_Font* font =
              Fonts().Get(PreferredFace(span, settings), PixelSize(span, settings), span.italic)) {
        height = static_cast<float>(TTF_FontLineSkip(font));
      }
    }
    float x = 0;
    float visible = 0;
    for (const Piece& piece : line) {
      const TextSpan& span = spans[piece.span];
      TTF_Font* font = Fonts().Get(piece.face, PixelSize(span, settings), span.italic);
      if (font != nullptr && piece.end > piece.begin) {
        GlyphRun run;
        run.face = piece.face;
        run.pixelSize = PixelSize(span, settings);
        run.italic = span.italic;
        // An offset rather than a pointer, because the buffer may move as later runs are appended.
        run.textBegin = static_cast<uint32_t>(shaped.glyphs.size());
        AppendGlyphs(shaped.glyphs, PieceText(spans, piece));
        run.textLength = static_cast<uint32_t>(shaped.glyphs.size()) - run.textBegin;
        // Added after the length is taken, so textLength leaves it out while RunText can still
        // hand out a C string.
        shaped.glyphs.push_back('\0');
        run.color = span.color;
        run.x = x;
        // Lowers smaller fonts to the shared baseline: with a line ascent of 20 and a font ascent
        // of 12, the run starts 8 pixels below the line's top.
        run.top = top + ascent - static_cast<float>(TTF_FontAscent(font));
        run.width = piece.width;
        run.line = static_cast<int32_t>(l);
        shaped.runs.push_back(run);
      }
      x += piece.width;
      // Spaces advance x but not `visible`, so trailing ones do not count in the line's width.
      if (!piece.space) visible = x;
    }
    shaped.lineWidths.push_back(visible);
    shaped.lineTops.push_back(top);
    shaped.lineHeights.push_back(height);
    shaped.width = std::max(shaped.width, visible);
    // Spacing applies between lines and not after the last: three lines of height 20 at spacing
    // 1.5 start at 0, 30 and 60, and the text is 80 high.
    top += height * (l + 1 < lineCount ? settings.lineSpacing : 1.0f);
  }
  shaped.height = top;
}

ShapedText Shape(const std::vector<TextSpan>& spans, const ShapeSettings& settings) {
  ShapedText shaped;
  Shape(spans, settings, shaped);
  return shaped;
}

// Adds up the pieces that Cut leaves in the shared scratch. Trailing spaces count here, unlike in
// ShapedText::lineWidths, and a line feed adds nothing.
float MeasureLine(std::string_view text, const TextSpan& style, const ShapeSettings& settings) {
  TextSpan span = style;
  span.text = text;
  ShapeSettings single = settings;
  single.maxWidth = 0;
  std::vector<Piece>& pieces = Scratch().pieces;
  Cut(std::span<const TextSpan>(&span, 1), single, pieces);
  float width = 0;
  for (const Piece& piece : pieces) width += piece.width;
  return width;
}

void Render(const ShapedText& text, const std::vector<float>& lineOffsets, float offsetY,
            Texture2D& texture) {
  const int width = texture.Width();
  const int height = texture.Height();
  std::span<uint32_t> pixels = texture.Pixels();
  for (const GlyphRun& run : text.runs) {
    TTF_Font* font = Fonts().Get(run.face, run.pixelSize, run.italic);
    if (font == nullptr) continue;
    // Rendered in white because just the alpha channel is read below, as coverage; the run's own
    // colour is mixed in there.
    SDL_Surface* rendered = TTF_RenderUTF8_Blended(font, text.RunText(run), {255, 255, 255, 255});
    if (rendered == nullptr) continue;
    SDL_Surface* surface = rendered;
    // The >> 24 below relies on alpha being in the top byte.
    if (rendered->format->format != SDL_PIXELFORMAT_ARGB8888) {
      surface = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ARGB8888, 0);
      SDL_FreeSurface(rendered);
      if (surface == nullptr) continue;
    }
    // Lines without an entry in lineOffsets are not shifted.
    const float shift =
        static_cast<std::size_t>(run.line) < lineOffsets.size() ? lineOffsets[run.line] : 0;
    const int left = static_cast<int>(std::lround(run.x + shift));
    const int top = static_cast<int>(std::lround(run.top + offsetY));
    SDL_LockSurface(surface);
    for (int y = 0; y < surface->h; ++y) {
      const int ty = top + y;
      if (ty < 0 || ty >= height) continue;
      // Rows are pitch bytes apart, which may be more than four times the width, so the step is
      // taken in bytes.
      const auto* row =
          reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(surface->pixels) +
                                            static_cast<std::ptrdiff_t>(y) * surface->pitch);
      for (int x = 0; x < surface->w; ++x) {
        const int tx = left + x;
        if (tx < 0 || tx >= width) continue;
        const float coverage = static_cast<float>(row[x] >> 24) / 255.0f;
        if (coverage <= 0) continue;
        uint32_t& out = pixels[static_cast<std::size_t>(ty) * static_cast<std::size_t>(width) +
                               static_cast<std::size_t>(tx)];
        const Color below = UnpackColor(out);
        const float a = coverage * run.color.a;
        // Source-over blending with colours not multiplied by alpha, hence the division by outA in
        // `mix`. Half coverage of an opaque colour over an opaque pixel gives outA 1 and the
        // average of both; over a clear pixel the run's colour is kept, with alpha 0.5.
        const float outA = a + below.a * (1 - a);
        if (outA <= 0) continue;
        auto mix = [&](float src, float dst) { return (src * a + dst * below.a * (1 - a)) / outA; };
        out = PackColor({mix(run.color.r, below.r), mix(run.color.g, below.g),
                         mix(run.color.b, below.b), outA});
      }
    }
    SDL_UnlockSurface(surface);
    SDL_FreeSurface(surface);
  }
}

}  // namespace Engine::internal
