/*
 * Tests of the transform hierarchy: world and local poses, reparenting, sibling order, activity
 * inherited from parents, component searches and layer bounds. Make creates a named object and
 * hands back its transform; without a parent the object becomes a root of the scene the fixture
 * opened. Most tests change one transform and then read another, so they check what passes along
 * the parent chain. Poses are compared with a tolerance because rotations round.
 */
#include "engine/core/transform.h"

#include <gtest/gtest.h>

#include "engine/backend/headless_runner.h"
#include "engine/core/scene.h"

using Engine::Quaternion;
using Engine::SceneObject;
using Engine::Vector3;

namespace {

void ExpectNear(Vector3 actual, Vector3 expected, float tolerance = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

class Transform : public ::testing::Test {
 protected:
  Engine::HeadlessRunner runner;
  // Must stay below the runner: members initialise in declaration order, and this line already
  // calls it.
  Engine::Scene* scene = runner.CreateScene();

  Engine::Transform* Make(const std::string& name, Engine::Transform* parent = nullptr) {
    return SceneObject::Create(name, parent)->GetTransform();
  }
};

TEST_F(Transform, ChildPlacementFollowsItsParent) {
  Engine::Transform* parent = Make("Parent");
  Engine::Transform* child = Make("Child", parent);
  parent->SetLocalPosition({10, 0, 0});
  parent->SetLocalRotation(Quaternion::Euler(0, 0, 90));
  parent->SetLocalScale({2, 2, 2});
  child->SetLocalPosition({1, 0, 0});

  // The local point (1, 0, 0) is scaled to (2, 0, 0), turned to (0, 2, 0) and then moved by the
  // parent to (10, 2, 0). Any other order of the three gives a different point.
  ExpectNear(child->Position(), {10, 2, 0});  // scaled by 2, turned a quarter anticlockwise
  EXPECT_NEAR(child->EulerAngles().z, 90, 1e-3f);
  ExpectNear(child->LossyScale(), {2, 2, 2});
  ExpectNear(child->InverseTransformPoint(child->Position()), {0, 0, 0});
}

TEST_F(Transform, MovingTheParentLaterMovesTheCachedChild) {
  Engine::Transform* parent = Make("Parent");
  Engine::Transform* child = Make("Child", parent);
  child->SetLocalPosition({0, 1, 0});
  ExpectNear(child->Position(), {0, 1, 0});  // fills the cache
  // Only the parent is touched, so the child's stored world position has to become stale through
  // the hierarchy.
  parent->SetLocalPosition({5, 5, 0});
  ExpectNear(child->Position(), {5, 6, 0});
}

TEST_F(Transform, SettingTheWorldPositionUnderARotatedParent) {
  Engine::Transform* parent = Make("Parent");
  parent->SetLocalPosition({1, 1, 0});
  parent->SetLocalRotation(Quaternion::Euler(0, 0, 45));
  Engine::Transform* child = Make("Child", parent);
  child->SetPosition({3, -2, 0});
  child->SetRotation(Quaternion::Euler(0, 0, 10));
  ExpectNear(child->Position(), {3, -2, 0});
  // A world angle of 10 under a parent turned by 45 needs a local angle of -35, which reads back
  // as 325.
  EXPECT_NEAR(child->LocalEulerAngles().z, 325, 1e-3f);
}

TEST_F(Transform, ReparentKeepsWorldPoseOrLocalPose) {
  Engine::Transform* a = Make("A");
  a->SetLocalPosition({10, 0, 0});
  a->SetLocalScale({2, 2, 1});
  Engine::Transform* b = Make("B");
  b->SetLocalPosition({0, 5, 0});
  Engine::Transform* keep = Make("Keep", a);
  Engine::Transform* local = Make("Local", a);
  keep->SetLocalPosition({1, 1, 0});
  local->SetLocalPosition({1, 1, 0});

  keep->SetParent(b, true);
  local->SetParent(b, false);

  // Under A the world position was 10 + 2 × 1 = 12 and 0 + 2 × 1 = 2. Keeping it under the
  // unscaled B means the local scale must take over A's factor of 2, while the other child keeps
  // (1, 1, 0) and lands at B's position plus that.
  ExpectNear(keep->Position(), {12, 2, 0});
  ExpectNear(keep->LossyScale(), {2, 2, 1});
  ExpectNear(local->LocalPosition(), {1, 1, 0});
  ExpectNear(local->Position(), {1, 6, 0});
  EXPECT_EQ(b->ChildCount(), 2);
  EXPECT_EQ(a->ChildCount(), 0);
}

TEST_F(Transform, ChildOrderSiblingIndexAndRoots) {
  Engine::Transform* parent = Make("Parent");
  Engine::Transform* first = Make("First", parent);
  Engine::Transform* second = Make("Second", parent);
  Engine::Transform* third = Make("Third", parent);
  // The order becomes Third, First, Second, which moves Second from index 1 to 2.
  third->SetAsFirstSibling();
  EXPECT_EQ(parent->GetChild(0), third);
  EXPECT_EQ(parent->GetChild(1), first);
  EXPECT_EQ(second->GetSiblingIndex(), 2);
  EXPECT_EQ(parent->Find("Second"), second);
  EXPECT_EQ(parent->Find("Missing"), nullptr);
  EXPECT_THROW((void)parent->GetChild(3), std::out_of_range);

  // A null parent makes the object a scene root, listed after the existing one.
  second->SetParent(nullptr);
  auto roots = scene->GetRootObjects();
  ASSERT_EQ(roots.size(), 2u);
  EXPECT_EQ(roots[0]->Name(), "Parent");
  EXPECT_EQ(roots[1]->Name(), "Second");
  EXPECT_EQ(second->Root(), second);
  EXPECT_EQ(first->Root(), parent);
}

TEST_F(Transform, ParentingUnderItsOwnDescendantIsRefused) {
  Engine::Transform* parent = Make("Parent");
  Engine::Transform* child = Make("Child", parent);
  // Accepting this would close a loop, and a walk up to the root would never end. The refusal also
  // has to leave the old link in place.
  EXPECT_THROW(parent->SetParent(child), Engine::Exception);
  EXPECT_EQ(child->Parent(), parent);
}

TEST_F(Transform, ReparentingUnderAnInactiveParentDeactivates) {
  Engine::Transform* off = Make("Off");
  off->GetSceneObject()->SetActive(false);
  Engine::Transform* child = Make("Child");
  child->SetParent(off);
  // The object's own flag is untouched by its parent's state, which is why detaching it is enough
  // to make it active again without a call to SetActive.
  EXPECT_TRUE(child->GetSceneObject()->ActiveSelf());
  EXPECT_FALSE(child->GetSceneObject()->ActiveInHierarchy());
  child->SetParent(nullptr);
  EXPECT_TRUE(child->GetSceneObject()->ActiveInHierarchy());
}

TEST_F(Transform, EulerAnglesRoundTrip) {
  const Vector3 cases[] = {{0, 0, 0}, {0, 0, 30}, {10, 20, 30}, {300, 45, 170}, {0, 180, 0}};
  for (Vector3 degrees : cases) {
    const Quaternion q = Quaternion::Euler(degrees);
    const Quaternion back = Quaternion::Euler(q.EulerAngles());
    // The rotations are compared, not the angles, because different Euler triples can describe the
    // same rotation.
    EXPECT_LT(Quaternion::Angle(q, back), 1e-2f)
        << degrees.x << "," << degrees.y << "," << degrees.z;
  }
}

// Component searches.
class Marker : public Engine::Component {};
// Derived from Marker so that a search for the base type must find it, while a search for this
// type must pass over a plain Marker.
class SpecialMarker : public Marker {};

TEST_F(Transform, ComponentSearchesOnChildrenAndAncestors) {
  Engine::Transform* root = Make("Root");
  Engine::Transform* hidden = Make("Hidden", root);
  Engine::Transform* deep = Make("Deep", hidden);
  Engine::Transform* visible = Make("Visible", root);
  auto* deepMarker = deep->GetSceneObject()->AddComponent<SpecialMarker>();
  auto* visibleMarker = visible->GetSceneObject()->AddComponent<Marker>();
  hidden->GetSceneObject()->SetActive(false);

  SceneObject* r = root->GetSceneObject();
  // Deep comes first in depth order but sits below the inactive Hidden, so the default search
  // skips it.
  EXPECT_EQ(r->GetComponentInChildren<Marker>(), visibleMarker);
  EXPECT_EQ(r->GetComponentInChildren<Marker>(true), deepMarker);  // depth first, inactive too
  EXPECT_EQ(r->GetComponentsInChildren<Marker>().size(), 1u);
  EXPECT_EQ(r->GetComponentsInChildren<Marker>(true).size(), 2u);
  EXPECT_EQ(r->GetComponentInChildren<SpecialMarker>(), nullptr);
  // The upward search starts at the object itself and here finds components although Deep is
  // inactive in the hierarchy.
  EXPECT_EQ(deep->GetSceneObject()->GetComponentInParent<Engine::Transform>(), deep);
  root->GetSceneObject()->AddComponent<Marker>();
  EXPECT_EQ(deep->GetSceneObject()->GetComponentsInParent<Marker>().size(), 2u);
  EXPECT_EQ(deepMarker->GetComponentInParent<SpecialMarker>(), deepMarker);
}

TEST_F(Transform, LayersAreZeroToThirtyOne) {
  SceneObject* object = Make("Object")->GetSceneObject();
  object->SetLayer(31);
  EXPECT_EQ(object->Layer(), 31);
  EXPECT_THROW(object->SetLayer(32), std::out_of_range);
  EXPECT_THROW(object->SetLayer(-1), std::out_of_range);
  EXPECT_EQ(object->Layer(), 31);
  object->SetTag("Player");
  EXPECT_TRUE(object->CompareTag("Player"));
}

}  // namespace
