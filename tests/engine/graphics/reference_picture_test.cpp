// Fixed scenes drawn through the whole frame (cameras, sky, sprites upright and turned, a
// mesh, UI images and texts), compared with pictures committed under
// tests/engine/graphics/reference/: every channel of every pixel within one 8-bit step. The
// rasterizer's faster paths must keep the picture it drew before them.
//
// LIFTER_WRITE_REFERENCES=1 writes the pictures instead (after a change that is meant to
// change them; look at them before committing).

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/animation/skinned_mesh_renderer.h"
#include "engine/assets/asset_database.h"
#include "engine/backend/headless_runner.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/global_light2d.h"
#include "engine/graphics/graphics.h"
#include "engine/graphics/material.h"
#include "engine/graphics/mesh.h"
#include "engine/graphics/raster.h"
#include "engine/graphics/render_settings.h"
#include "engine/graphics/screen.h"
#include "engine/graphics/sprite.h"
#include "engine/graphics/sprite_renderer.h"
#include "engine/graphics/texture2d.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

namespace {

using Engine::Color;
using Engine::Vector2;
using Engine::Vector3;

// LIFTER_TESTS_DIR has to be defined by the build. The folder hangs off it, so it does not depend
// on where the repository's other folders lie.
std::filesystem::path ReferenceFolder() {
  return std::filesystem::path(LIFTER_TESTS_DIR) / "engine" / "graphics" / "reference";
}

/// Compares `frame` with the committed picture `name` (or writes it when asked to).
void ExpectLikeReference(const Engine::PixelTarget& frame, const std::string& name) {
  // An ASSERT leaves only this function, not the test that called it, so after one failed picture
  // the next one is still drawn and compared.
  ASSERT_GT(frame.Width(), 0);
  const std::filesystem::path path = ReferenceFolder() / (name + ".png");
  // The null test comes first because getenv gives null for an unset variable. Only the first
  // character counts: "1" and "10" write, while unset, empty or "0" compare.
  if (const char* write = std::getenv("LIFTER_WRITE_REFERENCES"); write && *write == '1') {
    std::filesystem::create_directories(path.parent_path());
    ASSERT_TRUE(Engine::SavePng(frame, path));
    // Nothing is compared in write mode, so a test passes as soon as its pictures are saved.
    return;
  }
  int width = 0, height = 0, channels = 0;
  // The final 4 makes stb_image deliver four bytes per pixel whatever the file holds, which the `*
  // 4` stride below relies on. `channels` receives the file's own count and is not used.
  stbi_uc* read = stbi_load(path.string().c_str(), &width, &height, &channels, 4);
  ASSERT_NE(read, nullptr) << "no reference picture " << path;
  // Both sizes must match before the loop, which uses the file's width and height to index the
  // frame's pixels too.
  ASSERT_EQ(width, frame.Width());
  ASSERT_EQ(height, frame.Height());
  int off = 0, worst = 0, firstX = -1, firstY = -1;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const uint32_t got = frame.Pixels()[y * width + x];
      // stb_image orders its bytes red, green, blue, alpha, and the packed pixel holds red in its
      // lowest byte, so channel c sits at bit 8 * c. A pixel 0xFF804020 is compared as 32, 64,
      // 128, 255.
      const stbi_uc* want = read + (y * width + x) * 4;
      int diff = 0;
      for (int c = 0; c < 4; ++c)
        diff = std::max(diff, std::abs(static_cast<int>((got >> (8 * c)) & 255) - want[c]));
      // `worst` also takes in the tolerated differences of one. 127 against 128 passes, 127
      // against 129 counts as off.
      worst = std::max(worst, diff);
      if (diff > 1) {
        // The old count is tested, so only the first bad pixel is kept: the leftmost one in the
        // topmost bad row.
        if (off++ == 0) firstX = x, firstY = y;
      }
    }
  stbi_image_free(read);
  EXPECT_EQ(off, 0) << name << ": " << off << " pixels differ by more than one step (worst "
                    << worst << "), the first at " << firstX << "," << firstY;
}

