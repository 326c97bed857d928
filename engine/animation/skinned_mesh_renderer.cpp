/*
 * Deforms a shared mesh by its bones on the CPU and draws the result as triangles. Draw calls
 * BakeMesh for world positions, then converts them to pixels and lights the vertex colours.
 * BindToCurrentPose writes the bind poses that BakeMesh multiplies by the bones' present matrices,
 * so bone order must match in both.
 */
#include "engine/animation/skinned_mesh_renderer.h"

#include "engine/core/field_visitor.h"
#include "engine/graphics/draw_context.h"

namespace Engine {

void SkinnedMeshRenderer::BakeMesh(std::vector<Vector3>& worldVertices) const {
  worldVertices.clear();
  const Mesh* mesh = mesh_.Get();
  if (mesh == nullptr) return;

  const std::size_t boneCount = bones_.size();
  skin_.resize(boneCount);
  boneLive_.resize(boneCount);
  for (std::size_t i = 0; i < boneCount; ++i) {
    const Transform* bone = bones_[i].Get();
    // A missing bone's matrix is left stale, so this flag must be checked before skin_ is read.
    boneLive_[i] = bone != nullptr;
    if (bone == nullptr) continue;
    // A bone beyond the bind pose list is treated as having an identity bind pose.
    skin_[i] = i < mesh->BindPoses.size() ? bone->LocalToWorldMatrix() * mesh->BindPoses[i]
                                          : bone->LocalToWorldMatrix();
  }

  const Transform* own = GetTransform();
  const Matrix4x4 rigid = own != nullptr ? own->LocalToWorldMatrix() : Matrix4x4{};
  const std::size_t count = mesh->Vertices.size();
  worldVertices.resize(count);
  for (std::size_t v = 0; v < count; ++v) {
    const Vector3 p = mesh->Vertices[v];
    if (v < mesh->BoneWeights.size()) {
      const BoneWeight& influence = mesh->BoneWeights[v];
      Vector3 sum;
      float total = 0;
      for (std::size_t k = 0; k < influence.weight.size(); ++k) {
        const float w = influence.weight[k];
        const int32_t bone = influence.boneIndex[k];
        if (!(w > 0) || bone < 0 || static_cast<std::size_t>(bone) >= boneCount ||
            !boneLive_[static_cast<std::size_t>(bone)])
          continue;
        sum += skin_[static_cast<std::size_t>(bone)].MultiplyPoint(p) * w;
        total += w;
      }
      // Dividing by the weights found keeps a vertex whole when one of its bones is gone.
      if (total > 0) {
        // With weights 0.6 and 0.4 and the second bone gone, the sum is 0.6 of the position;
        // dividing by 0.6 restores it. Otherwise the vertex would be pulled towards the world
        // origin.
        worldVertices[v] = sum / total;
        continue;
      }
    }
    worldVertices[v] = rigid.MultiplyPoint(p);
  }
}

void SkinnedMeshRenderer::BindToCurrentPose() {
  Mesh* mesh = mesh_.Get();
  if (mesh == nullptr) return;
  const Transform* own = GetTransform();
  const Matrix4x4 meshToWorld = own != nullptr ? own->LocalToWorldMatrix() : Matrix4x4{};
  // Only ever grown, because another renderer sharing the mesh may use more bones.
  if (mesh->BindPoses.size() < bones_.size()) mesh->BindPoses.resize(bones_.size());
  for (std::size_t i = 0; i < bones_.size(); ++i) {
    // When baked in this same pose, the bone's matrix cancels its inverse and leaves meshToWorld.
    // Missing bones keep their existing entry.
    if (const Transform* bone = bones_[i].Get())
      mesh->BindPoses[i] = bone->WorldToLocalMatrix() * meshToWorld;
  }
}

void SkinnedMeshRenderer::Draw(DrawContext& context) {
  const Mesh* mesh = mesh_.Get();
  if (mesh == nullptr || mesh->Triangles.empty()) return;
  BakeMesh(context.worldPoints);
  const Material* material = material_.Get();
  const Color base = (material != nullptr ? material->MainColor : Color::White()) * tint_;
  const std::size_t count = context.worldPoints.size();
  context.vertices.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    // Vertices without a colour of their own count as white, leaving material and tint unchanged.
    const Color own = i < mesh->Colors.size() ? mesh->Colors[i] : Color::White();
    context.vertices[i] = {context.ToPixels(context.worldPoints[i]), {}, context.Lit(own * base)};
  }
  // Negative indices become out of range, which the rasterizer skips.
  context.indices.assign(mesh->Triangles.begin(), mesh->Triangles.end());
  context.Target().DrawTriangles(context.vertices, context.indices, nullptr);
}

void SkinnedMeshRenderer::Serialize(FieldVisitor& v) {
  Renderer::Serialize(v);
  Field(v, "sharedMesh", mesh_);
  Field(v, "sharedMaterial", material_);
  Field(v, "bones", bones_);
  Field(v, "rootBone", rootBone_);
  Field(v, "tint", tint_);
}

}  // namespace Engine
