/*
 * Checks that a hand is drawn onto a goal by inverse kinematics whose weight rises on IKEnable and
 * falls on IKDisable. The fixture builds a small arm, an avatar that names its bones and a goal
 * within reach. Tests step frames of known length to land inside or beyond a fade, then read the
 * component's weight, the animator's weights for each hand and the hand's position.
 */
#include "TheGame/ik_control.h"

#include <gtest/gtest.h>

#include "engine/animation/animator_controller.h"
#include "engine/assets/asset_database.h"
#include "engine/backend/headless_runner.h"
#include "engine/core/scene_object.h"

namespace {

using Engine::AvatarIKGoal;
using Engine::Vector3;

/// A body with one right arm (upper arm and forearm of 1 along x) and a goal above the hand.
class IKControl : public ::testing::Test {
 protected:
  IKControl() {
    runner.CreateScene();
    body = Engine::SceneObject::Create("Body");
    auto* controller = Engine::AssetDatabase::Create<Engine::AnimatorController>("Body");
    controller->AddLayer("Base").stateMachine.AddState("Idle");
    animator = body->AddComponent<Engine::Animator>();
    animator->SetController(controller);
    auto* upper = Engine::SceneObject::Create("Upper", body->GetTransform())->GetTransform();
    auto* lower = Engine::SceneObject::Create("Lower", upper)->GetTransform();
    hand = Engine::SceneObject::Create("Hand", lower)->GetTransform();
    // Each bone is 1 from its parent, so the arm starts straight with the hand at (2, 0, 0).
    lower->SetLocalPosition({1, 0, 0});
    hand->SetLocalPosition({1, 0, 0});
    auto* avatar = Engine::AssetDatabase::Create<Engine::Avatar>("Body");
    avatar->RightHand = {"Upper", "Upper/Lower", "Upper/Lower/Hand"};
    animator->SetAvatar(avatar);
    goal = Engine::SceneObject::Create("Grip")->GetTransform();
    // The goal is about 1.41 from the shoulder, less than the arm's reach of 2, so the hand can
    // get there exactly by bending the elbow.
    goal->SetPosition({1, 1, 0});
    ik = body->AddComponent<TheGame::IKControl>();
    ik->RightHandGoal = goal;
  }

  [[nodiscard]] float Weight(AvatarIKGoal g) const { return animator->GetIKPositionWeight(g); }

  Engine::HeadlessRunner runner;
  Engine::SceneObject* body = nullptr;
  Engine::Animator* animator = nullptr;
  Engine::Transform* hand = nullptr;
  Engine::Transform* goal = nullptr;
  TheGame::IKControl* ik = nullptr;
};

// The plain use: enabling fades the hand onto its goal over the enable duration.
TEST_F(IKControl, EnableBringsTheHandToItsGoal) {
  EXPECT_EQ(ik->CachedAnimator.Get(), animator);
  ik->IKEnable();
  EXPECT_TRUE(ik->IkIsActive);
  runner.Step(1, 0.6f);
  EXPECT_GT(ik->Weight(), 0.5f);
  EXPECT_LT(ik->Weight(), 1.0f);
  // 1.8 s in total outlasts the rise, and the weight stops at 1.
  runner.Step(2, 0.6f);
  EXPECT_FLOAT_EQ(ik->Weight(), 1);
  EXPECT_FLOAT_EQ(Weight(AvatarIKGoal::RightHand), 1);
  EXPECT_FLOAT_EQ(animator->GetIKRotationWeight(AvatarIKGoal::RightHand), 1);
  EXPECT_NEAR(Vector3::Distance(hand->Position(), goal->Position()), 0, 1e-3f);
}

TEST_F(IKControl, DisableDuringTheRiseCompletesItThenFadesOutAndSwitchesOff) {
  ik->IKEnable();
  // 0.5 s is still inside the rise, which the test above finds unfinished at 0.6 s.
  runner.Step(5, 0.1f);
  ik->IKDisable();
  EXPECT_FLOAT_EQ(ik->Weight(), 1);  // the rise jumped to its end
  EXPECT_TRUE(ik->IkIsActive);
  runner.Step(1, 0.05f);
  EXPECT_GT(ik->Weight(), 0);
  EXPECT_TRUE(ik->IkIsActive);
  // The fade-out is much shorter than the rise: it is under way at 0.05 s and over at 0.11 s. IK
  // is switched off only at its end.
  runner.Step(1, 0.06f);
  EXPECT_FLOAT_EQ(ik->Weight(), 0);
  EXPECT_FALSE(ik->IkIsActive);
}

TEST_F(IKControl, EnableDuringTheFadeOutSwitchesOffFirstThenRisesFromZero) {
  ik->IKEnable();
  runner.Step(20, 0.1f);
  ik->IKDisable();
  runner.Step(1, 0.05f);
  bool wentOff = false;
  // The fade-out's completion runs inside IKEnable, before it switches IK on again.
  ik->IKEnable();
  // Zero here shows that the interrupted fade-out was finished first, so the new rise does not go
  // on from a half-faded weight.
  wentOff = ik->Weight() == 0;
  EXPECT_TRUE(wentOff);
  // If the fade-out's completion ran after the switch-on, it would leave IK off.
  EXPECT_TRUE(ik->IkIsActive);
  runner.Step(1, 0.6f);
  EXPECT_GT(ik->Weight(), 0);
  EXPECT_LT(ik->Weight(), 1);
}

TEST_F(IKControl, InactiveIKZeroesBothHandsAndAnUnsetGoalLeavesItsHandAlone) {
  animator->SetIKPositionWeight(AvatarIKGoal::LeftHand, 0.7f);
  ik->IKEnable();
  runner.Step(20, 0.1f);
  EXPECT_FLOAT_EQ(Weight(AvatarIKGoal::LeftHand), 0.7f);  // no left goal: untouched
  EXPECT_FLOAT_EQ(Weight(AvatarIKGoal::RightHand), 1);

  // Clears the flag directly, without the fade that IKDisable runs, so one frame is enough to zero
  // the weights. The left hand is zeroed too, although it has no goal.
  ik->IkIsActive = false;
  runner.Step();
  EXPECT_FLOAT_EQ(Weight(AvatarIKGoal::LeftHand), 0);
  EXPECT_FLOAT_EQ(Weight(AvatarIKGoal::RightHand), 0);
  EXPECT_FLOAT_EQ(animator->GetIKRotationWeight(AvatarIKGoal::LeftHand), 0);
}

}  // namespace
