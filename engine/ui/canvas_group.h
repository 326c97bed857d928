#pragma once
/// A canvas group: fades and blocks a UI subtree as one. Nested groups multiply their alphas
/// unless a group ignores its parents.

#include "engine/core/component.h"

namespace Engine {

class CanvasGroup : public Component {
 public:
  /// Opacity of everything below, from 0 to 1 (clamped).
  [[nodiscard]] float Alpha() const { return alpha_; }
  void SetAlpha(float alpha);
  /// Whether the elements below react to input.
  [[nodiscard]] bool Interactable() const { return interactable_; }
  void SetInteractable(bool value) { interactable_ = value; }
  /// Whether the elements below can be hit by pointer raycasts.
  [[nodiscard]] bool BlocksRaycasts() const { return blocksRaycasts_; }
  void SetBlocksRaycasts(bool value) { blocksRaycasts_ = value; }
  [[nodiscard]] bool IgnoreParentGroups() const { return ignoreParentGroups_; }
  void SetIgnoreParentGroups(bool value) { ignoreParentGroups_ = value; }

  /// The alpha that the groups on `object` and its ancestors give it.
  [[nodiscard]] static float GroupAlpha(const SceneObject& object);
  /// No group on `object` or above it makes it non-interactable.
  [[nodiscard]] static bool GroupsAllowInteraction(const SceneObject& object);
  /// No group on `object` or above it lets raycasts pass through it.
  [[nodiscard]] static bool GroupsBlockRaycasts(const SceneObject& object);

  void Serialize(FieldVisitor& v) override;

 private:
  float alpha_ = 1;
  bool interactable_ = true;
  bool blocksRaycasts_ = true;
  bool ignoreParentGroups_ = false;
};

}  // namespace Engine
