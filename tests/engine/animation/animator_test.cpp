#include "engine/animation/animator.h"

#include <gtest/gtest.h>

#include "engine/assets/asset_database.h"
#include "engine/backend/headless_runner.h"

using Engine::AnimatorControllerParameterType;

namespace {

class AnimatorTest : public ::testing::Test {
 protected:
  Engine::HeadlessRunner runner;
  Engine::AnimatorController* controller =
      Engine::AssetDatabase::Create<Engine::AnimatorController>("Lifter");
  Engine::Animator* animator = nullptr;

  void SetUp() override {
    controller->Parameters = {
        {"Lift", AnimatorControllerParameterType::Float, 0.25f, 0, false},
        {"Variant", AnimatorControllerParameterType::Int, 0, 2, false},
        {"Upset", AnimatorControllerParameterType::Bool, 0, 0, true},
        {"Open", AnimatorControllerParameterType::Trigger, 0, 0, false},
    };
    runner.CreateScene();
    animator = Engine::SceneObject::Create("Lifter")->AddComponent<Engine::Animator>();
    animator->SetController(controller);
  }
};

TEST_F(AnimatorTest, ParametersStartAtTheControllersDefaultsAndTakeNewValues) {
  EXPECT_EQ(animator->GetFloat("Lift"), 0.25f);
  EXPECT_EQ(animator->GetInteger("Variant"), 2);
  EXPECT_TRUE(animator->GetBool("Upset"));
  animator->SetFloat("Lift", 0.75f);
  animator->SetInteger("Variant", 4);
  animator->SetBool("Upset", false);
  animator->SetTrigger("Open");
  EXPECT_EQ(animator->GetFloat("Lift"), 0.75f);
  EXPECT_EQ(animator->GetInteger("Variant"), 4);
  EXPECT_FALSE(animator->GetBool("Upset"));
  EXPECT_TRUE(animator->IsTriggerSet("Open"));
  animator->ResetTrigger("Open");
  EXPECT_FALSE(animator->IsTriggerSet("Open"));
}

TEST_F(AnimatorTest, UnknownOrMistypedParametersAreWarnedAboutAndIgnored) {
  animator->SetFloat("Missing", 1);
  animator->SetInteger("Lift", 3);
  EXPECT_EQ(animator->GetFloat("Lift"), 0.25f);
  EXPECT_TRUE(runner.Log().Contains(Engine::LogLevel::Warning, "\"Missing\" does not exist"));
  EXPECT_TRUE(runner.Log().Contains(Engine::LogLevel::Warning, "\"Lift\" is of another type"));
  EXPECT_FALSE(animator->HasParameter("Missing"));
}

TEST_F(AnimatorTest, SwappingTheControllerStartsItsParametersAfresh) {
  animator->SetFloat("Lift", 0.9f);
  auto* other = Engine::AssetDatabase::Create<Engine::AnimatorController>("Spectator");
  other->Parameters = {{"IdleVariant", AnimatorControllerParameterType::Int, 0, 0, false}};
  animator->SetController(other);
  EXPECT_FALSE(animator->HasParameter("Lift"));
  EXPECT_TRUE(animator->HasParameter("IdleVariant"));
  animator->SetController(controller);
  EXPECT_EQ(animator->GetFloat("Lift"), 0.25f);
}

}  // namespace
