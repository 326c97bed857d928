#include "engine/ui/text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/internal/lifecycle.h"
#include "engine/core/lifetime.h"
#include "engine/graphics/graphics.h"
#include "engine/graphics/raster.h"
#include "engine/ui/html_color.h"
#include "engine/ui/rich_text_label.h"
#include "ui_scene.h"

namespace {

class Text : public ::testing::Test {
 protected:
  Engine::Text* MakeText(const char* content, Engine::Vector2 size, const char* name = "Text") {
    Engine::SceneObject* object = ui.Element(name, test::Centered({}, size), nullptr, false);
    auto* text = object->AddComponent<Engine::Text>();
    text->SetFontSize(20);
    text->SetText(content);
    return text;
  }
  test::UiScene ui{200, 100};
};

TEST_F(Text, WrapsToTheRectangleWidth) {
  Engine::Text* text = MakeText("lift the bar higher and higher", {100, 100});
  const Engine::Vector2 preferred = text->PreferredSize();
  EXPECT_GT(preferred.x, 100);  // the line alone is wider than the rectangle
  const int wrapped = text->LineCount();
  EXPECT_GE(wrapped, 3);
  text->SetWrapText(false);
  EXPECT_EQ(text->LineCount(), 1);
  text->SetText("one\ntwo");
  EXPECT_EQ(text->LineCount(), 2);
  text->SetText("abcdefghijklmnopqrstuvwxyzabcdefghijklmnop");  // one word wider than a line
  text->SetWrapText(true);
  EXPECT_GE(text->LineCount(), 2);
}

TEST_F(Text, MeasuresGrowWithTextSizeAndMarkup) {
  Engine::Text* text = MakeText("Lift", {400, 100});
  const float short_ = text->PreferredSize().x;
  text->SetText("Lifter");
  EXPECT_GT(text->PreferredSize().x, short_);
  const float lineHeight = text->PreferredSize().y;
  EXPECT_GT(lineHeight, 20 * 0.9f);
  text->SetText("<size=40>Lift</size>");  // plain text shows the tag as written
  EXPECT_GT(text->PreferredSize().x, 3 * short_);
  text->SetSupportRichText(true);
  EXPECT_GT(text->PreferredSize().y, 1.8f * lineHeight);
  EXPECT_EQ(text->PlainText(), "Lift");
  text->SetText("中文");  // drawn with the CJK font DejaVu lacks
  EXPECT_GT(text->PreferredSize().x, 30);
}

TEST_F(Text, DrawsInsideItsRectangleOnly) {
  Engine::Text* text = MakeText("Lift the bar higher", {80, 40});
  text->SetColor({1, 0, 0, 1});
  Engine::PixelTarget frame(200, 100);
  Engine::Graphics::RenderFrame(frame);
  // The rectangle is x 60..140, y 30..70 from the bottom: rows 30..70 from the top.
  int inside = 0, outside = 0;
  for (int y = 0; y < 100; ++y) {
    for (int x = 0; x < 200; ++x) {
      if (frame.GetPixel(x, y).r < 0.25f) continue;
      (x >= 60 && x < 140 && y >= 30 && y < 70 ? inside : outside)++;
    }
  }
  EXPECT_GT(inside, 50);
  EXPECT_EQ(outside, 0);
}

/// Counts the pixels of `frame` that `match`, inside and outside a rectangle given in rows
/// and columns from the top left.
struct PixelCount {
  int inside = 0;
  int outside = 0;
};
template <typename Match>
PixelCount CountPixels(const Engine::PixelTarget& frame, int x0, int y0, int x1, int y1,
                       Match match) {
  PixelCount count;
  for (int y = 0; y < frame.Height(); ++y)
    for (int x = 0; x < frame.Width(); ++x)
      if (match(frame.GetPixel(x, y)))
        (x >= x0 && x < x1 && y >= y0 && y < y1 ? count.inside : count.outside)++;
  return count;
}

// A text too big for its box (a small screen, a long translation) is drawn smaller, never cut.
TEST_F(Text, ShrinksToStayWhollyInsideItsRectangle) {
  Engine::Text* text = MakeText("Tap fast", {120, 12});
  text->SetColor({1, 0, 0, 1});
  text->SetWrapText(false);
  ASSERT_GT(text->PreferredSize().y, 12) << "the line is taller than the box";
  Engine::PixelTarget frame(200, 100);
  Engine::Graphics::RenderFrame(frame);
  EXPECT_TRUE(text->DrawnInside());
  EXPECT_LT(text->DrawnScale(), 1);
  const auto red = [](Engine::Color c) { return c.r > 0.25f && c.g < 0.5f; };
  // The box is x 40..160, rows 44..56.
  const PixelCount count = CountPixels(frame, 40, 44, 160, 56, red);
  EXPECT_GT(count.inside, 20);
  EXPECT_EQ(count.outside, 0);

  text->SetText("Tap");  // fits again: drawn at its own size
  text->GetRectTransform()->SetSizeDelta({120, 40});
  Engine::Graphics::RenderFrame(frame);
  EXPECT_TRUE(text->DrawnInside());
  EXPECT_EQ(text->DrawnScale(), 1);
}

// A level built anew takes over the pictures of the texts that went with the old one, by name:
// what it draws must be its own text at its own fit, never the old picture or the old fit.
TEST_F(Text, ATextTakingOverAGoneTextsPictureDrawsItsOwn) {
  struct Case {
    const char* gone;
    const char* heir;
  };
  for (const Case c : {Case{"Tap fast", "Tap fast"}, Case{"Tap fast", "Tap"}}) {
    SCOPED_TRACE(std::string(c.gone) + " -> " + c.heir);
    // Drawn alone in a box too small for it, so that it shrinks; gone afterwards.
    const auto draw = [&](const char* content, const char* name, float& scale) {
      Engine::Text* text = MakeText(content, {120, 12}, name);
      text->SetWrapText(false);
      Engine::PixelTarget picture(200, 100);
      Engine::Graphics::RenderFrame(picture);
      scale = text->DrawnScale();
      Engine::DestroyImmediate(text->GetSceneObject());
      Engine::internal::Lifecycle::FlushDestroyed();  // as the end of a frame does
      return std::vector<uint32_t>(picture.Pixels(), picture.Pixels() + 200 * 100);
    };
    float goneScale = 0, heirScale = 0, freshScale = 0;
    draw(c.gone, "Text", goneScale);
    ASSERT_LT(goneScale, 1);
    const auto heir = draw(c.heir, "Text", heirScale);  // takes the gone text's picture over
    const auto fresh = draw(c.heir, "Other", freshScale);
    EXPECT_EQ(heirScale, freshScale);
    EXPECT_TRUE(heir == fresh) << "the heir draws what a new text draws";
  }
}

TEST_F(Text, AnOutlineRimsTheGlyphsInsideTheRectangle) {
  Engine::Text* text = MakeText("LIFT", {120, 40});
  text->SetColor({1, 1, 1, 1});
  const auto blue = [](Engine::Color c) { return c.b > 0.5f && c.r < 0.3f; };
  const auto white = [](Engine::Color c) { return c.r > 0.9f && c.g > 0.9f && c.b > 0.9f; };
  Engine::PixelTarget plain(200, 100), rimmed(200, 100);
  Engine::Graphics::RenderFrame(plain);
  text->SetOutline({0, 0, 1, 1}, 2);
  Engine::Graphics::RenderFrame(rimmed);
  EXPECT_EQ(CountPixels(plain, 0, 0, 200, 100, blue).inside, 0);
  const PixelCount rim = CountPixels(rimmed, 40, 30, 160, 70, blue);
  EXPECT_GT(rim.inside, 100);
  EXPECT_EQ(rim.outside, 0);
  EXPECT_GT(CountPixels(rimmed, 40, 30, 160, 70, white).inside, 50) << "the glyphs stay on top";
  text->SetOutline({0, 0, 1, 1}, 0);
  Engine::PixelTarget off(200, 100);
  Engine::Graphics::RenderFrame(off);
  EXPECT_EQ(CountPixels(off, 0, 0, 200, 100, blue).inside, 0) << "a width of 0 draws no rim";
}

TEST_F(Text, MissingGlyphsNamesOnlyWhatNoFontDraws) {
  EXPECT_EQ(Engine::MissingGlyphs("Größe Ёж 举重 ¡Sí!\nÇa", Engine::TextFont::Sans, true), U"");
  EXPECT_EQ(Engine::MissingGlyphs("举重 kg", Engine::TextFont::Cjk, false), U"");
  // U+0378 is an unassigned code point.
  EXPECT_EQ(Engine::MissingGlyphs("a\u0378b", Engine::TextFont::Sans, false), U"\u0378");
}

TEST(HtmlColor, ParsesHexAndNamesAndRejectsTheRest) {
  Engine::Color c;
  ASSERT_TRUE(Engine::TryParseHtmlColor("#FF000080", c));
  EXPECT_EQ(c.r, 1);
  EXPECT_NEAR(c.a, 128 / 255.0f, 1e-6f);
  ASSERT_TRUE(Engine::TryParseHtmlColor("#0f0", c));
  EXPECT_EQ(c, (Engine::Color{0, 1, 0, 1}));
  ASSERT_TRUE(Engine::TryParseHtmlColor("Blue", c));
  EXPECT_EQ(c, (Engine::Color{0, 0, 1, 1}));
  for (const char* bad : {"", "#", "#12345", "#GG0000", "blurple", "FF0000"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(Engine::TryParseHtmlColor(bad, c));
    EXPECT_EQ(c, (Engine::Color{0, 0, 1, 1}));  // left as it was
  }
}

}  // namespace
