#pragma once
/// A sprite: a picture drawn by sprite renderers and UI images.
///
///   // The lower-left 16x16 texels of an atlas, one unit wide, turning about its centre.
///   Engine::Sprite* tile = Engine::Sprite::Create(atlas, {0, 0, 16, 16}, {0.5f, 0.5f}, 16);

#include <string>

#include "engine/assets/data_asset.h"
#include "engine/core/field_visitor.h"
#include "engine/core/math.h"
#include "engine/graphics/texture2d.h"

namespace Engine {

class Sprite : public DataAsset {
 public:
  using DataAsset::DataAsset;

  /// Size in world units at scale 1.
  Vector2 Size{1, 1};
  /// The point the sprite turns about, from (0, 0) bottom left to (1, 1) top right.
  Vector2 Pivot{0.5f, 0.5f};
  /// Flat colour of a generated picture, drawn when there is no texture.
  Color Tint = Color::White();
  /// The picture, stretched over the sprite's size; empty for the flat tint.
  Ref<Texture2D> Texture;
  /// The part of the texture shown, in texels counted from its lower-left corner; an empty
  /// rectangle shows all of it.
  Rect TextureRect;

  /// A new sprite (an asset of the run) showing `rect` of `texture`, `pixelsPerUnit` texels to
  /// a world unit; destroy it with Engine::Destroy when done.
  static Sprite* Create(Texture2D* texture, Rect rect, Vector2 pivot, float pixelsPerUnit,
                        std::string name = "Sprite");

  /// The rectangle in texels: `TextureRect`, or the whole texture when that is empty.
  [[nodiscard]] Rect PixelRect() const;
  /// The shown part as texture coordinates from the top left (0, 0) to the bottom right
  /// (1, 1), as drawing takes them.
  void UvRect(Vector2& uvMin, Vector2& uvMax) const;

  void Serialize(FieldVisitor& v) override {
    Field(v, "Size", Size);
    Field(v, "Pivot", Pivot);
    Field(v, "Tint", Tint);
    Field(v, "Texture", Texture);
    Field(v, "TextureRect", TextureRect);
  }
};

}  // namespace Engine
