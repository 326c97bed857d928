/*
 * Checks how a rigid body and its object's transform drive each other, and what a body's settings
 * and its removal do to the physics world. Data flows both ways: a step writes a dynamic body's
 * pose into the transform, and a pose that a test sets on the transform is taken over by the body.
 * The tests change a transform or a component, step, and compare with `FallAfter` or with the
 * counts of Box2D bodies and joints.
 */
#include "engine/physics/rigidbody2d.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/backend/headless_runner.h"
#include "engine/core/lifetime.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/joint2d.h"
#include "engine/physics/physics2d.h"
#include "engine/physics/physics_test_scene.h"

namespace {

using Engine::RigidbodyType2D;
using Engine::Vector2;
using test::BoxBody;
using test::FallAfter;
using test::PositionOf;

// Gravity times this is the speed gained per step, so expected speeds follow the engine's own step
// length.
constexpr float kStep = Engine::Physics2D::kFixedTimeStep;

/// Fixture for `Rigidbody2D`: one engine run with a scene (again on `Restart`); every frame is
/// one fixed step.
class Rigidbody2D : public test::PhysicsFixture {
 protected:
};

// ---------------------------------------------------------------- plain use

TEST_F(Rigidbody2D, DynamicBodyFallsUnderGravityAndLandsOnAStaticBox) {
  test::Floor(0);
  Engine::Rigidbody2D* crate = BoxBody("Crate", {0, 3});

  // After 20 steps the crate is at 3 - 0.824 = 2.176, still clear of the floor, and falls at 9.81
  // * 0.4 = 3.924.
  Step(20);
  EXPECT_NEAR(crate->Position().y, 3 + FallAfter(20), 1e-4f);
  EXPECT_NEAR(PositionOf(crate).y, crate->Position().y, 1e-6f) << "physics writes the transform";
  EXPECT_NEAR(crate->LinearVelocity().y, -9.81f * 20 * kStep, 1e-3f);

  // The 2.5 units down to the resting height take about 35 steps in all, which leaves the rest for
  // the crate to settle.
  Step(100);
  EXPECT_NEAR(PositionOf(crate).y, 0.5f, 0.02f) << "resting on the floor's top face";
  EXPECT_NEAR(crate->LinearVelocity().y, 0, 1e-3f);
  EXPECT_NEAR(PositionOf(crate).x, 0, 1e-3f);
}

// ---------------------------------------------------------------- body types

TEST_F(Rigidbody2D, KinematicBodyFollowsItsTransformWithoutFalling) {
  Engine::Rigidbody2D* lift =
      BoxBody("Lift", {0, 0}, {4, 0.5f}, {.bodyType = RigidbodyType2D::Kinematic});
  // The lift's top is at 0.25 and the crate's base is 0.5 below its centre, so at 0.75 the two
  // start in contact. Once the lift has risen by 1, the crate belongs at 1.75.
  Engine::Rigidbody2D* crate = BoxBody("Crate", {0, 0.75f});
  Engine::Transform* t = lift->GetTransform();

  for (int frame = 1; frame <= 50; ++frame) {
    // Set before the step, which then carries the body to the new place: 0.02 units in 0.02 s.
    t->SetPosition({0, 0.02f * static_cast<float>(frame)});  // 1 m/s up
    Step();
    ASSERT_NEAR(lift->Position().y, 0.02f * static_cast<float>(frame), 1e-5f) << frame;
  }
  EXPECT_NEAR(lift->LinearVelocity().y, 1.0f, 1e-3f) << "moved by velocity, so it pushes";
  EXPECT_NEAR(lift->Position().x, 0, 1e-6f);
  EXPECT_NEAR(PositionOf(crate).y, 1.75f, 0.03f) << "the crate rode up a metre";

  Step(20);
  EXPECT_NEAR(lift->Position().y, 1.0f, 1e-5f) << "no gravity on a kinematic body";
  EXPECT_NEAR(lift->LinearVelocity().y, 0, 1e-6f);
}

TEST_F(Rigidbody2D, HandedToPhysicsItStartsFromTheTransformsCurrentPose) {
  Engine::Rigidbody2D* bone =
      BoxBody("Bone", {0, 0}, {0.2f, 1}, {.bodyType = RigidbodyType2D::Kinematic});
  Step(5);
  // Animation moved the bone after the last step; the body has not seen it yet.
  bone->GetTransform()->SetPosition({5, 3});
  bone->GetTransform()->SetRotation(Engine::Quaternion::Euler(0, 0, 30));
  // The switch itself must pick up the transform's pose, since the checks below run before the
  // next step. The jump of 5 units must not turn into speed either: that step may add only one
  // step of gravity, 0.0039 downwards.
  bone->SetIsKinematic(false);

  EXPECT_FALSE(bone->IsKinematic());
  EXPECT_EQ(bone->BodyType(), RigidbodyType2D::Dynamic);
  EXPECT_NEAR(bone->Position().x, 5, 1e-5f);
  EXPECT_NEAR(bone->Position().y, 3, 1e-5f);
  EXPECT_NEAR(bone->Rotation(), 30, 1e-3f);
  Step();
  EXPECT_NEAR(bone->Position().x, 5, 1e-5f);
  EXPECT_NEAR(bone->Position().y, 3 + FallAfter(1), 1e-5f) << "from rest, where it was put";
}

TEST_F(Rigidbody2D, MovingTheTransformOfADynamicBodyTeleportsItKeepingItsVelocity) {
  Engine::Rigidbody2D* ball = test::Ball("Ball", {0, 10});
  Step(10);
  const float speed = ball->LinearVelocity().y;
  ball->GetTransform()->SetPosition({-4, 20});
  Step();
  EXPECT_NEAR(ball->Position().x, -4, 1e-5f);
  // Gravity changes the velocity first, then the body moves: from -1.962 the step makes -2.158, a
  // move of -0.043 from the new height.
  EXPECT_NEAR(ball->Position().y, 20 + (speed - 9.81f * kStep) * kStep, 1e-4f);
}

TEST_F(Rigidbody2D, PhysicsWritesTheWorldPoseAsTheLocalPoseUnderItsParent) {
  Engine::SceneObject* rig = test::Place("Rig", {10, 0}, 90);
  Engine::SceneObject* child = Engine::SceneObject::Create("Child", rig->GetTransform());
  child->GetTransform()->SetLocalPosition({2, 0, 0});  // world (10, 2), turned 90 degrees
  auto* body = child->AddComponent<Engine::Rigidbody2D>();
  child->AddComponent<Engine::BoxCollider2D>();

  // The fall of 0.216 takes y from 2 to 1.784 in the world, and x from 2 to 1.784 in the rig's
  // space. Copying the world pose into the local one unchanged would put x at 10 there.
  Step(10);
  const Engine::Transform* t = child->GetTransform();
  EXPECT_NEAR(t->Position().x, 10, 1e-4f);
  EXPECT_NEAR(t->Position().y, 2 + FallAfter(10), 1e-4f);
  // Down in the world is -x in the rig's turned space.
  EXPECT_NEAR(t->LocalPosition().x, 2 + FallAfter(10), 1e-4f);
  EXPECT_NEAR(t->LocalPosition().y, 0, 1e-4f);
  EXPECT_NEAR(body->Rotation(), 90, 1e-3f);
  EXPECT_EQ(PositionOf(rig->GetTransform()), (Vector2{10, 0})) << "the parent stays put";
}

// ---------------------------------------------------------------- settings

TEST_F(Rigidbody2D, MassSetsTheResponseToAnImpulseWhateverTheColliderSize) {
  struct Case {
    float mass;
    Vector2 size;
  };
  // Both cases of mass 2 expect a speed of 4 / 2 = 2 despite different areas, so a mass worked out
  // from the collider would fail.
  const std::vector<Case> cases = {{0.5f, {1, 1}}, {2, {1, 1}}, {2, {3, 0.5f}}, {8, {0.2f, 0.2f}}};
  Engine::Physics2D::SetGravity({0, 0});
  float x = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE("mass " + std::to_string(c.mass) + ", width " + std::to_string(c.size.x));
    Engine::Rigidbody2D* body = BoxBody("Body", {x += 10, 0}, c.size, {.mass = c.mass});
    body->AddForce({4, 0}, Engine::ForceMode2D::Impulse);
    EXPECT_NEAR(body->LinearVelocity().x, 4 / c.mass, 1e-4f);
  }
}

