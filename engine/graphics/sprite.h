#pragma once
/// A sprite: a picture drawn by sprite renderers and UI images.

#include "engine/assets/data_asset.h"
#include "engine/core/math.h"
#include "engine/graphics/texture2d.h"
#include "engine/serialization/field_visitor.h"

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

  void Serialize(FieldVisitor& v) override {
    Field(v, "Size", Size);
    Field(v, "Pivot", Pivot);
    Field(v, "Tint", Tint);
    Field(v, "Texture", Texture);
  }
};

}  // namespace Engine
