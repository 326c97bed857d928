#include "engine/ui/text.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/field_visitor.h"
#include "engine/core/runtime.h"
#include "engine/graphics/texture2d.h"
#include "engine/ui/internal/text_shaper.h"

namespace Engine {
namespace {

/// Everything but the text that decides how the rendered picture looks.
struct ShapeKey {
  float fontSize = 0;
  FontStyle style = FontStyle::Normal;
  TextFont font = TextFont::Sans;
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool wrap = false;
  bool rich = false;
  float lineSpacing = 1;
  Color color;
  int width = 0;
  int height = 0;
  float pixelScale = 0;
  Color outlineColor;
  float outlineWidth = 0;
  friend bool operator==(const ShapeKey&, const ShapeKey&) = default;
};

/// Whether `texture` is already called `name` + " text", checked without building the name.
bool NamedAfter(const Texture2D& texture, std::string_view name) {
  constexpr std::string_view kSuffix = " text";
  const std::string& current = texture.Name();
  return current.size() == name.size() + kSuffix.size() && current.starts_with(name) &&
         current.ends_with(kSuffix);
}

int Column(TextAnchor a) { return static_cast<int>(a) % 3; }
int Row(TextAnchor a) { return static_cast<int>(a) / 3; }

/// Puts `color` under the glyphs of `texture`, spread `radius` pixels round them (a square
/// dilation of the coverage, made of two passes of a running maximum). `alpha` and `spread`
/// are the passes' room, kept by the caller from one picture to the next.
void AddOutline(Texture2D& texture, Color color, int radius, std::vector<float>& alpha,
                std::vector<float>& spread) {
  const int w = texture.Width(), h = texture.Height();
  alpha.resize(static_cast<std::size_t>(w) * h);
  spread.resize(alpha.size());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      alpha[static_cast<std::size_t>(y) * w + x] = texture.GetPixel(x, y).a;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      float m = 0;
      for (int dx = std::max(0, x - radius); dx <= std::min(w - 1, x + radius); ++dx)
        m = std::max(m, alpha[static_cast<std::size_t>(y) * w + dx]);
      spread[static_cast<std::size_t>(y) * w + x] = m;
    }
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      float m = 0;
      for (int dy = std::max(0, y - radius); dy <= std::min(h - 1, y + radius); ++dy)
        m = std::max(m, spread[static_cast<std::size_t>(dy) * w + x]);
      const Color glyph = texture.GetPixel(x, y);
      const float under = m * color.a * (1 - glyph.a);
      const float a = glyph.a + under;
      if (a <= 0) continue;
      texture.SetPixel(
          x, y,
          {(glyph.r * glyph.a + color.r * under) / a, (glyph.g * glyph.a + color.g * under) / a,
           (glyph.b * glyph.a + color.b * under) / a, a});
    }
}

}  // namespace

struct TextGraphic::Cache {
  std::string text;
  ShapeKey key;
  std::unique_ptr<Texture2D> texture;
  // Kept from one shaping to the next, so that a changing text allocates nothing.
  std::vector<internal::TextSpan> spans;
  internal::ShapedText shaped;
  std::vector<float> offsets;
  std::vector<float> outlineAlpha, outlineSpread;
  // The box of the picture's visible pixels (half-open), so that drawing skips the empty rest.
  int glyphsX0 = 0, glyphsY0 = 0, glyphsX1 = 0, glyphsY1 = 0;
};

/// The pictures of texts that went away, kept for the texts of the next level built (which
/// shows the same texts under the same names), so that its first frames allocate nothing.
class TextGraphic::SpareCaches final : public Subsystem {
 public:
  static constexpr std::size_t kMost = 256;

  void Keep(std::unique_ptr<Cache> cache) {
    if (spares_.size() >= kMost) return;
    cache->key.width = -1;  // drawn anew: the new text's own fit must be worked out
    spares_.push_back(std::move(cache));
  }

