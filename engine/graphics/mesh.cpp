/*
 * Builds strip geometry for skinned meshes and passes it through a FieldVisitor for reading or
 * writing. AddQuad is a one-segment AddStrip, which takes each vertex's weights from
 * BoneWeight::Blend. Vertices, Colors and BoneWeights run in parallel, so AddStrip pads colours
 * and weights that are too short before appending.
 */
#include "engine/graphics/mesh.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "engine/core/field_visitor.h"

namespace Engine {

BoneWeight BoneWeight::Single(int32_t bone) {
  BoneWeight w;
  w.boneIndex[0] = bone;
  w.weight[0] = 1;
  return w;
}

BoneWeight BoneWeight::Blend(int32_t first, int32_t second, float toSecond) {
  // One slot takes the full weight, so a bone is not listed twice: Blend(3, 3, 0.25) is bone 3 at
  // weight 1.
  if (first == second) return Single(first);
  const float t = Mathf::Clamp01(toSecond);
  BoneWeight w;
  w.boneIndex[0] = first;
  w.weight[0] = 1 - t;
  w.boneIndex[1] = second;
  w.weight[1] = t;
  return w;
}

void BoneWeight::Serialize(FieldVisitor& v) {
  static constexpr std::string_view kBones[] = {"boneIndex0", "boneIndex1", "boneIndex2",
                                                "boneIndex3"};
  static constexpr std::string_view kWeights[] = {"weight0", "weight1", "weight2", "weight3"};
  for (std::size_t i = 0; i < boneIndex.size(); ++i) {
    Field(v, kBones[i], boneIndex[i]);
    Field(v, kWeights[i], weight[i]);
  }
}

void Mesh::Clear() {
  Vertices.clear();
  Triangles.clear();
  Colors.clear();
  BoneWeights.clear();
}

int32_t Mesh::AddQuad(Vector2 center, Vector2 size, int32_t bone, Color color) {
  // The strip runs along x and size.y becomes its thickness, so a zero width throws in AddStrip.
  const Vector2 half{size.x * 0.5f, 0};
  return AddStrip(center - half, center + half, size.y, 1, bone, bone, color);
}

int32_t Mesh::AddStrip(Vector2 from, Vector2 to, float thickness, int32_t segments,
                       int32_t fromBone, int32_t toBone, Color color) {
  if (segments < 1)
    throw std::out_of_range("A mesh strip needs at least one segment, not " +
                            std::to_string(segments) + ".");
  const Vector2 along = to - from;
  const float length = along.Magnitude();
  // Negated so that a NaN length is refused too; throwing before any list changes leaves the mesh
  // intact.
  if (!(length > 0)) throw std::out_of_range("A mesh strip needs two different end points.");

  // Earlier geometry without colours or weights keeps meaning "none" for its own vertices.
  const std::size_t first = Vertices.size();
  if (Colors.size() < first) Colors.resize(first, Color::White());
  if (BoneWeights.size() < first) BoneWeights.resize(first);

  // `along` turned a quarter anticlockwise and scaled to half the thickness: (2, 0) at 0.4 thick
  // gives (0, 0.2).
  const Vector2 side = Vector2{-along.y, along.x} * (thickness * 0.5f / length);
  for (int32_t k = 0; k <= segments; ++k) {
    const float t = static_cast<float>(k) / static_cast<float>(segments);
    const Vector2 p = from + along * t;
    for (const Vector2 corner : {p - side, p + side}) {
      Vertices.emplace_back(corner);
      Colors.push_back(color);
      BoneWeights.push_back(BoneWeight::Blend(fromBone, toBone, t));
    }
  }
  const auto base = static_cast<int32_t>(first);
  for (int32_t k = 0; k < segments; ++k) {
    // Cuts share their vertices between neighbouring quads: a and b lie right and left of the path
    // at cut k, c and d at the next. With positive thickness both triangles run anticlockwise.
    const int32_t a = base + 2 * k, b = a + 1, c = a + 2, d = a + 3;
    Triangles.insert(Triangles.end(), {a, c, b, b, c, d});
  }
  return base;
}

void Mesh::Serialize(FieldVisitor& v) {
  Field(v, "Vertices", Vertices);
  Field(v, "Triangles", Triangles);
  Field(v, "Colors", Colors);
  Field(v, "BoneWeights", BoneWeights);
  // A matrix goes as its sixteen numbers, column by column.
  std::size_t count = BindPoses.size();
  if (!v.BeginArray("BindPoses", count)) return;
  if (v.IsReading()) BindPoses.resize(count);
  for (Matrix4x4& pose : BindPoses) {
    // Starts from the pose's present values; on reading, a short list changes only the leading
    // numbers and extras are ignored.
    std::vector<float> numbers(std::begin(pose.m), std::end(pose.m));
    Field(v, {}, numbers);
    if (v.IsReading())
      std::copy_n(numbers.begin(), std::min<std::size_t>(numbers.size(), 16), pose.m);
  }
  v.EndArray();
}

}  // namespace Engine
