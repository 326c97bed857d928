/*
 * Checks where skinned vertices end up when bones move, and what the mesh builders and the JSON
 * round trip produce. The skinning tests fill a mesh, bind a renderer to a two-bone rig, move the
 * bones and compare the vertices baked on the CPU with world positions worked out by hand. Binding
 * records the pose of that moment, so the rig must stand in its rest pose until then. The mesh
 * tests need no rig and inspect the vertex, index, colour and weight arrays directly.
 */
#include "engine/animation/skinned_mesh_renderer.h"

#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/assets/asset_database.h"
#include "engine/backend/headless_runner.h"
#include "engine/core/lifetime.h"
#include "engine/core/scene.h"
#include "engine/graphics/mesh.h"
#include "engine/serialization/json_serializer.h"

using Engine::BoneWeight;
using Engine::Quaternion;
using Engine::SceneObject;
using Engine::Transform;
using Engine::Vector3;

namespace {

// The size assertion guards the indexing below. It returns from this helper only, so the calling
// test carries on after a mismatch.
void ExpectNear(const std::vector<Vector3>& actual, const std::vector<Vector3>& expected) {
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < actual.size(); ++i) {
    SCOPED_TRACE("vertex " + std::to_string(i));
    EXPECT_NEAR(actual[i].x, expected[i].x, 1e-4f);
    EXPECT_NEAR(actual[i].y, expected[i].y, 1e-4f);
    EXPECT_NEAR(actual[i].z, expected[i].z, 1e-4f);
  }
}

/// An arm of two sibling bones under a rig root: the upper bone at the origin, the lower one
/// at (2, 0), and a skin drawn over them.
class SkinnedMeshRenderer : public ::testing::Test {
 protected:
  Engine::HeadlessRunner runner;
  Engine::Scene* scene = runner.CreateScene();
  Engine::Mesh* mesh = Engine::AssetDatabase::Create<Engine::Mesh>("Arm");
  // Must come before the two bones, whose initialisers call `Bone`, which parents them to this
  // transform.
  Transform* rig = SceneObject::Create("Rig")->GetTransform();
  Transform* upper = Bone("Upper", {0, 0, 0});
  Transform* lower = Bone("Lower", {2, 0, 0});

  Transform* Bone(const std::string& name, Vector3 position) {
    Transform* t = SceneObject::Create(name, rig)->GetTransform();
    t->SetLocalPosition(position);
    return t;
  }

  /// A skin on its own object at `position`, bound to the arm as it stands now.
  Engine::SkinnedMeshRenderer* Skin(Engine::Mesh* skinMesh, Vector3 position = {}) {
    SceneObject* object = SceneObject::Create("Skin " + skinMesh->Name());
    object->GetTransform()->SetPosition(position);
    auto* skin = object->AddComponent<Engine::SkinnedMeshRenderer>();
    skin->SetSharedMesh(skinMesh);
    // The order fixes the bone indices used in the meshes: 0 is the upper bone, 1 the lower.
    skin->SetBones({upper, lower});
    skin->SetRootBone(rig);
    // Comes last because it relates the mesh, at the object's current position, to the bones just
    // assigned.
    skin->BindToCurrentPose();
    return skin;
  }

  // The results are world positions, and the bones are read as they stand: several tests move a
  // bone and bake without stepping a frame.
  static std::vector<Vector3> Baked(const Engine::SkinnedMeshRenderer& skin) {
    std::vector<Vector3> vertices;
    skin.BakeMesh(vertices);
    return vertices;
  }
};

