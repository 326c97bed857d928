#pragma once
/// A material: how a surface or the sky is shaded, or which pixel program a blit runs (see
/// GraphicsDevice::Blit), with the program's named parameters.
///
///   auto* blur = Engine::AssetDatabase::Create<Engine::Material>("Blur");
///   blur->Shader = Engine::Material::kGaussianBlur;
///   blur->SetFloat("Radius", 3);

#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/data_asset.h"
#include "engine/core/field_visitor.h"
#include "engine/core/math.h"

namespace Engine {

class Material : public DataAsset {
 public:
  using DataAsset::DataAsset;

  /// Blit programs. "Over": the source blended over the target by its alpha.
  static constexpr const char* kOver = "Over";
  /// The source's colour times its alpha added to the target's, alpha added too; sums held
  /// at 1.
  static constexpr const char* kPremultipliedAdd = "PremultipliedAdd";
  /// A separable Gaussian blur of the source; parameter "Radius" in texels (default 2): the
  /// kernel reaches that far and its deviation is half of it.
  static constexpr const char* kGaussianBlur = "GaussianBlur";
  /// The source stretched over the target with bilinear filtering, whatever its own filter.
  static constexpr const char* kBilinearScale = "BilinearScale";

  /// The shading the renderer applies: "Unlit", or "SkyGradient" (top to bottom colour); or a
  /// blit program above.
  std::string Shader = "Unlit";
  Color MainColor = Color::White();
  /// Second colour of two-colour shadings, such as the sky's horizon.
  Color SecondColor = Color::White();

  /// A named number of the program.
  struct FloatParameter {
    std::string Name;
    float Value = 0;
    void Serialize(FieldVisitor& v) {
      Field(v, "Name", Name);
      Field(v, "Value", Value);
    }
  };
  std::vector<FloatParameter> Floats;

  /// The parameter's value, or `fallback` when it is not set.
  [[nodiscard]] float GetFloat(std::string_view name, float fallback = 0) const {
    for (const FloatParameter& p : Floats)
      if (p.Name == name) return p.Value;
    return fallback;
  }
  void SetFloat(std::string_view name, float value) {
    for (FloatParameter& p : Floats)
      if (p.Name == name) {
        p.Value = value;
        return;
      }
    Floats.push_back({std::string(name), value});
  }

  void Serialize(FieldVisitor& v) override {
    Field(v, "Shader", Shader);
    Field(v, "MainColor", MainColor);
    Field(v, "SecondColor", SecondColor);
    Field(v, "Floats", Floats);
  }
};

}  // namespace Engine