  /// The spare last kept for a text called `name`, or nullptr.
  std::unique_ptr<Cache> Take(std::string_view name) {
    for (std::size_t i = spares_.size(); i-- > 0;) {
      if (!NamedAfter(*spares_[i]->texture, name)) continue;
      std::unique_ptr<Cache> taken = std::move(spares_[i]);
      spares_.erase(spares_.begin() + static_cast<std::ptrdiff_t>(i));
      return taken;
    }
    return nullptr;
  }

 private:
  std::vector<std::unique_ptr<Cache>> spares_;
};

namespace {

/// Finds the box of the pixels that are not fully transparent.
void FindGlyphBox(const Texture2D& texture, int& x0, int& y0, int& x1, int& y1) {
  const int width = texture.Width(), height = texture.Height();
  const std::span<const uint32_t> pixels = texture.Pixels();
  x0 = width;
  y0 = height;
  x1 = 0;
  y1 = 0;
  for (int y = 0; y < height; ++y) {
    const uint32_t* row = pixels.data() + static_cast<std::size_t>(y) * width;
    int first = 0;
    while (first < width && (row[first] >> 24) == 0) ++first;
    if (first == width) continue;
    int last = width - 1;
    while ((row[last] >> 24) == 0) --last;
    x0 = std::min(x0, first);
    x1 = std::max(x1, last + 1);
    y0 = std::min(y0, y);
    y1 = y + 1;
  }
  if (x0 >= x1) x0 = y0 = x1 = y1 = 0;
}

}  // namespace

TextGraphic::TextGraphic(const TextGraphic& other)
    : Graphic(other),
      text_(other.text_),
      fontSize_(other.fontSize_),
      alignment_(other.alignment_),
      wrap_(other.wrap_),
      fontStyle_(other.fontStyle_),
      font_(other.font_),
      lineSpacing_(other.lineSpacing_),
      outlineColor_(other.outlineColor_),
      outlineWidth_(other.outlineWidth_) {}

std::u32string MissingGlyphs(std::string_view text, TextFont font, bool bold) {
  return internal::MissingGlyphs(text, bold, font == TextFont::Cjk);
}

TextGraphic::TextGraphic() = default;

TextGraphic::~TextGraphic() {
  if (cache_ && cache_->texture) {
    if (auto* spares = Runtime::Find<SpareCaches>()) spares->Keep(std::move(cache_));
  }
}

void TextGraphic::SetFontSize(float size) { fontSize_ = size >= 1 ? size : 1; }

void TextGraphic::SetOutline(Color color, float width) {
  outlineColor_ = color;
  outlineWidth_ = std::isfinite(width) ? std::clamp(width, 0.0f, 64.0f) : 0;
}

namespace {

/// The spans of `text` into `spans`; they view `text`.
void SpansOf(std::string_view text, bool rich, Color color, float size, FontStyle style,
             std::vector<internal::TextSpan>& spans) {
  internal::TextSpan base;
  base.color = color;
  base.size = size;
  base.bold = style == FontStyle::Bold || style == FontStyle::BoldAndItalic;
  base.italic = style == FontStyle::Italic || style == FontStyle::BoldAndItalic;
  if (rich) {
    internal::ParseRichText(text, base, spans);
    return;
  }
  base.text = text;
  spans.assign(1, base);
}

std::vector<internal::TextSpan> SpansOf(std::string_view text, bool rich, Color color, float size,
                                        FontStyle style) {
  std::vector<internal::TextSpan> spans;
  SpansOf(text, rich, color, size, style, spans);
  return spans;
}

}  // namespace

float TextGraphic::WrapWidth(float pixelScale) const {
  if (!wrap_) return 0;
  const RectTransform* rect = GetRectTransform();
  return rect != nullptr ? std::max(1.0f, rect->Rect().width * pixelScale) : 0;
}

