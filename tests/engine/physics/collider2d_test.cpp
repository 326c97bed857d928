/*
 * Tests 2D colliders in a running physics scene: trigger enter and exit messages, contact queries,
 * the resting height of each shape, and which rigid body a collider belongs to. Most trigger tests
 * place a static zone and a ball, step the simulation, and read the two tallies that counters on
 * those objects fill in. Exits can arrive during the call that ends an overlap or only after the
 * next step, so the order of steps and checks matters. Tests that need a second clean run call
 * `Restart`, which also empties the tallies.
 */
#include "engine/physics/collider2d.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/backend/headless_runner.h"
#include "engine/core/lifetime.h"
#include "engine/physics/physics2d.h"
#include "engine/physics/physics_test_scene.h"
#include "engine/physics/rigidbody2d.h"

namespace {

using Engine::Vector2;
using test::PositionOf;
using test::TriggerCounter;
using test::TriggerTally;

/// Fixture for `Collider2D` and its shapes: one engine run with a scene (again on `Restart`),
/// and a trigger zone with a ball that can sit in it.
class Collider2D : public test::PhysicsFixture {
 protected:
  // The tallies live in the fixture and not in the scene, so they have to be cleared by hand.
  // Doing it after the base restart also wipes anything counted while the old run was being ended.
  void Restart() override {
    PhysicsFixture::Restart();
    zone = ball = {};
  }

  /// A static trigger box, 4 wide and 1 high, centred on the origin, on `layer`.
  Engine::BoxCollider2D* Zone(int32_t layer = 0) {
    // The object gets no rigid body, which makes the zone static. Its layer is set before the
    // collider is added, so the shape starts out on the right layer.
    Engine::SceneObject* object = test::Place("Zone", {0, 0});
    object->SetLayer(layer);
    // The counter is given the address of the fixture's tally, so the counts can still be read
    // after the object has been destroyed.
    object->AddComponent<TriggerCounter>(&zone);
    return object->AddComponent<Engine::BoxCollider2D>(
        Engine::BoxCollider2DSettings{.size = {4, 1}, .isTrigger = true});
  }
  /// A dynamic ball; without gravity it stays where it is put.
  Engine::Rigidbody2D* Ball(Vector2 at, bool gravity = true, int32_t layer = 0,
                            TriggerTally* tally = nullptr) {
    Engine::SceneObject* object = test::Place("Ball", at);
    object->SetLayer(layer);
    // A test with two balls passes a separate tally for one of them; otherwise both would count
    // into `ball`.
    object->AddComponent<TriggerCounter>(tally != nullptr ? tally : &ball);
    auto* body = object->AddComponent<Engine::Rigidbody2D>(
        Engine::Rigidbody2DSettings{.gravityScale = gravity ? 1.0f : 0.0f});
    object->AddComponent<Engine::CircleCollider2D>(
        Engine::CircleCollider2DSettings{.radius = 0.25f});
    // Returns the body because most tests act on it; the object and the circle can be reached from
    // it.
    return body;
  }

