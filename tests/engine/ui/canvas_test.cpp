#include "engine/ui/canvas.h"

#include <gtest/gtest.h>

#include "engine/graphics/graphics.h"
#include "engine/graphics/raster.h"
#include "engine/graphics/texture2d.h"
#include "engine/ui/canvas_group.h"
#include "ui_scene.h"

namespace {

using Engine::LayoutRect;
using Engine::Vector2;

void ExpectRect(const LayoutRect& actual, const LayoutRect& expected) {
  EXPECT_NEAR(actual.x, expected.x, 0.01f);
  EXPECT_NEAR(actual.y, expected.y, 0.01f);
  EXPECT_NEAR(actual.width, expected.width, 0.01f);
  EXPECT_NEAR(actual.height, expected.height, 0.01f);
}

class Canvas : public ::testing::Test {
 protected:
  test::UiScene ui;
};

// The plain use: an overlay canvas in screen pixels, an element anchored to its middle.
TEST_F(Canvas, OverlayElementLandsOnItsPixels) {
  Engine::SceneObject* box = ui.Element("Box", test::Centered({50, -20}, {100, 40}));
  ExpectRect(test::UiScene::Rect(box)->ScreenRect(), {400, 260, 100, 40});
  EXPECT_EQ(test::UiScene::Rect(box)->Rect(), (LayoutRect{-50, -20, 100, 40}));
}

// The scaler sizes the canvas for portrait and landscape screens; anchors, pivots and sizes
// turn into the same pixels a designer would measure.
TEST_F(Canvas, ScaledCanvasPlacesAnchoredAndStretchedElements) {
  auto* scaler = ui.canvasObject->AddComponent<Engine::CanvasScaler>();
  scaler->UiScaleMode = Engine::CanvasScaler::ScaleMode::ScaleWithScreenSize;
  scaler->ReferenceResolution = {800, 600};
  // Top-right corner, 10 units in from the right and 20 down.
  Engine::SceneObject* corner =
      ui.Element("Corner", {{1, 1}, {1, 1}, {1, 1}, {-10, -20}, {100, 50}});
  // The lower half, 10 units in from each side.
  Engine::SceneObject* band = ui.Element("Band", {{0, 0}, {1, 0.5f}, {0.5f, 0.5f}, {}, {-20, 0}});

  struct Case {
    const char* what;
    int width, height;
    float match;
    float scale;
    LayoutRect corner, band;
  };
  const Case cases[] = {
      {"landscape, by width", 1600, 1200, 0, 2, {1380, 1060, 200, 100}, {20, 0, 1560, 600}},
      {"portrait, by height", 600, 1200, 1, 2, {380, 1060, 200, 100}, {20, 0, 560, 600}},
      {"portrait, by width",
       600,
       1200,
       0,
       0.75f,
       {517.5f, 1147.5f, 75, 37.5f},
       {7.5f, 0, 585, 600}},
      {"wide and low, halfway", 1600, 300, 0.5f, 1, {1490, 230, 100, 50}, {10, 0, 1580, 150}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Engine::Screen::SetResolution(c.width, c.height);
    scaler->MatchWidthOrHeight = c.match;
    Engine::Canvas::ForceUpdateCanvases();
    EXPECT_NEAR(ui.canvas->ScaleFactor(), c.scale, 1e-4f);
    ExpectRect(test::UiScene::Rect(corner)->ScreenRect(), c.corner);
    ExpectRect(test::UiScene::Rect(band)->ScreenRect(), c.band);
  }
}

TEST_F(Canvas, MovingTheTransformMovesTheAnchoredPosition) {
  Engine::SceneObject* box = ui.Element("Box", test::Centered({}, {20, 20}));
  Engine::RectTransform* rect = test::UiScene::Rect(box);
  Engine::Canvas::ForceUpdateCanvases();
  rect->SetPosition({100, 50, 0});  // an overlay's world units are pixels
  Engine::Canvas::ForceUpdateCanvases();
  EXPECT_EQ(rect->AnchoredPosition(), (Vector2{-300, -250}));
  ExpectRect(rect->ScreenRect(), {90, 40, 20, 20});
  // Moving the screen keeps the element at its anchor: the middle.
  Engine::Screen::SetResolution(400, 300);
  ExpectRect(rect->ScreenRect(), {-110, -110, 20, 20});
}

TEST_F(Canvas, ScaleFactorRefusesNonsense) {
  ui.canvas->SetScaleFactor(0);
  ui.canvas->SetScaleFactor(-2);
  EXPECT_EQ(ui.canvas->ScaleFactor(), 1);
  EXPECT_EQ(ui.runner.Log().Errors().size(), 2u);
}

class CanvasDrawing : public ::testing::Test {
 protected:
  test::UiScene ui{200, 100};
  Engine::PixelTarget frame{200, 100};

  /// Pixels of the frame whose red is above half, inside and outside a screen rectangle.
  std::pair<int, int> RedPixels(const LayoutRect& screen) const {
    int inside = 0, outside = 0;
    for (int y = 0; y < frame.Height(); ++y) {
      for (int x = 0; x < frame.Width(); ++x) {
        if (frame.GetPixel(x, y).r <= 0.5f) continue;
        const Vector2 p{static_cast<float>(x) + 0.5f, 100 - static_cast<float>(y) - 0.5f};
        (screen.Contains(p) ? inside : outside)++;
      }
    }
    return {inside, outside};
  }
};

TEST_F(CanvasDrawing, AnImageFillsItsRectangleAndNothingElse) {
  Engine::SceneObject* box = ui.Element("Box", {{0, 0}, {0, 0}, {0, 0}, {20, 10}, {40, 30}});
  box->GetComponent<Engine::Image>()->SetColor({1, 0, 0, 1});
  Engine::Graphics::RenderFrame(frame);
  // Rows count from the top: the box spans screen rows 10 to 39, frame rows 60 to 89.
  EXPECT_EQ(frame.GetPixel(20, 89), (Engine::Color{1, 0, 0, 1}));
  EXPECT_EQ(frame.GetPixel(59, 60), (Engine::Color{1, 0, 0, 1}));
  EXPECT_EQ(frame.GetPixel(19, 75), Engine::Color::Black());
  EXPECT_EQ(frame.GetPixel(60, 75), Engine::Color::Black());
  EXPECT_EQ(frame.GetPixel(30, 59), Engine::Color::Black());
  EXPECT_EQ(RedPixels({20, 10, 40, 30}), std::make_pair(40 * 30, 0));
}

TEST_F(CanvasDrawing, CanvasGroupAlphaAndSpriteTextureShowInThePicture) {
  Engine::SceneObject* box = ui.Element("Box", {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {10, 10}});
  auto* group = box->AddComponent<Engine::CanvasGroup>();
  group->SetAlpha(0.5f);
  Engine::Texture2D texture(1, 1);
  texture.SetPixel(0, 0, {0, 1, 0, 1});
  Engine::Sprite sprite;
  sprite.Texture = &texture;
  box->GetComponent<Engine::Image>()->SetSprite(&sprite);
  Engine::Graphics::RenderFrame(frame);
  const Engine::Color c = frame.GetPixel(5, 95);
  EXPECT_NEAR(c.g, 0.5f, 0.01f);  // half of the green over black
  EXPECT_NEAR(c.r, 0.0f, 0.01f);
}

TEST_F(CanvasDrawing, AFilledImageShowsTheLowerShareOfItsPicture) {
  // A picture red in its top half and green in its bottom half, over a 40 x 40 box.
  Engine::SceneObject* box = ui.Element("Box", {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {40, 40}});
  Engine::Texture2D texture(1, 2);
  texture.SetFilter(Engine::FilterMode::Point);
  texture.SetPixel(0, 0, {1, 0, 0, 1});
  texture.SetPixel(0, 1, {0, 1, 0, 1});
  Engine::Sprite sprite;
  sprite.Texture = &texture;
  auto* image = box->GetComponent<Engine::Image>();
  image->SetSprite(&sprite);
  image->SetFillAmount(0.5f);
  Engine::Graphics::RenderFrame(frame);
  // Screen rows 0..19 (frame rows 80..99) show the green half; above them nothing is drawn.
  EXPECT_EQ(frame.GetPixel(20, 90), (Engine::Color{0, 1, 0, 1}));
  EXPECT_EQ(frame.GetPixel(20, 70), Engine::Color::Black());
  EXPECT_EQ(RedPixels({0, 0, 40, 40}), std::make_pair(0, 0));

  image->SetFillAmount(-1);
  EXPECT_EQ(image->FillAmount(), 0.0f);
  image->SetFillAmount(2);
  EXPECT_EQ(image->FillAmount(), 1.0f);
  frame.Clear(Engine::Color::Black());
  Engine::Graphics::RenderFrame(frame);
  EXPECT_EQ(frame.GetPixel(20, 70), (Engine::Color{1, 0, 0, 1}));
}

}  // namespace