Vector2 TextGraphic::PreferredSize() const {
  const auto spans = SpansOf(DisplayText(), SupportsRichText(), GetColor(), fontSize_, fontStyle_);
  internal::ShapeSettings settings;
  settings.cjkFace = font_ == TextFont::Cjk;
  settings.lineSpacing = lineSpacing_;
  const internal::ShapedText line = internal::Shape(spans, settings);
  settings.maxWidth = WrapWidth(1);
  const internal::ShapedText wrapped = internal::Shape(spans, settings);
  return {line.width, wrapped.height};
}

int32_t TextGraphic::LineCount() const {
  internal::ShapeSettings settings;
  settings.cjkFace = font_ == TextFont::Cjk;
  settings.maxWidth = WrapWidth(1);
  const auto shaped = internal::Shape(
      SpansOf(DisplayText(), SupportsRichText(), GetColor(), fontSize_, fontStyle_), settings);
  return static_cast<int32_t>(shaped.lineWidths.size());
}

std::string TextGraphic::PlainText() const {
  std::string plain;
  for (const auto& span : SpansOf(text_, SupportsRichText(), GetColor(), fontSize_, fontStyle_))
    plain += span.text;
  return plain;
}

float TextGraphic::CaretX(int32_t index) const {
  const std::string_view text = DisplayText();
  std::size_t end = 0;
  for (int32_t i = 0; i < index && end < text.size(); ++i) {
    ++end;
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
  }
  const auto spans = SpansOf({}, false, GetColor(), fontSize_, fontStyle_);
  internal::ShapeSettings settings;
  settings.cjkFace = font_ == TextFont::Cjk;
  const float prefix = internal::MeasureLine(text.substr(0, end), spans.front(), settings);
  const float total = internal::MeasureLine(text, spans.front(), settings);
  const RectTransform* rect = GetRectTransform();
  const LayoutRect r = rect != nullptr ? rect->Rect() : LayoutRect{};
  switch (Column(alignment_)) {
    case 1:
      return r.Center().x - total / 2 + prefix;
    case 2:
      return r.x + r.width - total + prefix;
    default:
      return r.x + prefix;
  }
}