  /// What the zone's and the ball's objects were told.
  TriggerTally zone;
  TriggerTally ball;
};

// ---------------------------------------------------------------- plain use

TEST_F(Collider2D, ABodyFallingThroughATriggerEntersOnceAndLeavesOnce) {
  Zone();
  Engine::Rigidbody2D* falling = Ball({0, 3});

  // Long enough to fall from height 3 through the whole zone, whose box spans -0.5 to 0.5, and out
  // below.
  Step(100);
  EXPECT_LT(PositionOf(falling).y, -5.0f) << "a trigger stops nothing";
  EXPECT_EQ(zone.enters, 1);
  EXPECT_EQ(zone.exits, 1);
  EXPECT_EQ(zone.lastEntered, "Ball");
  EXPECT_EQ(ball.enters, 1);
  EXPECT_EQ(ball.exits, 1);
  EXPECT_EQ(ball.lastLeft, "Zone");
  // Delivered after the step that brought it in, with the transform already written.
  const float bottom = ball.enterY - 0.25f;
  // `bottom` is the ball's lowest point when the enter message came. It must lie above 0.35 and at
  // most at 0.511: the small margin allows for contact found slightly early, the larger one for
  // how far the ball sinks within the step that found it.
  EXPECT_LE(bottom, 0.5f + 0.011f) << "not before it reached the zone's top";
  EXPECT_GT(bottom, 0.5f - 0.15f) << "not a step late";
}

// ---------------------------------------------------------------- triggers

TEST_F(Collider2D, ATouchingColliderThatGoesSendsTheExit) {
  // One row for each way an overlap can end, with the number of exits each side should have
  // received.
  struct Case {
    const char* name;
    std::function<void(Engine::BoxCollider2D* zone, Engine::Rigidbody2D* ball)> remove;
    bool atOnce;  // the exit arrives during the call, not after the next step
    int zoneExits;
    int ballExits;
  };
  // An object that is destroyed or deactivated gets no exit itself, while its partner does, hence
  // the 0 and 1 pairs. If only the collider or the body goes, both objects are still there to be
  // told, hence 1 and 1.
  const std::vector<Case> cases = {
      {"zone destroyed at the end of the frame",
       [](auto* zone, auto*) { Engine::Destroy(zone->GetSceneObject()); }, false, 0, 1},
      {"zone destroyed now",
       [](auto* zone, auto*) { Engine::DestroyImmediate(zone->GetSceneObject()); }, true, 0, 1},
      {"zone deactivated", [](auto* zone, auto*) { zone->GetSceneObject()->SetActive(false); },
       true, 0, 1},
      {"zone's collider disabled", [](auto* zone, auto*) { zone->SetEnabled(false); }, true, 1, 1},
      {"zone's collider destroyed now", [](auto* zone, auto*) { Engine::DestroyImmediate(zone); },
       true, 1, 1},
      {"ball destroyed now",
       [](auto*, auto* ball) { Engine::DestroyImmediate(ball->GetSceneObject()); }, true, 1, 0},
      {"ball no longer simulated", [](auto*, auto* ball) { ball->SetSimulated(false); }, false, 1,
       1},
      // Its collider falls back to a static body, and two static bodies never meet.
      {"ball's rigid body disabled", [](auto*, auto* ball) { ball->SetEnabled(false); }, false, 1,
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    Engine::BoxCollider2D* zoneShape = Zone();
    // Without gravity the ball stays at the centre of the zone, so the overlap can end only
    // through the action of the case.
    Engine::Rigidbody2D* ballBody = Ball({0, 0}, false);
    Step(2);
    // A case proves nothing unless both sides have entered first, so these stop the test.
    ASSERT_EQ(zone.enters, 1);
    ASSERT_EQ(ball.enters, 1);

    // After this call either pointer may refer to a destroyed component, so the checks below use
    // only the tallies.
    c.remove(zoneShape, ballBody);
    if (c.atOnce) {
      EXPECT_EQ(zone.exits, c.zoneExits);
      EXPECT_EQ(ball.exits, c.ballExits);
    }
    // Gives delayed exits time to arrive, and shows that an exit already sent during the call is
    // not sent again.
    Step(3);
    EXPECT_EQ(zone.exits, c.zoneExits);
    EXPECT_EQ(ball.exits, c.ballExits);
    if (c.zoneExits > 0) {
      EXPECT_EQ(zone.lastLeft, "Ball");
    }
    if (c.ballExits > 0) {
      EXPECT_EQ(ball.lastLeft, "Zone");
    }
    // Ending the overlap must not look like a new one.
    EXPECT_EQ(zone.enters, 1);
    EXPECT_EQ(ball.enters, 1);
  }
}

TEST_F(Collider2D, IgnoredLayersDoNotTriggerAndIgnoringWhileInsideSendsTheExit) {
  // Set before either object exists, so the pair has to be ignored from their first meeting on.
  Engine::Physics2D::IgnoreLayerCollision(8, 9);
  Zone(9);
  TriggerTally control;
  Ball({0, 3}, true, 8);
  // Falls at x = 1, still inside the zone, which spans -2 to 2, but on a layer that is not
  // ignored. It shows that the zone works and that the other ball was filtered by its layer.
  Ball({1, 3}, true, 7, &control)->GetSceneObject()->SetName("Control");
  Step(100);
  EXPECT_EQ(ball.enters, 0);
  EXPECT_EQ(control.enters, 1) << "layer 7 still meets layer 9";
  EXPECT_EQ(zone.enters, 1);
  EXPECT_EQ(zone.lastEntered, "Control");

  // The restart also has to restore the layer pairs: the ball on layer 8 enters the zone on layer
  // 9 again below.
  Restart();
  Zone(9);
  Ball({0, 0}, false, 8);
  Step(2);
  ASSERT_EQ(ball.enters, 1);
  // The two overlap already, so the change must end a running trigger pair and not just prevent
  // new ones.
  Engine::Physics2D::IgnoreLayerCollision(8, 9);
  Step();
  EXPECT_EQ(ball.exits, 1);
  EXPECT_EQ(zone.exits, 1);
  // The layers are given the other way round on purpose: the pair has no order, so this undoes the
  // call above. The ball never moved, yet it counts as entering a second time.
  Engine::Physics2D::IgnoreLayerCollision(9, 8, false);
  Step();
  EXPECT_EQ(ball.enters, 2);
  EXPECT_EQ(zone.enters, 2);
}

TEST_F(Collider2D, RebuildingAnOverlappingColliderSendsNothingNew) {
  Engine::BoxCollider2D* zoneShape = Zone();
  Engine::Rigidbody2D* ballBody = Ball({0, 0}, false);
  Step(2);
  // Each of these changes replaces a shape or a body while the two still overlap: the ball grows
  // to radius 0.3 and the zone to a width of 5.
  ballBody->GetComponent<Engine::CircleCollider2D>()->SetRadius(0.3f);
  zoneShape->SetSize({5, 1});
  // Static and back again with no step in between. A step with the ball static would end the
  // overlap, since two static bodies never meet.
  ballBody->SetBodyType(Engine::RigidbodyType2D::Static);
  ballBody->SetBodyType(Engine::RigidbodyType2D::Dynamic);
  Step(3);
  EXPECT_EQ(ball.enters, 1);
  EXPECT_EQ(ball.exits, 0);
  EXPECT_EQ(zone.enters, 1);
  EXPECT_EQ(zone.exits, 0);

  zoneShape->SetIsTrigger(false);  // solid now: no trigger left between them
  Step();
  EXPECT_EQ(ball.exits, 1);
  EXPECT_EQ(zone.exits, 1);
}

// ---------------------------------------------------------------- contacts

TEST_F(Collider2D, IsTouchingAndGetContactsReportWhatItTouchedInTheLastStep) {
  // The crate is 1 high and starts at 0.5, so it rests on the floor from the first step and also
  // overlaps the zone around the origin.
  Engine::BoxCollider2D* floor = test::Floor(0);
  Engine::Rigidbody2D* crate = test::BoxBody("Crate", {0, 0.5f});
  auto* crateBox = crate->GetComponent<Engine::BoxCollider2D>();
  Engine::BoxCollider2D* zoneShape = Zone();
  auto* far = test::Place("Far", {10, 0.5f})->AddComponent<Engine::BoxCollider2D>();
  Step(10);

  EXPECT_TRUE(crateBox->IsTouching(floor));
  EXPECT_TRUE(floor->IsTouching(crateBox));
  EXPECT_TRUE(crateBox->IsTouching(zoneShape)) << "overlapping a trigger counts";
  EXPECT_FALSE(crateBox->IsTouching(far));
  EXPECT_FALSE(floor->IsTouching(zoneShape)) << "static shapes never meet";
  std::vector<Engine::Collider2D*> contacts;
  EXPECT_EQ(crateBox->GetContacts(contacts), 2);
  // The order of the contacts is not part of what is tested, so both lists are sorted by address
  // before they are compared.
  std::sort(contacts.begin(), contacts.end());
  std::vector<Engine::Collider2D*> expected = {floor, zoneShape};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(contacts, expected);
  // The vector still holds the crate's two contacts here, so this also checks that the call
  // empties it first.
  EXPECT_EQ(far->GetContacts(contacts), 0);
  EXPECT_TRUE(contacts.empty());

  // Moving the transform alone does not refresh the contacts; they describe the last step, so one
  // has to run before the queries.
  crate->GetTransform()->SetPosition({20, 5});
  Step();
  EXPECT_FALSE(crateBox->IsTouching(floor));
  EXPECT_EQ(crateBox->GetContacts(contacts), 0);
}

// ---------------------------------------------------------------- shapes and bodies

TEST_F(Collider2D, EachShapeRestsOnTheFloorAtItsExtent) {
  using Engine::CapsuleDirection2D;
  // A shape to drop on a floor at height 0, where its origin comes to rest at the distance from
  // the origin down to the lowest point of the shape.
  struct Case {
    const char* name;
    std::function<void(Engine::SceneObject*)> add;
    Engine::Vector3 scale;
    float restingHeight;  // of the object's origin
  };
  const std::vector<Case> cases = {
      {"box",
       [](Engine::SceneObject* o) {
         o->AddComponent<Engine::BoxCollider2D>(Engine::BoxCollider2DSettings{.size = {1, 2}});
       },
       {1, 1, 1},
       1.0f},
      {"offset box",
       [](Engine::SceneObject* o) {
         // The default box is 1 high, so its lower edge is 0.5 below its centre. Moving the centre
         // up by 0.5 puts that edge at the origin, which then rests at 0.
         o->AddComponent<Engine::BoxCollider2D>(Engine::BoxCollider2DSettings{.offset = {0, 0.5f}});
       },
       {1, 1, 1},
       0.0f},
      {"scaled box",
       [](Engine::SceneObject* o) { o->AddComponent<Engine::BoxCollider2D>(); },
       {3, 0.5f, 1},
       0.25f},
      {"circle",
       [](Engine::SceneObject* o) { o->AddComponent<Engine::CircleCollider2D>(); },
       {1, 1, 1},
       0.5f},
      {"scaled circle",
       [](Engine::SceneObject* o) { o->AddComponent<Engine::CircleCollider2D>(); },
       {2, 2, 1},
       1.0f},
      {"upright capsule",
       [](Engine::SceneObject* o) {
         // Capsules stand upright unless told otherwise: a height of 2 puts the centre at 1.
         o->AddComponent<Engine::CapsuleCollider2D>(
             Engine::CapsuleCollider2DSettings{.size = {0.5f, 2}});
       },
       {1, 1, 1},
       1.0f},
      {"lying capsule",
       [](Engine::SceneObject* o) {
         o->AddComponent<Engine::CapsuleCollider2D>(Engine::CapsuleCollider2DSettings{
             .size = {2, 0.5f}, .direction = CapsuleDirection2D::Horizontal});
       },
       {1, 1, 1},
       0.25f},
      {"capsule shorter than wide",
       [](Engine::SceneObject* o) {
         // An upright capsule cannot be lower than it is wide. With a width of 1 and a height of
         // 0.5 it becomes a circle of radius 0.5 and rests at 0.5, not 0.25.
         o->AddComponent<Engine::CapsuleCollider2D>(
             Engine::CapsuleCollider2DSettings{.size = {1, 0.5f}});
       },
       {1, 1, 1},
       0.5f},
  };
  test::Floor(0, 200);
  std::vector<Engine::SceneObject*> objects;
  float x = 0;
  for (const Case& c : cases) {
    // `x` grows inside the initialiser, so the eight shapes stand at 6, 12 and so on up to 48, too
    // far apart to touch and well within the wide floor.
    Engine::SceneObject* o = test::Place(c.name, {x += 6, 3});
    o->GetTransform()->SetLocalScale(c.scale);
    // Rotation is frozen because a tall box or an upright capsule could tip over and rest at a
    // different height.
    o->AddComponent<Engine::Rigidbody2D>(Engine::Rigidbody2DSettings{.freezeRotation = true});
    c.add(o);
    objects.push_back(o);
  }
  Step(150);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_NEAR(PositionOf(objects[i]->GetTransform()).y, cases[i].restingHeight, 0.02f)
        << cases[i].name;
  }
}

TEST_F(Collider2D, ACollidersBodyIsTheNearestRigidBodyUpTheTree) {
  test::Floor(0);
  // A rigid body with its only shape on a child one unit below it.
  Engine::SceneObject* cart = test::Place("Cart", {0, 3});
  auto* cartBody = cart->AddComponent<Engine::Rigidbody2D>();
  // The wheel has a shape but no rigid body of its own, so its shape belongs to the cart's body
  // one level up.
  Engine::SceneObject* wheel = Engine::SceneObject::Create("Wheel", cart->GetTransform());
  wheel->GetTransform()->SetLocalPosition({0, -1, 0});
  auto* wheelShape = wheel->AddComponent<Engine::CircleCollider2D>();
  // A shape that was there before its rigid body.
  Engine::SceneObject* late = test::Place("Late", {5, 3});
  auto* lateShape = late->AddComponent<Engine::BoxCollider2D>();
  EXPECT_EQ(lateShape->AttachedRigidbody(), nullptr);
  EXPECT_EQ(Engine::Physics2D::BodyCount(), 3) << "floor, cart and the late box's own";
  // Adding the body must move the existing shape over to it and drop the static body the shape had
  // made for itself, which is why the count stays at 3.
  auto* lateBody = late->AddComponent<Engine::Rigidbody2D>();

  EXPECT_EQ(wheelShape->AttachedRigidbody(), cartBody);
  EXPECT_EQ(lateShape->AttachedRigidbody(), lateBody);
  EXPECT_EQ(Engine::Physics2D::BodyCount(), 3) << "the late box traded its own for the new one";
  Step(100);
  // The wheel is the only part of the cart that can touch the floor. Its radius of 0.5 puts it at
  // 0.5, and the cart is carried one unit above it.
  EXPECT_NEAR(PositionOf(wheel->GetTransform()).y, 0.5f, 0.02f);
  EXPECT_NEAR(PositionOf(cart->GetTransform()).y, 1.5f, 0.02f);
  EXPECT_NEAR(PositionOf(late->GetTransform()).y, 0.5f, 0.02f);
}

}  // namespace
