#pragma once
/// The 2D global light: one colour that tints everything the cameras draw.

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace Engine {

class GlobalLight2D : public Component {
 public:
  [[nodiscard]] Engine::Color Color() const { return color_; }
  void SetColor(Engine::Color color) { color_ = color; }
  [[nodiscard]] float Intensity() const { return intensity_; }
  /// Negative intensities are clamped to 0.
  void SetIntensity(float intensity);

  /// The tint for the renderer: the colour's red, green and blue times the intensity (alpha as
  /// the colour's) of the enabled global light; of several, the one enabled last; with none,
  /// white.
  [[nodiscard]] static Engine::Color SceneTint();

  void OnEnable() override;
  void OnDisable() override;
  void Serialize(FieldVisitor& v) override;

 private:
  Engine::Color color_ = Engine::Color::White();
  float intensity_ = 1;
};

}  // namespace Engine
