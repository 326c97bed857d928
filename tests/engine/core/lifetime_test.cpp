/*
 * Exercises object lifetime in a headless engine: when weak references go empty, how a tree is
 * copied, and what destruction removes. The fixture gives each test a fresh runner with one scene,
 * and objects created without a parent go there. Destroy only marks its target and the removal
 * happens in runner.Step, so the tests step a frame before they expect something to be gone;
 * DestroyImmediate needs no such wait. Hand supplies the kinds of field a copy has to carry over,
 * and the journal collects hook calls in order.
 */
#include "engine/core/lifetime.h"

#include "engine/core/runtime.h"

#include <gtest/gtest.h>

#include "engine/assets/object_template.h"
#include "engine/backend/headless_runner.h"
#include "engine/core/event.h"
#include "engine/core/field_visitor.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "support/recorder.h"

using Engine::Ref;
using Engine::SceneObject;
using Engine::Transform;
using Engine::Vector3;

namespace {

// Serialize visits the data fields and leaves out grabs and targetKnownAtAwake, which record what
// happened to one instance.
class Hand : public Engine::Component {
 public:
  int grip = 0;
  Ref<Transform> target;     // inside the tree: follows the copy
  Ref<SceneObject> outside;  // outside the tree: stays
  Engine::Event<> OnGrab;
  std::vector<Ref<Hand>> others;
  int grabs = 0;
  bool targetKnownAtAwake = false;

