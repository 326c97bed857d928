/*
 * Tests tweens by stepping a headless engine with chosen frame lengths and comparing the values
 * with ones worked out by hand. A tween is created by Tween::To or one of the Move calls, set up
 * through the handle it returns, advanced by the runner's steps, and ended by completion, a kill,
 * an error, or the loss of its owner or target. Most tests count setter calls or callbacks as well
 * as checking values, since a stray extra write can leave the value looking right. The later tests
 * change tweens from inside their own setters and callbacks, and a parameterized suite checks each
 * easing curve in the table.
 */
#include "engine/tween/tween.h"

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/backend/headless_runner.h"
#include "engine/core/component.h"
#include "engine/core/exceptions.h"
#include "engine/core/lifetime.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"

namespace {

using Engine::Ease;
using Engine::SceneObject;
using Engine::Vector3;

/// A float the tests tween, counting how often the tween writes it.
struct Tracked {
  float value = 0;
  // Tells a tween that wrote nothing apart from one that wrote the value already there, which
  // `value` alone cannot show.
  int writes = 0;

  // Both lambdas hold `this`, so the object must stay at its address for as long as the tween can
  // still be stepped or completed.
  Engine::TweenHandle To(float end, float duration) {
    return Engine::Tween::To([this] { return value; },
                             [this](float v) {
                               value = v;
                               ++writes;
                             },
                             end, duration);
  }
};

/// Fixture for `Tween` and `TweenHandle`: one headless engine run per test, with a scene.
class Tween : public ::testing::Test {
 protected:
  void SetUp() override { runner.CreateScene(); }

  /// Steps of a power of two so that elapsed times add up exactly.
  void Step(int frames = 1, float delta = 0.25f) { runner.Step(frames, delta); }

