#pragma once
// Building blocks for the drawing tests: a small rendered headless run whose camera maps one
// world unit to ten pixels, flat-coloured sprites, and pixel counting.

#include <gtest/gtest.h>

#include <string>

#include "engine/assets/asset_database.h"
#include "engine/backend/headless_runner.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/graphics.h"
#include "engine/graphics/raster.h"
#include "engine/graphics/sprite.h"
#include "engine/graphics/sprite_renderer.h"

namespace test {

inline constexpr int kFrameWidth = 160;
inline constexpr int kFrameHeight = 90;
/// Pixels per world unit of `RenderScene`'s camera: 90 rows show 9 units.
inline constexpr float kPixelsPerUnit = 10;

/// A headless run that renders a 160×90 frame per step through a camera at the origin that
/// clears to black. World (0, 0) is the corner between pixels 79/80 and 44/45.
class RenderScene : public ::testing::Test {
 protected:
  Engine::Camera* MakeCamera(const std::string& name = "Main Camera") {
    Engine::SceneObject* object = Engine::SceneObject::Create(name);
    object->SetTag("MainCamera");
    auto* made = object->AddComponent<Engine::Camera>();
    made->SetOrthographicSize(4.5f);
    made->SetClearFlags(Engine::CameraClearFlags::SolidColor);
    made->SetBackgroundColor(Engine::Color::Black());
    return made;
  }

  /// A flat sprite of `size` world units centred on `position`.
  Engine::SpriteRenderer* MakeSprite(const std::string& name, Engine::Color color,
                                     Engine::Vector2 position, Engine::Vector2 size = {1, 1}) {
    auto* sprite = Engine::AssetDatabase::Create<Engine::Sprite>(name + " sprite");
    sprite->Size = size;
    sprite->Tint = color;
    Engine::SceneObject* object = Engine::SceneObject::Create(name);
    object->GetTransform()->SetPosition(position);
    auto* renderer = object->AddComponent<Engine::SpriteRenderer>();
    renderer->SetSprite(sprite);
    return renderer;
  }

  const Engine::PixelTarget& Render() {
    runner.Step();
    return Engine::Graphics::LastFrame();
  }

  Engine::HeadlessRunner runner{
      Engine::HeadlessOptions{.render = true, .width = kFrameWidth, .height = kFrameHeight}};
  Engine::Scene* scene = runner.CreateScene();
  Engine::Camera* camera = MakeCamera();
};

/// The packed form of a colour, for exact pixel comparisons.
inline uint32_t Packed(Engine::Color color) { return Engine::PackColor(color); }

inline uint32_t PixelAt(const Engine::PixelTarget& target, int x, int y) {
  return target.Pixels()[static_cast<std::size_t>(y) * static_cast<std::size_t>(target.Width()) +
                         static_cast<std::size_t>(x)];
}

/// The smallest rectangle holding every pixel of `color`: {x0, y0, x1, y1}, half-open; all
/// zero when there is none.
struct PixelBox {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  int count = 0;  // pixels of the colour inside
  friend bool operator==(const PixelBox&, const PixelBox&) = default;
};

inline PixelBox BoxOf(const Engine::PixelTarget& target, Engine::Color color) {
  const uint32_t wanted = Packed(color);
  PixelBox box{target.Width(), target.Height(), 0, 0, 0};
  for (int y = 0; y < target.Height(); ++y)
    for (int x = 0; x < target.Width(); ++x) {
      if (PixelAt(target, x, y) != wanted) continue;
      box.x0 = std::min(box.x0, x);
      box.y0 = std::min(box.y0, y);
      box.x1 = std::max(box.x1, x + 1);
      box.y1 = std::max(box.y1, y + 1);
      ++box.count;
    }
  if (box.count == 0) return {};
  return box;
}

inline std::ostream& operator<<(std::ostream& out, const PixelBox& box) {
  return out << "[" << box.x0 << "," << box.y0 << " .. " << box.x1 << "," << box.y1 << ") x"
             << box.count;
}

}  // namespace test
