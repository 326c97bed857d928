/*
 * Tests hinge and fixed joints by letting jointed bodies fall, swing or tumble and measuring from
 * their transforms whether the joint held. A joint belongs to one body and connects it either to a
 * second body or, when none is given, to a point of the world. The hinge tests also follow a joint
 * through its life: it goes when either body goes, returns with its first rest pose, waits for a
 * body that is not active yet, and is redirected when a ragdoll is copied. `AnchorGap` is the
 * shared measure, and it relies on physics having written the transforms.
 */
#include "engine/physics/joint2d.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/backend/headless_runner.h"
#include "engine/core/lifetime.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/physics2d.h"
#include "engine/physics/physics_test_scene.h"
#include "engine/physics/rigidbody2d.h"

namespace {

using Engine::Vector2;
using test::PositionOf;

// Passed as the frame time where a test drives the runner directly, so that each frame advances
// the clock by one physics step.
constexpr float kStep = Engine::Physics2D::kFixedTimeStep;

/// How far apart the joint's two anchors are in the world, read from the transforms that
/// physics wrote: 0 for a joint that holds.
float AnchorGap(const Engine::Joint2D* joint) {
  const Vector2 own = joint->GetTransform()->TransformPoint(joint->Anchor()).XY();
  // Without a connected body the connected anchor is already a world point; otherwise it is local
  // to that body and has to be transformed first.
  const Engine::Rigidbody2D* other = joint->ConnectedBody();
  const Vector2 connected =
      other != nullptr ? other->GetTransform()->TransformPoint(joint->ConnectedAnchor()).XY()
                       : joint->ConnectedAnchor();
  return (own - connected).Magnitude();
}

/// Fixture for `HingeJoint2D`: one engine run with a scene (again on `Restart`).
class HingeJoint2D : public test::PhysicsFixture {
 protected:
};

// ---------------------------------------------------------------- plain use

TEST_F(HingeJoint2D, ARagdollOfThreeBoxesFallsAndStaysInOnePiece) {
  // With `nested`, each bone is the child of the one above, as in a character's skeleton:
  // physics then writes every bone's pose under a parent that moved in the same step.
  for (bool nested : {false, true}) {
    SCOPED_TRACE(nested ? "bones nested" : "bones side by side");
    Restart();
    test::Floor(0);
    std::vector<Engine::Rigidbody2D*> bones;
    std::vector<Engine::HingeJoint2D*> hinges;
    for (int i = 0; i < 3; ++i) {
      // In the nested layout each bone after the first is parented to the one before it; the first
      // has no parent in either layout.
      Engine::SceneObject* bone = Engine::SceneObject::Create(
          "Bone" + std::to_string(i), nested && i > 0 ? bones.back()->GetTransform() : nullptr);
      // Sets the world position after parenting, so both layouts start from the same pose, with
      // the bones at heights 4, 3 and 2.
      bone->GetTransform()->SetPosition({0, 4.0f - static_cast<float>(i)});
      bones.push_back(bone->AddComponent<Engine::Rigidbody2D>());
      bone->AddComponent<Engine::BoxCollider2D>(Engine::BoxCollider2DSettings{.size = {0.4f, 1}});
      // The first bone has nothing above it to hang from, so three bones make two hinges.
      if (i == 0) continue;
      // This bone has already been added to the list, so the one above it is the second from the
      // end. The anchor is the middle of the bone's upper edge.
      hinges.push_back(bone->AddComponent<Engine::HingeJoint2D>(
          Engine::HingeJoint2DSettings{.connectedBody = bones[bones.size() - 2],
                                       .anchor = {0, 0.5f},
                                       .useLimits = true,
                                       .limits = {-60, 60}}));
    }
    EXPECT_EQ(Engine::Physics2D::JointCount(), 2);
    // No connected anchor was given, so it is taken from the starting pose: bone 1 has its anchor
    // at height 3.5, which is 0.5 below the centre of bone 0 at 4.
    EXPECT_NEAR(hinges[0]->ConnectedAnchor().x, 0, 1e-5f);
    EXPECT_NEAR(hinges[0]->ConnectedAnchor().y, -0.5f, 1e-5f) << "where the anchor was";
    // Thrown and spun so that the hinges are pulled sideways and driven against their limits.
    bones[0]->SetLinearVelocity({3, 0});
    bones[0]->SetAngularVelocity(200);

    float worstGap = 0, worstAngle = 0;
    for (int frame = 0; frame < 200; ++frame) {
      Step();
      // The worst values are kept over all frames, because a joint that came apart during the fall
      // could have closed again by the end.
      for (const Engine::HingeJoint2D* h : hinges) {
        worstGap = std::max(worstGap, AnchorGap(h));
        worstAngle = std::max(worstAngle, std::fabs(h->JointAngle()));
      }
    }
    EXPECT_LT(worstGap, 0.05f) << "the joints held through the fall and the landing";
    EXPECT_LT(worstAngle, 66.0f) << "within the limits, give or take a hard landing";
    // The tighter bound applies to the final pose, when the impact no longer pulls the anchors
    // apart.
    for (const Engine::HingeJoint2D* h : hinges) EXPECT_LT(AnchorGap(h), 0.01f);
    for (const Engine::Rigidbody2D* b : bones) EXPECT_LT(PositionOf(b).y, 1.0f) << "lying down";
    EXPECT_GT(PositionOf(bones[0]).x, 0.5f) << "it was thrown sideways";
  }
}

// ---------------------------------------------------------------- limits

TEST_F(HingeJoint2D, LimitsStopABarSwingingFromAPointOfTheWorld) {
  // The lowest angle reached in the swing must lie between the last two values, so a bar that
  // stops too early fails as well as one that goes too far.
  struct Case {
    const char* name;
    bool useLimits;
    Engine::JointAngleLimits2D limits;
    float lowestAbove;
    float lowestBelow;
  };
  // Gravity turns the bar clockwise, so the angles are negative. The free bar starts level and
  // swings almost to the same height on the other side, near -180, while the limited one stops at
  // -45. Limits given as 30 and -30 act like -30 and 30.
  const std::vector<Case> cases = {
      {"free", false, {}, -185, -150},
      {"limited", true, {-45, 45}, -46, -44},
      {"limits given high to low", true, {30, -30}, -31, -29},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    // The bar is 2 long with its centre at x = 1, so the anchor at -1 puts the pivot at its left
    // end, on the world origin.
    Engine::Rigidbody2D* bar = test::BoxBody("Bar", {1, 0}, {2, 0.2f});
    auto* hinge =
        bar->GetSceneObject()->AddComponent<Engine::HingeJoint2D>(Engine::HingeJoint2DSettings{
            .anchor = {-1, 0}, .useLimits = c.useLimits, .limits = c.limits});
    EXPECT_EQ(hinge->ConnectedBody(), nullptr);
    EXPECT_NEAR(hinge->ConnectedAnchor().x, 0, 1e-5f) << "the world point under the anchor";

    float lowest = 0, worstGap = 0;
    for (int frame = 0; frame < 100; ++frame) {
      Step();
      // The bar swings back again within the frames simulated, so the extreme has to be caught on
      // the way.
      lowest = std::min(lowest, hinge->JointAngle());
      worstGap = std::max(worstGap, AnchorGap(hinge));
    }
    EXPECT_GT(lowest, c.lowestAbove);
    EXPECT_LT(lowest, c.lowestBelow);
    EXPECT_LT(worstGap, 0.02f) << "it swung about the world point";
  }
}

// ---------------------------------------------------------------- life of a joint

TEST_F(HingeJoint2D, AJointGoesBeforeEitherBodyAndComesBackWithItsRestPose) {
  using Action = std::function<void(Engine::HingeJoint2D*, Engine::Rigidbody2D * connected)>;
  struct Case {
    const char* name;
    // Takes away the joint or one of its bodies. `restore` undoes that and is null where the
    // object was destroyed and cannot come back.
    Action remove;
    Action restore;
  };
  auto ownBody = [](Engine::HingeJoint2D* h) { return h->GetComponent<Engine::Rigidbody2D>(); };
  const std::vector<Case> cases = {
      {"connected object destroyed now",
       [](auto*, auto* connected) { Engine::DestroyImmediate(connected->GetSceneObject()); },
       nullptr},
      {"connected object destroyed at the end of the frame",
       [](auto*, auto* connected) { Engine::Destroy(connected->GetSceneObject()); }, nullptr},
      {"own object destroyed now",
       [](auto* hinge, auto*) { Engine::DestroyImmediate(hinge->GetSceneObject()); }, nullptr},
      {"connected rigid body disabled",
       [](auto*, auto* connected) { connected->SetEnabled(false); },
       [](auto*, auto* connected) { connected->SetEnabled(true); }},
      {"own rigid body disabled", [&](auto* hinge, auto*) { ownBody(hinge)->SetEnabled(false); },
       [&](auto* hinge, auto*) { ownBody(hinge)->SetEnabled(true); }},
      {"hinge disabled", [](auto* hinge, auto*) { hinge->SetEnabled(false); },
       [](auto* hinge, auto*) { hinge->SetEnabled(true); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    // Kinematic, so the holder stays at height 4 and the weight has something fixed to hang from.
    Engine::Rigidbody2D* holder =
        test::BoxBody("Holder", {0, 4}, {1, 1}, {.bodyType = Engine::RigidbodyType2D::Kinematic});
    Engine::Rigidbody2D* weight = test::BoxBody("Weight", {0, 2});
    auto* hinge = weight->GetSceneObject()->AddComponent<Engine::HingeJoint2D>(
        Engine::HingeJoint2DSettings{.connectedBody = holder, .anchor = {0, 1}});
    // Kept for comparison after the joint returns. The weight's anchor is at height 3, so in the
    // holder's space this is one unit below its centre.
    const Vector2 restAnchor = hinge->ConnectedAnchor();
    Step(10);
    ASSERT_TRUE(hinge->IsConnected());
    ASSERT_EQ(Engine::Physics2D::JointCount(), 1);

    c.remove(hinge, holder);
    Step(10);
    EXPECT_EQ(Engine::Physics2D::JointCount(), 0);
    // A joint outliving one of its bodies would be an engine error, so the log must stay empty in
    // the destroy cases as well.
    EXPECT_TRUE(runner->Log().Errors().empty());
    // The destroy cases end here, as the pointers to the hinge or the holder may no longer be
    // valid.
    if (!c.restore) continue;
    EXPECT_FALSE(hinge->IsConnected());
    // Off to the side of the holder, so an anchor computed afresh on return would differ from the
    // saved one and be noticed.
    weight->GetTransform()->SetPosition({1, 1});  // wherever it went meanwhile
    Step();

    c.restore(hinge, holder);
    // Checked before any step: the joint is back as soon as the missing part is enabled.
    EXPECT_TRUE(hinge->IsConnected());
    EXPECT_EQ(Engine::Physics2D::JointCount(), 1);
    EXPECT_EQ(hinge->ConnectedAnchor(), restAnchor) << "the first rest pose, not the fallen one";
    Step(150);
    EXPECT_LT(AnchorGap(hinge), 0.01f) << "pulled back up to hang from the holder";
  }
}

TEST_F(HingeJoint2D, AJointWaitsForABodyThatComesLater) {
  Engine::Rigidbody2D* weight = test::BoxBody("Weight", {0, 2});
  Engine::SceneObject* holderObject = test::Place("Holder", {0, 4});
  // Deactivated before its body is added, so the hinge is given a connected body that is not being
  // simulated yet.
  holderObject->SetActive(false);
  auto* holder = holderObject->AddComponent<Engine::Rigidbody2D>(
      Engine::Rigidbody2DSettings{.bodyType = Engine::RigidbodyType2D::Kinematic});
  auto* hinge = weight->GetSceneObject()->AddComponent<Engine::HingeJoint2D>(
      Engine::HingeJoint2DSettings{.connectedBody = holder, .anchor = {0, 1}});
  EXPECT_FALSE(hinge->IsConnected());
  Step(5);
  EXPECT_LT(PositionOf(weight).y, 2.0f) << "falling while it waits";

  // The weight has fallen in the meantime, so it is put back before the holder wakes and the joint
  // forms.
  weight->GetTransform()->SetPosition({0, 2});
  holderObject->SetActive(true);
  EXPECT_TRUE(hinge->IsConnected());
  Step(50);
  EXPECT_LT(AnchorGap(hinge), 0.01f);
  // Hanging one unit below the connection at height 3, the weight belongs at 2.
  EXPECT_NEAR(PositionOf(weight).y, 2, 0.01f);
}

TEST_F(HingeJoint2D, ACopiedRagdollJoinsItsOwnBones) {
  // The detached object is not part of the scene and serves only as a template. The test owns it
  // through this pointer, and it has to outlive the copies being made.
  std::unique_ptr<Engine::SceneObject> doll = Engine::SceneObject::CreateDetached("Doll");
  Engine::SceneObject* upper = Engine::SceneObject::Create("Upper", doll->GetTransform());
  auto* upperBody = upper->AddComponent<Engine::Rigidbody2D>(
      Engine::Rigidbody2DSettings{.bodyType = Engine::RigidbodyType2D::Kinematic});
  upper->AddComponent<Engine::BoxCollider2D>(Engine::BoxCollider2DSettings{.size = {0.4f, 1}});
  Engine::SceneObject* lower = Engine::SceneObject::Create("Lower", doll->GetTransform());
  lower->GetTransform()->SetLocalPosition({0, -1, 0});
  lower->AddComponent<Engine::Rigidbody2D>();
  lower->AddComponent<Engine::BoxCollider2D>(Engine::BoxCollider2DSettings{.size = {0.4f, 1}});
  // Refers to a body inside the template. In each copy this reference has to point to that copy's
  // own upper bone instead.
  lower->AddComponent<Engine::HingeJoint2D>(
      Engine::HingeJoint2DSettings{.connectedBody = upperBody, .anchor = {0, 0.5f}});
  EXPECT_EQ(Engine::Physics2D::BodyCount(), 0) << "a template simulates nothing";

  std::vector<Engine::SceneObject*> copies;
  for (float x : {-5.0f, 5.0f}) {
    Engine::SceneObject* spot = test::Place("Spot", {x, 4});
    copies.push_back(Engine::Instantiate(*doll, spot->GetTransform()));
  }
  // Two copies with two bodies and one hinge each; the template still adds nothing.
  EXPECT_EQ(Engine::Physics2D::BodyCount(), 4);
  EXPECT_EQ(Engine::Physics2D::JointCount(), 2);
  std::vector<Engine::HingeJoint2D*> hinges;
  for (Engine::SceneObject* copy : copies) {
    Engine::Transform* copyLower = copy->GetTransform()->Find("Lower");
    hinges.push_back(copyLower->GetComponent<Engine::HingeJoint2D>());
    EXPECT_EQ(hinges.back()->ConnectedBody(),
              copy->GetTransform()->Find("Upper")->GetComponent<Engine::Rigidbody2D>());
    // A push sideways makes the lower bone swing, so a copy without a working joint would drift
    // away and fall.
    copyLower->GetComponent<Engine::Rigidbody2D>()->SetLinearVelocity({3, 0});
  }
  Step(100);
  for (std::size_t i = 0; i < copies.size(); ++i) {
    EXPECT_LT(AnchorGap(hinges[i]), 0.01f);
    // The lower bone's centre hangs 0.5 from its hinge, so it stays well within 1 of its own copy.
    // The other copy is 10 away, so a hinge tied to the wrong bones would show.
    EXPECT_NEAR(PositionOf(hinges[i]).x, PositionOf(copies[i]->GetTransform()).x, 1.0f)
        << "swinging under its own upper bone";
  }
}

// ---------------------------------------------------------------- FixedJoint2D

/// Fixture for `FixedJoint2D`: one engine run with a scene.
class FixedJoint2D : public ::testing::Test {
 protected:
  // Bodies are placed in a scene, so one has to exist before the test body runs.
  void SetUp() override { runner.CreateScene(); }

  Engine::HeadlessRunner runner;
};

TEST_F(FixedJoint2D, TwoBoxesWeldedTogetherKeepTheirPlacesThroughAFall) {
  test::Floor(0);
  Engine::Rigidbody2D* base = test::BoxBody("Base", {0, 3});
  Engine::Rigidbody2D* arm = test::BoxBody("Arm", {1.2f, 3.4f}, {1, 0.3f});
  // Turned before the weld is added, because the weld keeps the relative pose the two bodies have
  // at that moment: offset (1.2, 0.4) and 25 degrees.
  arm->GetTransform()->SetRotation(Engine::Quaternion::Euler(0, 0, 25));
  auto* weld = arm->GetSceneObject()->AddComponent<Engine::FixedJoint2D>(
      Engine::FixedJoint2DSettings{.connectedBody = base});
  EXPECT_TRUE(weld->IsConnected());
  base->SetAngularVelocity(150);

  runner.Step(200, kStep);
  // Expressed in the base's own space, where the fall and the spin of the pair cancel out and the
  // offset must still read (1.2, 0.4).
  const Engine::Vector3 inBase =
      base->GetTransform()->InverseTransformPoint(arm->GetTransform()->Position());
  EXPECT_NEAR(inBase.x, 1.2f, 0.02f);
  EXPECT_NEAR(inBase.y, 0.4f, 0.02f);
  // The bodies' rotations may differ by whole turns, so the difference is wrapped to between -180
  // and 180: 385 counts as 25.
  EXPECT_NEAR(std::remainder(arm->Rotation() - base->Rotation(), 360.0f), 25, 1.0f);
  EXPECT_LT(PositionOf(base).y, 1.5f) << "it fell";
}

}  // namespace