TEST_F(SkinnedMeshRenderer, VerticesFollowTheBonesTheyAreBoundTo) {
  // One quad from the upper bone to the lower one: its left edge on the upper, its right edge
  // on the lower.
  mesh->AddStrip({0, 0}, {2, 0}, 1, 1, /*fromBone*/ 0, /*toBone*/ 1);
  Engine::SkinnedMeshRenderer* skin = Skin(mesh);
  // In the bind pose skinning must change nothing. This also fixes the vertex order used below:
  // two vertices per station, the one on the right of the strip's direction first, then the left.
  ExpectNear(Baked(*skin), {{0, -0.5f}, {0, 0.5f}, {2, -0.5f}, {2, 0.5f}});

  struct Case {
    const char* name;
    Transform* bone;
    Vector3 position;
    float degrees;
    std::vector<Vector3> expected;
  };
  // In the quarter turn the right edge pivots about (2, 0): the offset (0, -0.5) becomes (0.5, 0),
  // so the vertex lands at (2.5, 0), and its partner lands at (1.5, 0).
  const Case cases[] = {
      {"upper moved up", upper, {0, 3, 0}, 0, {{0, 2.5f}, {0, 3.5f}, {2, -0.5f}, {2, 0.5f}}},
      {"lower turned a quarter",
       lower,
       {2, 0, 0},
       90,
       {{0, -0.5f}, {0, 0.5f}, {2.5f, 0}, {1.5f, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Returns the rig to its bind pose so that cases do not build on each other. Only the lower
    // bone's rotation needs it, since the upper bone's case turns it by 0.
    upper->SetLocalPosition({0, 0, 0});
    lower->SetLocalPosition({2, 0, 0});
    lower->SetLocalRotation(Quaternion::Identity());
    c.bone->SetLocalPosition(c.position);
    c.bone->SetLocalRotation(Quaternion::Euler(0, 0, c.degrees));
    runner.Step();
    ExpectNear(Baked(*skin), c.expected);
  }
}

TEST_F(SkinnedMeshRenderer, SharedVerticesBlendTheirBonesByWeight) {
  // Two segments: the middle vertices are half on each bone.
  mesh->AddStrip({0, 0}, {2, 0}, 1, 2, 0, 1);
  // Vertices 2 and 3 are the middle pair at x = 1. The exact comparison works because 0.5 has an
  // exact float value.
  ASSERT_EQ(mesh->BoneWeights[2].weight[0], 0.5f);
  Engine::SkinnedMeshRenderer* skin = Skin(mesh);

  // The lower bone rises by 2 and carries half the weight, so the middle pair rises by 1, from y =
  // -0.5 and 0.5 to 0.5 and 1.5.
  lower->SetLocalPosition({2, 2, 0});
  std::vector<Vector3> moved = Baked(*skin);
  ExpectNear({moved[2], moved[3]}, {{1, 0.5f}, {1, 1.5f}});  // halfway up

  // Linear blend: the average of where each bone alone would put the vertex.
  lower->SetLocalPosition({2, 0, 0});
  lower->SetLocalRotation(Quaternion::Euler(0, 0, 90));
  std::vector<Vector3> turned = Baked(*skin);
  // For vertex 2 at (1, -0.5), the upper bone leaves it there and the lower one takes it to (2.5,
  // -1); the average is (1.75, -0.75). Vertex 3 averages (1, 0.5) and (1.5, -1).
  ExpectNear({turned[2], turned[3]}, {{1.75f, -0.75f}, {1.25f, -0.25f}});

  // A destroyed bone drops out of the blend: the middle follows the upper bone alone.
  upper->SetLocalPosition({0, 1, 0});
  Engine::DestroyImmediate(lower->GetSceneObject());
  std::vector<Vector3> orphaned = Baked(*skin);
  // The pair rises by the full 1, not by half: the upper bone's weight of 0.5 has to count as the
  // whole once the other bone is gone.
  ExpectNear({orphaned[2], orphaned[3]}, {{1, 0.5f}, {1, 1.5f}});
}

TEST_F(SkinnedMeshRenderer, SkinsWithTheirOwnMeshesShareOneRig) {
  mesh->AddStrip({0, 0}, {2, 0}, 1, 1, 0, 1);
  // A second skin, placed elsewhere, draws a tall quad over the lower bone at (2, 0).
  Engine::Mesh* sleeve = Engine::AssetDatabase::Create<Engine::Mesh>("Sleeve");
  // The centre is given in the skin's space: with the skin at (5, 5), (-3, -5) lands on the lower
  // bone at (2, 0). The quad is 0.5 wide and 2 tall.
  sleeve->AddQuad({-3, -5}, {0.5f, 2}, 1);
  Engine::SkinnedMeshRenderer* arm = Skin(mesh);
  Engine::SkinnedMeshRenderer* cover = Skin(sleeve, {5, 5, 0});
  const std::vector<Vector3> armAtBind = Baked(*arm);
  const std::vector<Vector3> coverAtBind = Baked(*cover);
  ExpectNear(coverAtBind, {{1.75f, -1}, {1.75f, 1}, {2.25f, -1}, {2.25f, 1}});

  // Where the lower bone alone takes each of its vertices.
  auto onLower = [&](const std::vector<Vector3>& vertices) {
    std::vector<Vector3> local;
    for (Vector3 v : vertices) local.push_back(lower->InverseTransformPoint(v));
    return local;
  };
  // Must be worked out before the lower bone moves, since the lambda reads the bone's current
  // transform. Only vertices 2 and 3 of the arm hang wholly on that bone.
  const std::vector<Vector3> armLocal = onLower({armAtBind[2], armAtBind[3]});
  const std::vector<Vector3> coverLocal = onLower(coverAtBind);

  lower->SetLocalPosition({3, 1, 0});
  lower->SetLocalRotation(Quaternion::Euler(0, 0, 60));
  // Moving the skins' own objects changes nothing: only the bones place skinned vertices.
  arm->GetTransform()->SetPosition({-4, 0, 0});
  cover->GetTransform()->SetPosition({0, 9, 0});
  runner.Step();

  // The inverse step, run after the move: it carries the stored local points back to world space
  // through the bone's new pose.
  auto placed = [&](const std::vector<Vector3>& local) {
    std::vector<Vector3> world;
    for (Vector3 v : local) world.push_back(lower->TransformPoint(v));
    return world;
  };
  const std::vector<Vector3> armNow = Baked(*arm);
  ExpectNear({armNow[0], armNow[1]}, {armAtBind[0], armAtBind[1]});  // on the upper bone
  ExpectNear({armNow[2], armNow[3]}, placed(armLocal));
  ExpectNear(Baked(*cover), placed(coverLocal));
}

TEST_F(SkinnedMeshRenderer, IdentityBindPosesDrawTheMeshInEachBonesSpace) {
  mesh->AddQuad({1, 0}, {2, 1}, 0);
  // One matrix per bone. These stand in for `BindToCurrentPose`, so the helper `Skin`, which would
  // bind to the rig, is not used here.
  mesh->BindPoses = {Engine::Matrix4x4{}, Engine::Matrix4x4{}};
  auto* skin = SceneObject::Create("Skin")->AddComponent<Engine::SkinnedMeshRenderer>();
  skin->SetSharedMesh(mesh);
  skin->SetBones({upper, lower});
  ExpectNear(Baked(*skin), mesh->Vertices);  // the upper bone sits at the origin

  // Moving the rig carries the upper bone to (3, 0), and the quad's x range of 0 to 2 becomes 3 to
  // 5.
  rig->SetPosition({3, 0, 0});
  ExpectNear(Baked(*skin), {{3, -0.5f}, {3, 0.5f}, {5, -0.5f}, {5, 0.5f}});
}

TEST_F(SkinnedMeshRenderer, VerticesWithoutBonesMoveWithTheRenderer) {
  mesh->AddQuad({0, 0}, {2, 2}, 0);
  // Without weights the bones have no say, even though they stay assigned: moving the upper bone
  // below must not show in the result.
  mesh->BoneWeights.clear();
  Engine::SkinnedMeshRenderer* skin = Skin(mesh, {1, 2, 0});
  upper->SetLocalPosition({7, 7, 0});
  // The quad spans -1 to 1 on both axes, and the renderer at (1, 2) shifts that to x from 0 to 2
  // and y from 1 to 3.
  ExpectNear(Baked(*skin), {{0, 1}, {0, 3}, {2, 1}, {2, 3}});

  // A renderer without a mesh bakes an empty list and does not fail.
  skin->SetSharedMesh(nullptr);
  EXPECT_TRUE(Baked(*skin).empty());
}

TEST_F(SkinnedMeshRenderer, ACopiedRigDrivesItsCopiedSkin) {
  mesh->AddStrip({0, 0}, {2, 0}, 1, 1, 0, 1);
  // Made under the rig, unlike in `Skin`, so that copying the rig's tree copies the renderer along
  // with its bones.
  auto* skin = SceneObject::Create("Skin", rig)->AddComponent<Engine::SkinnedMeshRenderer>();
  skin->SetSharedMesh(mesh);
  skin->SetBones({upper, lower});
  skin->SetRootBone(rig);
  skin->BindToCurrentPose();

  SceneObject* copy = Engine::Instantiate(*rig->GetSceneObject());
  auto* copiedSkin = copy->GetComponentInChildren<Engine::SkinnedMeshRenderer>();
  ASSERT_NE(copiedSkin, nullptr);
  EXPECT_EQ(copiedSkin->RootBone(), copy->GetTransform());
  // Raises only the copied lower bone by 3, so the copy's right edge goes to 2.5 and 3.5 while the
  // first skin, drawing from its own bones, stays put.
  copy->GetTransform()->Find("Lower")->SetLocalPosition({2, 3, 0});
  ExpectNear(Baked(*copiedSkin), {{0, -0.5f}, {0, 0.5f}, {2, 2.5f}, {2, 3.5f}});
  ExpectNear(Baked(*skin), {{0, -0.5f}, {0, 0.5f}, {2, -0.5f}, {2, 0.5f}});
}

// ---------------------------------------------------------------- Engine::Mesh

class Mesh : public ::testing::Test {
 protected:
  // Adds up every slot that names the bone, so the tests do not depend on which slot holds it.
  static float WeightOn(const BoneWeight& w, int32_t bone) {
    float sum = 0;
    for (std::size_t k = 0; k < w.weight.size(); ++k)
      sum += w.boneIndex[k] == bone ? w.weight[k] : 0;
    return sum;
  }

  Engine::HeadlessRunner runner;
  Engine::Mesh* mesh = Engine::AssetDatabase::Create<Engine::Mesh>("Limb");
};

TEST_F(Mesh, StripIsAnticlockwiseTrianglesWeightedAlongItsLength) {
  mesh->AddQuad({0, 5}, {1, 1}, 3);  // earlier geometry: the strip's indices start after it
  const int32_t first = mesh->AddStrip({0, 0}, {0, 3}, 0.5f, 3, 1, 2, Engine::Color(1, 0, 0));
  EXPECT_EQ(first, 4);
  // The quad gives 4 vertices and 6 indices. Three segments have 4 stations of 2 vertices, which
  // makes 8, and two triangles per segment, which makes 3 × 6 indices.
  ASSERT_EQ(mesh->VertexCount(), 4 + 8);
  ASSERT_EQ(mesh->Triangles.size(), 6u + 3 * 6);
  // The quad was added without a colour, yet the arrays must stay parallel, with one entry per
  // vertex.
  EXPECT_EQ(mesh->Colors.size(), mesh->Vertices.size());
  ASSERT_EQ(mesh->BoneWeights.size(), mesh->Vertices.size());

  for (std::size_t t = 0; t < mesh->Triangles.size(); t += 3) {
    SCOPED_TRACE("triangle " + std::to_string(t / 3));
    // `at` also catches bad indices: a negative one becomes a huge unsigned value and throws.
    const Vector3 a = mesh->Vertices.at(static_cast<std::size_t>(mesh->Triangles[t]));
    const Vector3 b = mesh->Vertices.at(static_cast<std::size_t>(mesh->Triangles[t + 1]));
    const Vector3 c = mesh->Vertices.at(static_cast<std::size_t>(mesh->Triangles[t + 2]));
    // A positive z in the cross product of two edges means the corners run anticlockwise with x to
    // the right and y up.
    EXPECT_GT(Vector3::Cross(b - a, c - a).z, 0);
  }
  // Stations along the strip hand the weight from bone 1 to bone 2: 0, 1/3, 2/3, 1.
  for (int32_t station = 0; station <= 3; ++station) {
    // Takes the first vertex of each pair. The strip runs 3 units along y in 3 segments, so
    // station n lies at y = n.
    const BoneWeight& w = mesh->BoneWeights[static_cast<std::size_t>(first + 2 * station)];
    EXPECT_NEAR(WeightOn(w, 1), 1 - station / 3.0f, 1e-6f);
    EXPECT_NEAR(WeightOn(w, 2), station / 3.0f, 1e-6f);
    EXPECT_NEAR(mesh->Vertices[static_cast<std::size_t>(first + 2 * station)].y,
                static_cast<float>(station), 1e-6f);
  }
  // Adding the strip must leave the weights of the earlier quad alone.
  EXPECT_EQ(WeightOn(mesh->BoneWeights[0], 3), 1);

  // Zero segments and, below, a strip whose ends coincide are refused; the latter has no direction
  // to lay its width across.
  EXPECT_THROW(mesh->AddStrip({0, 0}, {1, 0}, 1, 0, 0, 0), std::out_of_range);
  EXPECT_THROW(mesh->AddStrip({1, 1}, {1, 1}, 1, 1, 0, 0), std::out_of_range);
}

TEST_F(Mesh, JsonRoundTripKeepsGeometryWeightsAndBindPoses) {
  mesh->AddStrip({0, 0}, {2, 1}, 0.3f, 2, 0, 1, Engine::Color(0.2f, 0.4f, 0.6f, 0.8f));
  mesh->BindPoses = {Engine::Matrix4x4::TRS({1, 2, 3}, Quaternion::Euler(0, 0, 33), {1, 2, 1}),
                     Engine::Matrix4x4{}};
  // The values are compared exactly afterwards, so the text has to carry enough digits to restore
  // each float, including ones like 0.3f that have no exact binary form.
  const std::string json = Engine::JsonSerializer::ToJson(*mesh);

  Engine::Mesh* copy = Engine::AssetDatabase::Create<Engine::Mesh>("Copy");
  // An empty optional means the text was read without an error.
  ASSERT_EQ(Engine::JsonSerializer::FromJsonOverwrite(json, *copy), std::nullopt);
  EXPECT_EQ(copy->Vertices, mesh->Vertices);
  EXPECT_EQ(copy->Triangles, mesh->Triangles);
  EXPECT_EQ(copy->Colors, mesh->Colors);
  // Stops the test before the loop if the sizes differ, since both arrays are indexed by the same
  // counter.
  ASSERT_EQ(copy->BoneWeights.size(), mesh->BoneWeights.size());
  for (std::size_t i = 0; i < mesh->BoneWeights.size(); ++i) {
    EXPECT_EQ(copy->BoneWeights[i].boneIndex, mesh->BoneWeights[i].boneIndex);
    EXPECT_EQ(copy->BoneWeights[i].weight, mesh->BoneWeights[i].weight);
  }
  ASSERT_EQ(copy->BindPoses.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    for (int k = 0; k < 16; ++k) EXPECT_EQ(copy->BindPoses[i].m[k], mesh->BindPoses[i].m[k]);
  }
}

}  // namespace
