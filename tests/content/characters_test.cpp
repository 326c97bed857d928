/*
 * Loads the game's content into a headless engine run and checks the skins the lifter can wear.
 * One test instantiates the lifter template and inspects the live copy, skin by skin and bone by
 * bone; the other measures two skin meshes taken straight from the asset database. Both look
 * assets up by name, so the content has to be loaded before either body runs.
 */
#include "content/characters.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "TheGame/bone_setter.h"
#include "TheGame/character.h"
#include "TheGame/persistent_data_storage.h"
#include "content/game_content.h"
#include "engine/animation/skinned_mesh_renderer.h"
#include "engine/assets/asset_database.h"
#include "engine/assets/object_template.h"
#include "engine/backend/headless_runner.h"
#include "engine/core/lifetime.h"

namespace {

class Characters : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Content::Load(Content::DefaultFolder()));
    // Starts from default progress, so the character a test picks is the only choice in play.
    TheGame::PersistentDataStorage::Instance()->Reset();
    runner.CreateScene();
  }

  // Throws instead of returning null, so a missing template ends the test with its name in the
  // message.
  static Engine::ObjectTemplate& Template(const std::string& name) {
    if (auto* found = Engine::AssetDatabase::Find<Engine::ObjectTemplate>(name)) return *found;
    throw std::runtime_error("no template " + name);
  }

  Engine::HeadlessRunner runner;
};

// Each character wears its own skin, bound bone by bone to the instance's own skeleton.
TEST_F(Characters, TheLifterWearsTheCurrentCharactersSkinOnItsOwnSkeleton) {
  TheGame::PersistentDataStorage::Instance()->SetCurrentCharacter(
      TheGame::CharacterKeys::Strongman);
  // No frame is stepped after this call, so the right skin must already be on when Instantiate
  // returns.
  Engine::SceneObject* lifter = Engine::Instantiate(*Template(Content::kLifterTemplate).Root());
  auto* character = lifter->GetComponent<TheGame::Character>();
  ASSERT_EQ(character->Skins.size(), 5u);
  int worn = 0;
  for (const auto& skin : character->Skins) {
    Engine::SceneObject* go = skin.SkinGO.Get();
    ASSERT_NE(go, nullptr);
    if (go->ActiveSelf()) {
      ++worn;
      EXPECT_EQ(go->Name(), "Skin Strongman");
    }
    // The mesh and bone checks run for the hidden skins too, since any of them may be worn later.
    auto* renderer = go->GetComponent<Engine::SkinnedMeshRenderer>();
    ASSERT_NE(renderer->SharedMesh(), nullptr);
    EXPECT_GT(renderer->SharedMesh()->VertexCount(), 50);
    for (const auto& bone : renderer->Bones()) {
      ASSERT_NE(bone.Get(), nullptr) << go->Name();
      EXPECT_EQ(bone->GetSceneObject()->GetComponentInParent<TheGame::Character>(), character)
          << "bound to this lifter's bones, not the template's";
    }
  }
  EXPECT_EQ(worn, 1);
  EXPECT_FALSE(character->RagdollRigidbodies.empty());
  for (const auto& body : character->RagdollRigidbodies) EXPECT_TRUE(body->IsKinematic());
}

TEST_F(Characters, SkinsDifferInShape) {
  const auto width = [](const Engine::Mesh& mesh) {
    // Both ends start at 0, so the span includes the origin: vertices from x = 2 to 5 measure 5,
    // not 3. A skin that straddles x = 0 gets its true width.
    float lo = 0, hi = 0;
    for (const auto& v : mesh.Vertices) {
      lo = std::min(lo, v.x);
      hi = std::max(hi, v.x);
    }
    return hi - lo;
  };
  const auto* thin = Engine::AssetDatabase::Find<Engine::Mesh>("Lifter Skin Thinman");
  const auto* strong = Engine::AssetDatabase::Find<Engine::Mesh>("Lifter Skin Strongman");
  ASSERT_TRUE(thin && strong);
  EXPECT_GT(width(*strong), width(*thin) * 1.1f);
}

}  // namespace
