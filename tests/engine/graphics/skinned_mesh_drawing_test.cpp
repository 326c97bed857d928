// Drawing of skinned meshes by the cameras: the baked vertices, lit and coloured.

#include <gtest/gtest.h>

#include "engine/animation/skinned_mesh_renderer.h"
#include "engine/graphics/global_light2d.h"
#include "engine/graphics/material.h"
#include "engine/graphics/mesh.h"
#include "render_test_scene.h"

namespace {

using Engine::Color;
using Engine::Transform;
using test::BoxOf;
using test::Packed;
using test::PixelAt;
using test::PixelBox;

constexpr Color kRed{1, 0, 0, 1};

/// Fixture: an arm of two bones (shoulder at the origin, hand at (2, 0) under it) with a 1×1
/// skin quad on the hand, drawn by the 160×90 scene's camera at ten pixels per unit.
class SkinnedMeshDrawing : public test::RenderScene {
 protected:
  void SetUp() override {
    shoulder = Engine::SceneObject::Create("Shoulder")->GetTransform();
    hand = Engine::SceneObject::Create("Hand", shoulder)->GetTransform();
    hand->SetLocalPosition({2, 0, 0});
    mesh->AddQuad({2, 0}, {1, 1}, /*bone*/ 1);
    material->MainColor = kRed;
    skin = Engine::SceneObject::Create("Skin")->AddComponent<Engine::SkinnedMeshRenderer>();
    skin->SetSharedMesh(mesh);
    skin->SetSharedMaterial(material);
    skin->SetBones({shoulder, hand});
    skin->BindToCurrentPose();
  }

  Engine::Mesh* mesh = Engine::AssetDatabase::Create<Engine::Mesh>("Hand skin");
  Engine::Material* material = Engine::AssetDatabase::Create<Engine::Material>("Skin");
  Transform* shoulder = nullptr;
  Transform* hand = nullptr;
  Engine::SkinnedMeshRenderer* skin = nullptr;
};

TEST_F(SkinnedMeshDrawing, DrawsTheMeshWhereItsBonesAre) {
  EXPECT_EQ(BoxOf(Render(), kRed), (PixelBox{95, 40, 105, 50, 100}));

  hand->SetLocalPosition({4, 1, 0});  // the bone moves: the pixels follow
  EXPECT_EQ(BoxOf(Render(), kRed), (PixelBox{115, 30, 125, 40, 100}));

  hand->SetLocalPosition({2, 0, 0});
  shoulder->SetRotation(Engine::Quaternion::Euler(0, 0, 90));  // the arm points up
  EXPECT_EQ(BoxOf(Render(), kRed), (PixelBox{75, 20, 85, 30, 100}));
}

TEST_F(SkinnedMeshDrawing, ColoursAreTheVerticesTimesTheMaterialTintAndLight) {
  for (Color& c : mesh->Colors) c = {1, 1, 0, 1};
  material->MainColor = {1, 0.5f, 1, 1};
  skin->SetTint({0.5f, 1, 1, 1});
  EXPECT_EQ(PixelAt(Render(), 100, 45), Packed({0.5f, 0.5f, 0, 1}));

  auto* light = Engine::SceneObject::Create("Light")->AddComponent<Engine::GlobalLight2D>();
  light->SetColor({1, 0.5f, 1, 1});
  EXPECT_EQ(PixelAt(Render(), 100, 45), Packed({0.5f, 0.25f, 0, 1}));

  skin->SetSharedMaterial(nullptr);  // no material: white
  EXPECT_EQ(PixelAt(Render(), 100, 45), Packed({0.5f, 0.5f, 0, 1}));
}

TEST_F(SkinnedMeshDrawing, AnEmptyOrBrokenMeshDrawsNothing) {
  mesh->Triangles.insert(mesh->Triangles.end(), {0, 1, 99, -1, 2, 3, 0});  // bad indices
  EXPECT_EQ(BoxOf(Render(), kRed).count, 100);
  skin->SetSharedMesh(nullptr);
  EXPECT_EQ(BoxOf(Render(), Color::Black()).count, 160 * 90);
}

}  // namespace
