/*
 * Checks a collection that keeps one pool per template and creates a named holder object for each
 * pool's instances. GetPool looks for an existing pool first and only then needs a live template,
 * so a known pool is found even after its template is gone. The tests watch the spawner's children
 * to see whether a call made a holder, and pop instances to see which template a pool copies.
 */
#include "Corvane/object_pool_collection.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Corvane/object_pool.h"
#include "Corvane/poolable_object.h"
#include "engine/assets/object_template.h"
#include "engine/backend/headless_runner.h"
#include "engine/core/exceptions.h"
#include "engine/core/lifetime.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"

namespace {

using Corvane::ObjectPool;
using Corvane::PoolableObject;
using Engine::Ref;
using Engine::SceneObject;

namespace Effects {
/// Namespaced, to see that holders show the class name without its namespace.
class Spark : public PoolableObject<Spark> {};
}  // namespace Effects
using Effects::Spark;

// Members are destroyed in reverse order, so the runner, declared first, outlives the templates.
// Pools are locals of each test and go before the fixture does.
class ObjectPoolCollection : public ::testing::Test {
 protected:
  Engine::HeadlessRunner runner;
  Engine::Scene* scene = runner.CreateScene();
  SceneObject* spawner = scene->CreateObject("Spawner");
  Engine::ObjectTemplate confetti{"Confetti"};
  Engine::ObjectTemplate smoke{"Smoke"};
};

// The plain use: the game's pools, one per template, each under its own holder.
TEST_F(ObjectPoolCollection, GetPoolMakesAPoolUnderANamedHolder) {
  Corvane::ObjectPoolCollection<PoolableObject<>> pools;
  auto* original = confetti.Root()->AddComponent<PoolableObject<>>();

  ObjectPool<PoolableObject<>>& pool = pools.GetPool(original, spawner->GetTransform(), 2);
  ASSERT_EQ(spawner->ChildCount(), 1u);
  SceneObject* holder = spawner->Child(0);
  // The holder's name is made of the class name, without namespace or template arguments, and the
  // template's name.
  EXPECT_EQ(holder->Name(), "pool<PoolableObject>: Confetti");
  ASSERT_EQ(holder->ChildCount(), 2u);
  EXPECT_EQ(holder->Child(0)->GetComponent<PoolableObject<>>()->Pool(), &pool);

  PoolableObject<>* effect = pool.Pop();
  EXPECT_EQ(effect->GetTransform()->Parent(), holder->GetTransform());
  EXPECT_TRUE(effect->IsAwakened());
}

TEST_F(ObjectPoolCollection, SecondGetPoolOfATemplateReturnsItsPoolAndMakesNothing) {
  Corvane::ObjectPoolCollection<Spark> pools;
  auto* original = confetti.Root()->AddComponent<Spark>();
  SceneObject* elsewhere = scene->CreateObject("Elsewhere");

  ObjectPool<Spark>& first = pools.GetPool(original, spawner->GetTransform(), 1);
  // For a known template the parent and count are ignored: nothing appears under "Elsewhere", and
  // the first pool keeps its single instance instead of growing by 5.
  ObjectPool<Spark>& second = pools.GetPool(original, elsewhere->GetTransform(), 5);
  EXPECT_EQ(&second, &first);
  EXPECT_EQ(elsewhere->ChildCount(), 0u);
  ASSERT_EQ(spawner->ChildCount(), 1u);
  EXPECT_EQ(spawner->Child(0)->ChildCount(), 1u);
}

TEST_F(ObjectPoolCollection, TemplatesAreToldApartByIdentity) {
  Corvane::ObjectPoolCollection<Spark> pools;
  // If pools were keyed by name, this template would wrongly share the pool of the first
  // "Confetti".
  Engine::ObjectTemplate twin("Confetti");  // same name, another template
  auto* a = confetti.Root()->AddComponent<Spark>();
  auto* b = smoke.Root()->AddComponent<Spark>();
  auto* c = twin.Root()->AddComponent<Spark>();

  ObjectPool<Spark>& poolA = pools.GetPool(a, spawner->GetTransform(), 0);
  ObjectPool<Spark>& poolB = pools.GetPool(b, spawner->GetTransform(), 0);
  ObjectPool<Spark>& poolC = pools.GetPool(c, spawner->GetTransform(), 0);
  EXPECT_NE(&poolA, &poolB);
  EXPECT_NE(&poolA, &poolC);
  ASSERT_EQ(spawner->ChildCount(), 3u);
  EXPECT_EQ(spawner->Child(0)->Name(), "pool<Spark>: Confetti");
  EXPECT_EQ(spawner->Child(1)->Name(), "pool<Spark>: Smoke");
  // Two holders may carry the same name, so a holder's name does not identify its pool.
  EXPECT_EQ(spawner->Child(2)->Name(), "pool<Spark>: Confetti");

  EXPECT_EQ(pools.GetPool(b, spawner->GetTransform(), 0).Pop()->GetSceneObject()->Name(), "Smoke");
}

TEST_F(ObjectPoolCollection, PoolOfADestroyedTemplateIsStillFound) {
  Corvane::ObjectPoolCollection<Spark> pools;
  // Held as a Ref because a raw pointer would dangle after DestroyImmediate. The reference must
  // still work as a lookup key once its object is gone.
  const Ref<Spark> original = confetti.Root()->AddComponent<Spark>();
  ObjectPool<Spark>& pool = pools.GetPool(original, spawner->GetTransform(), 1);
  Engine::DestroyImmediate(confetti.Root());

  // The lookup has to come before the check for a live template; otherwise this call would throw
  // as in the next test.
  EXPECT_EQ(&pools.GetPool(original, spawner->GetTransform(), 0), &pool);
  EXPECT_EQ(spawner->ChildCount(), 1u);
  EXPECT_NE(pool.Pop(), nullptr) << "the stored instance is still handed out";
}

TEST_F(ObjectPoolCollection, GetPoolWithoutALiveTemplateThrowsAndMakesNothing) {
  Corvane::ObjectPoolCollection<Spark> pools;
  const Ref<Spark> destroyed = smoke.Root()->AddComponent<Spark>();
  Engine::DestroyImmediate(smoke.Root());
  // Covers a reference that was never set and one whose object was destroyed. Neither has a pool
  // yet, so both reach the check.
  for (const Ref<Spark>& missing : {Ref<Spark>(), destroyed}) {
    EXPECT_THROW((void)pools.GetPool(missing, spawner->GetTransform(), 1),
                 Engine::NullReferenceException);
  }
  // The check must precede the creation of the holder, or a failed call would leave an empty one
  // behind.
  EXPECT_EQ(spawner->ChildCount(), 0u);
}

TEST_F(ObjectPoolCollection, HolderWithoutAParentIsARootOfTheActiveScene) {
  Corvane::ObjectPoolCollection<Spark> pools;
  auto* original = confetti.Root()->AddComponent<Spark>();
  // With no parent passed, the holder can be reached only through an instance, so one is popped
  // and its parent followed.
  ObjectPool<Spark>& pool = pools.GetPool(original, nullptr, 0);
  SceneObject* holder = pool.Pop()->GetSceneObject()->Parent();
  ASSERT_NE(holder, nullptr);
  EXPECT_EQ(holder->Parent(), nullptr);
  EXPECT_EQ(holder->GetScene(), scene);
  EXPECT_EQ(holder->Name(), "pool<Spark>: Confetti");
}

}  // namespace