  // Samples the reference at the moment of Awake; a copy whose target was filled in only
  // afterwards would keep false here.
  void Awake() override { targetKnownAtAwake = static_cast<bool>(target); }
  void Grab() { ++grabs; }
  void Serialize(Engine::FieldVisitor& v) override {
    Engine::Field(v, "grip", grip);
    Engine::Field(v, "target", target);
    Engine::Field(v, "outside", outside);
    Engine::Field(v, "OnGrab", OnGrab);
    Engine::Field(v, "others", others);
  }
};

class Lifetime : public ::testing::Test {
 protected:
  // Declared before runner and so destroyed after it: recorders hold a pointer to the journal and
  // may still write to it while the runner shuts down.
  test::Journal journal;
  Engine::HeadlessRunner runner;
  // Initialised from runner, so it has to stay below it. SceneObject::Create throws when there is
  // no scene to put the object in.
  Engine::Scene* scene = runner.CreateScene();
};

TEST_F(Lifetime, WeakReferenceReadsEmptyOnceItsTargetIsDestroyed) {
  SceneObject* object = SceneObject::Create("Object");
  Ref<SceneObject> ref = object;
  // A second reference, to a component, shows that destroying the object empties references to its
  // parts too.
  Ref<Transform> transform = object->GetTransform();
  EXPECT_EQ(ref.Get(), object);
  EXPECT_TRUE(ref);

  Engine::Destroy(object);
  EXPECT_TRUE(ref) << "deferred: still there until the end of the frame";
  EXPECT_TRUE(ref->IsBeingDestroyed());
  runner.Step(1);
  EXPECT_FALSE(ref);
  EXPECT_TRUE(ref == nullptr);
  EXPECT_FALSE(transform);
}

TEST_F(Lifetime, StaleHandlesNeverResolveToANewObjectInTheSameSlot) {
  SceneObject* first = SceneObject::Create("First");
  Ref<SceneObject> stale = first;
  // The handle is copied out now because first may not be touched after DestroyImmediate.
  const Engine::Handle old = first->GetHandle();
  Engine::DestroyImmediate(first);
  runner.Step(1);
  // Even if this object takes over the freed slot, its handle differs from the old one, which
  // keeps resolving to null.
  SceneObject* second = SceneObject::Create("Second");
  EXPECT_FALSE(stale);
  EXPECT_EQ(Engine::ObjectTable::Resolve(old), nullptr);
  EXPECT_NE(second->GetHandle(), old);
  EXPECT_TRUE(Ref<SceneObject>().GetHandle().IsEmpty());
}

TEST_F(Lifetime, InstantiateCopiesTheTreeAndRemapsReferencesInsideIt) {
  // Stands outside the copied tree, so original and copy both refer to this same object.
  SceneObject* bystander = SceneObject::Create("Bystander");
  SceneObject* original = SceneObject::Create("Lifter");
  SceneObject* arm = SceneObject::Create("Arm", original->GetTransform());
  SceneObject* grip = SceneObject::Create("Grip", arm->GetTransform());
  arm->SetLayer(5);
  arm->SetTag("Limb");
  grip->GetTransform()->SetLocalPosition({0, 2, 0});
  auto* hand = arm->AddComponent<Hand>();
  hand->grip = 7;
  hand->target = grip->GetTransform();
  hand->outside = bystander;
  // The listener is bound to the original hand. In the copy it has to point at the copied hand, or
  // invoking the copy's event would raise the original's count.
  hand->OnGrab.AddListener(hand, &Hand::Grab);
  // A reference to itself inside a vector shows that elements of containers are remapped as well
  // as plain fields.
  hand->others.push_back(hand);

  SceneObject* copy = Engine::Instantiate(*original);
  ASSERT_NE(copy, original);
  ASSERT_EQ(copy->ChildCount(), 1u);
  SceneObject* copyArm = copy->Child(0);
  auto* copyHand = copyArm->GetComponent<Hand>();
  ASSERT_NE(copyHand, nullptr);
  EXPECT_NE(copyHand, hand);
  EXPECT_EQ(copyArm->Name(), "Arm");
  EXPECT_EQ(copyArm->Layer(), 5);
  EXPECT_EQ(copyArm->Tag(), "Limb");
  EXPECT_EQ(copyHand->grip, 7);
  EXPECT_EQ(copyHand->target.Get(), copyArm->Child(0)->GetTransform());
  EXPECT_EQ(copyHand->outside.Get(), bystander);
  ASSERT_EQ(copyHand->others.size(), 1u);
  EXPECT_EQ(copyHand->others[0].Get(), copyHand);
  EXPECT_TRUE(copyHand->targetKnownAtAwake) << "references are remapped before creation hooks";
  copyHand->OnGrab.Invoke();
  EXPECT_EQ(copyHand->grabs, 1);
  EXPECT_EQ(hand->grabs, 0);
}

TEST_F(Lifetime, InstantiatePlacesByWorldOrLocalPlacement) {
  Engine::ObjectTemplate plate("Plate");
  plate.Root()->GetTransform()->SetLocalPosition({1, 2, 0});
  plate.Root()->AddComponent<Hand>();
  EXPECT_FALSE(plate.Root()->GetComponent<Hand>()->targetKnownAtAwake);

  SceneObject* holder = SceneObject::Create("Holder");
  holder->GetTransform()->SetLocalPosition({10, 0, 0});

  // With false the template's position counts as local to the holder: 10 + 1 gives world x = 11.
  SceneObject* local = Engine::Instantiate(*plate.Root(), holder->GetTransform(), false);
  // With true it counts as a world position and stays (1, 2, 0), so the local x becomes 1 - 10 =
  // -9.
  SceneObject* world = Engine::Instantiate(*plate.Root(), holder->GetTransform(), true);
  EXPECT_EQ(local->GetTransform()->Position(), (Vector3{11, 2, 0}));
  EXPECT_EQ(world->GetTransform()->Position(), (Vector3{1, 2, 0}));
  EXPECT_EQ(world->GetTransform()->LocalPosition(), (Vector3{-9, 2, 0}));
  EXPECT_EQ(holder->ChildCount(), 2u);
  EXPECT_TRUE(local->ActiveInHierarchy());
  EXPECT_EQ(local->GetScene(), scene);
}

TEST_F(Lifetime, InstantiatedTreeRunsItsCreationHooksInHierarchyOrder) {
  Engine::ObjectTemplate crowd("Crowd");
  crowd.Root()->AddComponent<test::Recorder>(&journal);
  // Parenting to the template's root puts this object in the template's tree, so its hooks stay
  // silent as well.
  SceneObject* fan = SceneObject::Create("Fan", crowd.Root()->GetTransform());
  fan->AddComponent<test::Recorder>(&journal);
  SceneObject::Create("Critic", crowd.Root()->GetTransform())
      ->AddComponent<test::Recorder>(&journal);
  EXPECT_TRUE(journal.Entries().empty()) << "a template never runs hooks";
  Engine::Instantiate(*crowd.Root());
  // Each object finishes Awake and OnEnable before the next one begins: the parent first, then its
  // children in the order they were created.
  EXPECT_EQ(journal.Entries(),
            (std::vector<std::string>{"Crowd.Awake", "Crowd.OnEnable", "Fan.Awake", "Fan.OnEnable",
                                      "Critic.Awake", "Critic.OnEnable"}));
}

TEST_F(Lifetime, InactiveOriginalGivesAnInactiveCopy) {
  SceneObject* original = SceneObject::Create("Sleeping");
  original->SetActive(false);
  SceneObject* copy = Engine::Instantiate(*original);
  EXPECT_FALSE(copy->ActiveSelf());
  EXPECT_FALSE(copy->ActiveInHierarchy());
}

TEST_F(Lifetime, InstantiateAComponentReturnsItsCounterpart) {
  SceneObject* original = SceneObject::Create("Original");
  // This first Hand keeps grip 0, so a lookup that simply took the first Hand of the copy would
  // fail the check for 3.
  original->AddComponent<Hand>();
  auto* second = original->AddComponent<Hand>();
  second->grip = 3;
  Hand* copy = Engine::Instantiate(*second);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->grip, 3);
  EXPECT_NE(copy->GetSceneObject(), original);
}

