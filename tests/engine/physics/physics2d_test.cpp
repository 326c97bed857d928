/*
 * Checks the physics world as a whole on a headless engine run: line casts, overlap queries, fixed
 * steps, gravity and ignored layers. `SetUp` gives each test a fresh scene, in which it places
 * static boxes, balls or crates and then queries or steps the world. The query tests ask right
 * after placing their colliders, with no step between. The stepping tests compare heights with
 * `FallAfter`, which holds only for a fall from rest.
 */
#include "engine/physics/physics2d.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/backend/headless_runner.h"
#include "engine/core/time.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/physics_test_scene.h"
#include "engine/physics/rigidbody2d.h"

namespace {

using Engine::LayerMask;
using Engine::Vector2;
using test::PositionOf;

/// Fixture for `Physics2D`: one engine run with a scene (again on `Restart`).
class Physics2D : public test::PhysicsFixture {
 protected:
  /// A static box without a rigid body.
  static Engine::BoxCollider2D* Box(const std::string& name, Vector2 at, int32_t layer = 0,
                                    bool trigger = false) {
    // The size is left at its default, and the expected hits rely on that being 1 by 1: a box at x
    // = 3 has its left face at 2.5.
    Engine::SceneObject* object = test::Place(name, at);
    object->SetLayer(layer);
    return object->AddComponent<Engine::BoxCollider2D>(
        Engine::BoxCollider2DSettings{.isTrigger = trigger});
  }
};

// ---------------------------------------------------------------- plain use

TEST_F(Physics2D, LinecastReturnsTheNearestColliderWithWhereItWasHit) {
  Engine::BoxCollider2D* near = Box("Near", {3, 1});
  Box("Far", {6, 1});

  // The line climbs 0.5 over 10 units of x. It meets x = 2.5 a quarter of the way along, so the
  // fraction is 0.25 and y is 1 + 0.25 * 0.5 = 1.125.
  const Engine::RaycastHit2D hit = Engine::Physics2D::Linecast({0, 1}, {10, 1.5f});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit.collider, near);
  EXPECT_NEAR(hit.point.x, 2.5f, 1e-5f) << "its left face";
  EXPECT_NEAR(hit.point.y, 1.125f, 1e-5f);
  EXPECT_NEAR(hit.normal.x, -1, 1e-5f);
  EXPECT_NEAR(hit.normal.y, 0, 1e-5f);
  EXPECT_NEAR(hit.fraction, 0.25f, 1e-5f);
  EXPECT_FALSE(Engine::Physics2D::Linecast({0, 3}, {10, 3})) << "passes above both";
}

// ---------------------------------------------------------------- queries

TEST_F(Physics2D, LinecastSkipsTriggersLayersAndCollidersItStartsIn) {
  // The boxes stand in a row at x = 2, 4 and 6, so the name that was hit tells which nearer ones
  // were skipped.
  Box("Trigger", {2, 0}, 0, true);
  Box("Eight", {4, 0}, 8);
  Box("Zero", {6, 0}, 0);
  struct Case {
    const char* name;
    Vector2 from, to;
    LayerMask mask;
    bool hitTriggers;
    const char* expected;  // nullptr: nothing
    float normalX;
  };
  const LayerMask all{-1};
  const std::vector<Case> cases = {
      {"defaults", {0, 0}, {10, 0}, all, false, "Eight", -1},
      {"triggers too", {0, 0}, {10, 0}, all, true, "Trigger", -1},
      {"without layer 8", {0, 0}, {10, 0}, LayerMask{~(1 << 8)}, false, "Zero", -1},
      {"only layer 8, triggers too", {0, 0}, {10, 0}, LayerMask::Of(8), true, "Eight", -1},
      {"no layers", {0, 0}, {10, 0}, LayerMask{0}, true, nullptr, 0},
      {"starting inside one", {4, 0}, {10, 0}, all, false, "Zero", -1},
      {"the other way", {10, 0}, {0, 0}, all, true, "Zero", 1},
      {"stopping short", {0, 0}, {3, 0}, all, false, nullptr, 0},
      {"no length", {2, 0}, {2, 0}, all, true, nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Engine::RaycastHit2D hit =
        Engine::Physics2D::Linecast(c.from, c.to, c.mask, c.hitTriggers);
    if (c.expected == nullptr) {
      EXPECT_FALSE(hit);
      continue;
    }
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.collider->Name(), c.expected);
    EXPECT_NEAR(hit.normal.x, c.normalX, 1e-5f);
  }
}