  Engine::HeadlessRunner runner;
  // A callback captures the fixture and reads this handle only when it runs, so the handle can be
  // assigned after that callback has been built.
  Engine::TweenHandle tb_;
};

// ---------------------------------------------------------------- plain use

TEST_F(Tween, FloatTweenRunsFromTheGetterToTheEndValueThenCallsBack) {
  float weight = 0;
  int completions = 0;
  Engine::TweenHandle fade =
      Engine::Tween::To([&] { return weight; }, [&](float v) { weight = v; }, 1.0f, 1.0f)
          .SetEase(Ease::Linear)
          .OnComplete([&] { ++completions; });

  EXPECT_TRUE(fade.IsActive());
  EXPECT_EQ(weight, 0.0f) << "nothing moves before the first step";
  Step();
  EXPECT_FLOAT_EQ(weight, 0.25f);
  Step(2);
  EXPECT_FLOAT_EQ(weight, 0.75f);
  EXPECT_EQ(completions, 0);
  Step();
  // The final value is compared exactly: a tween has to end on the end value itself, not on a
  // rounded neighbour.
  EXPECT_EQ(weight, 1.0f);
  EXPECT_EQ(completions, 1);
  EXPECT_FALSE(fade.IsActive());
  // Steps past the end show that the callback does not run a second time.
  Step(4);
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(Engine::Tween::ActiveCount(), 0);
}

// ---------------------------------------------------------------- values on the curve

TEST_F(Tween, DefaultEaseIsOutQuad) {
  // Only `value` is given, so `writes` starts at 0. From 2 to 10 is a span of 8, and the first
  // step lands on 2 + 8 * 0.4375 = 5.5.
  Tracked x{2.0f};
  x.To(10.0f, 1.0f);
  Step();  // t = 0.25: 1 - (1 - t)^2 = 0.4375
  EXPECT_FLOAT_EQ(x.value, 2.0f + 8.0f * 0.4375f);
  Step();  // t = 0.5: 0.75
  EXPECT_FLOAT_EQ(x.value, 2.0f + 8.0f * 0.75f);
  Step();  // t = 0.75: 0.9375
  EXPECT_FLOAT_EQ(x.value, 2.0f + 8.0f * 0.9375f);
  Step();
  EXPECT_EQ(x.value, 10.0f);
}

TEST_F(Tween, LinearValueAtKnownTimes) {
  Tracked x{10.0f};
  x.To(20.0f, 2.0f).SetEase(Ease::Linear);
  const float expected[] = {12.5f, 15.0f, 17.5f, 20.0f};
  for (float value : expected) {
    // Half a second of a two-second tween is a quarter of the span of 10, so each step adds 2.5.
    Step(1, 0.5f);
    EXPECT_FLOAT_EQ(x.value, value);
  }
}

TEST_F(Tween, TweensDownwardAndWithOvershootingEases) {
  Tracked down{1.0f};
  down.To(0.0f, 1.0f).SetEase(Ease::InQuad);
  Tracked back{0.0f};
  back.To(1.0f, 1.0f).SetEase(Ease::OutBack);
  Step(2);  // t = 0.5
  // InQuad is t squared, 0.25 at half time, so a tween from 1 down to 0 has covered a quarter of
  // the way and stands at 0.75.
  EXPECT_FLOAT_EQ(down.value, 1.0f - 0.25f);
  // The curve gives about 1.088 here, so the value must not be clamped to the range between start
  // and end.
  EXPECT_GT(back.value, 1.0f) << "OutBack overshoots the end before settling";
  Step(2);
  EXPECT_EQ(down.value, 0.0f);
  EXPECT_EQ(back.value, 1.0f);
}

TEST_F(Tween, StartValueIsReadAtCreation) {
  Tracked x{3.0f};
  x.To(7.0f, 1.0f).SetEase(Ease::Linear);
  x.value = 100.0f;  // changed behind the tween's back: the tween keeps its own start
  // Halfway from 3 to 7 is 5. A start read again after the change would give 100 - 93 * 0.5 =
  // 53.5.
  Step(2);
  EXPECT_FLOAT_EQ(x.value, 5.0f);
}

TEST_F(Tween, OneSecondOfSixtiethsCompletesOnTheSixtiethFrame) {
  Tracked x;
  bool done = false;
  x.To(1.0f, 1.0f).OnComplete([&] { done = true; });
  // 1/60 has no exact float form, so sixty of them need not add up to exactly 1. The end must
  // still come on frame 60, neither a frame early nor a frame late.
  runner.Step(59, 1.0f / 60.0f);
  EXPECT_FALSE(done);
  runner.Step(1, 1.0f / 60.0f);
  EXPECT_TRUE(done);
  EXPECT_EQ(x.value, 1.0f);
}

TEST_F(Tween, DelayHoldsTheStartThenRunsTheFullDuration) {
  Tracked x;
  auto tween = x.To(1.0f, 1.0f).SetEase(Ease::Linear).SetDelay(0.5f);
  Step(2);
  // The elapsed time now equals the delay, yet the setter has not been called, not even with the
  // start value.
  EXPECT_EQ(x.writes, 0);
  EXPECT_TRUE(tween.IsActive());
  Step();
  EXPECT_FLOAT_EQ(x.value, 0.25f);
  // The 0.25 seconds already run plus 0.375 make 0.625 of the one-second duration; the delay takes
  // nothing away from it.
  Step(1, 0.375f);  // the part of a frame beyond the delay counts
  EXPECT_FLOAT_EQ(x.value, 0.625f);
}

// ---------------------------------------------------------------- complete, kill, is-active

TEST_F(Tween, CompleteLandsOnTheEndValueAndRunsCallbacksOnceInOrder) {
  Tracked x;
  std::vector<int> calls;
  auto tween = x.To(5.0f, 10.0f).OnComplete([&] { calls.push_back(1); });
  // A further OnComplete adds to the callbacks instead of replacing the first, and they run in the
  // order added.
  tween.OnComplete([&] { calls.push_back(2); });
  Step();
  tween.Complete();
  EXPECT_EQ(x.value, 5.0f);
  EXPECT_EQ(calls, (std::vector<int>{1, 2}));
  EXPECT_FALSE(tween.IsActive());

  // Completing again and stepping on must neither write the value nor run the callbacks once more.
  const int writes = x.writes;
  tween.Complete();
  Step(8);
  EXPECT_EQ(calls, (std::vector<int>{1, 2}));
  EXPECT_EQ(x.writes, writes);
}

TEST_F(Tween, CompleteBeforeTheFirstStepAndDuringTheDelay) {
  Tracked x;
  int completions = 0;
  auto tween = x.To(2.0f, 1.0f).SetDelay(3.0f).OnComplete([&] { ++completions; });
  // Nothing has been stepped, so the whole delay is still ahead; Complete skips it and goes
  // straight to the end value and the callbacks.
  tween.Complete();
  EXPECT_EQ(x.value, 2.0f);
  EXPECT_EQ(completions, 1);
}

TEST_F(Tween, KillStopsWhereItIsWithoutCallbacks) {
  Tracked x;
  bool completed = false;
  auto tween = x.To(1.0f, 1.0f).SetEase(Ease::Linear).OnComplete([&] { completed = true; });
  Step(2);
  tween.Kill();
  EXPECT_FALSE(tween.IsActive());
  EXPECT_FLOAT_EQ(x.value, 0.5f);
  // The value could look unchanged even if the setter were called again, so the count is compared
  // too.
  const int writes = x.writes;
  Step(4);
  tween.Complete();  // a killed tween cannot be completed any more
  EXPECT_FLOAT_EQ(x.value, 0.5f);
  EXPECT_EQ(x.writes, writes);
  EXPECT_FALSE(completed);
}

TEST_F(Tween, IsActiveUntilCompletedOrKilled) {
  Tracked a;
  Tracked b;
  auto completes = a.To(1.0f, 0.5f);
  auto killed = b.To(1.0f, 0.5f);
  EXPECT_TRUE(completes.IsActive());
  EXPECT_TRUE(killed.IsActive());
  EXPECT_EQ(Engine::Tween::ActiveCount(), 2);
  Step();
  EXPECT_TRUE(completes.IsActive());
  killed.Kill();
  EXPECT_FALSE(killed.IsActive());
  // The count drops as soon as the tween is killed, without waiting for a step to clear it away.
  EXPECT_EQ(Engine::Tween::ActiveCount(), 1);
  Step();
  EXPECT_FALSE(completes.IsActive());
  EXPECT_EQ(Engine::Tween::ActiveCount(), 0);
}

TEST_F(Tween, EmptyHandleIsInert) {
  Engine::TweenHandle none;
  bool called = false;
  EXPECT_FALSE(none.IsActive());
  none.Complete();
  none.Kill();
  // The setters return a usable handle even when there is no tween, so a chain on an empty handle
  // neither fails nor keeps the callback.
  none.OnComplete([&] { called = true; })
      .SetEase(Ease::Linear)
      .SetDelay(1)
      .SetUpdate(true)
      .SetOwner(nullptr)
      .SetTarget(nullptr);
  Step();
  EXPECT_FALSE(called);
  EXPECT_EQ(none, Engine::TweenHandle{});
}

TEST_F(Tween, HandlesAreCopiesOfOneTween) {
  Tracked x;
  Engine::TweenHandle first = x.To(1.0f, 1.0f);
  Engine::TweenHandle copy = first;
  EXPECT_EQ(copy, first);
  copy.Kill();
  EXPECT_FALSE(first.IsActive());
  // The handles must differ although the first tween is dead and both were made by the same call
  // on the same object.
  Engine::TweenHandle other = x.To(1.0f, 1.0f);
  EXPECT_NE(other, first);
}

TEST_F(Tween, AHandleOfAFinishedTweenNeverNamesALaterOne) {
  Tracked x;
  auto old = x.To(1.0f, 0.0f);
  Step();  // completes; its slot is reused by the next tween
  auto next = x.To(2.0f, 1.0f);
  // The old handle must fail to match the new tween, or this call would stop a tween that its
  // holder never started.
  old.Kill();
  EXPECT_TRUE(next.IsActive());
}

// Uses no fixture because it needs two engine runs in one test, with a handle that outlives the
// first.
TEST(TweenRuns, HandlesFromAnEarlierEngineRunAreInert) {
  Engine::TweenHandle stale;
  {
    Engine::HeadlessRunner first;
    first.CreateScene();
    // Goes out of scope before the runner declared above it, so shutdown must drop the tween
    // without calling its getter or setter.
    float v = 0;
    stale = Engine::Tween::To([&] { return v; }, [&](float x) { v = x; }, 1.0f, 1.0f);
    EXPECT_TRUE(stale.IsActive());
  }
  EXPECT_FALSE(stale.IsActive()) << "shutdown destroys every tween";
  Engine::HeadlessRunner second;
  second.CreateScene();
  float w = 0;
  auto fresh = Engine::Tween::To([&] { return w; }, [&](float x) { w = x; }, 1.0f, 1.0f);
  // The first run's handle must not match a tween of the second run, even if both are the first
  // tween of their run.
  stale.Kill();
  stale.Complete();
  EXPECT_TRUE(fresh.IsActive());
  EXPECT_EQ(w, 0.0f);
}

// ---------------------------------------------------------------- owners and targets

TEST_F(Tween, OwnerDestroyedMidTweenStopsSilently) {
  SceneObject* owner = SceneObject::Create("Lifter");
  Tracked x;
  bool completed = false;
  auto tween = x.To(1.0f, 1.0f).SetOwner(owner).OnComplete([&] { completed = true; });
  Step();
  // Taken after one step, so any write or callback after the owner is destroyed shows up,
  // including one caused by the later Complete.
  const int writes = x.writes;
  const float value = x.value;

  Engine::Destroy(owner);
  EXPECT_FALSE(tween.IsActive()) << "an owner being destroyed already ends the tween";
  Step();
  tween.Complete();
  Step(8);
  EXPECT_EQ(x.writes, writes);
  EXPECT_EQ(x.value, value);
  EXPECT_FALSE(completed);
  EXPECT_EQ(Engine::Tween::ActiveCount(), 0);
}

TEST_F(Tween, OwnerDestroyedImmediately) {
  SceneObject* owner = SceneObject::Create("Lifter");
  Tracked x;
  x.To(1.0f, 1.0f).SetOwner(owner);
  Engine::DestroyImmediate(owner);
  Step(8);
  // The tween had not been stepped when its owner went, so even its first write must not happen.
  EXPECT_EQ(x.writes, 0);
}

TEST_F(Tween, ComponentOwnerStopsWhenItsSceneObjectIsDestroyed) {
  SceneObject* object = SceneObject::Create("Lifter");
  SceneObject* child = SceneObject::Create("Hand", object->GetTransform());
  Tracked x;
  // The owner is a component on the child while the parent is what gets destroyed, so the tween
  // has to notice the end of an object further up.
  auto tween = x.To(1.0f, 1.0f).SetOwner(child->GetTransform());
  Step();
  const int writes = x.writes;
  Engine::Destroy(object);  // deferred: the child's transform still resolves during this frame
  Step();
  EXPECT_EQ(x.writes, writes);
  EXPECT_FALSE(tween.IsActive());
}

TEST_F(Tween, OwnerAliveKeepsTheTweenRunning) {
  SceneObject* owner = SceneObject::Create("Lifter");
  owner->SetActive(false);  // an inactive owner is still alive
  Tracked x;
  x.To(1.0f, 1.0f).SetOwner(owner);
  Step(4);
  EXPECT_EQ(x.value, 1.0f);
}

TEST_F(Tween, TargetTiesTheTweenLikeTheOwner) {
  SceneObject* target = SceneObject::Create("Bar");
  Tracked x;
  auto tween = x.To(1.0f, 1.0f).SetTarget(target);
  Step();
  Engine::Destroy(target);
  Step();
  // The one write is from the step before the target was destroyed.
  EXPECT_EQ(x.writes, 1);
  EXPECT_FALSE(tween.IsActive());
}

TEST_F(Tween, KillByObjectKillsItsTweensOnly) {
  SceneObject* a = SceneObject::Create("A");
  SceneObject* b = SceneObject::Create("B");
  Tracked ownedByA;
  Tracked targetingA;
  Tracked ownedByB;
  auto t1 = ownedByA.To(1.0f, 1.0f).SetOwner(a);
  auto t2 = targetingA.To(1.0f, 1.0f).SetTarget(a);
  auto t3 = ownedByB.To(1.0f, 1.0f).SetOwner(b);
  // Both ways of being tied to the object count, owner and target, and the result is the number of
  // tweens killed.
  EXPECT_EQ(Engine::Tween::Kill(a), 2);
  EXPECT_FALSE(t1.IsActive());
  EXPECT_FALSE(t2.IsActive());
  EXPECT_TRUE(t3.IsActive());
  EXPECT_EQ(Engine::Tween::Kill(a), 0);
  // The tween owned by `b` is still running and has no target; null must not match that unset tie.
  EXPECT_EQ(Engine::Tween::Kill(nullptr), 0);
  Step();
  EXPECT_EQ(ownedByA.writes + targetingA.writes, 0);
  EXPECT_EQ(ownedByB.writes, 1);
}

TEST_F(Tween, KillAllAndActiveCount) {
  Tracked x;
  bool completed = false;
  // Five tweens on one value live side by side: a new tween does not replace an older one that
  // writes to the same place.
  for (int i = 0; i < 5; ++i) x.To(1.0f, 1.0f).OnComplete([&] { completed = true; });
  EXPECT_EQ(Engine::Tween::ActiveCount(), 5);
  // Returns how many tweens it ended. Their completion callbacks do not run, as with a single
  // Kill.
  EXPECT_EQ(Engine::Tween::KillAll(), 5);
  EXPECT_EQ(Engine::Tween::ActiveCount(), 0);
  Step(8);
  EXPECT_EQ(x.writes, 0);
  EXPECT_FALSE(completed);
  EXPECT_EQ(Engine::Tween::KillAll(), 0);
}

// ---------------------------------------------------------------- position tweens

TEST_F(Tween, MoveTweensTheWorldPosition) {
  SceneObject* parent = SceneObject::Create("Stage");
  parent->GetTransform()->SetPosition({10, 0, 0});
  SceneObject* lifter = SceneObject::Create("Lifter", parent->GetTransform());
  Engine::Transform* t = lifter->GetTransform();
  t->SetLocalPosition({2, 0, 0});  // world (12, 0, 0)

  bool arrived = false;
  // The end is a world position: x runs from 12 to 16 and is 14 halfway. With the parent at 10,
  // the local x ends at 6.
  auto walk = Engine::Tween::Move(t, {16, 4, 0}, 1.0f).SetEase(Ease::Linear).OnComplete([&] {
    arrived = true;
  });
  Step(2);
  EXPECT_FLOAT_EQ(t->Position().x, 14.0f);
  EXPECT_FLOAT_EQ(t->Position().y, 2.0f);
  Step(2);
  EXPECT_TRUE(arrived);
  EXPECT_FALSE(walk.IsActive());
  EXPECT_FLOAT_EQ(t->Position().x, 16.0f);
  EXPECT_FLOAT_EQ(t->Position().y, 4.0f);
  EXPECT_FLOAT_EQ(t->LocalPosition().x, 6.0f);
}

TEST_F(Tween, MoveUsesTheDefaultEase) {
  Engine::Transform* t = SceneObject::Create("Lifter")->GetTransform();
  Engine::Tween::Move(t, {8, 0, 0}, 1.0f);
  Step();
  EXPECT_FLOAT_EQ(t->Position().x, 8.0f * 0.4375f);
}

TEST_F(Tween, MoveLocalTweensTheLocalPosition) {
  SceneObject* parent = SceneObject::Create("Stage");
  parent->GetTransform()->SetPosition({10, 0, 0});
  Engine::Transform* t = SceneObject::Create("Bar", parent->GetTransform())->GetTransform();
  // The same parent offset as in the world-space test, but the end is local: world x stays at the
  // parent's 10 while local y goes from 0 to 2.
  Engine::Tween::MoveLocal(t, {0, 2, 0}, 1.0f).SetEase(Ease::Linear);
  Step(2);
  EXPECT_FLOAT_EQ(t->LocalPosition().y, 1.0f);
  EXPECT_FLOAT_EQ(t->Position().x, 10.0f);
  Step(2);
  EXPECT_EQ(t->LocalPosition(), (Vector3{0, 2, 0}));
}

TEST_F(Tween, MoveStopsWhenTheTargetsObjectIsDestroyed) {
  SceneObject* lifter = SceneObject::Create("Lifter");
  // No owner or target is set here; Move ties the tween to the transform it is given.
  auto walk = Engine::Tween::Move(lifter->GetTransform(), {4, 0, 0}, 1.0f);
  bool arrived = false;
  walk.OnComplete([&] { arrived = true; });
  Step();
  Engine::Destroy(lifter);
  EXPECT_FALSE(walk.IsActive());
  Step(8);  // the memory goes at the end of the first of these frames
  EXPECT_FALSE(arrived);
  EXPECT_EQ(Engine::Tween::ActiveCount(), 0);
}

TEST_F(Tween, MoveAndToRefuseMissingArguments) {
  // Missing arguments are refused in the call itself, not at the first step, where the caller
  // could no longer catch the error.
  EXPECT_THROW(Engine::Tween::Move(nullptr, {}, 1.0f), Engine::NullReferenceException);
  EXPECT_THROW(Engine::Tween::MoveLocal(nullptr, {}, 1.0f), Engine::NullReferenceException);
  EXPECT_THROW(Engine::Tween::To(
                   nullptr, [](float) {}, 1.0f, 1.0f),
               Engine::NullReferenceException);
  EXPECT_THROW(Engine::Tween::To([] { return 0.0f; }, nullptr, 1.0f, 1.0f),
               Engine::NullReferenceException);
  // A refused call must not leave a half-made tween in the list.
  EXPECT_EQ(Engine::Tween::ActiveCount(), 0);
}

// ---------------------------------------------------------------- clocks

TEST_F(Tween, TimeScaleZeroFreezesScaledTweensWhileUnscaledOnesContinue) {
  Tracked scaled;
  Tracked unscaled;
  scaled.To(1.0f, 1.0f).SetEase(Ease::Linear);
  // SetUpdate(true) puts this tween on the unscaled clock, so it keeps moving during the two
  // frozen steps: 0.25 + 2 * 0.25 = 0.75.
  unscaled.To(1.0f, 1.0f).SetEase(Ease::Linear).SetUpdate(true);
  Step();
  Engine::Time::SetTimeScale(0);
  Step(2);
  EXPECT_FLOAT_EQ(scaled.value, 0.25f);
  EXPECT_FLOAT_EQ(unscaled.value, 0.75f);
  Engine::Time::SetTimeScale(1);
  // The scaled tween goes on from 0.25, with no jump for the frozen time, while the unscaled one
  // reaches its end.
  Step();
  EXPECT_FLOAT_EQ(scaled.value, 0.5f);
  EXPECT_EQ(unscaled.value, 1.0f);
}

TEST_F(Tween, ScaledTweensFollowTheTimeScale) {
  Tracked x;
  x.To(1.0f, 1.0f).SetEase(Ease::Linear);
  Engine::Time::SetTimeScale(2);
  Step();
  // A step of 0.25 seconds at scale 2 counts as 0.5.
  EXPECT_FLOAT_EQ(x.value, 0.5f);
}

TEST_F(Tween, ZeroDurationCompletesOnTheFirstStep) {
  Tracked x{1.0f};
  int completions = 0;
  auto now = x.To(9.0f, 0.0f).OnComplete([&] { ++completions; });
  Tracked y;
  // A negative duration behaves like zero: the tween ends on its first step.
  auto negative = y.To(3.0f, -1.0f);
  // Even a zero duration does not complete inside To, which leaves the caller time to add
  // callbacks to the handle.
  EXPECT_TRUE(now.IsActive());
  EXPECT_EQ(x.value, 1.0f);
  Engine::Time::SetTimeScale(0);  // even a frozen clock takes the first step
  Step();
  EXPECT_EQ(x.value, 9.0f);
  EXPECT_EQ(y.value, 3.0f);
  EXPECT_EQ(completions, 1);
  EXPECT_FALSE(now.IsActive());
  EXPECT_FALSE(negative.IsActive());
}

// ---------------------------------------------------------------- re-entrancy

TEST_F(Tween, CompletingAnotherTweenInsideACallback) {
  Tracked a;
  Tracked b;
  int bCompletions = 0;
  // With a duration of one step this callback runs in the middle of the walk over the tweens,
  // before the walk has reached the second one.
  a.To(1.0f, 0.25f).OnComplete([&] { tb_.Complete(); });
  tb_ = b.To(4.0f, 10.0f).OnComplete([&] { ++bCompletions; });  // after `a` in the list
  Step();
  EXPECT_EQ(b.value, 4.0f);
  EXPECT_EQ(bCompletions, 1);
  EXPECT_EQ(b.writes, 1) << "the walk skips the tween completed ahead of it";
  EXPECT_FALSE(tb_.IsActive());
  Step(4);
  EXPECT_EQ(bCompletions, 1);
}

TEST_F(Tween, CompletingAnEarlierTweenInsideALaterOnesCallback) {
  Tracked early;
  int earlyCompletions = 0;
  auto te = early.To(2.0f, 10.0f).OnComplete([&] { ++earlyCompletions; });
  Tracked late;
  // By the time this runs, the earlier tween has already had its step in this frame; completing it
  // now must still set the end value and run its callback once.
  late.To(1.0f, 0.0f).OnComplete([&] { te.Complete(); });
  Step();
  EXPECT_EQ(early.value, 2.0f);
  EXPECT_EQ(earlyCompletions, 1);
  const int writes = early.writes;
  Step(2);
  EXPECT_EQ(early.writes, writes);
}

TEST_F(Tween, KillingItselfInsideItsOwnSetter) {
  float value = 0;
  int writes = 0;
  bool completed = false;
  Engine::TweenHandle self;
  self = Engine::Tween::To([&] { return value; },
                           [&](float v) {
                             value = v;
                             // The kill arrives while the step is still inside the setter. Once
                             // the setter returns, the step must see that the tween has ended and
                             // neither write nor complete it.
                             if (++writes == 2) self.Kill();
                           },
                           1.0f, 1.0f)
             .OnComplete([&] { completed = true; });
  Step(8);
  EXPECT_EQ(writes, 2);
  EXPECT_FALSE(completed);
  EXPECT_FALSE(self.IsActive());
}

TEST_F(Tween, KillingOrCompletingItselfInsideItsOwnCallback) {
  Tracked x;
  int completions = 0;
  Engine::TweenHandle self;
  // `self` is captured by reference and read only when the callback runs, after the assignment.
  // The calls inside must all do nothing; a late callback that did run would show as 101
  // completions.
  self = x.To(1.0f, 0.5f).OnComplete([&] {
    ++completions;
    EXPECT_FALSE(self.IsActive()) << "a tween is no longer active in its completion callbacks";
    self.Kill();
    self.Complete();
    self.OnComplete([&] { completions += 100; });  // too late: ignored
  });
  Step(2);
  EXPECT_EQ(completions, 1);
  self.Complete();
  Step(2);
  EXPECT_EQ(completions, 1);
}

TEST_F(Tween, CompletingItselfInsideItsOwnSetter) {
  float value = 0;
  int completions = 0;
  Engine::TweenHandle self;
  self = Engine::Tween::To([&] { return value; },
                           [&](float v) {
                             value = v;
                             // Complete calls this setter again with the end value, so the call
                             // nests. The inner Complete must find the tween already ended, or the
                             // two would call each other without end, and the outer step must not
                             // write its own value over the 5.
                             self.Complete();  // jumps to the end from inside the step
                           },
                           5.0f, 1.0f)
             .OnComplete([&] { ++completions; });
  Step();
  EXPECT_EQ(value, 5.0f);
  EXPECT_EQ(completions, 1);
  Step(4);
  EXPECT_EQ(completions, 1);
}

TEST_F(Tween, KillingALaterTweenFromAnEarlierSetter) {
  Tracked later;
  // Declared ahead of the setter that captures it and filled in afterwards; the setter first runs
  // in the step, when it names the second tween.
  Engine::TweenHandle victim;
  float v = 0;
  Engine::Tween::To([&] { return v; },
                    [&](float x) {
                      v = x;
                      victim.Kill();
                    },
                    1.0f, 1.0f);
  victim = later.To(1.0f, 1.0f);
  Step();
  // A kill has to count within the same walk: a tween later in the list gets no write in that
  // frame.
  EXPECT_EQ(later.writes, 0);
  EXPECT_FALSE(victim.IsActive());
}

TEST_F(Tween, KillAllInsideACallback) {
  Tracked a;
  Tracked b;
  bool bCompleted = false;
  a.To(1.0f, 0.0f).OnComplete([] { Engine::Tween::KillAll(); });
  // Also due in this very step, so only the kill from the first tween's callback keeps it from
  // writing and completing.
  b.To(1.0f, 0.0f).OnComplete([&] { bCompleted = true; });
  Step();
  EXPECT_EQ(b.writes, 0);
  EXPECT_FALSE(bCompleted);
  EXPECT_EQ(Engine::Tween::ActiveCount(), 0);
}

TEST_F(Tween, TweensCreatedInsideACallbackStartOnTheNextFrame) {
  Tracked chained;
  // Sized once and never resized, because the tweens keep pointers to the elements.
  std::vector<Tracked> many(200);
  Engine::TweenHandle next;
  Tracked first;
  first.To(1.0f, 0.25f).OnComplete([&] {
    next = chained.To(1.0f, 0.5f).SetEase(Ease::Linear);
    for (Tracked& t : many) t.To(1.0f, 0.0f);  // grows the list while it is being walked
  });
  Step();
  EXPECT_TRUE(next.IsActive());
  EXPECT_EQ(chained.writes, 0);
  EXPECT_EQ(many.front().writes, 0);
  // The 200 tweens and the chained one; the tween whose callback created them has already ended.
  EXPECT_EQ(Engine::Tween::ActiveCount(), 201);
  Step();
  // A quarter of a second into a half-second tween, so the creating frame gave it no time at all.
  EXPECT_FLOAT_EQ(chained.value, 0.5f);
  EXPECT_EQ(many.back().value, 1.0f);
  Step();
  EXPECT_EQ(chained.value, 1.0f);
  EXPECT_EQ(Engine::Tween::ActiveCount(), 0);
}

TEST_F(Tween, TweensCreatedByCompleteCallbacksOutsideTheStepRunThisFrame) {
  Tracked a;
  Tracked b;
  auto ta = a.To(1.0f, 1.0f).OnComplete([&] { b.To(1.0f, 1.0f).SetEase(Ease::Linear); });
  // Completed between frames, with no walk under way, so the tween created by the callback is in
  // the list before the next step begins and moves in it.
  ta.Complete();
  Step();
  EXPECT_FLOAT_EQ(b.value, 0.25f);
}

TEST_F(Tween, ChainingFadesLikeTheIkControl) {
  // IKDisable then IKEnable: the running fade-out is completed first, so its completion switches
  // IK off before the enable switches it on again.
  float weight = 1;
  bool ikActive = true;
  Engine::TweenHandle fade;
  auto to = [&](float end, float duration) {
    return Engine::Tween::To([&] { return weight; }, [&](float v) { weight = v; }, end, duration);
  };
  fade = to(0.0f, 0.1f).OnComplete([&] { ikActive = false; });
  runner.Step(1, 0.05f);
  // The callback that switches `ikActive` off runs inside this call. If it ran later, it would
  // undo the switch-on below.
  if (fade.IsActive()) fade.Complete();
  EXPECT_FALSE(ikActive);
  EXPECT_EQ(weight, 0.0f);
  weight = 0;
  fade = to(1.0f, 1.2f);
  ikActive = true;
  runner.Step(1, 0.6f);
  // The new fade starts from the weight of 0 and is at t = 0.6 / 1.2 = 0.5, where the default
  // OutQuad gives 0.75.
  EXPECT_FLOAT_EQ(weight, 0.75f);
  EXPECT_TRUE(ikActive);
}

// ---------------------------------------------------------------- errors

TEST_F(Tween, AThrowingSetterIsLoggedAndStopsOnlyItsTween) {
  SceneObject* owner = SceneObject::Create("Plate");
  int calls = 0;
  float v = 0;
  auto bad = Engine::Tween::To([&] { return v; },
                               [&](float) {
                                 ++calls;
                                 throw std::runtime_error("bent bar");
                               },
                               1.0f, 1.0f)
                 .SetOwner(owner);
  Tracked good;
  good.To(1.0f, 1.0f);
  Step();
  EXPECT_TRUE(runner.Log().Contains(Engine::LogLevel::Error, "bent bar"));
  // The log entry also names the owner's object, which leads a reader to the tween that failed.
  EXPECT_TRUE(runner.Log().Contains(Engine::LogLevel::Error, "Plate"));
  EXPECT_FALSE(bad.IsActive());
  Step(3);
  // The setter throws whenever it is called, so a single call shows that the tween was dropped
  // after its first error.
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(good.value, 1.0f);
}

TEST_F(Tween, AThrowingCallbackInTheStepIsLoggedAndTheOthersStillRun) {
  Tracked x;
  bool second = false;
  // The zero duration makes both callbacks run inside the step. An error in the first must not
  // cost the second its turn.
  x.To(1.0f, 0.0f).OnComplete([] { throw std::runtime_error("dropped"); }).OnComplete([&] {
    second = true;
  });
  Step();
  EXPECT_TRUE(runner.Log().Contains(Engine::LogLevel::Error, "dropped"));
  EXPECT_TRUE(second);
}

TEST_F(Tween, ACallbackErrorOfCompleteGoesToTheCaller) {
  Tracked x;
  auto tween = x.To(1.0f, 1.0f).OnComplete([] { throw std::runtime_error("dropped"); });
  // Outside the step the error is thrown to whoever called Complete instead of being logged. The
  // tween has ended and the end value is written all the same.
  EXPECT_THROW(tween.Complete(), std::runtime_error);
  EXPECT_FALSE(tween.IsActive());
  EXPECT_EQ(x.value, 1.0f);
  Step();  // the system is not left busy: it still steps and compacts
  Tracked y;
  y.To(1.0f, 0.0f);
  Step();
  EXPECT_EQ(y.value, 1.0f);
}

// ---------------------------------------------------------------- in the frame loop

/// Starts a tween from its first update, as game components do.
class Fader final : public Engine::Component {
 public:
  void Update() override {
    // Update runs every frame; without this guard each frame would add another tween on the same
    // value.
    if (started) return;
    started = true;
    Engine::Tween::To([this] { return value; }, [this](float v) { value = v; }, 1.0f, 1.0f)
        .SetEase(Ease::Linear)
        .SetOwner(this);
  }
  bool started = false;
  float value = 0;
};

TEST_F(Tween, ATweenStartedInAnUpdateTakesItsFirstStepThatFrame) {
  auto* fader = SceneObject::Create("Fader")->AddComponent<Fader>();
  // The update runs before the tweens are stepped, so the new tween already gets this frame's 0.25
  // seconds.
  Step();
  EXPECT_FLOAT_EQ(fader->value, 0.25f);
  Engine::Destroy(fader);  // the owner component goes: the tween stops
  Step(4);
  EXPECT_EQ(Engine::Tween::ActiveCount(), 0);
}

// ---------------------------------------------------------------- easing curves

struct EaseCase {
  Ease ease;
  const char* name;
  float at[5];  // at t = 0, 0.25, 0.5, 0.75, 1
};

// Penner's equations, worked out by hand (and checked against easings.net).
const EaseCase kEaseCases[] = {
    {Ease::Linear, "Linear", {0, 0.25f, 0.5f, 0.75f, 1}},
    {Ease::InQuad, "InQuad", {0, 0.0625f, 0.25f, 0.5625f, 1}},
    {Ease::OutQuad, "OutQuad", {0, 0.4375f, 0.75f, 0.9375f, 1}},
    {Ease::InOutQuad, "InOutQuad", {0, 0.125f, 0.5f, 0.875f, 1}},
    {Ease::InCubic, "InCubic", {0, 0.015625f, 0.125f, 0.421875f, 1}},
    {Ease::OutCubic, "OutCubic", {0, 0.578125f, 0.875f, 0.984375f, 1}},
    {Ease::InOutCubic, "InOutCubic", {0, 0.0625f, 0.5f, 0.9375f, 1}},
    {Ease::InSine, "InSine", {0, 0.0761204675f, 0.292893219f, 0.617316568f, 1}},
    {Ease::OutSine, "OutSine", {0, 0.382683432f, 0.707106781f, 0.923879533f, 1}},
    {Ease::InOutSine, "InOutSine", {0, 0.146446609f, 0.5f, 0.853553391f, 1}},
    {Ease::InBack, "InBack", {0, -0.0641365625f, -0.0876975f, 0.182590312f, 1}},
    {Ease::OutBack, "OutBack", {0, 0.817409688f, 1.0876975f, 1.06413656f, 1}},
    {Ease::InOutBack, "InOutBack", {0, -0.0996818437f, 0.5f, 1.09968184f, 1}},
};

// Each row of the table becomes one instance of every TEST_P below, so a new ease needs only a new
// row.
class TweenEase : public ::testing::TestWithParam<EaseCase> {};

TEST_P(TweenEase, CurveValues) {
  const EaseCase& c = GetParam();
  for (int i = 0; i < 5; ++i) {
    // Multiples of a quarter are exact in binary and line up with the five columns of the table.
    const float t = 0.25f * static_cast<float>(i);
    EXPECT_NEAR(Engine::Tween::Evaluate(c.ease, t), c.at[i], 1e-6f) << c.name << " at t = " << t;
  }
}

TEST_P(TweenEase, CurveIsClampedOutsideZeroToOne) {
  const EaseCase& c = GetParam();
  // Holds for the overshooting curves too: outside the range, the Back eases return exactly 0 or 1
  // instead of carrying on along the curve.
  EXPECT_EQ(Engine::Tween::Evaluate(c.ease, -0.5f), 0.0f);
  EXPECT_EQ(Engine::Tween::Evaluate(c.ease, 1.5f), 1.0f);
  // Comparisons with NaN are false, so a plain pair of less-than and greater-than checks would let
  // it through; it has to come out as 0.
  EXPECT_EQ(Engine::Tween::Evaluate(c.ease, std::numeric_limits<float>::quiet_NaN()), 0.0f);
}

TEST_P(TweenEase, TweenFollowsTheCurve) {
  const EaseCase& c = GetParam();
  // The parameterized suite does not share the Tween fixture, so it sets up its own engine run and
  // scene.
  Engine::HeadlessRunner runner;
  runner.CreateScene();
  Tracked x{1.0f};
  x.To(5.0f, 1.0f).SetEase(c.ease);
  for (int i = 1; i <= 4; ++i) {
    runner.Step(1, 0.25f);
    // From 1 to 5 is a span of 4, which scales the curve and so the tolerance as well: 4 * 1e-6.
    // OutBack after step 2 gives 1 + 4 * 1.0876975 = 5.35079, beyond the end. Column 0 is not
    // used, as no step falls at t = 0.
    EXPECT_NEAR(x.value, 1.0f + 4.0f * c.at[i], 4e-6f) << c.name << " after step " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Tween, TweenEase, ::testing::ValuesIn(kEaseCases),
                         [](const ::testing::TestParamInfo<EaseCase>& info) {
                           // The name becomes part of the test's name, so it must be unique in the
                           // table and made of letters, digits or underscores.
                           return std::string(info.param.name);
                         });

}  // namespace
