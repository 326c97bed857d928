/*
 * Makes sprites from part of a texture and works out that part in texels and as texture
 * coordinates. PixelRect and UvRect both take an empty TextureRect to mean the whole texture.
 */
#include "engine/graphics/sprite.h"

#include <utility>

#include "engine/assets/asset_database.h"

namespace Engine {

Sprite* Sprite::Create(Texture2D* texture, Rect rect, Vector2 pivot, float pixelsPerUnit,
                       std::string name) {
  auto* sprite = AssetDatabase::Create<Sprite>(std::move(name));
  sprite->Texture = texture;
  sprite->TextureRect = rect;
  sprite->Pivot = pivot;
  const float perUnit = pixelsPerUnit > 0 ? pixelsPerUnit : 1;
  // A 32x16 texel rectangle at 16 texels per unit is 2x1 units.
  sprite->Size = {rect.width / perUnit, rect.height / perUnit};
  return sprite;
}

Rect Sprite::PixelRect() const {
  if (TextureRect.width > 0 && TextureRect.height > 0) return TextureRect;
  const Texture2D* texture = Texture.Get();
  if (texture == nullptr) return {};
  return {0, 0, static_cast<float>(texture->Width()), static_cast<float>(texture->Height())};
}

void Sprite::UvRect(Vector2& uvMin, Vector2& uvMax) const {
  uvMin = {0, 0};
  uvMax = {1, 1};
  const Texture2D* texture = Texture.Get();
  // Leaving early keeps the full 0..1 range and avoids dividing by a zero size.
  if (texture == nullptr || texture->Width() <= 0 || texture->Height() <= 0 ||
      !(TextureRect.width > 0 && TextureRect.height > 0))
    return;
  const float w = static_cast<float>(texture->Width()), h = static_cast<float>(texture->Height());
  // Texel rows count up from the bottom; texture coordinates count down from the top.
  uvMin = {TextureRect.x / w, 1 - (TextureRect.y + TextureRect.height) / h};
  // For texels {0, 0, 16, 16} of a 64x64 texture, uvMin is (0, 0.75) and uvMax is (0.25, 1).
  uvMax = {(TextureRect.x + TextureRect.width) / w, 1 - TextureRect.y / h};
}

}  // namespace Engine
