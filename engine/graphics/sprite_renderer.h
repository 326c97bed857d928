#pragma once
/// Sprite renderers: draw a sprite at their object's place, turned and scaled with it.
///
///   auto* crate = Engine::SceneObject::Create("Crate")->AddComponent<Engine::SpriteRenderer>();
///   crate->SetSprite(crateSprite);     // Size x transform scale, about the sprite's pivot
///   crate->SetColor({1, 1, 1, 0.5f});  // multiplies the picture

#include "engine/core/math.h"
#include "engine/graphics/renderer.h"
#include "engine/graphics/sprite.h"

namespace Engine {

class SpriteRenderer : public Renderer {
 public:
  /// Nothing draws without a sprite.
  [[nodiscard]] Engine::Sprite* Sprite() const { return sprite_.Get(); }
  void SetSprite(Engine::Sprite* sprite) { sprite_ = sprite; }
  /// Multiplies the sprite's texture, or its flat tint.
  [[nodiscard]] Engine::Color Color() const { return color_; }
  void SetColor(Engine::Color color) { color_ = color; }
  /// Mirrors the picture left to right within the sprite's rectangle.
  [[nodiscard]] bool FlipX() const { return flipX_; }
  void SetFlipX(bool flip) { flipX_ = flip; }
  /// Mirrors the picture top to bottom.
  [[nodiscard]] bool FlipY() const { return flipY_; }
  void SetFlipY(bool flip) { flipY_ = flip; }

  void Draw(DrawContext& context) override;
  [[nodiscard]] bool WorldBounds(Vector2& min, Vector2& max) const override;
  [[nodiscard]] bool OpaqueRows(const DrawContext& context, int& rowBegin,
                                int& rowEnd) const override;
  void Serialize(FieldVisitor& v) override;

 private:
  Ref<Engine::Sprite> sprite_;
  Engine::Color color_ = Engine::Color::White();
  bool flipX_ = false;
  bool flipY_ = false;
};

}  // namespace Engine
