#pragma once
/// Skinned mesh renderers: draw a mesh bent by a skeleton. Each vertex follows its bones' present
/// placement times their bind poses, mixed by its bone weights (linear blend skinning). Several
/// skins, each with its own mesh, can share one animated rig by taking the same bone list.
///
///   auto* skin = body->AddComponent<Engine::SkinnedMeshRenderer>();
///   skin->SetSharedMesh(torsoMesh);
///   skin->SetBones({hips, chest});
///   skin->BindToCurrentPose();      // the mesh sits where it is drawn now
///   skin->BakeMesh(worldVertices);  // after the rig moves: where to draw each vertex

#include <cstdint>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/transform.h"
#include "engine/graphics/material.h"
#include "engine/graphics/mesh.h"
#include "engine/graphics/renderer.h"

namespace Engine {

class SkinnedMeshRenderer : public Renderer {
 public:
  /// The mesh drawn; shared with every renderer that uses it.
  [[nodiscard]] Mesh* SharedMesh() const { return mesh_.Get(); }
  void SetSharedMesh(Mesh* mesh) { mesh_ = mesh; }

  /// The skeleton's transforms in the order the mesh's bone indices and bind poses use.
  /// Empty entries (unbound or destroyed bones) are left out of their vertices' weights.
  [[nodiscard]] const std::vector<Ref<Transform>>& Bones() const { return bones_; }
  void SetBones(std::vector<Ref<Transform>> bones) { bones_ = std::move(bones); }
  /// The top of the skeleton: where bone lookups by name start. It does not move vertices.
  [[nodiscard]] Transform* RootBone() const { return rootBone_.Get(); }
  void SetRootBone(Transform* root) { rootBone_ = root; }

  [[nodiscard]] Material* SharedMaterial() const { return material_.Get(); }
  void SetSharedMaterial(Material* material) { material_ = material; }
  /// Multiplies the material's and the mesh's colours.
  [[nodiscard]] Color Tint() const { return tint_; }
  void SetTint(Color tint) { tint_ = tint; }

  /// Fills `worldVertices` with every vertex of the mesh in world space, as the bones stand
  /// now. Vertices without a live weighted bone (and meshes without weights) move rigidly with
  /// this renderer's transform. Without a mesh the list comes back empty. Reuses the list's
  /// and the renderer's storage, so baking every frame allocates nothing.
  void BakeMesh(std::vector<Vector3>& worldVertices) const;
  /// Writes the shared mesh's bind poses so that the bones' present placement draws it
  /// unbent, exactly where this renderer's transform puts it. Every renderer sharing the mesh
  /// sees the new bind poses. Does nothing without a mesh.
  void BindToCurrentPose();

  /// Draws the baked mesh: per-vertex colours times the material's main colour and the tint.
  void Draw(DrawContext& context) override;
  void Serialize(FieldVisitor& v) override;

 private:
  Ref<Mesh> mesh_;
  Ref<Material> material_;
  std::vector<Ref<Transform>> bones_;
  Ref<Transform> rootBone_;
  Color tint_ = Color::White();
  // Per bone: its placement times its bind pose, refreshed by each bake.
  mutable std::vector<Matrix4x4> skin_;
  mutable std::vector<bool> boneLive_;
};

}  // namespace Engine
