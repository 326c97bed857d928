/*
 * Checks that a spawner keeps pools of copies under its own scene object and hands out awake ones,
 * both on demand and from a preload list. The fixture puts the spawner on an inactive holder, so a
 * test can add components to the templates and fill Preload before SetActive(true) starts it.
 * Pools show up as children of the holder and instances as children of their pool, which is what
 * the child counts read.
 */
#include "TheGame/mass_spawner.h"

#include <gtest/gtest.h>

#include "engine/assets/object_template.h"
#include "engine/backend/headless_runner.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"

namespace {

using Corvane::PoolableObject;
using Engine::SceneObject;

class Spark : public PoolableObject<> {};

/// Awake and asleep instances under a pool holder.
struct Census {
  int awake = 0;
  int asleep = 0;
};

// Each child must carry a PoolableObject<>, because the component found is dereferenced directly.
Census Count(const SceneObject* holder) {
  Census census;
  for (std::size_t i = 0; i < holder->ChildCount(); ++i)
    (holder->Child(i)->GetComponent<PoolableObject<>>()->IsAwakened() ? census.awake
                                                                      : census.asleep)++;
  return census;
}

class MassSpawner : public ::testing::Test {
 protected:
  MassSpawner() {
    runner.CreateScene();
    holder = SceneObject::Create("Spawner");
    holder->SetActive(false);
    spawner = holder->AddComponent<TheGame::MassSpawner>();
  }

  Engine::HeadlessRunner runner;
  SceneObject* holder = nullptr;
  TheGame::MassSpawner* spawner = nullptr;
  Engine::ObjectTemplate confetti{"Confetti"};
  Engine::ObjectTemplate smoke{"Smoke"};
};

// The plain use: a template without a pool gets one of five, and the last one made is handed
// out awake.
TEST_F(MassSpawner, SpawnWithoutAPoolMakesFiveAndHandsOutTheLast) {
  auto* original = confetti.Root()->AddComponent<Spark>();
  holder->SetActive(true);
  EXPECT_EQ(TheGame::MassSpawner::Instance(), spawner);

  Spark* spark = spawner->Spawn(original);
  ASSERT_NE(spark, nullptr);
  ASSERT_EQ(holder->ChildCount(), 1u);
  const SceneObject* pool = holder->Child(0);
  ASSERT_EQ(pool->ChildCount(), 5u);
  EXPECT_EQ(spark->GetSceneObject(), pool->Child(4));
  EXPECT_TRUE(spark->IsAwakened());
  // Five were made and one is awake, so 5 - 1 = 4 sleep.
  EXPECT_EQ(Count(pool).asleep, 4);
}

TEST_F(MassSpawner, FirstFramePreloadsEachTemplateOnceWithItsFirstCount) {
  auto* spark = confetti.Root()->AddComponent<Spark>();
  auto* puff = smoke.Root()->AddComponent<PoolableObject<>>();
  // The second spark entry adds neither a pool nor instances: the first count, 2, stands.
  spawner->Preload = {{spark, 2}, {puff, 3}, {spark, 7}};
  holder->SetActive(true);
  EXPECT_EQ(holder->ChildCount(), 0u);  // nothing before the first frame
  runner.Step();
  ASSERT_EQ(holder->ChildCount(), 2u);
  EXPECT_EQ(holder->Child(0)->ChildCount(), 2u);
  EXPECT_EQ(holder->Child(1)->ChildCount(), 3u);

  (void)spawner->Spawn(spark);  // a preloaded pool is used as it is
  EXPECT_EQ(holder->Child(0)->ChildCount(), 2u);
  EXPECT_EQ(Count(holder->Child(0)).awake, 1);
}

}  // namespace