TEST_F(Lifetime, DestroyingAComponentOrItsTransform) {
  SceneObject* object = SceneObject::Create("Object");
  auto* hand = object->AddComponent<Hand>();
  Engine::Destroy(hand);
  EXPECT_EQ(object->GetComponent<Hand>(), hand) << "found until the frame ends";
  EXPECT_TRUE(hand->IsBeingDestroyed());
  runner.Step(1);
  EXPECT_EQ(object->GetComponent<Hand>(), nullptr);
  // The one component left is the transform.
  EXPECT_EQ(object->Components().size(), 1u);

  for (auto destroy : {&Engine::Destroy, &Engine::DestroyImmediate}) {
    // Without clearing, the second round could pass on the error logged by the first.
    runner.Log().Clear();
    // A transform cannot go without its object: either call logs an error and leaves it attached
    // and unmarked.
    destroy(object->GetTransform());
    runner.Step(1);
    EXPECT_TRUE(runner.Log().Contains(Engine::LogLevel::Error, "cannot be destroyed"));
    EXPECT_FALSE(object->GetTransform()->IsBeingDestroyed());
    EXPECT_EQ(object->GetComponent<Transform>(), object->GetTransform());
  }

  Engine::Destroy(object);
  // The mark reaches the components at once; no frame has been stepped since Destroy.
  EXPECT_TRUE(object->GetTransform()->IsBeingDestroyed()) << "components go with their object";
}

}  // namespace

namespace {

class Grip : public Engine::Component {};
class Throwing : public Engine::Component {
 public:
  void OnDisable() override { throw std::runtime_error("cannot let go"); }
};

TEST_F(Lifetime, InstantiateAComponentNextToOneBeingDestroyed) {
  SceneObject* original = SceneObject::Create("Original");
  auto* doomed = original->AddComponent<Hand>();
  auto* grip = original->AddComponent<Grip>();
  // No step follows, so the doomed Hand is still attached when the copy is made and has to be left
  // out by its mark.
  Engine::Destroy(doomed);
  Grip* copy = Engine::Instantiate(*grip);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetSceneObject()->GetComponent<Hand>(), nullptr);
  EXPECT_EQ(Engine::Instantiate(*doomed), nullptr) << "what is going is not copied";
}

TEST_F(Lifetime, ACallbackThatThrowsDuringShutdownIsReported) {
  SceneObject::Create("Stubborn")->AddComponent<Throwing>();
  // Shut down by hand while the runner still exists, so that its log can be read afterwards. The
  // exception from OnDisable ends up there and does not leave Shutdown.
  Engine::Runtime::Shutdown();
  EXPECT_TRUE(runner.Log().Contains(Engine::LogLevel::Error, "cannot let go"));
}

}  // namespace

namespace {

TEST_F(Lifetime, ARequiredReferenceNamesTheFieldThatIsNotSet) {
  Ref<SceneObject> target = SceneObject::Create("Target");
  // Required gives back the target itself, not a copy, hence the comparison of addresses.
  EXPECT_EQ(&target.Required("Hand.target"), target.Get());
  Engine::DestroyImmediate(target.Get());
  try {
    (void)target.Required("Hand.target");
    FAIL() << "an empty reference must throw";
  } catch (const Engine::NullReferenceException& e) {
    // The message is the name passed by the caller followed by a fixed ending.
    EXPECT_STREQ(e.what(), "Hand.target is not set.");
  }
}

}  // namespace