TEST_F(Rigidbody2D, GravityScaleAndSimulatedDecideWhetherAndHowFastItFalls) {
  struct Case {
    const char* name;
    Engine::Rigidbody2DSettings settings;
    float expectedDrop;
  };
  const std::vector<Case> cases = {
      {"default", {}, FallAfter(10)},
      {"half gravity", {.gravityScale = 0.5f}, FallAfter(10) * 0.5f},
      {"no gravity", {.gravityScale = 0}, 0},
      {"not simulated", {.simulated = false}, 0},
      {"static", {.bodyType = RigidbodyType2D::Static}, 0},
  };
  std::vector<Engine::Rigidbody2D*> bodies;
  float x = 0;
  // Steps of 5 keep the boxes apart and put the fourth, `bodies[3]`, at x = 20, where the queries
  // below look. They start at y = 0, so the height afterwards is the drop itself.
  for (const Case& c : cases) bodies.push_back(BoxBody(c.name, {x += 5, 0}, {1, 1}, c.settings));
  Step(10);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_NEAR(PositionOf(bodies[i]).y, cases[i].expectedDrop, 1e-4f) << cases[i].name;
  }
  // A body that is not simulated is not there for queries either.
  EXPECT_EQ(Engine::Physics2D::OverlapPoint({20, 0}), nullptr);
  bodies[3]->SetSimulated(true);
  EXPECT_NE(Engine::Physics2D::OverlapPoint({20, 0}), nullptr);
}

