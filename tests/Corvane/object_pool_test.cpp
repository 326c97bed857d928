/*
 * Tests a pool that copies a template component under a parent object and hands the copies out
 * again after use. Stored instances are asleep and inactive and form a stack; Pop wakes the top
 * one, or makes a new one when none is left, and Push or ReturnToPool puts one back to sleep. The
 * fixture counts wake and sleep events over all copies and finds instances through the parent's
 * children. Later tests destroy instances, the template or the parent to see what the pool still
 * delivers.
 */
#include "Corvane/object_pool.h"

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Corvane/poolable_object.h"
#include "engine/assets/object_template.h"
#include "engine/backend/headless_runner.h"
#include "engine/core/exceptions.h"
#include "engine/core/lifetime.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"

namespace {

using Engine::Ref;
using Engine::SceneObject;
using Engine::Vector3;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

class Spark : public Corvane::PoolableObject<Spark> {};
using SparkPool = Corvane::ObjectPool<Spark>;

/// A listener target on the template, to see where the copies' wiring points.
class Counter : public Engine::Component {
 public:
  int count = 0;
  void Add() { ++count; }
};

class ObjectPool : public ::testing::Test {
 protected:
  /// Every instance made under `holder`, in the order they were made.
  [[nodiscard]] static std::vector<Spark*> MadeUnder(const SceneObject* holder) {
    std::vector<Spark*> made;
    // Relies on children being kept in creation order, so index i is the i-th instance made.
    for (std::size_t i = 0; i < holder->ChildCount(); ++i)
      made.push_back(holder->Child(i)->GetComponent<Spark>());
    return made;
  }
  [[nodiscard]] std::vector<Spark*> Made() const { return MadeUnder(parent); }

  Engine::HeadlessRunner runner;
  Engine::Scene* scene = runner.CreateScene();
  Engine::ObjectTemplate sparkTemplate{"Spark"};
  Spark* original = sparkTemplate.Root()->AddComponent<Spark>();
  SceneObject* parent = scene->CreateObject("Effects");
  int wakeUps = 0;
  int sleeps = 0;

