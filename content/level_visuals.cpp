/*
 * Builds the level's shapes from two shared sprites, a flat one and a disc, scaled and tinted for
 * each use. AddBox and AddDisc both go through AddShape, whose sprite lookup calls DefineLevelLook
 * when the sprite isn't there yet, so shapes can be added before anything else has set the look
 * up. The Dress functions add child shapes in the local space of the transform they are given, so
 * the dressing moves with it. FitCamera works apart from them, deriving the camera's size and
 * position afresh from the screen's aspect each time.
 */
#include "content/level_visuals.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/asset_database.h"
#include "engine/core/transform.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/renderer.h"
#include "engine/graphics/sprite.h"
#include "engine/graphics/sprite_renderer.h"
#include "engine/graphics/texture2d.h"

namespace Content {
namespace {

constexpr const char* kFlatSprite = "Flat";
constexpr const char* kDiscSprite = "Disc";
constexpr int kDiscTexture = 64;

Engine::Sprite* SpriteNamed(const char* name) {
  Engine::Sprite* sprite = Engine::AssetDatabase::Find<Engine::Sprite>(name);
  if (sprite == nullptr) {
    DefineLevelLook();
    sprite = Engine::AssetDatabase::Find<Engine::Sprite>(name);
  }
  return sprite;
}

Engine::SceneObject* AddShape(Engine::Transform* parent, const std::string& name,
                              Engine::Vector2 center, Engine::Vector2 size, Engine::Color color,
                              const char* sortingLayer, int order, const char* sprite) {
  Engine::SceneObject* shape = Engine::SceneObject::Create(name, parent);
  Engine::Transform* t = shape->GetTransform();
  // Centre and size are local to the parent. The scale serves as the size, which holds for a
  // sprite one unit across, and it would stretch anything parented to the shape as well.
  t->SetLocalPosition({center.x, center.y, 0});
  t->SetLocalScale({size.x, size.y, 1});
  auto* renderer = shape->AddComponent<Engine::SpriteRenderer>();
  renderer->SetSprite(SpriteNamed(sprite));
  renderer->SetColor(color);
  renderer->SetSortingLayerName(sortingLayer);
  renderer->SetSortingOrder(order);
  return shape;
}

}  // namespace

void DefineLevelLook() {
  for (const char* layer :
       {SortingLayers::Background, SortingLayers::Crowd, SortingLayers::Stage,
        SortingLayers::Characters, SortingLayers::Barbell, SortingLayers::Effects})
    Engine::SortingLayer::Define(layer);
  // The flat sprite stands for the whole set: once it exists, the disc and its texture are taken
  // as made too. The layers above are defined again on every call.
  if (Engine::AssetDatabase::Find<Engine::Sprite>(kFlatSprite) != nullptr) return;
  Engine::AssetDatabase::Create<Engine::Sprite>(kFlatSprite);
  // A white disc with a one-texel soft rim, tinted by each renderer.
  auto* texture =
      Engine::AssetDatabase::Create<Engine::Texture2D>("Disc", kDiscTexture, kDiscTexture);
  const float r = kDiscTexture / 2.0f;
  for (int y = 0; y < kDiscTexture; ++y)
    for (int x = 0; x < kDiscTexture; ++x) {
      // Distance from the texel's centre to the disc's, hence the half. With r = 32, texel (63,
      // 31) lies about 31.5 away and gets alpha 0.5, while the corner (0, 0) lies about 44.5 away
      // and is clamped to 0.
      const float d =
          std::hypot(static_cast<float>(x) + 0.5f - r, static_cast<float>(y) + 0.5f - r);
      texture->SetPixel(x, y, {1, 1, 1, std::clamp(r - d, 0.0f, 1.0f)});
    }
  auto* disc = Engine::AssetDatabase::Create<Engine::Sprite>(kDiscSprite);
  disc->Texture = texture;
}

Engine::SceneObject* AddBox(Engine::Transform* parent, const std::string& name,
                            Engine::Vector2 center, Engine::Vector2 size, Engine::Color color,
                            const char* sortingLayer, int order) {
  return AddShape(parent, name, center, size, color, sortingLayer, order, kFlatSprite);
}

Engine::SceneObject* AddDisc(Engine::Transform* parent, const std::string& name,
                             Engine::Vector2 center, float radius, Engine::Color color,
                             const char* sortingLayer, int order) {
  return AddShape(parent, name, center, {2 * radius, 2 * radius}, color, sortingLayer, order,
                  kDiscSprite);
}

void FitCamera::Fit() {
  auto* camera = GetComponent<Engine::Camera>();
  if (camera == nullptr) return;
  const float aspect = std::max(camera->Aspect(), 0.01f);
  if (aspect < 1) {
    // The orthographic size is half the visible height, and the width is the height times the
    // aspect. At an aspect of 0.5 a width of 3.8 gives half = 3.8, a view 7.6 high.
    const float half = PortraitWidth / 2 / aspect;
    camera->SetOrthographicSize(half);
    // The camera looks at the middle of the view, 0.5 of the height, so it sits 0.5 - 0.36 = 0.14
    // of the height above the ground: 1.064 for a view 7.6 high. Focus.y plays no part here.
    GetTransform()->SetPosition({Focus.x, GroundY + (0.5f - PortraitGround) * 2 * half, -10});
    return;
  }
  // The larger half height satisfies both extents. A 5.6 by 5.6 view at 16:9 needs 2.8 for its
  // height and 1.575 for its width, so 2.8 is used.
  const float halfHeight = std::max(MinimumView.y / 2, MinimumView.x / 2 / aspect);
  camera->SetOrthographicSize(halfHeight);
  // A tall screen shows more than the lift needs: half of the extra goes to the sky, where the
  // screens' titles sit, and half stays below the stage for the bars.
  const float lift = (halfHeight - MinimumView.y / 2) * 0.5f;
  GetTransform()->SetPosition({Focus.x, Focus.y + lift, -10});
}

void DressStage(Engine::Transform* stage) {
  // The platform's face is each location's floor (order 1), with the lifts' marks over it (2).
  AddBox(stage, "Platform Edge", {0, -0.27f}, {5.4f, 0.08f}, {0.42f, 0.27f, 0.16f},
         SortingLayers::Stage, 3);
  AddBox(stage, "Mat", {0, 0.0f}, {3.2f, 0.04f}, {0.20f, 0.20f, 0.24f}, SortingLayers::Stage, 4);
}

void DressRail(Engine::Transform* rail) {
  const Engine::Color steel{0.78f, 0.80f, 0.84f};
  AddBox(rail, "Top Bar", {0, 0}, {16, 0.06f}, steel, SortingLayers::Crowd, 50);
  AddBox(rail, "Mid Bar", {0, -0.3f}, {16, 0.04f}, steel, SortingLayers::Crowd, 50);
  // Seventeen posts, one per unit, reach both ends of the 16-wide bars. Each is 0.8 high and
  // centred at -0.4, so its top meets the middle of the top bar.
  for (int i = -8; i <= 8; ++i)
    AddBox(rail, "Post", {static_cast<float>(i), -0.4f}, {0.05f, 0.8f}, steel, SortingLayers::Crowd,
           50);
}

void DressBarbell(Engine::SceneObject& barbell) {
  Engine::Transform* t = barbell.GetTransform();
  const Engine::Color steel{0.80f, 0.82f, 0.86f};
  const Engine::Color dark{0.45f, 0.47f, 0.52f};
  AddBox(t, "Bar", {0, 0}, {1.6f, 0.045f}, steel, SortingLayers::Barbell, 0);
  // Mirrors the parts about the bar's middle. The bar ends at 0.8 and the sleeve starts at 0.79,
  // so they overlap slightly, and the collar's higher order draws it over that joint.
  for (float side : {-1.0f, 1.0f}) {
    AddBox(t, "Sleeve", {side * 1.0f, 0}, {0.42f, 0.07f}, steel, SortingLayers::Barbell, 0);
    AddBox(t, "Collar", {side * 0.79f, 0}, {0.05f, 0.12f}, dark, SortingLayers::Barbell, 2);
  }
}

}  // namespace Content