// Red grows across and green grows down, so a flipped or turned texture looks different. Blue
// changes every four texels: (3, 0) gives 0.2, (4, 0) gives 1 and (4, 4) gives 0.2 again. Texels
// whose x + y is 0, 11 or 22 are clear, which draws diagonal holes.
Engine::Texture2D* MakeChecker(const char* name, Engine::FilterMode filter) {
  auto* texture = Engine::AssetDatabase::Create<Engine::Texture2D>(name, 16, 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      texture->SetPixel(
          x, y,
          {x / 15.0f, y / 15.0f, ((x ^ y) & 4) ? 1.0f : 0.2f, (x + y) % 11 == 0 ? 0.0f : 1.0f});
  texture->SetFilter(filter);
  return texture;
}

/// A stage like the level's: a sky, an opaque wall and floor across the whole view, crowd
/// boxes turned as they sway (flat, translucent, textured), upright and mirrored sprites, a
/// coloured mesh, and sprites beyond the view's edges.
void BuildStage() {
  auto* sky = Engine::AssetDatabase::Create<Engine::Material>("Sky");
  sky->Shader = "SkyGradient";
  sky->MainColor = {0.25f, 0.45f, 0.85f, 1};
  sky->SecondColor = {0.95f, 0.8f, 0.55f, 1};
  Engine::RenderSettings::SetSkybox(sky);
  Engine::SceneObject::Create("Light")->AddComponent<Engine::GlobalLight2D>()->SetColor(
      {0.9f, 0.95f, 1, 1});

  Engine::SceneObject* view = Engine::SceneObject::Create("Main Camera");
  view->SetTag("MainCamera");
  // With a half height of 4.5 the view runs from y -4.3 to 4.7. At 320x180 that is 20 pixels per
  // unit and x from -7.7 to 8.3; at 180x320 only about 5 units fit across.
  view->GetTransform()->SetPosition({0.3f, 0.2f, -10});
  view->AddComponent<Engine::Camera>()->SetOrthographicSize(4.5f);

  int order = 0;
  // Each call takes the next sorting order through the captured counter, so layering follows the
  // order of the calls. Inserting a sprite shifts the order of everything after it.
  auto sprite = [&order](const char* name, Color tint, Vector2 size, Vector3 at, float degrees,
                         Engine::Texture2D* texture = nullptr, Vector3 scale = {1, 1, 1}) {
    auto* s = Engine::AssetDatabase::Create<Engine::Sprite>(name);
    s->Size = size;
    s->Tint = tint;
    s->Texture = texture;
    Engine::SceneObject* object = Engine::SceneObject::Create(name);
    object->GetTransform()->SetPosition(at);
    object->GetTransform()->SetLocalEulerAngles({0, 0, degrees});
    object->GetTransform()->SetLocalScale(scale);
    auto* renderer = object->AddComponent<Engine::SpriteRenderer>();
    renderer->SetSprite(s);
    renderer->SetSortingOrder(order++);
    return renderer;
  };
  // The wall covers y -0.85 to 3.45 and the floor ends at -2.15, so the sky stays visible above
  // the wall and in the gap between the two.
  sprite("Wall", {0.55f, 0.5f, 0.45f, 1}, {40, 4.3f}, {0, 1.3f, 0}, 0);
  sprite("Floor", {0.35f, 0.3f, 0.28f, 1}, {40, 2.5f}, {0, -3.4f, 0}, 0);
  sprite("Stripe", {1, 1, 1, 0.3f}, {40, 0.4f}, {0, -0.6f, 0}, 0);
  Engine::Texture2D* smooth = MakeChecker("Smooth", Engine::FilterMode::Bilinear);
  Engine::Texture2D* crisp = MakeChecker("Crisp", Engine::FilterMode::Point);
  // One angle for each pass of the loop below; changing the number of spectators means changing
  // both.
  const float swayDegrees[] = {10, -7, 23, 45, -31, 3, 90, 60};
  for (int i = 0; i < 8; ++i) {
    const float x = -6.5f + 1.7f * static_cast<float>(i);
    // Boxes 1, 4 and 7 are translucent. Boxes 2 and 6 get the smooth texture, 3 and 7 the crisp
    // one, so box 7 is both textured and translucent.
    const Color tint{0.2f + 0.1f * i, 0.8f - 0.08f * i, 0.5f, i % 3 == 1 ? 0.6f : 1.0f};
    Engine::Texture2D* texture = i % 4 == 2 ? smooth : (i % 4 == 3 ? crisp : nullptr);
    sprite("Spectator", tint, {0.55f + 0.05f * i, 3.1f}, {x, 0.4f, 0}, swayDegrees[i], texture);
  }
  sprite("Poster", Color::White(), {2, 1.3f}, {-3, 2.7f, 0}, 0, smooth);
  // Scaling x by -1 swaps left and right, which also reverses the direction in which the corners
  // run.
  sprite("Mirrored poster", Color::White(), {1.3f, 1.3f}, {3.2f, 2.7f, 0}, 0, crisp, {-1, 1, 1});
  // At 320x180 this is 1.4 pixels wide, so its exact position decides which pixel centres it
  // covers.
  sprite("Tiny", {1, 0.2f, 0.2f, 1}, {0.07f, 0.07f}, {0.51f, -1.53f, 0}, 17);
  // A unit square reaches at most 0.71 from its centre at any angle, so these stay well outside
  // both views. A magenta pixel in the picture would mean one was drawn in the wrong place.
  for (int i = 0; i < 6; ++i)  // beyond the view: left, right, above, below
    sprite("Far", {1, 0, 1, 1}, {1, 1},
           {i < 2 ? -20.0f : (i < 4 ? 20.0f : 0.0f), i == 4 ? 15.0f : (i == 5 ? -15.0f : 0.0f), 0},
           static_cast<float>(i * 20));

  auto* mesh = Engine::AssetDatabase::Create<Engine::Mesh>("Fan");
  mesh->Vertices = {
      {0, 0, 0}, {1.6f, 0.2f, 0}, {1.1f, 1.3f, 0}, {-0.2f, 1.5f, 0}, {-1.2f, 0.6f, 0}};
  // One colour per vertex, in the same order. Two of them are translucent, so opacity as well as
  // colour changes across the triangles.
  mesh->Colors = {
      {1, 1, 1, 1}, {1, 0.2f, 0.2f, 1}, {0.2f, 1, 0.2f, 0.8f}, {0.2f, 0.2f, 1, 1}, {1, 1, 0, 0.5f}};
  // All three triangles start at vertex 0 and neighbours share an edge, so a seam or a doubly
  // blended edge would show.
  mesh->Triangles = {0, 1, 2, 0, 2, 3, 0, 3, 4};
  Engine::SceneObject* fan = Engine::SceneObject::Create("Fan");
  fan->GetTransform()->SetPosition({2.2f, -2.2f, 0});
  auto* skin = fan->AddComponent<Engine::SkinnedMeshRenderer>();
  skin->SetSharedMesh(mesh);
  skin->SetSortingOrder(order++);
}

// Callers either give equal anchors and a full size, as for Card, or anchors apart and a zero or
// negative width, as for Band and Title, whose width comes from the span between the anchors. The
// object is returned so that a graphic or child elements can be added.
Engine::SceneObject* Element(Engine::SceneObject* parent, const char* name, Vector2 anchorMin,
                             Vector2 anchorMax, Vector2 position, Vector2 size) {
  Engine::SceneObject* object = Engine::SceneObject::Create(name, parent->GetTransform());
  auto* rect = object->AddComponent<Engine::RectTransform>();
  rect->SetAnchorMin(anchorMin);
  rect->SetAnchorMax(anchorMax);
  rect->SetAnchoredPosition(position);
  rect->SetSizeDelta(size);
  return object;
}

/// A screen of UI like the level's: a scaled overlay with panels flat, translucent, textured
/// and turned, a faded group, and texts of several sizes, alignments and colours.
void BuildPanels() {
  Engine::SceneObject* root = Engine::SceneObject::Create("Canvas");
  root->AddComponent<Engine::RectTransform>();
  root->AddComponent<Engine::Canvas>();
  auto* scaler = root->AddComponent<Engine::CanvasScaler>();
  scaler->UiScaleMode = Engine::CanvasScaler::ScaleMode::ScaleWithScreenSize;
  scaler->ReferenceResolution = {640, 480};
  // At 320x240 both axes are half the reference size, so the weight makes no difference. At
  // 240x320 the ratios are 0.375 and 0.667, and 0.5 weighs them equally.
  scaler->MatchWidthOrHeight = 0.5f;

  // Without a texture no sprite is set and the image is a flat colour.
  auto image = [](Engine::SceneObject* object, Color color, Engine::Texture2D* texture = nullptr) {
    auto* made = object->AddComponent<Engine::Image>();
    made->SetColor(color);
    if (texture != nullptr) {
      auto* sprite = Engine::AssetDatabase::Create<Engine::Sprite>("Panel picture");
      sprite->Texture = texture;
      sprite->Size = {16, 16};
      made->SetSprite(sprite);
    }
    return made;
  };
  auto text = [](Engine::SceneObject* object, const char* shown, float size,
                 Engine::TextAnchor alignment, Color color, bool wrap = true) {
    auto* made = object->AddComponent<Engine::Text>();
    made->SetText(shown);
    made->SetFontSize(size);
    made->SetAlignment(alignment);
    made->SetColor(color);
    made->SetWrapText(wrap);
    return made;
  };
  image(Element(root, "Band", {0, 1}, {1, 1}, {0, -40}, {0, 80}), {0.1f, 0.1f, 0.2f, 0.85f});
  text(Element(root, "Title", {0, 1}, {1, 1}, {0, -40}, {-40, 70}), "Level 12: Stadium", 40,
       Engine::TextAnchor::MiddleCenter, {1, 0.9f, 0.3f, 1}, false);
  image(Element(root, "Card", {0.5f, 0.5f}, {0.5f, 0.5f}, {-120, 0}, {220, 180}),
        {0.9f, 0.9f, 0.95f, 1});
  // A sibling of Card, not its child: it repeats the anchors and position with a size 20 less each
  // way, so moving the card means editing both.
  text(Element(root, "Card text", {0.5f, 0.5f}, {0.5f, 0.5f}, {-120, 0}, {200, 160}),
       "Tap when the marker is in the green part of the timing bar, then tap fast.", 18,
       Engine::TextAnchor::UpperLeft, {0.1f, 0.1f, 0.1f, 1});
  image(Element(root, "Picture", {0.5f, 0.5f}, {0.5f, 0.5f}, {130, 40}, {120, 90}), Color::White(),
        MakeChecker("Panel checker", Engine::FilterMode::Bilinear));
  Engine::SceneObject* turned =
      Element(root, "Turned", {0.5f, 0.5f}, {0.5f, 0.5f}, {130, -80}, {140, 50});
  turned->GetTransform()->SetLocalEulerAngles({0, 0, 12});
  image(turned, {0.2f, 0.7f, 0.3f, 1});
  // As a child of the turned panel, the text takes on its 12 degrees and tests glyphs drawn at a
  // slant.
  text(Element(turned, "Turned text", {0, 0}, {1, 1}, {0, 0}, {0, 0}), "NEXT", 28,
       Engine::TextAnchor::MiddleCenter, Color::White(), false);
  Engine::SceneObject* faded = Element(root, "Faded", {0, 0}, {1, 0}, {0, 40}, {0, 60});
  faded->AddComponent<Engine::CanvasGroup>()->SetAlpha(0.5f);
  image(faded, {0, 0, 0, 0.6f});
  // The text is a child of the faded object so that it comes under the same CanvasGroup as the
  // panel. Rich text is switched on here because the string holds bold tags.
  text(Element(faded, "Score", {0, 0}, {1, 1}, {-20, 0}, {-40, 0}), "Score 1 250  <b>x3</b>", 24,
       Engine::TextAnchor::MiddleRight, {0.6f, 1, 1, 1}, false)
      ->SetSupportRichText(true);
}

// Fixture with its own rendering run for each test. Inside it the plain name Graphics means this
// class, hence the qualified Engine::Graphics below.
class Graphics : public ::testing::Test {
 protected:
  // The resolution is set before stepping so that the frames are drawn at the new size. The result
  // refers to the engine's last frame, so use it before calling Render again.
  const Engine::PixelTarget& Render(int width, int height) {
    Engine::Screen::SetResolution(width, height);
    runner.Step(2);
    return Engine::Graphics::LastFrame();
  }

  Engine::HeadlessRunner runner{Engine::HeadlessOptions{.render = true}};
  // Declared after `runner`, since members are initialised in that order and the scene comes from
  // it. The builders name no scene, so one must exist before they run.
  Engine::Scene* scene = runner.CreateScene();
};

TEST_F(Graphics, AStageWithASkyTurnedBoxesAndAMeshKeepsItsPicture) {
  BuildStage();
  ExpectLikeReference(Render(320, 180), "stage-320x180");
  ExpectLikeReference(Render(180, 320), "stage-180x320");
}

// The stage supplies the camera and a varied background, which shows through the translucent band
// and the faded group.
TEST_F(Graphics, PanelsAndTextsKeepTheirPicture) {
  BuildStage();
  BuildPanels();
  ExpectLikeReference(Render(320, 240), "panels-320x240");
  ExpectLikeReference(Render(240, 320), "panels-240x320");
}

}  // namespace
