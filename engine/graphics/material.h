#pragma once
/// A material: how a surface or the sky is shaded.

#include <string>

#include "engine/assets/data_asset.h"
#include "engine/core/math.h"
#include "engine/serialization/field_visitor.h"

namespace Engine {

class Material : public DataAsset {
 public:
  using DataAsset::DataAsset;

  /// The shading the renderer applies: "Unlit", or "SkyGradient" (top to bottom colour).
  std::string Shader = "Unlit";
  Color MainColor = Color::White();
  /// Second colour of two-colour shadings, such as the sky's horizon.
  Color SecondColor = Color::White();

  void Serialize(FieldVisitor& v) override {
    Field(v, "Shader", Shader);
    Field(v, "MainColor", MainColor);
    Field(v, "SecondColor", SecondColor);
  }
};

}  // namespace Engine
