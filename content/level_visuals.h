#pragma once
/// The level's look, drawn from flat shapes: sorting layers, the stage, the barbell and its
/// plates, each location's scenery, and a camera that frames the lift on any screen.

#include <string>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/scene_object.h"

namespace Content {

/// Drawing layers, back to front.
namespace SortingLayers {
inline constexpr const char* Background = "Background";
inline constexpr const char* Crowd = "Crowd";
inline constexpr const char* Stage = "Stage";
inline constexpr const char* Characters = "Characters";
inline constexpr const char* Barbell = "Barbell";
inline constexpr const char* Effects = "Effects";
}  // namespace SortingLayers

/// Defines the sorting layers in drawing order and makes the flat sprites. Idempotent.
void DefineLevelLook();

/// A flat rectangle `size` wide and high centred on `center` (local to `parent`).
Engine::SceneObject* AddBox(Engine::Transform* parent, const std::string& name,
                            Engine::Vector2 center, Engine::Vector2 size, Engine::Color color,
                            const char* sortingLayer, int order = 0);
/// A flat disc of `radius` centred on `center`.
Engine::SceneObject* AddDisc(Engine::Transform* parent, const std::string& name,
                             Engine::Vector2 center, float radius, Engine::Color color,
                             const char* sortingLayer, int order = 0);

/// Keeps a world rectangle around `Focus` in view on a wide screen (the orthographic size grows
/// until both the width and the height fit), and frames the lift larger on an upright one.
class FitCamera : public Engine::Component {
 public:
  Engine::Vector2 Focus{0, 1.0f};
  /// The world extent that must stay visible.
  Engine::Vector2 MinimumView{5.6f, 5.6f};
  /// On an upright screen the lift fills this world width, with the ground at `PortraitGround`
  /// of the height from the bottom: below it the bars and the result cards, above it the lift
  /// and the titles.
  float PortraitWidth = 3.8f;
  float PortraitGround = 0.36f;
  float GroundY = 0;

  void Start() override { Fit(); }
  void LateUpdate() override { Fit(); }

 private:
  void Fit();
};

/// Puts the shapes on the stage, the rail, the barbell and the plate and scenery templates.
void DressStage(Engine::Transform* stage);
void DressBarbell(Engine::SceneObject& barbell);
void DressRail(Engine::Transform* rail);

}  // namespace Content