TEST_F(Physics2D, OverlapsFindTheColliderUnderAPointOrACircle) {
  Engine::BoxCollider2D* box = Box("Box", {0, 0});
  Engine::BoxCollider2D* trigger = Box("Trigger", {5, 0}, 3, true);
  EXPECT_EQ(Engine::Physics2D::OverlapPoint({0.45f, 0.45f}), box);
  EXPECT_EQ(Engine::Physics2D::OverlapPoint({0.55f, 0}), nullptr) << "exactly, without a skin";
  // The box ends at x = 0.5. From (1, 0) a radius of 0.6 reaches x = 0.4 and overlaps, while 0.4
  // stops at 0.6.
  EXPECT_EQ(Engine::Physics2D::OverlapCircle({1, 0}, 0.6f), box);
  EXPECT_EQ(Engine::Physics2D::OverlapCircle({1, 0}, 0.4f), nullptr);
  EXPECT_EQ(Engine::Physics2D::OverlapPoint({5, 0}), nullptr) << "triggers only when asked";
  EXPECT_EQ(Engine::Physics2D::OverlapPoint({5, 0}, LayerMask{-1}, true), trigger);
  EXPECT_EQ(Engine::Physics2D::OverlapPoint({5, 0}, LayerMask{~(1 << 3)}, true), nullptr);
  // Asked directly, a collider tests its own shape, so a trigger needs no flag here.
  EXPECT_TRUE(trigger->OverlapPoint({5.4f, -0.4f}));
  EXPECT_FALSE(box->OverlapPoint({5, 0}));
}

// ---------------------------------------------------------------- stepping

TEST_F(Physics2D, TheWorldStepsInFixedStepsOfScaledTimeAndCapsALongFrame) {
  struct Case {
    const char* name;
    float timeScale;
    std::vector<std::pair<int, float>> frames;  // (count, delta)
    int steps;
  };
  // A fixed step is 0.02 s of scaled time: 60 frames of 1/60 s make 1 s and 50 steps, and half
  // speed turns 0.2 s into 5. The long frame breaks that sum: 1.02 s would be 51 steps, yet 6 are
  // expected.
  const std::vector<Case> cases = {
      {"a step a frame", 1, {{10, 0.02f}}, 10},
      {"a step every other frame", 1, {{10, 0.01f}}, 5},
      {"two steps a frame", 1, {{5, 0.04f}}, 10},
      {"sixty frames a second", 1, {{60, 1.0f / 60}}, 50},
      {"a long frame, then the rest of it is gone", 1, {{1, 1.0f}, {1, 0.02f}}, 6},
      {"half speed", 0.5f, {{10, 0.02f}}, 5},
      {"paused", 0, {{10, 0.02f}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    Engine::Rigidbody2D* ball = test::Ball("Ball", {0, 10});
    Engine::Time::SetTimeScale(c.timeScale);
    for (const auto& [count, delta] : c.frames) runner->Step(count, delta);
    // The step count is read from the height: 10 steps drop the ball 9.81 * 0.0004 * 55 = 0.216,
    // and an eleventh would add 0.043, far beyond the tolerance.
    EXPECT_NEAR(ball->Position().y, 10 + test::FallAfter(c.steps), 1e-4f);
  }
}

TEST_F(Physics2D, ChangedGravityPullsEvenABodyThatFellAsleep) {
  EXPECT_EQ(Engine::Physics2D::Gravity(), (Vector2{0, -9.81f}));
  test::Floor(0);
  Engine::Rigidbody2D* ball = test::Ball("Ball", {0, 0.25f});
  // Two seconds of rest let the ball fall asleep. The assertion keeps the test from passing with a
  // body that was awake all along.
  Step(100);
  ASSERT_FALSE(ball->IsAwake());
  const float resting = PositionOf(ball).y;

  Engine::Physics2D::SetGravity({0, 9.81f});
  EXPECT_EQ(Engine::Physics2D::Gravity(), (Vector2{0, 9.81f}));
  Step(10);
  // `FallAfter` uses the default downward gravity and is negative, so subtracting it gives the
  // matching rise, about 0.216.
  EXPECT_NEAR(PositionOf(ball).y, resting - test::FallAfter(10), 1e-3f);
}

TEST_F(Physics2D, LayersThatIgnoreEachOtherPassThrough) {
  for (bool ignore : {false, true}) {
    SCOPED_TRACE(ignore ? "ignored" : "colliding");
    Restart();
    Engine::Physics2D::IgnoreLayerCollision(20, 30, ignore);
    EXPECT_EQ(Engine::Physics2D::GetIgnoreLayerCollision(30, 20), ignore) << "both ways";
    EXPECT_FALSE(Engine::Physics2D::GetIgnoreLayerCollision(20, 20));
    test::Floor(0)->GetSceneObject()->SetLayer(20);
    Engine::Rigidbody2D* crate = test::BoxBody("Crate", {0, 2});
    crate->GetSceneObject()->SetLayer(30);
    // In one second a free fall covers about 5 units, so the ignored crate ends near y = -3. The
    // colliding one stops with its centre half its height above the floor.
    Step(50);
    if (ignore) {
      EXPECT_LT(PositionOf(crate).y, -1.0f);
    } else {
      EXPECT_NEAR(PositionOf(crate).y, 0.5f, 0.02f);
    }
  }
  EXPECT_THROW(Engine::Physics2D::IgnoreLayerCollision(3, 32), std::out_of_range);
}

}  // namespace
