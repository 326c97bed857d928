/*
 * Checks the lifter's character component: it puts on the skin, animator controller and avatar of
 * the current character, walks to a target and can turn into a ragdoll. The current character
 * lives in the progress storage, whose change event drives the component after creation, while the
 * library supplies the controller and avatar for each key. The fixture fills both and leaves the
 * lifter inactive, so a test sets up progress first and then activates it. Skins, controller and
 * save file are read back through small helpers.
 */
#include "TheGame/character.h"

#include <array>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "TheGame/game_data_library.h"
#include "TheGame/persistent_data_storage.h"
#include "engine/animation/animator_controller.h"
#include "engine/assets/asset_database.h"
#include "engine/assets/asset_files.h"
#include "engine/backend/headless_runner.h"
#include "engine/core/application.h"
#include "engine/core/lifetime.h"
#include "engine/core/scene_object.h"
#include "engine/physics/collider2d.h"
#include "engine/serialization/json_serializer.h"

namespace {

using TheGame::CharacterKeys;

// The order has to match CharacterKeys, because the fixture casts the index to a key and fills the
// library in the same order. Index 1, for example, is Woman.
constexpr std::array<const char*, 5> kNames{"Thinman", "Woman", "Blackman", "PotBelly",
                                            "Strongman"};

/// A library whose characters each have their own controller and avatar ("<Name> controller",
/// "<Name> avatar"), a fresh progress, and a lifter with one skin per character.
class Character : public ::testing::Test {
 protected:
  Character() {
    runner.CreateScene();
    std::string json = R"({"_characters":[)";
    for (const char* name : kNames) {
      Engine::AssetDatabase::Create<Engine::AnimatorController>(std::string(name) + " controller")
          ->AddLayer("Base")
          .stateMachine.AddState("Idle");
      Engine::AssetDatabase::Create<Engine::Avatar>(std::string(name) + " avatar");
      // A comma goes before every entry but the first: the text ends in '[' only at the start and
      // in '}' after each entry.
      json += std::string(json.back() == '[' ? "" : ",") + R"({"AnimatorAsset":")" + name +
              R"( controller","AvatarAsset":")" + name + R"( avatar"})";
    }
    json += "]}";
    // The JSON names assets instead of holding them, and this lookup finds them by name. The
    // controllers and avatars therefore have to exist before the library is overwritten.
    const Engine::JsonReferences byName{&Engine::AssetFiles::FindByName};
    // EXPECT, not ASSERT, because a constructor cannot use the return that a failing ASSERT makes.
    EXPECT_EQ(Engine::JsonSerializer::FromJsonOverwrite(json, *library, &byName), std::nullopt);
    storage->Reset();

    lifter = Engine::SceneObject::Create("Lifter");
    lifter->SetActive(false);  // created by each test once it is set up
    animator = lifter->AddComponent<Engine::Animator>();
    character = lifter->AddComponent<TheGame::Character>();
    for (std::size_t i = 0; i < kNames.size(); ++i) {
      auto* skin =
          Engine::SceneObject::Create(std::string(kNames[i]) + " skin", lifter->GetTransform());
      character->Skins.push_back({static_cast<CharacterKeys>(i), skin});
    }
  }

  // Joins the names of the switched-on skins in list order, such as "Woman skin,Woman hat", and
  // gives an empty string for none. It reads each skin's own flag, so it also works while the
  // lifter is inactive.
  [[nodiscard]] std::string Worn() const {
    std::string worn;
    for (const auto& skin : character->Skins)
      if (skin.SkinGO->ActiveSelf()) worn += (worn.empty() ? "" : ",") + skin.SkinGO->Name();
    return worn;
  }

  // Tells only that a progress file exists, not what it holds.
  [[nodiscard]] static bool Saved() {
    return std::filesystem::exists(Engine::Application::PersistentDataPath() /
                                   TheGame::PersistentDataStorage::FileName);
  }

  [[nodiscard]] std::string ControllerName() const {
    return animator->Controller() ? animator->Controller()->Name() : "none";
  }

  Engine::HeadlessRunner runner;
  // The library and the storage are created before the constructor body runs, which fills one and
  // resets the other.
  TheGame::GameDataLibrary* library =
      Engine::AssetDatabase::Create<TheGame::GameDataLibrary>("Library");
  TheGame::PersistentDataStorage* storage =
      Engine::AssetDatabase::Create<TheGame::PersistentDataStorage>("Progress");
  Engine::SceneObject* lifter = nullptr;
  Engine::Animator* animator = nullptr;
  TheGame::Character* character = nullptr;
};

// The plain use: the lifter wears the current character, and changes skin with it.
TEST_F(Character, WearsTheCurrentCharacterAndFollowsItsChanges) {
  storage->SetCurrentCharacter(CharacterKeys::Blackman);
  lifter->SetActive(true);
  EXPECT_EQ(character->CachedAnimator.Get(), animator);
  EXPECT_EQ(Worn(), "Blackman skin");
  EXPECT_EQ(ControllerName(), "Blackman controller");
  EXPECT_EQ(animator->GetAvatar()->Name(), "Blackman avatar");
  // Putting on the current character only reads the progress, so no file is written.
  EXPECT_FALSE(Saved());

  // No call to the character here: the storage's change event alone has to bring the new skin and
  // controller.
  storage->SetCurrentCharacter(CharacterKeys::Strongman);
  EXPECT_EQ(Worn(), "Strongman skin");
  EXPECT_EQ(ControllerName(), "Strongman controller");
}

