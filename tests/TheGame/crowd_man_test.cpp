/*
 * Drives one crowd spectator through a headless run and reads its reactions back from the animator
 * and the mesh. The fixture leaves the spectator inactive, so a test can add a gameplay manager, a
 * mesh or materials before activation sets the behaviour going. Tests then step frames, change the
 * game status or call NewIdle directly, and compare triggers, integers and the chosen material.
 */
#include "TheGame/crowd_man.h"

#include <set>
#include <string>

#include <gtest/gtest.h>

#include "TheGame/gameplay_manager.h"
#include "engine/animation/animator_controller.h"
#include "engine/assets/asset_database.h"
#include "engine/backend/headless_runner.h"
#include "engine/core/scene_object.h"

namespace {

using Type = Engine::AnimatorControllerParameterType;

/// A spectator whose controller has the crowd's parameters and one state, so that the
/// triggers it sets stay set for the test to read.
class CrowdMan : public ::testing::Test {
 protected:
  CrowdMan() {
    runner.CreateScene();
    auto* controller = Engine::AssetDatabase::Create<Engine::AnimatorController>("Spectator");
    controller->AddLayer("Base").stateMachine.AddState("Idle");
    for (const char* name : {"IdleVariant", "UpsetVariant"})
      controller->AddParameter(name, Type::Int);
    for (const char* name : {"NewIdle", "NewUpset", "Upset"})
      controller->AddParameter(name, Type::Trigger);
    spectator = Engine::SceneObject::Create("Spectator");
    // Keeps CrowdMan from waking while its variants are unset; each test activates the spectator
    // when its own setup is done.
    spectator->SetActive(false);
    animator = spectator->AddComponent<Engine::Animator>();
    animator->SetController(controller);
    crowdMan = spectator->AddComponent<TheGame::CrowdMan>();
    // The first number is included and the second is not: {0, 3} gives 0, 1 or 2. {2, 2} holds no
    // value, and its minimum 2 is used.
    crowdMan->IdleVariants = {0, 3};
    crowdMan->UpsetVariants = {2, 2};
  }

  Engine::HeadlessRunner runner;
  Engine::SceneObject* spectator = nullptr;
  Engine::Animator* animator = nullptr;
  TheGame::CrowdMan* crowdMan = nullptr;
};

// The plain use: idle from the first frame, upset when the level is lost.
TEST_F(CrowdMan, IdlesFromItsFirstFrameAndIsUpsetByADefeat) {
  // The manager has to exist by the time the spectator starts, or the start fails and no idle
  // follows.
  auto* manager = Engine::SceneObject::Create("Gameplay")->AddComponent<TheGame::GameplayManager>();
  spectator->SetActive(true);
  EXPECT_EQ(crowdMan->CachedAnimator.Get(), animator);
  // Activation alone caches the animator; the idle trigger needs a frame to run.
  EXPECT_FALSE(animator->IsTriggerSet("NewIdle"));
  runner.Step();
  EXPECT_TRUE(animator->IsTriggerSet("NewIdle"));
  EXPECT_FALSE(animator->IsTriggerSet("Upset"));

  manager->SetGameStatus(TheGame::GameplayManager::GameplayStatus::Defeat);
  EXPECT_TRUE(animator->IsTriggerSet("Upset"));
  EXPECT_TRUE(animator->IsTriggerSet("NewUpset"));
  EXPECT_EQ(animator->GetInteger("UpsetVariant"), 2);  // an empty range gives its minimum
}

TEST_F(CrowdMan, IdleVariantsComeFromTheHalfOpenRange) {
  spectator->SetActive(true);
  std::set<int32_t> seen;
  // With even draws, the chance that 200 of them miss one of three values is negligible, so the
  // random choice does not make the test flaky.
  for (int i = 0; i < 200; ++i) {
    crowdMan->NewIdle();
    seen.insert(animator->GetInteger("IdleVariant"));
  }
  EXPECT_EQ(seen, (std::set<int32_t>{0, 1, 2}));
}

TEST_F(CrowdMan, WithoutAGameplayManagerItFailsToStartAndDoesNotIdle) {
  spectator->SetActive(true);
  runner.Step();
  EXPECT_FALSE(animator->IsTriggerSet("NewIdle"));
  // The failure lands in the log instead of leaving Step as an exception.
  ASSERT_EQ(runner.Log().Errors().size(), 1u);
  EXPECT_NE(runner.Log().Errors()[0].find("GameplayManager"), std::string::npos);
}

TEST_F(CrowdMan, PaintMeshGetsOneOfThePossibleMaterials) {
  auto* body = Engine::SceneObject::Create("Body", spectator->GetTransform())
                   ->AddComponent<Engine::SkinnedMeshRenderer>();
  crowdMan->PaintMesh = body;
  std::set<std::string> looks;
  for (const char* name : {"Red", "Green", "Blue"})
    crowdMan->PossibleMaterials.emplace_back(Engine::AssetDatabase::Create<Engine::Material>(name));
  spectator->SetActive(true);
  // The material is chosen during activation, so no frame is stepped. The assertion stops the test
  // before the next line would read a null material.
  ASSERT_NE(body->SharedMaterial(), nullptr);
  EXPECT_TRUE(
      std::set<std::string>({"Red", "Green", "Blue"}).count(body->SharedMaterial()->Name()));
}

}  // namespace
