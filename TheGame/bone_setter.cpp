/*
 * Rebinds a skinned mesh to another skeleton by name. One method records the names of the
 * renderer's bones; the other looks each up below the root and hands the matches back in the
 * recorded order.
 */
#include "TheGame/bone_setter.h"

#include "Corvane/extension_methods.h"
#include "engine/animation/skinned_mesh_renderer.h"
#include "engine/core/field_visitor.h"
#include "engine/core/log.h"

namespace TheGame {

void BoneSetter::GetBoneNames() {
  const auto* renderer = GetComponent<Engine::SkinnedMeshRenderer>();
  if (renderer == nullptr) return;
  std::vector<std::string> names;
  names.reserve(renderer->Bones().size());
  for (const auto& bone : renderer->Bones()) {
    const Engine::Transform* t = bone.Get();
    // A missing bone still adds an empty name, so index i here stays bone i of the mesh.
    names.push_back(t ? t->Name() : std::string());
  }
  boneNames = std::move(names);
}

void BoneSetter::SetBones() {
  Engine::Transform* root = skeletonRoot.Get();
  if (root == nullptr) {
    Engine::Log::Error("Root object is not set!");
    return;
  }
  std::vector<Engine::Ref<Engine::Transform>> found(boneNames.size());
  for (std::size_t i = 0; i < boneNames.size(); ++i)
    found[i] = Corvane::ExtensionMethods::FindInChildren(root, boneNames[i]);
  // Copied before the move below, which gives the list itself to the renderer.
  bones = found;
  if (auto* renderer = GetComponent<Engine::SkinnedMeshRenderer>()) {
    renderer->SetBones(std::move(found));
    renderer->SetRootBone(root);
  }
}

void BoneSetter::Serialize(Engine::FieldVisitor& v) {
  Engine::Field(v, "skeletonRoot", skeletonRoot);
  Engine::Field(v, "boneNames", boneNames);
  Engine::Field(v, "bones", bones);
}

}  // namespace TheGame
