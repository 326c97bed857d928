/*
 * Checks how a poolable component wakes, sleeps and goes back to its pool, both with a real
 * ObjectPool and on objects placed by hand. Pop hands out an instance that is awake and switched
 * on; ReturnToPool puts it to sleep, switches it off and stores it for the next Pop. The helper
 * subclasses watch that path from inside: one records its state during the events, one returns
 * itself from OnDisable and one extends WakeUp. The remaining tests cover an instance with no pool
 * and one that outlives its pool.
 */
#include "Corvane/poolable_object.h"

#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Corvane/object_pool.h"
#include "engine/assets/object_template.h"
#include "engine/backend/headless_runner.h"
#include "engine/core/exceptions.h"
#include "engine/core/lifetime.h"
#include "engine/core/scene.h"

namespace {

using Corvane::ObjectPool;
using Engine::SceneObject;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

/// Writes down, at each event, whether it is awake and whether its object is on.
class Probe : public Corvane::PoolableObject<Probe> {
 public:
  std::vector<std::string> seen;

  // The listeners run inside WakeUp and Sleep, so the notes show the state halfway through those
  // calls, which a check made afterwards could not see.
  void Awake() override {
    OnWakeUp.AddListener([this] { Note("OnWakeUp"); });
    OnSleep.AddListener([this] { Note("OnSleep"); });
  }

