#include "engine/graphics/sprite_renderer.h"

#include <utility>

#include "engine/core/transform.h"
#include "engine/graphics/draw_context.h"
#include "engine/serialization/field_visitor.h"

namespace Engine {

void SpriteRenderer::Draw(DrawContext& context) {
  const Engine::Sprite* sprite = sprite_.Get();
  const Transform* transform = GetTransform();
  if (sprite == nullptr || transform == nullptr) return;
  const Vector2 min{-sprite->Pivot.x * sprite->Size.x, -sprite->Pivot.y * sprite->Size.y};
  const Vector2 max = min + sprite->Size;
  const Texture2D* texture = sprite->Texture.Get();
  Vector2 uvMin, uvMax;
  sprite->UvRect(uvMin, uvMax);
  if (flipX_) std::swap(uvMin.x, uvMax.x);
  if (flipY_) std::swap(uvMin.y, uvMax.y);
  const Engine::Color color = texture != nullptr ? color_ : sprite->Tint * color_;
  context.DrawQuad(transform->LocalToWorldMatrix(), min, max, texture, uvMin, uvMax, color);
}

void SpriteRenderer::Serialize(FieldVisitor& v) {
  Renderer::Serialize(v);
  Field(v, "sprite", sprite_);
  Field(v, "color", color_);
  Field(v, "flipX", flipX_);
  Field(v, "flipY", flipY_);
}

}  // namespace Engine
