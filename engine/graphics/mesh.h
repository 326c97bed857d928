#pragma once
/// Meshes: triangles over a list of vertices, with per-vertex colours and the bone weights and
/// bind poses that let a skinned mesh renderer bend them with a skeleton.
///
///   Engine::Mesh* arm = Engine::AssetDatabase::Create<Engine::Mesh>("Arm");
///   arm->AddStrip({0, 0}, {2, 0}, 0.4f, 4, /*fromBone*/ 0, /*toBone*/ 1);  // bends at the elbow

#include <array>
#include <cstdint>
#include <vector>

#include "engine/assets/data_asset.h"
#include "engine/core/math.h"

namespace Engine {

/// The bones that move one vertex, up to four, and how much each counts. Unused slots have
/// weight 0; the renderer divides by the weights' sum.
struct BoneWeight {
  std::array<int32_t, 4> boneIndex{};
  std::array<float, 4> weight{};

  /// The whole vertex on one bone.
  [[nodiscard]] static BoneWeight Single(int32_t bone);
  /// Shared by two bones, `toSecond` (0..1) of it going to the second.
  [[nodiscard]] static BoneWeight Blend(int32_t first, int32_t second, float toSecond);
  void Serialize(FieldVisitor& v);
};

class Mesh : public DataAsset {
 public:
  using DataAsset::DataAsset;

  /// Positions in the mesh's own space: the space of the renderer that draws it at binding.
  std::vector<Vector3> Vertices;
  /// Three vertex indices per triangle, anticlockwise.
  std::vector<int32_t> Triangles;
  /// One per vertex, or empty for the renderer's tint alone.
  std::vector<Color> Colors;
  /// One per vertex, or empty for a mesh that moves rigidly with its renderer.
  std::vector<BoneWeight> BoneWeights;
  /// Per bone: from the mesh's space into the bone's own space as it was at binding (the
  /// inverse of the bone's placement then). Missing ones count as identity.
  std::vector<Matrix4x4> BindPoses;

  [[nodiscard]] int32_t VertexCount() const { return static_cast<int32_t>(Vertices.size()); }
  /// Removes the geometry, colours and weights; the bind poses stay with the skeleton.
  void Clear();

  /// Appends a `size` rectangle centred on `center`, every vertex fully on `bone`; returns the
  /// index of its first vertex.
  int32_t AddQuad(Vector2 center, Vector2 size, int32_t bone, Color color = Color::White());
  /// Appends a strip `thickness` wide from `from` to `to`, cut into `segments` quads: a 2D
  /// limb. Its weights move evenly from `fromBone` at the start to `toBone` at the end, so it
  /// bends smoothly where the bones meet (pass the same bone twice for a rigid limb). Returns
  /// the index of its first vertex; throws std::out_of_range for fewer than one segment or a
  /// strip of no length.
  int32_t AddStrip(Vector2 from, Vector2 to, float thickness, int32_t segments, int32_t fromBone,
                   int32_t toBone, Color color = Color::White());

  void Serialize(FieldVisitor& v) override;
};

}  // namespace Engine