void TextGraphic::OnDraw(UiPainter& painter) {
  const RectTransform* rect = GetRectTransform();
  if (rect == nullptr) return;
  const LayoutRect area = rect->Rect();
  const float scale = painter.PixelScale();
  // The picture is made at the size it shows on screen, so glyphs stay crisp.
  const int width = std::clamp(static_cast<int>(std::ceil(area.width * scale)), 0, 4096);
  const int height = std::clamp(static_cast<int>(std::ceil(area.height * scale)), 0, 4096);
  if (width == 0 || height == 0) return;
  const std::string_view shown = DisplayText();
  if (shown.empty()) return;

  const ShapeKey key{fontSize_,    fontStyle_, font_, alignment_, wrap_, SupportsRichText(),
                     lineSpacing_, GetColor(), width, height,     scale, outlineColor_,
                     outlineWidth_};
  if (!cache_ || !(cache_->key == key) || cache_->text != shown) {
    if (!cache_) cache_ = Runtime::Get<SpareCaches>().Take(Name());
    if (!cache_) cache_ = std::make_unique<Cache>();
    if (!cache_->texture) cache_->texture = std::make_unique<Texture2D>(width, height);
    if (!NamedAfter(*cache_->texture, Name())) cache_->texture->SetName(Name() + " text");
    cache_->texture->SetFilter(FilterMode::Point);
    cache_->texture->Resize(width, height);
    const int rim = outlineColor_.a > 0 ? static_cast<int>(std::ceil(outlineWidth_ * scale)) : 0;
    const float roomW = static_cast<float>(width - 2 * rim);
    const float roomH = static_cast<float>(height - 2 * rim);
    internal::ShapeSettings settings;
    settings.maxWidth = wrap_ ? std::max(1.0f, roomW) : 0;
    settings.cjkFace = font_ == TextFont::Cjk;
    settings.lineSpacing = lineSpacing_;
    std::vector<internal::TextSpan>& spans = cache_->spans;
    SpansOf(shown, SupportsRichText(), GetColor(), fontSize_, fontStyle_, spans);
    // A text too big for its rectangle (a long translation, a small screen) is drawn smaller
    // rather than cut.
    internal::ShapedText& shaped = cache_->shaped;
    float fit = 1;
    for (int attempt = 0;; ++attempt) {
      settings.pixelScale = scale * fit;
      internal::Shape(spans, settings, shaped);
      const float widest = shaped.lineWidths.empty() ? 0
                                                     : *std::max_element(shaped.lineWidths.begin(),
                                                                         shaped.lineWidths.end());
      drawnInside_ = shaped.height <= roomH + 0.5f && widest <= roomW + 0.5f;
      if (drawnInside_ || attempt == 24) break;
      fit *= 0.92f;
    }
    drawnScale_ = fit;
    spans.clear();  // they view the shown text, which may change
    std::vector<float>& offsets = cache_->offsets;
    offsets.clear();
    for (float lineWidth : shaped.lineWidths) {
      const float room = static_cast<float>(width) - lineWidth;
      offsets.push_back(
          Column(alignment_) == 0 ? rim : (Column(alignment_) == 1 ? room / 2 : room - rim));
    }
    const float roomY = static_cast<float>(height) - shaped.height;
    const float offsetY =
        Row(alignment_) == 0 ? rim : (Row(alignment_) == 1 ? roomY / 2 : roomY - rim);
    internal::Render(shaped, offsets, std::round(offsetY), *cache_->texture);
    if (rim > 0)
      AddOutline(*cache_->texture, outlineColor_, rim, cache_->outlineAlpha, cache_->outlineSpread);
    FindGlyphBox(*cache_->texture, cache_->glyphsX0, cache_->glyphsY0, cache_->glyphsX1,
                 cache_->glyphsY1);
    cache_->key = key;
    cache_->text.assign(shown);
  }
  const Cache& c = *cache_;
  if (c.glyphsX0 >= c.glyphsX1) return;  // nothing visible
  if (!painter.DrawsUpright()) {
    // Turned, the whole picture is drawn: a smaller box would split into other triangles,
    // whose texel rounding differs.
    painter.DrawTexture(area, *c.texture, Tint());
    return;
  }
  // Only the glyphs' box is drawn, mapped as the whole picture would be: texture rows run
  // down from the rectangle's top.
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  const float texelWidth = area.width / w, texelHeight = area.height / h;
  const LayoutRect glyphs{area.x + static_cast<float>(c.glyphsX0) * texelWidth,
                          area.y + (h - static_cast<float>(c.glyphsY1)) * texelHeight,
                          static_cast<float>(c.glyphsX1 - c.glyphsX0) * texelWidth,
                          static_cast<float>(c.glyphsY1 - c.glyphsY0) * texelHeight};
  painter.DrawTexture(glyphs, *c.texture, Tint(), {c.glyphsX0 / w, c.glyphsY0 / h},
                      {c.glyphsX1 / w, c.glyphsY1 / h});
}

void TextGraphic::Serialize(FieldVisitor& v) {
  Graphic::Serialize(v);
  Field(v, "text", text_);
  Field(v, "fontSize", fontSize_);
  Field(v, "alignment", alignment_);
  Field(v, "wrap", wrap_);
  Field(v, "fontStyle", fontStyle_);
  Field(v, "font", font_);
  Field(v, "lineSpacing", lineSpacing_);
  Field(v, "outlineColor", outlineColor_);
  Field(v, "outlineWidth", outlineWidth_);
}

void Text::Serialize(FieldVisitor& v) {
  TextGraphic::Serialize(v);
  Field(v, "supportRichText", richText_);
}

}  // namespace Engine