// ---------------------------------------------------------------- end of a body

TEST_F(Rigidbody2D, ABodyThatGoesLeavesNoBox2DBodyOrJointBehind) {
  struct Case {
    const char* name;
    std::function<void(Engine::Rigidbody2D*)> remove;
    int32_t bodiesLeft;  // besides the floor
  };
  const std::vector<Case> cases = {
      {"destroyed at the end of the frame",
       [](Engine::Rigidbody2D* b) { Engine::Destroy(b->GetSceneObject()); }, 0},
      {"destroyed now",
       [](Engine::Rigidbody2D* b) { Engine::DestroyImmediate(b->GetSceneObject()); }, 0},
      {"object deactivated", [](Engine::Rigidbody2D* b) { b->GetSceneObject()->SetActive(false); },
       0},
      {"rigid body destroyed now", [](Engine::Rigidbody2D* b) { Engine::DestroyImmediate(b); }, 1},
      {"rigid body disabled", [](Engine::Rigidbody2D* b) { b->SetEnabled(false); }, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    test::Floor(0);
    Engine::Rigidbody2D* anchor = BoxBody("Anchor", {0, 4});
    Engine::Rigidbody2D* body = BoxBody("Body", {1, 4});
    body->GetSceneObject()->AddComponent<Engine::HingeJoint2D>(
        Engine::HingeJoint2DSettings{.connectedBody = anchor});
    // Fetched while the rigid body still exists. After the removal it is used only in the cases
    // where the object, and with it the collider, stays.
    auto* collider = body->GetComponent<Engine::BoxCollider2D>();
    Step(5);
    ASSERT_EQ(Engine::Physics2D::BodyCount(), 3);
    ASSERT_EQ(Engine::Physics2D::JointCount(), 1);

    c.remove(body);
    // Destruction at the end of a frame needs a frame to finish, so the counts are read after
    // stepping. The floor and the anchor remain in each case, hence the 2.
    Step(5);
    EXPECT_EQ(Engine::Physics2D::BodyCount(), 2 + c.bodiesLeft);
    EXPECT_EQ(Engine::Physics2D::JointCount(), 0);
    if (c.bodiesLeft == 1) {
      // The collider stays, on a static body of its own.
      EXPECT_EQ(collider->AttachedRigidbody(), nullptr);
      EXPECT_EQ(Engine::Physics2D::OverlapPoint({1, PositionOf(collider).y}), collider);
    }
    EXPECT_TRUE(runner->Log().Errors().empty());
  }
}

TEST_F(Rigidbody2D, AReenabledBodyStartsOverFromItsTransform) {
  Engine::Rigidbody2D* ball = test::Ball("Ball", {0, 10});
  Step(10);
  ball->SetEnabled(false);
  EXPECT_FALSE(ball->HasBody());
  ball->GetTransform()->SetPosition({3, 10});
  Step(10);
  EXPECT_EQ(PositionOf(ball), (Vector2{3, 10})) << "nothing moves a body that is off";
  ball->SetEnabled(true);
  // Had the first fall's speed of about 1.962 been kept, the ball would end 0.39 lower than
  // expected below.
  Step(10);
  EXPECT_NEAR(PositionOf(ball).x, 3, 1e-5f);
  EXPECT_NEAR(PositionOf(ball).y, 10 + FallAfter(10), 1e-4f);
}

}  // namespace
