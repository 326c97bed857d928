#pragma once
/// `CrowdMan`: one spectator. Gets a random look, plays random idle variants and reacts with a
/// random upset variant when the level is lost.

#include <vector>

#include "Corvane/ranges.h"
#include "engine/animation/animator.h"
#include "engine/animation/skinned_mesh_renderer.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/graphics/material.h"

namespace TheGame {

class CrowdMan : public Engine::Component {
 public:
  /// Idle variant numbers to pick from, maximum excluded.
  Corvane::IntRange IdleVariants;
  /// Upset variant numbers to pick from, maximum excluded.
  Corvane::IntRange UpsetVariants;
  Engine::Ref<Engine::SkinnedMeshRenderer> PaintMesh;
  std::vector<Engine::Ref<Engine::Material>> PossibleMaterials;
  Engine::Ref<Engine::Animator> CachedAnimator;

  /// Sets "IdleVariant" to a random idle variant, then the trigger "NewIdle".
  void NewIdle();
  /// Sets "UpsetVariant" to a random upset variant, then the trigger "NewUpset".
  void NewUpset();

  void Awake() override;
  /// Reacts to the gameplay manager's defeat from now on, then starts idling.
  void Start() override;
  void Reset() override;
  bool OnAnimationEvent(const std::string& method) override;
  void Serialize(Engine::FieldVisitor& v) override;

 private:
  [[nodiscard]] Engine::Animator& Animator() const;
};

}  // namespace TheGame
