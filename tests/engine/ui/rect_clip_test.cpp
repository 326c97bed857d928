#include "engine/ui/rect_clip.h"

#include <gtest/gtest.h>

#include "engine/graphics/graphics.h"
#include "engine/graphics/raster.h"
#include "ui_scene.h"

namespace {

using Engine::LayoutRect;
using Engine::Vector2;

class RectClip : public ::testing::Test {
 protected:
  test::UiScene ui{200, 100};
  Engine::PixelTarget frame{200, 100};

  /// A box anchored at the canvas' bottom left corner, `at` and `size` in screen pixels.
  static test::Placement Box(Vector2 at, Vector2 size) {
    return {{0, 0}, {0, 0}, {0, 0}, at, size};
  }

  /// Red pixels of the frame inside and outside a screen rectangle (origin bottom left).
  std::pair<int, int> RedPixels(const LayoutRect& screen) const {
    int inside = 0, outside = 0;
    for (int y = 0; y < frame.Height(); ++y)
      for (int x = 0; x < frame.Width(); ++x) {
        if (frame.GetPixel(x, y).r <= 0.5f) continue;
        const Vector2 p{static_cast<float>(x) + 0.5f, 100 - static_cast<float>(y) - 0.5f};
        (screen.Contains(p) ? inside : outside)++;
      }
    return {inside, outside};
  }
};

// The plain use: a window that shows only its part of a wider strip sliding through it.
TEST_F(RectClip, AChildDrawsOnlyInsideItsClipsRectangle) {
  Engine::SceneObject* window = ui.Element("Window", Box({50, 20}, {100, 40}), nullptr, false);
  window->AddComponent<Engine::RectClip>();
  Engine::SceneObject* strip =
      ui.Element("Strip", {{0, 0}, {0, 0}, {0, 0}, {-30, -10}, {200, 60}}, window);
  strip->GetComponent<Engine::Image>()->SetColor({1, 0, 0, 1});
  Engine::Graphics::RenderFrame(frame);
  EXPECT_EQ(RedPixels({50, 20, 100, 40}), std::make_pair(100 * 40, 0));
}

TEST_F(RectClip, ClipsNestAndSwitchOff) {
  struct Case {
    const char* name;
    bool outerOn, innerOn;
    LayoutRect shown;  // where the red child shows, screen pixels
  };
  // The outer window is 20..120 x 10..70, the inner 80..180 x 30..90, the child 0..200 x 0..100.
  const Case cases[] = {
      {"both clips: their overlap", true, true, {80, 30, 40, 40}},
      {"outer only", true, false, {20, 10, 100, 60}},
      {"inner only", false, true, {80, 30, 100, 60}},
      {"none: everywhere", false, false, {0, 0, 200, 100}},
  };
  Engine::SceneObject* outer = ui.Element("Outer", Box({20, 10}, {100, 60}), nullptr, false);
  Engine::SceneObject* inner = ui.Element("Inner", Box({60, 20}, {100, 60}), outer, false);
  Engine::SceneObject* child = ui.Element("Child", Box({-80, -30}, {200, 100}), inner);
  child->GetComponent<Engine::Image>()->SetColor({1, 0, 0, 1});
  auto* outerClip = outer->AddComponent<Engine::RectClip>();
  auto* innerClip = inner->AddComponent<Engine::RectClip>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    outerClip->SetEnabled(c.outerOn);
    innerClip->SetEnabled(c.innerOn);
    frame.Clear(Engine::Color::Black());
    Engine::Graphics::RenderFrame(frame);
    const int area = static_cast<int>(c.shown.width * c.shown.height);
    EXPECT_EQ(RedPixels(c.shown), std::make_pair(area, 0));
  }
}

TEST_F(RectClip, AClipWhollyOffTheChildDrawsNothingOfIt) {
  Engine::SceneObject* window = ui.Element("Window", Box({10, 10}, {40, 20}), nullptr, false);
  window->AddComponent<Engine::RectClip>();
  Engine::SceneObject* child = ui.Element("Child", Box({100, 50}, {30, 30}), window);
  child->GetComponent<Engine::Image>()->SetColor({1, 0, 0, 1});
  Engine::SceneObject* free = ui.Element("Free", Box({150, 70}, {10, 10}));
  free->GetComponent<Engine::Image>()->SetColor({1, 0, 0, 1});
  Engine::Graphics::RenderFrame(frame);
  // The hidden child draws nothing, and the clip does not hold the graphic drawn after it.
  EXPECT_EQ(RedPixels({150, 70, 10, 10}), std::make_pair(100, 0));
}

TEST_F(RectClip, APointerOutsideTheClipDoesNotReachWhatItHides) {
  Engine::SceneObject* window = ui.Element("Window", Box({50, 20}, {100, 40}), nullptr, false);
  window->AddComponent<Engine::RectClip>();
  Engine::SceneObject* strip = ui.Element("Strip", Box({-50, 0}, {200, 40}), window);
  const auto* image = strip->GetComponent<Engine::Image>();
  EXPECT_TRUE(image->Raycast({60, 40}));
  EXPECT_FALSE(image->Raycast({20, 40}));  // on the strip, but clipped away
  window->GetComponent<Engine::RectClip>()->SetEnabled(false);
  EXPECT_TRUE(image->Raycast({20, 40}));
}

}  // namespace
