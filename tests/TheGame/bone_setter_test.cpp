/*
 * Checks a component that fills a skinned mesh's bone list by looking up stored names under a
 * skeleton root. Binding happens when the object is created or when SetBones is called, and it
 * also sets the mesh's root bone; GetBoneNames goes the other way and records names from the mesh.
 * The fixture leaves the skin object inactive, so a test can set the root and names before
 * creation.
 */
#include "TheGame/bone_setter.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/animation/skinned_mesh_renderer.h"
#include "engine/backend/headless_runner.h"
#include "engine/core/scene_object.h"

namespace {

/// A rig "Hips > Spine > Chest" and a skin object that is not yet bound to it.
class BoneSetter : public ::testing::Test {
 protected:
  BoneSetter() {
    runner.CreateScene();
    hips = Engine::SceneObject::Create("Hips")->GetTransform();
    spine = Engine::SceneObject::Create("Spine", hips)->GetTransform();
    chest = Engine::SceneObject::Create("Chest", spine)->GetTransform();
    skin = Engine::SceneObject::Create("Skin");
    skin->SetActive(false);  // created when switched on, after the test sets it up
    renderer = skin->AddComponent<Engine::SkinnedMeshRenderer>();
    setter = skin->AddComponent<TheGame::BoneSetter>();
  }

  Engine::HeadlessRunner runner;
  Engine::Transform* hips = nullptr;
  Engine::Transform* spine = nullptr;
  Engine::Transform* chest = nullptr;
  Engine::SceneObject* skin = nullptr;
  Engine::SkinnedMeshRenderer* renderer = nullptr;
  TheGame::BoneSetter* setter = nullptr;
};

// Unwraps the references into plain pointers that can be compared. Order and length are kept, and
// an empty reference becomes nullptr.
std::vector<Engine::Transform*> Resolve(const std::vector<Engine::Ref<Engine::Transform>>& refs) {
  std::vector<Engine::Transform*> out;
  for (const auto& ref : refs) out.push_back(ref.Get());
  return out;
}

// The plain use: the skin binds to the rig by names when it is created.
TEST_F(BoneSetter, BindsTheMeshToTheSkeletonByNameAtCreation) {
  setter->SetSkeletonRoot(hips);
  // Deliberately not in hierarchy order: the bone list follows the names, so bone 0 is the chest.
  // The names have to be in place before activation, which does the binding.
  setter->SetBoneNames({"Chest", "Hips", "Spine"});
  skin->SetActive(true);
  EXPECT_EQ(Resolve(renderer->Bones()), (std::vector<Engine::Transform*>{chest, hips, spine}));
  EXPECT_EQ(renderer->RootBone(), hips);
  EXPECT_EQ(Resolve(setter->Bones()), Resolve(renderer->Bones()));
}

TEST_F(BoneSetter, UnknownNameLeavesItsBoneEmptyAndStillBinds) {
  setter->SetSkeletonRoot(hips);
  setter->SetBoneNames({"Spine", "Tail"});
  // Called directly while the object is still inactive. The missing name keeps its slot as null,
  // so bones after it would not shift to a wrong index.
  setter->SetBones();
  EXPECT_EQ(Resolve(renderer->Bones()), (std::vector<Engine::Transform*>{spine, nullptr}));
  EXPECT_EQ(renderer->RootBone(), hips);
}

TEST_F(BoneSetter, WithoutARootItLogsAndLeavesTheMeshAsItWas) {
  // Gives the mesh a bone other than the named one, so an unwanted rebind would show.
  renderer->SetBones({chest});
  setter->SetBoneNames({"Spine"});
  setter->SetBones();
  EXPECT_TRUE(runner.Log().Contains(Engine::LogLevel::Error, "Root object is not set!"));
  EXPECT_EQ(Resolve(renderer->Bones()), (std::vector<Engine::Transform*>{chest}));
  EXPECT_EQ(renderer->RootBone(), nullptr);
}

TEST_F(BoneSetter, GetBoneNamesRecordsThePresentBonesInOrder) {
  // The setter has no root or names here; the mesh's own bones are the only source.
  renderer->SetBones({spine, chest});
  setter->GetBoneNames();
  EXPECT_EQ(setter->BoneNames(), (std::vector<std::string>{"Spine", "Chest"}));
}

}  // namespace