TEST_F(Character, ApplyLastSkinWearsTheNewestUnlockedCharacterAndSavesOnce) {
  storage->Progression[1].SetProgress(1);  // Thinman 1, Woman 1, the rest 0
  storage->ApplyLastSkin = true;
  int changes = 0;
  storage->OnCurrentCharacterChange.AddListener([&](CharacterKeys) { ++changes; });
  lifter->SetActive(true);
  // Woman, at index 1, is the last character with full progress, so she becomes current. The
  // request flag is then cleared, and the single change event shows that the switch happened once.
  EXPECT_EQ(storage->CurrentCharacter(), CharacterKeys::Woman);
  EXPECT_FALSE(storage->ApplyLastSkin);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(Worn(), "Woman skin");
  EXPECT_TRUE(Saved());
}

TEST_F(Character, ApplyLastSkinWithNothingUnlockedChangesNothing) {
  // Takes the first character below full progress, so none is unlocked. The request then stays set
  // and nothing is saved.
  storage->Progression[0].SetProgress(0.5f);
  storage->ApplyLastSkin = true;
  lifter->SetActive(true);
  EXPECT_TRUE(storage->ApplyLastSkin);
  EXPECT_FALSE(Saved());
  EXPECT_EQ(Worn(), "Thinman skin,Woman skin,Blackman skin,PotBelly skin,Strongman skin")
      << "no skin was put on, so the authored state stays";
}

TEST_F(Character, SkinsSharingAKeyAreWornTogetherAndAnUnknownKeyWearsNone) {
  auto* extra = Engine::SceneObject::Create("Woman hat", lifter->GetTransform());
  character->Skins.push_back({CharacterKeys::Woman, extra});
  lifter->SetActive(true);
  // Every entry with the key is switched on and all others off, so a character can be made of
  // several objects.
  character->ApplyNewSkin(CharacterKeys::Woman);
  EXPECT_EQ(Worn(), "Woman skin,Woman hat");

  // PotBelly now has no entry. The worn skins still go off, but the controller stays the one from
  // the last skin that was found.
  character->Skins.resize(2);  // Thinman and Woman only
  character->ApplyNewSkin(CharacterKeys::PotBelly);
  EXPECT_EQ(Worn(), "");
  EXPECT_EQ(ControllerName(), "Woman controller");
}

TEST_F(Character, SecondWalkStartsWhereTheFirstStopped) {
  lifter->SetActive(true);
  auto* first = Engine::SceneObject::Create("First")->GetTransform();
  auto* second = Engine::SceneObject::Create("Second")->GetTransform();
  first->SetPosition({10, 0, 0});
  second->SetPosition({0, 10, 0});
  // A two-second walk stepped for one second, so the lifter stops somewhere between 0 and 10.
  character->MoveTo(first, 2);
  runner.Step(1, 1.0f);
  const Engine::Vector3 stopped = lifter->GetTransform()->Position();
  EXPECT_GT(stopped.x, 0);
  EXPECT_LT(stopped.x, 10);
  character->MoveTo(second, 1);
  first->SetPosition({-50, 0, 0});   // the first walk is gone and does not pull any more
  second->SetPosition({0, -50, 0});  // a target that moves later is not followed
  // A tiny step shows the start of the second walk: x must still be next to the stopping point,
  // without a jump back to the origin.
  runner.Step(1, 0.0001f);
  EXPECT_NEAR(lifter->GetTransform()->Position().x, stopped.x, 0.01f);
  // Two seconds outlast the one-second walk, so the lifter ends at (0, 10), where the second
  // target stood when MoveTo was called.
  runner.Step(2, 1.0f);
  EXPECT_NEAR(lifter->GetTransform()->Position().x, 0, 1e-4f);
  EXPECT_NEAR(lifter->GetTransform()->Position().y, 10, 1e-4f);
}

TEST_F(Character, RagdollSwitchesTheAnimatorOffAndFallsUnderPhysics) {
  auto* limb = Engine::SceneObject::Create("Limb", lifter->GetTransform());
  auto* body = limb->AddComponent<Engine::Rigidbody2D>();
  body->SetIsKinematic(true);
  limb->AddComponent<Engine::CircleCollider2D>();
  character->RagdollRigidbodies.emplace_back(body);
  lifter->SetActive(true);
  // Baseline: while kinematic, the limb does not fall, so the later drop can only come from
  // TurnOnRagdoll.
  runner.Step(10);
  EXPECT_FLOAT_EQ(limb->GetTransform()->Position().y, 0);

  character->TurnOnRagdoll();
  EXPECT_FALSE(animator->Enabled());
  EXPECT_FALSE(body->IsKinematic());
  runner.Step(30);
  EXPECT_LT(limb->GetTransform()->Position().y, -0.5f);
}

TEST_F(Character, DestroyedCharacterNoLongerFollowsTheProgress) {
  lifter->SetActive(true);
  // Destroyed at once, so the character is gone before the next line raises the change event. The
  // character has to have dropped its listener by then, and the empty error log confirms it.
  Engine::DestroyImmediate(lifter);
  storage->SetCurrentCharacter(CharacterKeys::Woman);  // would reach a destroyed character
  EXPECT_EQ(storage->CurrentCharacter(), CharacterKeys::Woman);
  EXPECT_TRUE(runner.Log().Errors().empty());
}

}  // namespace