 private:
  void Note(const std::string& event) {
    seen.push_back(event + (IsAwakened() ? " awake" : " asleep") +
                   (GetSceneObject()->ActiveSelf() ? " on" : " off"));
  }
};

/// Returns itself to its pool whenever it is switched off while handed out, as effects do.
class SelfReturning : public Corvane::PoolableObject<SelfReturning> {
 public:
  void OnDisable() override {
    // The guard stops a loop: when the pool switches the object off during a return, the component
    // is already asleep, so OnDisable does not return it a second time.
    if (IsAwakened()) ReturnToPool();
  }
};

/// An effect on the concrete component: starts after the base wake-up step.
class Burst : public Corvane::PoolableObject<> {
 public:
  bool startedWhileOn = false;
  void WakeUp() override {
    // The base step comes first because it switches the object on; read before it, the flag below
    // would still be false for an instance taken from the pool.
    Corvane::PoolableObject<>::WakeUp();
    startedWhileOn = GetSceneObject()->ActiveInHierarchy();
  }
};

class PoolableObject : public ::testing::Test {
 protected:
  // The members are initialised in this order, and the later ones are built from the earlier ones,
  // so the runner has to stay first.
  Engine::HeadlessRunner runner;
  Engine::Scene* scene = runner.CreateScene();
  SceneObject* effects = scene->CreateObject("Effects");
};

// The plain use: a pool hands the object out awake, and it returns itself to be reused.
TEST_F(PoolableObject, WakesUpWhenHandedOutAndSleepsWhenReturned) {
  Engine::ObjectTemplate confetti("Confetti");
  auto* original = confetti.Root()->AddComponent<Corvane::PoolableObject<>>();
  ObjectPool<Corvane::PoolableObject<>> pool(original, effects->GetTransform(), 0);

  Corvane::PoolableObject<>* effect = pool.Pop();
  EXPECT_TRUE(effect->IsAwakened());
  EXPECT_TRUE(effect->GetSceneObject()->ActiveSelf());
  EXPECT_EQ(effect->Pool(), &pool);

  effect->ReturnToPool();
  EXPECT_FALSE(effect->IsAwakened());
  EXPECT_FALSE(effect->GetSceneObject()->ActiveSelf());
  // Getting the same instance back shows that the return stored it for reuse.
  EXPECT_EQ(pool.Pop(), effect);
}

TEST_F(PoolableObject, EventsSeeTheObjectOnAndItsNewState) {
  auto* probe = effects->AddComponent<Probe>();
  probe->WakeUp();
  probe->Sleep();
  // The first WakeUp finds the object already on and proves little. This one follows a Sleep that
  // switched it off, so "awake on" in the third note shows that the object is switched on before
  // OnWakeUp is raised.
  probe->WakeUp();
  EXPECT_THAT(probe->seen,
              ElementsAre("OnWakeUp awake on", "OnSleep asleep on", "OnWakeUp awake on"));
  EXPECT_TRUE(probe->GetSceneObject()->ActiveSelf());
  probe->Sleep();
  EXPECT_FALSE(probe->GetSceneObject()->ActiveSelf()) << "switched off after OnSleep";
}

TEST_F(PoolableObject, ManualActivationLeavesTheOnOffStateAlone) {
  struct Case {
    bool manual;
    bool startsOn;
    bool wake;  // else sleep
    bool endsOn;
  };
  // Without manual activation the object ends on after a wake and off after a sleep, whatever it
  // was before. With it, endsOn equals startsOn: the last case sleeps and still stays on.
  for (const Case& c : {Case{false, false, true, true}, Case{false, true, false, false},
                        Case{true, false, true, false}, Case{true, true, false, true}}) {
    SCOPED_TRACE(testing::Message() << "manual " << c.manual << ", starts on " << c.startsOn << ", "
                                    << (c.wake ? "wake" : "sleep"));
    SceneObject* object = SceneObject::Create("Flare", effects->GetTransform());
    auto* flare = object->AddComponent<Corvane::PoolableObject<>>();
    flare->ManualActivation = c.manual;
    object->SetActive(c.startsOn);
    int raised = 0;
    (c.wake ? flare->OnWakeUp : flare->OnSleep).AddListener([&raised] { ++raised; });

    // In the sleep cases the component has never been woken, yet OnSleep is still raised once.
    c.wake ? flare->WakeUp() : flare->Sleep();
    EXPECT_EQ(flare->IsAwakened(), c.wake);
    EXPECT_EQ(object->ActiveSelf(), c.endsOn);
    EXPECT_EQ(raised, 1);
  }
}

TEST_F(PoolableObject, SubclassReturningItselfWhenSwitchedOffIsStoredOnce) {
  Engine::ObjectTemplate flash("Flash");
  auto* original = flash.Root()->AddComponent<SelfReturning>();
  int sleeps = 0;
  // The listener is added to the original before the pool exists, and it hears the sleeps of the
  // instance handed out below.
  original->OnSleep.AddListener([&sleeps] { ++sleeps; });
  ObjectPool<SelfReturning> pool(original, effects->GetTransform(), 0);

  SelfReturning* a = pool.Pop();
  // Switching the object off while it is awake runs OnDisable, which calls ReturnToPool. That puts
  // it to sleep once and stores it, so the next Pop gives it again.
  a->GetSceneObject()->SetActive(false);  // its own way back
  EXPECT_FALSE(a->IsAwakened());
  EXPECT_EQ(sleeps, 1);
  EXPECT_EQ(pool.Pop(), a);

  a->ReturnToPool();  // the pool's switching off must not send it back again
  EXPECT_EQ(sleeps, 2);
  EXPECT_EQ(pool.Pop(), a);
  // With a still handed out, the pool has to supply another instance. Had a been stored twice,
  // this Pop would give it to a second holder.
  SelfReturning* b = pool.Pop();
  EXPECT_NE(b, a) << "stored twice";

  // Stored again before the scene goes: a holder switching off its awake children is refused.
  a->ReturnToPool();
  b->ReturnToPool();
}

TEST_F(PoolableObject, ReturnToPoolWithoutAPoolThrowsAndChangesNothing) {
  Engine::ObjectTemplate spark("Spark");
  ObjectPool<Corvane::PoolableObject<>> pool(
      spark.Root()->AddComponent<Corvane::PoolableObject<>>(), effects->GetTransform(), 0);
  Corvane::PoolableObject<>* handedOut = pool.Pop();
  // Set before the copy is made, so that the checks below can tell a setting, which is copied,
  // from the awake state, which is not.
  handedOut->ManualActivation = true;

  auto* placed = SceneObject::Create("Placed")->AddComponent<Corvane::PoolableObject<>>();
  // A copy of a handed-out instance was not made by the pool: it is neither awake nor pooled.
  Corvane::PoolableObject<>* copy = Engine::Instantiate(*handedOut);
  EXPECT_TRUE(copy->ManualActivation);
  EXPECT_FALSE(copy->IsAwakened());

  for (Corvane::PoolableObject<>* stray : {placed, copy}) {
    SCOPED_TRACE(stray->Name());
    // Waking first makes "changes nothing" visible: if ReturnToPool slept before it threw, the
    // stray would be found asleep or off below.
    stray->WakeUp();
    EXPECT_EQ(stray->Pool(), nullptr);
    try {
      stray->ReturnToPool();
      ADD_FAILURE() << "returned to no pool";
    } catch (const Engine::NullReferenceException& e) {
      EXPECT_THAT(e.what(), HasSubstr("\"" + stray->Name() + "\" was not made by a pool"));
    }
    EXPECT_TRUE(stray->IsAwakened());
    EXPECT_TRUE(stray->GetSceneObject()->ActiveSelf());
  }
}

TEST_F(PoolableObject, ReturnToPoolAfterThePoolIsGoneOnlySleeps) {
  Engine::ObjectTemplate smoke("Smoke");
  auto* original = smoke.Root()->AddComponent<Corvane::PoolableObject<>>();
  int sleeps = 0;
  original->OnSleep.AddListener([&sleeps] { ++sleeps; });
  auto pool =
      std::make_unique<ObjectPool<Corvane::PoolableObject<>>>(original, effects->GetTransform(), 0);
  Corvane::PoolableObject<>* effect = pool->Pop();
  // The instance is still handed out here and outlives the pool. Pool() then gives null, just as
  // for an object that never had a pool, but ReturnToPool tells the two apart: it throws there and
  // only sleeps here.
  pool.reset();  // its owner went away

  EXPECT_EQ(effect->Pool(), nullptr);
  effect->ReturnToPool();
  EXPECT_FALSE(effect->IsAwakened());
  EXPECT_FALSE(effect->GetSceneObject()->ActiveSelf());
  EXPECT_EQ(sleeps, 1);
}

TEST_F(PoolableObject, SubclassOfTheConcreteComponentSharesItsPools) {
  Engine::ObjectTemplate burstTemplate("Burst");
  Burst* original = burstTemplate.Root()->AddComponent<Burst>();
  // The pool is typed on the base component but is given a Burst, so the instances it hands out
  // must keep the type of the original; the cast below checks that.
  ObjectPool<Corvane::PoolableObject<>> pool(original, effects->GetTransform(), 1);

  auto* burst = dynamic_cast<Burst*>(pool.Pop());
  ASSERT_NE(burst, nullptr);
  // True only if the pool's wake-up reached Burst's override and the object was on by then.
  EXPECT_TRUE(burst->startedWhileOn);
  burst->ReturnToPool();
  EXPECT_EQ(pool.Pop(), burst);
}

}  // namespace
