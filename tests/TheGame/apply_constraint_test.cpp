/*
 * Checks a component that attaches an object to a parent constraint by fading the constraint's
 * weight up, and releases it by switching the constraint off. The same two calls steer an optional
 * rigid body: it is kinematic while attached and dynamic after release, so physics takes over the
 * fall. The fixture starts with the constraint active at weight zero and the body kinematic, and
 * the tests step the runner to let the fade and the physics advance.
 */
#include "TheGame/apply_constraint.h"

#include <gtest/gtest.h>

#include "engine/backend/headless_runner.h"
#include "engine/core/exceptions.h"
#include "engine/core/scene_object.h"
#include "engine/physics/collider2d.h"

namespace {

/// A barbell held by a parent constraint on a hand, with a rigid body for its fall.
class ApplyConstraint : public ::testing::Test {
 protected:
  ApplyConstraint() {
    runner.CreateScene();
    hand = Engine::SceneObject::Create("Hand")->GetTransform();
    hand->SetPosition({0, 2, 0});
    barbell = Engine::SceneObject::Create("Barbell");
    body = barbell->AddComponent<Engine::Rigidbody2D>();
    body->SetIsKinematic(true);
    barbell->AddComponent<Engine::BoxCollider2D>();
    constraint = barbell->AddComponent<Engine::ParentConstraint>();
    constraint->AddSource({hand, 1});
    // Active but weightless: the constraint is on, yet the hand does not pull until
    // ConstraintEnable raises the weight.
    constraint->SetWeight(0);
    constraint->SetActive(true);
    apply = barbell->AddComponent<TheGame::ApplyParentConstraint>();
    apply->SetTargetConstraint(constraint);
    apply->OptionalRigidbody = body;
  }

  Engine::HeadlessRunner runner;
  Engine::Transform* hand = nullptr;
  Engine::SceneObject* barbell = nullptr;
  Engine::Rigidbody2D* body = nullptr;
  Engine::ParentConstraint* constraint = nullptr;
  TheGame::ApplyParentConstraint* apply = nullptr;
};

// The plain use: the barbell is attached to the hand, carried, released and falls.
TEST_F(ApplyConstraint, AttachCarryAndDrop) {
  apply->ConstraintEnable();
  EXPECT_TRUE(body->IsKinematic());
  runner.Step(6, 1.0f / 60);  // past the 0.05 s fade
  EXPECT_FLOAT_EQ(constraint->Weight(), 1);
  hand->SetPosition({3, 4, 0});
  // The constraint moves the barbell during a frame, so the hand's new position shows only after
  // this step.
  runner.Step();
  EXPECT_NEAR(barbell->GetTransform()->Position().x, 3, 1e-4f);
  EXPECT_NEAR(barbell->GetTransform()->Position().y, 4, 1e-4f);

  apply->ConstraintDisable();
  EXPECT_FALSE(constraint->IsActive());
  EXPECT_FLOAT_EQ(constraint->Weight(), 1);
  EXPECT_FALSE(body->IsKinematic());
  // Half a second of simulated time, enough to drop more than 0.5 from y = 4. Nothing pushes
  // sideways, so x has to stay at 3.
  runner.Step(30, 1.0f / 60);
  EXPECT_LT(barbell->GetTransform()->Position().y, 3.5f);  // falling under gravity from there
  EXPECT_NEAR(barbell->GetTransform()->Position().x, 3, 1e-3f);
}

TEST_F(ApplyConstraint, DisableDuringTheFadeJumpsTheWeightToFull) {
  apply->EnableDuration = 1;
  apply->ConstraintEnable();
  // A tenth of the one-second fade, so the release comes while the weight is still partial.
  runner.Step(1, 0.1f);
  EXPECT_LT(constraint->Weight(), 1);
  apply->ConstraintDisable();
  EXPECT_FLOAT_EQ(constraint->Weight(), 1);
  EXPECT_FALSE(constraint->IsActive());
}

TEST_F(ApplyConstraint, EnableAtFullWeightOnlyMakesTheBodyKinematic) {
  // With the weight already at 1 there is nothing to fade, but the body still has to stop reacting
  // to physics.
  constraint->SetWeight(1);
  body->SetIsKinematic(false);
  apply->ConstraintEnable();
  EXPECT_TRUE(body->IsKinematic());
  runner.Step(3);
  EXPECT_FLOAT_EQ(constraint->Weight(), 1);
}

TEST_F(ApplyConstraint, EnableAfterDisableDoesNotSwitchTheConstraintOnAgain) {
  apply->ConstraintEnable();
  runner.Step(6);
  apply->ConstraintDisable();
  // ConstraintEnable raises the weight but never sets the active flag. To attach again after a
  // release, the caller has to activate the constraint itself.
  apply->ConstraintEnable();
  runner.Step(6);
  EXPECT_FALSE(constraint->IsActive());
}

TEST_F(ApplyConstraint, WithoutABodyDisableOnlySwitchesTheConstraintOff) {
  apply->OptionalRigidbody = nullptr;
  apply->ConstraintDisable();
  EXPECT_FALSE(constraint->IsActive());
  // The body is still on the barbell, but the component no longer refers to it, so it keeps the
  // kinematic state from the fixture.
  EXPECT_TRUE(body->IsKinematic());
}

TEST_F(ApplyConstraint, MissingConstraintIsANullReferenceNamingTheField) {
  apply->SetTargetConstraint(nullptr);
  try {
    apply->ConstraintEnable();
    FAIL() << "no error";
  } catch (const Engine::NullReferenceException& e) {
    EXPECT_NE(std::string(e.what()).find("TargetConstraint"), std::string::npos) << e.what();
  }
  EXPECT_TRUE(body->IsKinematic());
}

}  // namespace
