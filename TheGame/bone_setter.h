#pragma once
/// `BoneSetter`: binds a skinned mesh to a skeleton found by bone names, so several skins can
/// share one animated rig.

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"

namespace TheGame {

class BoneSetter : public Engine::Component {
 public:
  /// Records the names of the renderer's present bones, in order (authoring step).
  void GetBoneNames();
  /// Finds each recorded name under the skeleton root (the root included) and gives the bones
  /// and the root to the renderer; a name without a match leaves its bone empty.
  void SetBones();

  [[nodiscard]] Engine::Transform* SkeletonRoot() const { return skeletonRoot.Get(); }
  void SetSkeletonRoot(Engine::Transform* root) { skeletonRoot = root; }
  [[nodiscard]] const std::vector<std::string>& BoneNames() const { return boneNames; }
  void SetBoneNames(std::vector<std::string> names) { boneNames = std::move(names); }
  [[nodiscard]] const std::vector<Engine::Ref<Engine::Transform>>& Bones() const { return bones; }

  /// Binds once, at creation.
  void Awake() override { SetBones(); }
  void Serialize(Engine::FieldVisitor& v) override;

 private:
  Engine::Ref<Engine::Transform> skeletonRoot;
  std::vector<std::string> boneNames;
  std::vector<Engine::Ref<Engine::Transform>> bones;
};

}  // namespace TheGame
