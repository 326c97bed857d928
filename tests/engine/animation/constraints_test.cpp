/*
 * Drives parent, position and rotation constraints through a headless run and compares the pose
 * they leave on a transform with values worked out by hand. A shared fixture places transforms
 * turned about z, attaches a constraint with its sources and steps frames, and the pose is read
 * after a step. Order matters where an offset is kept: the transforms are placed, the sources and
 * offset flag set, the constraint activated, and only then is a source moved. Several tests step
 * more than one frame so that drift would show.
 */
#include "engine/animation/constraints.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/backend/headless_runner.h"
#include "engine/core/lifetime.h"
#include "engine/core/scene.h"

using Engine::ConstraintSource;
using Engine::Quaternion;
using Engine::SceneObject;
using Engine::Transform;
using Engine::Vector3;

namespace {

void ExpectNear(Vector3 actual, Vector3 expected, float tolerance = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

/// Degrees between `actual` and a turn of `degrees` about z: 0 when they match.
float AngleFrom(Quaternion actual, float degrees) {
  // Comparing rotations rather than raw angles makes -45 and 315 the same answer, so callers may
  // write whichever reads better.
  return Quaternion::Angle(actual, Quaternion::Euler(0, 0, degrees));
}

/// One headless run with helpers to place transforms and constrain them.
class ConstraintFixture : public ::testing::Test {
 protected:
  // Has to stay above `scene`: members are built in declaration order, and the initialiser of
  // `scene` calls the runner.
  Engine::HeadlessRunner runner;
  Engine::Scene* scene = runner.CreateScene();

  // Where the tests pass a parent, it sits unturned at the origin at that moment, so the child's
  // world and local poses start out equal.
  static Transform* Place(const std::string& name, Vector3 position, float degrees = 0,
                          Transform* parent = nullptr) {
    Transform* t = SceneObject::Create(name, parent)->GetTransform();
    t->SetPosition(position);
    t->SetRotation(Quaternion::Euler(0, 0, degrees));
    return t;
  }

  // Activates last, once sources and weight are in place. It leaves the offset flag alone, so
  // tests that keep an offset build their constraint by hand and set the flag before activating.
  template <class C>
  static C* Constrain(Transform* t, std::vector<ConstraintSource> sources, float weight = 1) {
    auto* c = t->GetSceneObject()->AddComponent<C>();
    c->SetSources(std::move(sources));
    c->SetWeight(weight);
    c->SetActive(true);
    return c;
  }

  // The expected poses depend on how many frames have run, not on the step length: `Sway`, for
  // one, moves by 1 per update.
  void Step(int frames = 1) { runner.Step(frames, 0.25f); }
};

/// Stands in for the animation: poses its transform anew every frame, before the constraints.
class Sway : public Engine::Component {
 public:
  float x = 0;
  void Update() override {
    // Raised before it is used, so frame n poses the transform at x = n, starting from 1.
    x += 1;
    GetTransform()->SetLocalPosition({x, 0, 0});
  }
};

// ---------------------------------------------------------------- ParentConstraint

class ParentConstraint : public ConstraintFixture {};

TEST_F(ParentConstraint, FollowsItsSourcesPositionAndRotation) {
  Transform* hand = Place("Hand", {4, 2, 0}, 90);
  Transform* barbell = Place("Barbell", {0, 0, 0});
  // `Engine::` is needed here, because inside these tests the bare name means the fixture class.
  // No weight is set either, so the full match below also relies on the default weight being 1.
  auto* grip = barbell->GetSceneObject()->AddComponent<Engine::ParentConstraint>();
  grip->AddSource({hand, 1});
  grip->SetActive(true);

  Step();
  ExpectNear(barbell->Position(), {4, 2, 0});
  EXPECT_NEAR(AngleFrom(barbell->Rotation(), 90), 0, 1e-2f);

  // A second pose shows that the source is read again each frame, not just once at activation.
  hand->SetPosition({-1, 3, 0});
  hand->SetRotation(Quaternion::Euler(0, 0, -30));
  Step();
  ExpectNear(barbell->Position(), {-1, 3, 0});
  EXPECT_NEAR(AngleFrom(barbell->Rotation(), -30), 0, 1e-2f);
}

TEST_F(ParentConstraint, WeightBlendsFromItsOwnPoseToTheSources) {
  struct Case {
    const char* name;
    bool active;
    float weight;
    Vector3 position;
    float degrees;
  };
  // Own pose (2, 0) at 10°, source (6, 4) at 90°.
  const Case cases[] = {
      {"full", true, 1, {6, 4, 0}, 90},
      {"half", true, 0.5f, {4, 2, 0}, 50},
      {"zero", true, 0, {2, 0, 0}, 10},
      {"inactive", false, 1, {2, 0, 0}, 10},
  };
  std::vector<Transform*> constrained;
  for (const Case& c : cases) {
    Transform* source = Place(std::string("Source ") + c.name, {6, 4, 0}, 90);
    Transform* t = Place(c.name, {2, 0, 0}, 10);
    // `Constrain` has already activated it; the second call switches the "inactive" case off
    // before a frame has run, so its pose must stay untouched.
    Constrain<Engine::ParentConstraint>(t, {{source, 1}}, c.weight)->SetActive(c.active);
    constrained.push_back(t);
  }
  // Several frames: blending again from the blended pose would creep towards the source.
  Step(3);
  // For "half", x must still be 4 here; blending from its own result would have given 4, then 5,
  // then 5.5.
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    ExpectNear(constrained[i]->Position(), cases[i].position);
    EXPECT_NEAR(AngleFrom(constrained[i]->Rotation(), cases[i].degrees), 0, 1e-2f);
  }
}

TEST_F(ParentConstraint, BlendsFromThePoseTheAnimationGaveThisFrame) {
  Transform* source = Place("Source", {10, 0, 0});
  Transform* t = Place("Swaying", {0, 0, 0});
  t->GetSceneObject()->AddComponent<Sway>();
  auto* constraint = Constrain<Engine::ParentConstraint>(t, {{source, 1}}, 0.5f);

  for (int frame = 1; frame <= 3; ++frame) {
    Step();
    SCOPED_TRACE(frame);
    // In frame 1 the sway sets x = 1 and the blend gives (1 + 10) / 2 = 5.5; frame 2 gives 6 and
    // frame 3 gives 6.5.
    ExpectNear(t->Position(), {(frame + 10) / 2.0f, 0, 0});
    // The rest position is the animated pose from before the blend, so it reads 1, 2, 3 and not
    // the blended x.
    ExpectNear(constraint->AtRestPosition(), {static_cast<float>(frame), 0, 0});
  }
}

TEST_F(ParentConstraint, MaintainOffsetKeepsThePlacementCapturedOnActivation) {
  Transform* hand = Place("Hand", {0, 0, 0}, 90);
  Transform* barbell = Place("Barbell", {1, 0, 0}, 20);
  auto* grip = barbell->GetSceneObject()->AddComponent<Engine::ParentConstraint>();
  grip->AddSource({hand, 1});
  grip->SetMaintainOffset(true);
  // Activation captures the offset in the hand's space: (1, 0) seen from a hand at 90° is (0, -1),
  // and the angle is 20 - 90 = -70.
  grip->SetActive(true);
  Step();
  ExpectNear(barbell->Position(), {1, 0, 0});
  EXPECT_NEAR(AngleFrom(barbell->Rotation(), 20), 0, 1e-2f);

  // As a rigid child: the offset turns with the hand, here by another quarter.
  hand->SetPosition({5, 5, 0});
  // At 180° the offset (0, -1) turns into (0, 1), which puts the barbell at (5, 5) + (0, 1) = (5,
  // 6), with an angle of 180 - 70 = 110.
  hand->SetRotation(Quaternion::Euler(0, 0, 180));
  Step();
  ExpectNear(barbell->Position(), {5, 6, 0});
  EXPECT_NEAR(AngleFrom(barbell->Rotation(), 110), 0, 1e-2f);
}

TEST_F(ParentConstraint, SourcesBlendByTheirWeights) {
  Transform* left = Place("Left", {0, 0, 0}, 0);
  Transform* middle = Place("Middle", {4, 0, 0}, 60);
  Transform* right = Place("Right", {4, 4, 0}, 90);
  Transform* barbell = Place("Barbell", {0, -3, 0});
  auto* grip = Constrain<Engine::ParentConstraint>(barbell, {{left, 1}, {middle, 1}, {right, 2}});
  Step();
  // x = (0 + 4 + 2 × 4) / 4 = 3 and y = (2 × 4) / 4 = 2. The angle check is strict enough to tell
  // a weighted mean of angles from a normalised sum of the three quaternions, which would land
  // near 60.5°.
  ExpectNear(barbell->Position(), {3, 2, 0});
  EXPECT_NEAR(AngleFrom(barbell->Rotation(), 60), 0, 1e-2f);  // (0 + 60 + 2 × 90) / 4

  // A source of weight 0 drops out of the divisor too: the rest average over 2, giving x = (0 + 4)
  // / 2 = 2 and 30°.
  grip->SetSource(2, {right, 0});
  Step();
  ExpectNear(barbell->Position(), {2, 0, 0});
  EXPECT_NEAR(AngleFrom(barbell->Rotation(), 30), 0, 1e-2f);
}

TEST_F(ParentConstraint, DestroyedSourcesAreSkipped) {
  Transform* left = Place("Left", {0, 2, 0}, 30);
  Transform* right = Place("Right", {4, 0, 0}, 90);
  Transform* barbell = Place("Barbell", {0, -3, 0});
  Constrain<Engine::ParentConstraint>(barbell, {{left, 1}, {right, 1}});

  // Skipped from the frame of the request, while it still resolves until the frame ends.
  Engine::Destroy(right->GetSceneObject());
  Step();
  // Had the right source still counted, the result would be the midpoint (2, 1) at 60°.
  ExpectNear(barbell->Position(), {0, 2, 0});
  EXPECT_NEAR(AngleFrom(barbell->Rotation(), 30), 0, 1e-2f);

  // With no source left it stays where it was.
  Engine::DestroyImmediate(left->GetSceneObject());
  Step();
  // It holds the last constrained pose and does not fall back to (0, -3), where it was placed.
  ExpectNear(barbell->Position(), {0, 2, 0});
  EXPECT_NEAR(AngleFrom(barbell->Rotation(), 30), 0, 1e-2f);
}

TEST_F(ParentConstraint, AConstraintBelowAConstrainedParentRunsAfterIt) {
  Transform* bodyTarget = Place("Body target", {10, 0, 0}, 90);
  Transform* handTarget = Place("Hand target", {10, 5, 0});
  Transform* body = Place("Body", {0, 0, 0});
  Transform* hand = Place("Hand", {1, 0, 0}, 0, body);
  // The child's constraint is made first, so creation order alone would run it too early.
  Constrain<Engine::PositionConstraint>(hand, {{handTarget, 1}}, 0.5f);
  // Turning the body by 90° at (10, 0) carries the hand's local (1, 0) to (10, 1).
  Constrain<Engine::ParentConstraint>(body, {{bodyTarget, 1}});

  // The second frame catches a hand that takes its last result as its own pose: from (10, 3) it
  // would move on to (10, 4).
  for (int frame = 1; frame <= 2; ++frame) {
    Step();
    SCOPED_TRACE(frame);
    // Its own pose follows the body that is already in place: (10, 1), halfway to (10, 5).
    ExpectNear(hand->Position(), {10, 3, 0});
  }
}

// ---------------------------------------------------------------- Constraint (shared)

class Constraint : public ConstraintFixture {};

TEST_F(Constraint, SwitchingOffLeavesThePoseWhereTheConstraintPutIt) {
  Transform* hand = Place("Hand", {4, 2, 0}, 90);
  Transform* barbell = Place("Barbell", {0, 0, 0});
  auto* grip = Constrain<Engine::ParentConstraint>(barbell, {{hand, 1}});
  Step();

  grip->SetActive(false);
  hand->SetPosition({8, 8, 0});
  Step(2);
  ExpectNear(barbell->Position(), {4, 2, 0});  // dropped from the hand, not sent back

  // Switched on again, it blends from where it was left.
  grip->SetWeight(0.5f);
  // The own pose is now (4, 2), so half way to (8, 8) is (6, 5). Two steps show it holds there;
  // blending again from the result would reach (7, 6.5).
  grip->SetActive(true);
  Step(2);
  ExpectNear(barbell->Position(), {6, 5, 0});
}

TEST_F(Constraint, ActiveFlagAndEnabledFlagAreSeparateAndBothNeeded) {
  Transform* hand = Place("Hand", {4, 0, 0});
  Transform* barbell = Place("Barbell", {0, 0, 0});
  auto* grip = Constrain<Engine::PositionConstraint>(barbell, {{hand, 1}});
  grip->SetEnabled(false);
  Step();
  // Disabling the component stops the constraint but must not clear its active flag, so enabling
  // it is enough to resume.
  EXPECT_TRUE(grip->IsActive());
  ExpectNear(barbell->Position(), {0, 0, 0});

  grip->SetEnabled(true);
  Step();
  ExpectNear(barbell->Position(), {4, 0, 0});
}

TEST_F(Constraint, ACopiedTreeFollowsItsOwnCopiedSource) {
  Transform* lifter = Place("Lifter", {0, 0, 0});
  Transform* hand = Place("Hand", {2, 1, 0}, 0, lifter);
  Transform* barbell = Place("Barbell", {0, 0, 0}, 0, lifter);
  Constrain<Engine::ParentConstraint>(barbell, {{hand, 1}});

  SceneObject* copy = Engine::Instantiate(*lifter->GetSceneObject());
  copy->GetTransform()->SetPosition({10, 0, 0});
  Step();
  // The copied hand sits at (10, 0) + (2, 1). A copy still tied to the first hand would be at (2,
  // 1) instead.
  ExpectNear(copy->GetTransform()->Find("Barbell")->Position(), {12, 1, 0});
  ExpectNear(barbell->Position(), {2, 1, 0});
}

TEST_F(Constraint, WeightStaysWithinZeroAndOne) {
  auto* c = SceneObject::Create("Barbell")->AddComponent<Engine::PositionConstraint>();
  // NaN needs its own case because comparisons with it are false, so a plain clamp would let it
  // through. No frame is stepped: the setter itself has to limit the value.
  const float cases[][2] = {{-1, 0}, {0.25f, 0.25f}, {2, 1}, {std::nanf(""), 0}};
  for (const auto& [given, kept] : cases) {
    c->SetWeight(given);
    EXPECT_EQ(c->Weight(), kept) << "given " << given;
  }
}

// ---------------------------------------------------------------- PositionConstraint

class PositionConstraint : public ConstraintFixture {};

TEST_F(PositionConstraint, FollowsTheAverageSourcePositionAndKeepsItsRotation) {
  Transform* low = Place("Low", {2, 0, 0}, 45);
  Transform* high = Place("High", {2, 4, 0}, 45);
  Transform* t = Place("Follower", {0, 0, 0}, 30);
  Constrain<Engine::PositionConstraint>(t, {{low, 1}, {high, 1}});
  Step();
  ExpectNear(t->Position(), {2, 2, 0});
  // Both sources stand at 45°, so any rotation leaking through would move the follower off its
  // 30°.
  EXPECT_NEAR(AngleFrom(t->Rotation(), 30), 0, 1e-2f);
}

TEST_F(PositionConstraint, MaintainedOffsetStaysInWorldAxes) {
  Transform* source = Place("Source", {0, 0, 0});
  Transform* t = Place("Follower", {1, 1, 0});
  auto* c = t->GetSceneObject()->AddComponent<Engine::PositionConstraint>();
  c->AddSource({source, 1});
  c->SetMaintainOffset(true);
  // The offset (1, 1) is taken at this call. Were it taken at the first step, after the source has
  // moved, the follower would stay at (1, 1).
  c->SetActive(true);

  source->SetPosition({3, 0, 0});
  source->SetRotation(Quaternion::Euler(0, 0, 90));  // a position constraint does not turn it
  Step();
  // (3, 0) + (1, 1) = (4, 1); an offset turned with the source would be (-1, 1) and give (2, 1).
  ExpectNear(t->Position(), {4, 1, 0});
}

// ---------------------------------------------------------------- RotationConstraint

class RotationConstraint : public ConstraintFixture {};

TEST_F(RotationConstraint, FollowsTheSourceAngleAndKeepsItsPosition) {
  Transform* source = Place("Source", {0, 0, 0}, 120);
  Transform* t = Place("Follower", {5, 5, 0});
  Constrain<Engine::RotationConstraint>(t, {{source, 1}});
  Step();
  EXPECT_NEAR(AngleFrom(t->Rotation(), 120), 0, 1e-2f);
  ExpectNear(t->Position(), {5, 5, 0});
}

TEST_F(RotationConstraint, BlendsAlongTheShortestArc) {
  struct Case {
    const char* name;
    float own;
    std::vector<float> sources;
    float weight;
    float expected;
  };
  // Averaging the plain numbers would fail: 10 and 350 give 180 instead of 0, and 0 and 270 give
  // 135 instead of -45.
  const Case cases[] = {
      {"own pose across zero", 10, {350}, 0.5f, 0},
      {"sources across 180", 0, {170, 190}, 1, 180},
      {"the short way back", 0, {270}, 0.5f, -45},
  };
  std::vector<Transform*> followers;
  for (const Case& c : cases) {
    std::vector<ConstraintSource> sources;
    for (float degrees : c.sources) sources.push_back({Place("Source", {}, degrees), 1});
    Transform* t = Place(c.name, {}, c.own);
    Constrain<Engine::RotationConstraint>(t, sources, c.weight);
    followers.push_back(t);
  }
  // The second frame catches repeated blending: in the first case, going on from 0 towards 350
  // would end at -5.
  Step(2);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_NEAR(AngleFrom(followers[i]->Rotation(), cases[i].expected), 0, 1e-2f);
  }
}

TEST_F(RotationConstraint, MaintainedOffsetAddsToTheSourceAngle) {
  Transform* source = Place("Source", {0, 0, 0}, 0);
  Transform* t = Place("Follower", {0, 0, 0}, 30);
  auto* c = t->GetSceneObject()->AddComponent<Engine::RotationConstraint>();
  c->AddSource({source, 1});
  c->SetMaintainOffset(true);
  // Captures 30 - 0 = 30 while the source is still unturned, so the later quarter turn gives 90 +
  // 30 = 120.
  c->SetActive(true);
  source->SetRotation(Quaternion::Euler(0, 0, 90));
  Step();
  EXPECT_NEAR(AngleFrom(t->Rotation(), 120), 0, 1e-2f);
}

}  // namespace
