/*
 * Turns a sprite, a transform and a color into one quad for the draw context. Drawing, the world
 * bounds and the opaque-row query each rebuild the same local rectangle from the sprite's pivot
 * and size, so a change to that rectangle must be made in all three. Without a sprite or a
 * transform nothing is drawn and both queries return false.
 */
#include "engine/graphics/sprite_renderer.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/field_visitor.h"
#include "engine/core/transform.h"
#include "engine/graphics/draw_context.h"

namespace Engine {

void SpriteRenderer::Draw(DrawContext& context) {
  const Engine::Sprite* sprite = sprite_.Get();
  const Transform* transform = GetTransform();
  if (sprite == nullptr || transform == nullptr) return;
  // The pivot is a fraction of the size and lands on the local origin: size (2, 4) with pivot
  // (0.5, 0) gives min (-1, 0) and max (1, 4).
  const Vector2 min{-sprite->Pivot.x * sprite->Size.x, -sprite->Pivot.y * sprite->Size.y};
  const Vector2 max = min + sprite->Size;
  const Texture2D* texture = sprite->Texture.Get();
  Vector2 uvMin, uvMax;
  sprite->UvRect(uvMin, uvMax);
  // Flips swap texture coordinates, not corners, so the rectangle and the bounds stay put even
  // when the pivot is off center.
  if (flipX_) std::swap(uvMin.x, uvMax.x);
  if (flipY_) std::swap(uvMin.y, uvMax.y);
  const Engine::Color color = texture != nullptr ? color_ : sprite->Tint * color_;
  context.DrawQuad(transform->LocalToWorldMatrix(), min, max, texture, uvMin, uvMax, color);
}

bool SpriteRenderer::WorldBounds(Vector2& min, Vector2& max) const {
  const Engine::Sprite* sprite = sprite_.Get();
  const Transform* transform = GetTransform();
  if (sprite == nullptr || transform == nullptr) return false;
  const Vector2 low{-sprite->Pivot.x * sprite->Size.x, -sprite->Pivot.y * sprite->Size.y};
  const Vector2 high = low + sprite->Size;
  const Matrix4x4& toWorld = transform->LocalToWorldMatrix();
  const Vector3 corners[4] = {
      toWorld.MultiplyPoint({low.x, low.y}), toWorld.MultiplyPoint({high.x, low.y}),
      toWorld.MultiplyPoint({high.x, high.y}), toWorld.MultiplyPoint({low.x, high.y})};
  // Rotation can make any corner the extreme one, so all four are folded in: a centered unit
  // square turned 45 degrees spans about -0.707 to 0.707.
  min = max = corners[0].XY();
  for (const Vector3& corner : corners) {
    min = {std::min(min.x, corner.x), std::min(min.y, corner.y)};
    max = {std::max(max.x, corner.x), std::max(max.y, corner.y)};
  }
  // An infinite extent returns false after min and max were already written, so callers must test
  // the result before using them.
  return std::isfinite(min.x) && std::isfinite(min.y) && std::isfinite(max.x) &&
         std::isfinite(max.y);
}

bool SpriteRenderer::OpaqueRows(const DrawContext& context, int& rowBegin, int& rowEnd) const {
  const Engine::Sprite* sprite = sprite_.Get();
  const Transform* transform = GetTransform();
  // Texel alpha is not examined here, so a textured sprite never claims opaque rows; only
  // flat-colored ones go on to the context.
  if (sprite == nullptr || transform == nullptr || sprite->Texture) return false;
  const Vector2 min{-sprite->Pivot.x * sprite->Size.x, -sprite->Pivot.y * sprite->Size.y};
  return context.OpaqueRows(transform->LocalToWorldMatrix(), min, min + sprite->Size,
                            sprite->Tint * color_, rowBegin, rowEnd);
}

void SpriteRenderer::Serialize(FieldVisitor& v) {
  Renderer::Serialize(v);
  Field(v, "sprite", sprite_);
  Field(v, "color", color_);
  Field(v, "flipX", flipX_);
  Field(v, "flipY", flipY_);
}

}  // namespace Engine