  // Runs before a test builds its pool, so even preloaded copies carry these listeners.
  void SetUp() override {
    // Copied into every instance, so these count the raises of all of them.
    original->OnWakeUp.AddListener([this] { ++wakeUps; });
    original->OnSleep.AddListener([this] { ++sleeps; });
  }
};

// The plain use: preload, hand out the instance stored last, make one more when none is left.
TEST_F(ObjectPool, PreloadedInstancesAreHandedOutLastMadeFirst) {
  SparkPool pool(original, parent->GetTransform(), 3);

  const std::vector<Spark*> made = Made();
  ASSERT_EQ(made.size(), 3u);
  for (Spark* spark : made) {
    EXPECT_FALSE(spark->IsAwakened());
    EXPECT_FALSE(spark->GetSceneObject()->ActiveSelf());
    EXPECT_EQ(spark->Pool(), &pool);
  }
  // Preloading puts each new copy to sleep through the normal path, so OnSleep is raised once per
  // instance.
  EXPECT_EQ(sleeps, 3);

  // The last instance stored lies on top of the stack, so the order is made[2], made[1], made[0].
  EXPECT_EQ(pool.Pop(), made[2]);
  EXPECT_EQ(pool.Pop(), made[1]);
  EXPECT_EQ(pool.Pop(), made[0]);
  for (Spark* spark : made) {
    EXPECT_TRUE(spark->IsAwakened());
    EXPECT_TRUE(spark->GetSceneObject()->ActiveInHierarchy());
  }

  // The store is empty now, so this call makes a fourth instance under the same parent and ties it
  // to the pool.
  Spark* fourth = pool.Pop();
  EXPECT_EQ(parent->ChildCount(), 4u);
  EXPECT_EQ(fourth, Made()[3]);
  EXPECT_EQ(fourth->Pool(), &pool);
}

TEST_F(ObjectPool, PreallocationCountOfZeroOrLessMakesNothing) {
  // A negative count must behave like zero and not be converted to a huge unsigned number.
  for (const int32_t count : {0, -2}) {
    SparkPool pool(original, parent->GetTransform(), count);
    EXPECT_EQ(parent->ChildCount(), 0u) << "count " << count;
  }
}

TEST_F(ObjectPool, ReturnedInstancesAreHandedOutAgainLastInFirstOut) {
  SparkPool pool(original, parent->GetTransform(), 0);
  Spark* a = pool.Pop();
  Spark* b = pool.Pop();
  Spark* c = pool.Pop();
  // ReturnToPool and Push are interchangeable here. Storing a, c, b leaves b on top, so they come
  // out as b, c, a.
  a->ReturnToPool();
  c->ReturnToPool();
  pool.Push(b);
  EXPECT_FALSE(b->IsAwakened());
  EXPECT_FALSE(b->GetSceneObject()->ActiveSelf());

  // Braced initializers are evaluated left to right, so the three Pop calls run in the order
  // written.
  EXPECT_THAT((std::vector<Spark*>{pool.Pop(), pool.Pop(), pool.Pop()}), ElementsAre(b, c, a));
  EXPECT_EQ(parent->ChildCount(), 3u) << "reuse makes nothing new";
}

TEST_F(ObjectPool, PopOnAnEmptyPoolMakesAnAwakeInstanceAndWakesItOnce) {
  SparkPool pool(original, parent->GetTransform(), 0);
  Spark* spark = pool.Pop();
  ASSERT_NE(spark, nullptr);
  EXPECT_TRUE(spark->IsAwakened());
  EXPECT_TRUE(spark->GetSceneObject()->ActiveInHierarchy());
  // An instance made on demand goes straight to the caller without first being stored, hence one
  // wake-up and no sleep.
  EXPECT_EQ(wakeUps, 1);
  EXPECT_EQ(sleeps, 0);
  EXPECT_FALSE(original->IsAwakened()) << "the template itself is never handed out";
}

TEST_F(ObjectPool, InstancesAreMadeUnderTheParentByTheTemplatesLocalPlacement) {
  // The copy keeps the template's local values and does not preserve a world position: local (1,
  // 2, 0) under a parent at (10, 0, 0) ends up at world (11, 2, 0).
  sparkTemplate.Root()->GetTransform()->SetLocalPosition({1, 2, 0});
  sparkTemplate.Root()->GetTransform()->SetLocalScale({2, 2, 2});
  parent->GetTransform()->SetLocalPosition({10, 0, 0});
  SparkPool pool(original, parent->GetTransform(), 0);

  Engine::Transform* placed = pool.Pop()->GetTransform();
  EXPECT_EQ(placed->Parent(), parent->GetTransform());
  EXPECT_EQ(placed->LocalPosition(), (Vector3{1, 2, 0}));
  EXPECT_EQ(placed->Position(), (Vector3{11, 2, 0}));
  EXPECT_EQ(placed->LocalScale(), (Vector3{2, 2, 2}));
}

TEST_F(ObjectPool, InstancesCarryTheTemplatesWiringPointedAtThemselves) {
  auto* counter = sparkTemplate.Root()->AddComponent<Counter>();
  // This listener targets a component on the template itself. Copying must redirect it to the
  // copy's own Counter, or every instance would raise the template's count.
  original->OnWakeUp.AddListener(counter, &Counter::Add);
  SparkPool pool(original, parent->GetTransform(), 0);

  Spark* spark = pool.Pop();
  EXPECT_EQ(spark->GetComponent<Counter>()->count, 1);
  EXPECT_EQ(counter->count, 0);
}

TEST_F(ObjectPool, ClearDestroysStoredInstancesAndLeavesHandedOutOnes) {
  SparkPool pool(original, parent->GetTransform(), 3);
  // Takes made[2], leaving made[0] and made[1] in the store for Clear to destroy.
  Spark* handedOut = pool.Pop();
  const std::vector<Spark*> made = Made();
  // Kept as Refs because they turn false once the object is gone, while the raw pointers in made
  // would dangle after the step.
  const Ref<Spark> stored0 = made[0];
  const Ref<Spark> stored1 = made[1];

  pool.Clear();
  EXPECT_TRUE(stored0->IsBeingDestroyed()) << "deferred to the end of the frame";
  runner.Step(1);
  EXPECT_FALSE(stored0);
  EXPECT_FALSE(stored1);
  ASSERT_EQ(parent->ChildCount(), 1u);
  EXPECT_EQ(handedOut->Pool(), &pool);

  // An instance that was out during Clear still belongs to the pool and can be stored and reused.
  handedOut->ReturnToPool();
  EXPECT_EQ(pool.Pop(), handedOut);
  EXPECT_EQ(parent->ChildCount(), 1u);
}

TEST_F(ObjectPool, StoredInstancesDestroyedElsewhereAreNeverHandedOut) {
  struct Case {
    const char* name;
    void (*destroy)(Engine::Object*);
  };
  // Destroy leaves the object in place until the end of the frame, while DestroyImmediate removes
  // it at once. Pop has to recognise both states.
  for (const Case& c :
       {Case{"Destroy", &Engine::Destroy}, Case{"DestroyImmediate", &Engine::DestroyImmediate}}) {
    SCOPED_TRACE(c.name);
    SceneObject* holder = scene->CreateObject(c.name);
    SparkPool pool(original, holder->GetTransform(), 2);
    const std::vector<Spark*> made = MadeUnder(holder);
    const Ref<Spark> top = made[1];
    // Destroys the instance on top of the stack, so the first Pop must skip it and give made[0],
    // and the second finds nothing left and makes a new one.
    c.destroy(made[1]->GetSceneObject());

    EXPECT_EQ(pool.Pop(), made[0]);
    Spark* fresh = pool.Pop();
    EXPECT_NE(Ref<Spark>(fresh), top);
    EXPECT_FALSE(fresh->IsBeingDestroyed());
    EXPECT_TRUE(fresh->IsAwakened());
    runner.Step(1);
    // After Destroy the reference turns false only once the frame has ended, hence the step above.
    EXPECT_FALSE(top);
  }
}

TEST_F(ObjectPool, PopThatNeedsANewInstanceThrowsWhenItCannotMakeOne) {
  struct Case {
    const char* name;
    bool templateSet;
    bool destroyTemplate;
    bool destroyParent;
    const char* message;
  };
  for (const Case& c :
       {Case{"no template", false, false, false, "its template is not set."},
        Case{"template destroyed", true, true, false, "its template was destroyed."},
        Case{"parent destroyed", true, false, true, "was destroyed"}}) {
    SCOPED_TRACE(c.name);
    Engine::ObjectTemplate local("Ember");
    auto* ember = local.Root()->AddComponent<Spark>();
    SceneObject* holder = scene->CreateObject("Holder");
    // Building a pool with a count of 0 needs no template, so a missing one shows up only at Pop.
    // The construction therefore stays outside the try block.
    SparkPool pool(c.templateSet ? Ref<Spark>(ember) : Ref<Spark>(), holder->GetTransform(), 0);
    if (c.destroyTemplate) Engine::DestroyImmediate(local.Root());
    if (c.destroyParent) Engine::DestroyImmediate(holder);
    try {
      (void)pool.Pop();
      // Reached only if Pop did not throw. An exception of another type is not caught here and
      // fails the test by itself.
      ADD_FAILURE() << "Pop made an instance";
    } catch (const Engine::NullReferenceException& e) {
      EXPECT_THAT(e.what(), HasSubstr(c.message));
    }
    runner.Step(1);
  }
}

TEST_F(ObjectPool, StoredInstancesOutliveTheirTemplate) {
  SparkPool pool(original, parent->GetTransform(), 1);
  // Destroy is deferred, so the template still exists during both Pop calls. The first needs only
  // the stored instance; the second would have to copy the template and throws, since pending
  // destruction already counts as destroyed.
  Engine::Destroy(sparkTemplate.Root());
  Spark* stored = Made()[0];
  EXPECT_EQ(pool.Pop(), stored);
  EXPECT_THROW((void)pool.Pop(), Engine::NullReferenceException);
  runner.Step(1);
}

TEST_F(ObjectPool, PushOfNullThrows) {
  SparkPool pool(original, parent->GetTransform(), 0);
  // The null must be rejected before it is stored, so the next Pop makes a proper instance.
  EXPECT_THROW(pool.Push(nullptr), Engine::NullReferenceException);
  EXPECT_EQ(pool.Pop()->Pool(), &pool) << "the pool is still usable";
}

}  // namespace
