/*
 * Exercises SuperTimer as a polled clock: Start takes a time reading, Update on an active timer
 * adds the time since the last reading, and going past Duration completes it. Progress is the
 * counted time divided by Duration. Operations reach the SubTimers first, and then the timer
 * raises its own event if the matching Need flag is set. Many tests step the headless runner and
 * call Update by hand, so one Update can cover several frames; the component tests leave that call
 * to the frame loop. Serialization and the copying of listeners are checked as well.
 */
#include "Corvane/super_timer.h"

#include <cmath>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Corvane/super_timer_component.h"
#include "engine/backend/headless_runner.h"
#include "engine/core/lifetime.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/serialization/json_serializer.h"

namespace {

using Corvane::SuperTimerComponent;
using Status = Corvane::SuperTimer::TimerStatus;
using ::testing::ElementsAre;

/// Counts how often each event of a timer is raised.
struct EventCounts {
  // A listener alone does not make an event fire: a count rises only if the timer's matching Need
  // flag is set too.
  int start = 0, pause = 0, resume = 0, stop = 0, complete = 0;

  // The listeners capture this, so the counts must stay at the same address, and stay alive, for
  // as long as the timer may raise events.
  void Watch(Corvane::SuperTimer& timer) {
    timer.OnStart.AddListener([this] { ++start; });
    timer.OnPause.AddListener([this] { ++pause; });
    timer.OnResume.AddListener([this] { ++resume; });
    timer.OnStop.AddListener([this] { ++stop; });
    timer.OnComplete.AddListener([this] { ++complete; });
  }
  [[nodiscard]] int Total() const { return start + pause + resume + stop + complete; }
};

void WantAllEvents(Corvane::SuperTimer& timer) {
  // The flags apart from completion start out false, so a test that watches pauses or stops has to
  // opt in.
  timer.NeedOnStart = timer.NeedOnPause = timer.NeedOnResume = timer.NeedOnStop = true;
  timer.NeedOnComplete = true;
}

/// Owns a timer and updates it from its own Update, like the game's components do.
class TimerOwner : public Engine::Component {
 public:
  Corvane::SuperTimer Timer;
  // The timer has no link to the frame loop of its own; without this call its counted time would
  // stand still.
  void Update() override { Timer.Update(); }
};

/// A listener target for member-function subscriptions.
class Counter : public Engine::Component {
 public:
  int count = 0;
  // Subscribed as an object plus a member pointer, which lets the event notice that the target is
  // destroyed and point a copied listener at the copy's own Counter.
  void Add() { ++count; }
};

class SuperTimer : public ::testing::Test {
 protected:
  // Supplies the clock the timers read. No scene is made here, since a bare timer needs none;
  // tests with components create their own.
  Engine::HeadlessRunner runner;
};

// The plain use: configure, start, let the owner update it every frame, read the outcome.
TEST_F(SuperTimer, CompletesAfterItsDurationWhenItsOwnerUpdatesIt) {
  runner.CreateScene();
  auto* owner = Engine::SceneObject::Create("Owner")->AddComponent<TimerOwner>();
  owner->Timer.Duration = 1.0f;
  int completions = 0;
  owner->Timer.OnComplete.AddListener([&] { ++completions; });

  owner->Timer.Start();
  EXPECT_EQ(owner->Timer.Status(), Status::Active);
  runner.Step(2, 0.5f);  // 1.0 s: equal to the duration, not past it
  EXPECT_EQ(owner->Timer.Status(), Status::Active);
  // The counted 1.0 s over a Duration of 1.0 s gives full progress while the timer is still
  // active, because completion needs strictly more than the duration.
  EXPECT_FLOAT_EQ(owner->Timer.Progress(), 1.0f);
  runner.Step(1, 0.5f);
  EXPECT_EQ(owner->Timer.Status(), Status::Comlete);
  EXPECT_EQ(owner->Timer.NumberOfCompletions(), 1);
  EXPECT_EQ(completions, 1);
  runner.Step(4, 0.5f);  // a completed timer stays put
  EXPECT_EQ(completions, 1);
  // Held at 1.0 although 3.5 s have passed since the start.
  EXPECT_FLOAT_EQ(owner->Timer.Progress(), 1.0f);
}

TEST_F(SuperTimer, NewTimerHasTheDesignedDefaults) {
  Corvane::SuperTimer timer;
  EXPECT_FALSE(timer.NeedOnStart);
  EXPECT_FALSE(timer.NeedOnPause);
  EXPECT_FALSE(timer.NeedOnResume);
  EXPECT_FALSE(timer.NeedOnStop);
  // Completion is the one event raised without opting in.
  EXPECT_TRUE(timer.NeedOnComplete);
  EXPECT_EQ(timer.Duration, 0.0f);
  EXPECT_FALSE(timer.Repeatable);
  EXPECT_FALSE(timer.UnscaledTime);
  EXPECT_TRUE(timer.SubTimers.empty());
  EXPECT_EQ(timer.NumberOfCompletions(), 0);
  EXPECT_EQ(timer.Status(), Status::Inactive);
  EXPECT_EQ(timer.OnStart.ListenerCount(), 0u);
  EXPECT_EQ(timer.OnComplete.ListenerCount(), 0u);
}

TEST_F(SuperTimer, StatusValuesAreTheDesignedIntegers) {
  // The type and the numbers are both pinned, so reordering the enumerators or changing their
  // width fails here.
  static_assert(std::is_same_v<std::underlying_type_t<Status>, int32_t>);
  EXPECT_EQ(static_cast<int32_t>(Status::Inactive), 0);
  EXPECT_EQ(static_cast<int32_t>(Status::Active), 1);
  EXPECT_EQ(static_cast<int32_t>(Status::Pause), 2);
  EXPECT_EQ(static_cast<int32_t>(Status::Comlete), 3);
}

TEST_F(SuperTimer, EqualToDurationIsNotYetPast) {
  Corvane::SuperTimer timer;
  timer.Duration = 2.0f;
  EventCounts events;
  events.Watch(timer);
  timer.Start();

  // Two steps of 0.5 s count 1.0 s of 2.0 s, hence a progress of 0.5.
  runner.Step(2, 0.5f);
  timer.Update();
  EXPECT_EQ(timer.Status(), Status::Active);
  EXPECT_FLOAT_EQ(timer.Progress(), 0.5f);

  runner.Step(2, 0.5f);
  timer.Update();
  EXPECT_EQ(timer.Status(), Status::Active);
  EXPECT_EQ(timer.Progress(), 1.0f);
  EXPECT_EQ(events.complete, 0);

  // This brings the counted time to 2.125 s, past the 2.0 s duration. Progress then reads 1.0 and
  // not 1.0625, because a completed one-shot timer is held at its duration.
  runner.Step(1, 0.125f);
  timer.Update();
  EXPECT_EQ(timer.Status(), Status::Comlete);
  EXPECT_EQ(timer.Progress(), 1.0f);
  EXPECT_EQ(timer.NumberOfCompletions(), 1);
  EXPECT_EQ(events.complete, 1);
  EXPECT_EQ(events.Total(), 1);  // the default flags raise completion only
}

TEST_F(SuperTimer, RepeatableCountsOneCompletionPerUpdateAndCarriesTheSurplus) {
  Corvane::SuperTimer timer;
  timer.Duration = 1.0f;
  timer.Repeatable = true;
  EventCounts events;
  events.Watch(timer);
  timer.Start();

  // One completion takes one duration off the counter: 2.5 - 1.0 leaves 1.5 s. The second full
  // duration inside that surplus waits for a later Update.
  runner.Step(5, 0.5f);  // 2.5 s in one reading
  timer.Update();
  EXPECT_EQ(timer.Status(), Status::Active);
  EXPECT_EQ(timer.NumberOfCompletions(), 1);
  EXPECT_EQ(events.complete, 1);
  EXPECT_FLOAT_EQ(timer.Progress(), 1.5f);  // 1.5 s kept in the counter

  // 1.5 + 0.125 = 1.625 s is past the duration again, and taking 1.0 off leaves 0.625 s.
  runner.Step(1, 0.125f);  // any positive time completes again
  timer.Update();
  EXPECT_EQ(timer.NumberOfCompletions(), 2);
  EXPECT_EQ(events.complete, 2);
  EXPECT_FLOAT_EQ(timer.Progress(), 0.625f);

  // 0.625 + 0.125 = 0.75 s stays below the duration, so the count does not move.
  runner.Step(1, 0.125f);
  timer.Update();
  EXPECT_EQ(timer.NumberOfCompletions(), 2);
  EXPECT_FLOAT_EQ(timer.Progress(), 0.75f);
}

TEST_F(SuperTimer, UpdatesWithinOneFrameCountNothingMore) {
  Corvane::SuperTimer timer;
  timer.Duration = 4.0f;
  timer.Start();
  runner.Step(1, 0.5f);
  // The first call counts the 0.5 s and moves the reading to this frame. The next two find no time
  // gone by, so progress is 0.5 / 4 = 0.125 and not three times that.
  timer.Update();
  timer.Update();
  timer.Update();
  EXPECT_FLOAT_EQ(timer.Progress(), 0.125f);
}

TEST_F(SuperTimer, PausedSpanDoesNotCount) {
  Corvane::SuperTimer timer;
  timer.Duration = 4.0f;
  WantAllEvents(timer);
  EventCounts events;
  events.Watch(timer);
  timer.Start();

  runner.Step(2, 0.5f);
  timer.Pause();  // counts the second up to now
  EXPECT_EQ(timer.Status(), Status::Pause);
  EXPECT_FLOAT_EQ(timer.Progress(), 0.25f);
  EXPECT_EQ(events.pause, 1);

  runner.Step(10, 0.5f);  // 5 s without updates
  timer.Update();         // ignored while paused
  EXPECT_FLOAT_EQ(timer.Progress(), 0.25f);
  // Resume takes a new reading. Without it the next Update would also count the 5 s pause, giving
  // 6.5 s in all, and complete the 4 s timer.
  timer.Resume();
  EXPECT_EQ(timer.Status(), Status::Active);
  EXPECT_EQ(events.resume, 1);

  runner.Step(1, 0.5f);
  timer.Update();
  // 1.0 s before the pause and 0.5 s after it: 1.5 / 4 = 0.375.
  EXPECT_FLOAT_EQ(timer.Progress(), 0.375f);
}

TEST_F(SuperTimer, ResumeOnActiveAndPauseOnPausedDoNothing) {
  Corvane::SuperTimer timer;
  timer.Duration = 4.0f;
  WantAllEvents(timer);
  EventCounts events;
  events.Watch(timer);
  timer.Start();
  runner.Step(1, 0.5f);

  // A Resume that took a new reading here would drop the 0.5 s not yet counted, and progress would
  // be 0 after the Update.
  timer.Resume();  // active: nothing, and the clock reading is not moved
  EXPECT_EQ(events.resume, 0);
  timer.Update();
  EXPECT_FLOAT_EQ(timer.Progress(), 0.125f);

  timer.Pause();
  runner.Step(1, 0.5f);
  // Had this call caught up like the first, the timer would hold 1.0 s and progress would be 0.25.
  timer.Pause();  // paused: nothing, the paused span is not counted
  EXPECT_EQ(events.pause, 1);
  EXPECT_EQ(timer.Status(), Status::Pause);
  EXPECT_FLOAT_EQ(timer.Progress(), 0.125f);
}

TEST_F(SuperTimer, PauseAndResumeDoNothingOnInactiveOrCompletedTimers) {
  Corvane::SuperTimer timer;
  timer.Duration = 0.5f;
  WantAllEvents(timer);
  EventCounts events;
  events.Watch(timer);
  timer.Pause();
  timer.Resume();
  EXPECT_EQ(timer.Status(), Status::Inactive);
  EXPECT_EQ(events.Total(), 0);

  timer.Start();
  runner.Step(2, 0.5f);
  timer.Update();
  ASSERT_EQ(timer.Status(), Status::Comlete);
  timer.Pause();
  timer.Resume();
  EXPECT_EQ(timer.Status(), Status::Comlete);
  // Total() no longer fits here, because the start and the completion in between raised events of
  // their own.
  EXPECT_EQ(events.pause + events.resume, 0);
}

TEST_F(SuperTimer, PauseCatchUpCanCompleteButLeavesThePauseStatus) {
  Corvane::SuperTimer timer;
  timer.Duration = 1.0f;
  EventCounts events;
  events.Watch(timer);
  timer.NeedOnPause = true;
  timer.Start();
  // 1.5 s pass without an Update, so the catch-up inside Pause is what finds the 1.0 s duration
  // exceeded.
  runner.Step(3, 0.5f);

  std::vector<Status> seenAtComplete;
  timer.OnComplete.AddListener([&] { seenAtComplete.push_back(timer.Status()); });
  timer.Pause();
  // The catch-up runs the whole completion, status and event included, before Pause writes its own
  // status over it. A listener therefore sees the completed status although the timer ends up
  // paused.
  EXPECT_THAT(seenAtComplete, ElementsAre(Status::Comlete));
  EXPECT_EQ(events.complete, 1);
  EXPECT_EQ(events.pause, 1);
  EXPECT_EQ(timer.Status(), Status::Pause);
  EXPECT_EQ(timer.NumberOfCompletions(), 1);
  // The completion inside Pause holds the counter at the duration too: 1.0 and not 1.5.
  EXPECT_FLOAT_EQ(timer.Progress(), 1.0f);
}

TEST_F(SuperTimer, StopResetsAndRaisesOnlyWhenNotInactive) {
  Corvane::SuperTimer timer;
  timer.Duration = 0.5f;
  timer.NeedOnStop = true;
  EventCounts events;
  events.Watch(timer);

  timer.Stop();  // inactive: nothing
  EXPECT_EQ(events.stop, 0);

  timer.Start();
  runner.Step(2, 0.5f);
  timer.Update();
  ASSERT_EQ(timer.Status(), Status::Comlete);
  ASSERT_EQ(timer.NumberOfCompletions(), 1);

  timer.Stop();  // a completed timer is reset
  EXPECT_EQ(timer.Status(), Status::Inactive);
  EXPECT_EQ(timer.NumberOfCompletions(), 0);
  // The counted time goes back to zero along with the completion count.
  EXPECT_EQ(timer.Progress(), 0.0f);
  EXPECT_EQ(events.stop, 1);

  timer.Stop();
  // Still one: the first Stop left the timer inactive, so this one has nothing to stop.
  EXPECT_EQ(events.stop, 1);

  timer.Start();
  timer.Pause();
  timer.Stop();  // a paused timer is stopped as well
  EXPECT_EQ(timer.Status(), Status::Inactive);
  EXPECT_EQ(events.stop, 2);
}

TEST_F(SuperTimer, StartRestartsInEveryStatusAndRaisesOnlyWhenWanted) {
  Corvane::SuperTimer timer;
  timer.Duration = 4.0f;
  EventCounts events;
  events.Watch(timer);

  timer.Start();
  EXPECT_EQ(events.start, 0);  // NeedOnStart is false by default
  runner.Step(2, 0.5f);
  timer.Update();
  ASSERT_FLOAT_EQ(timer.Progress(), 0.25f);

  timer.NeedOnStart = true;
  // Unlike Pause and Resume, Start has no status guard: it zeroes the counter and takes a new
  // reading even while the timer runs.
  timer.Start();  // restarts a running timer
  EXPECT_EQ(events.start, 1);
  EXPECT_EQ(timer.Progress(), 0.0f);
  runner.Step(1, 0.5f);
  timer.Update();
  // 0.5 / 4 = 0.125. Had the first second survived the restart, this would read 0.375.
  EXPECT_FLOAT_EQ(timer.Progress(), 0.125f);  // counted from the restart

  timer.Pause();
  // A paused timer becomes active without passing through Resume, and the time it held is dropped.
  timer.Start();
  EXPECT_EQ(timer.Status(), Status::Active);
  EXPECT_EQ(timer.Progress(), 0.0f);
}

TEST_F(SuperTimer, StartResetsTheCompletionCount) {
  Corvane::SuperTimer timer;
  timer.Duration = 0.25f;
  timer.Repeatable = true;
  timer.Start();
  // Each round needs its own Update, since one call counts at most one completion. The 0.5 s steps
  // exceed the 0.25 s duration, so the surplus grows from 0.25 to 0.5 to 0.75 s.
  for (int i = 0; i < 3; ++i) {
    runner.Step(1, 0.5f);
    timer.Update();
  }
  ASSERT_EQ(timer.NumberOfCompletions(), 3);
  timer.Start();
  EXPECT_EQ(timer.NumberOfCompletions(), 0);
}

TEST_F(SuperTimer, EventsSeeTheTimerAndItsSubTimersAlreadyUpdated) {
  Corvane::SuperTimer timer;
  WantAllEvents(timer);
  timer.Duration = 1.0f;
  timer.SubTimers.resize(1);
  timer.SubTimers[0].Duration = 10.0f;
  std::vector<std::string> seen;
  // Writes the event name, then the timer's and the sub-timer's status as integers, so "pause 2/2"
  // means both were already paused when the event fired.
  auto record = [&](const char* what) {
    seen.push_back(std::string(what) + " " + std::to_string(static_cast<int>(timer.Status())) +
                   "/" + std::to_string(static_cast<int>(timer.SubTimers[0].Status())));
  };
  timer.OnStart.AddListener([&] { record("start"); });
  timer.OnPause.AddListener([&] { record("pause"); });
  timer.OnResume.AddListener([&] { record("resume"); });
  timer.OnStop.AddListener([&] { record("stop"); });

  timer.Start();
  timer.Pause();
  timer.Resume();
  timer.Stop();
  // The sub-timer's own Need flags are off for these events, yet its status changes with the
  // parent's: the flags silence events, not operations.
  EXPECT_THAT(seen, ElementsAre("start 1/1", "pause 2/2", "resume 1/1", "stop 0/0"));
}

TEST_F(SuperTimer, SubTimersActBeforeTheParentRaisesItsEvent) {
  Corvane::SuperTimer parent;
  parent.NeedOnStart = true;
  parent.Duration = 0.5f;
  parent.SubTimers.resize(2);
  for (Corvane::SuperTimer& sub : parent.SubTimers) {
    sub.NeedOnStart = true;
    sub.Duration = 0.25f;
  }
  std::vector<std::string> order;
  parent.OnStart.AddListener([&] { order.push_back("parent start"); });
  parent.OnComplete.AddListener([&] { order.push_back("parent complete"); });
  parent.SubTimers[0].OnStart.AddListener([&] { order.push_back("sub0 start"); });
  parent.SubTimers[0].OnComplete.AddListener([&] { order.push_back("sub0 complete"); });
  parent.SubTimers[1].OnStart.AddListener([&] { order.push_back("sub1 start"); });
  parent.SubTimers[1].OnComplete.AddListener([&] { order.push_back("sub1 complete"); });

  parent.Start();
  // 1.0 s is past both the 0.25 s and the 0.5 s durations, so a single parent Update completes all
  // three timers and shows their order.
  runner.Step(2, 0.5f);
  parent.Update();
  EXPECT_THAT(order, ElementsAre("sub0 start", "sub1 start", "parent start", "sub0 complete",
                                 "sub1 complete", "parent complete"));
}

TEST_F(SuperTimer, ParentStartRestartsCompletedSubTimers) {
  Corvane::SuperTimer parent;
  parent.Duration = 10.0f;
  parent.SubTimers.resize(1);
  // Refers to an element of the vector, so SubTimers must not be resized while sub is in use;
  // growing it may move the elements.
  Corvane::SuperTimer& sub = parent.SubTimers[0];
  sub.Duration = 0.5f;

  parent.Start();
  runner.Step(2, 0.5f);
  parent.Update();
  ASSERT_EQ(sub.Status(), Status::Comlete);
  ASSERT_EQ(parent.Status(), Status::Active);

  // The parent passes Start on whatever state its sub-timers are in, so one that has completed
  // runs again from zero.
  parent.Start();
  EXPECT_EQ(sub.Status(), Status::Active);
  EXPECT_EQ(sub.NumberOfCompletions(), 0);
  EXPECT_EQ(sub.Progress(), 0.0f);
}

TEST_F(SuperTimer, ParentThatIsNotActiveDoesNotUpdateItsSubTimers) {
  Corvane::SuperTimer parent;
  parent.Duration = 10.0f;
  parent.SubTimers.resize(1);
  Corvane::SuperTimer& sub = parent.SubTimers[0];
  sub.Duration = 4.0f;

  sub.Start();  // the sub-timer runs, its parent does not
  runner.Step(2, 0.5f);
  // An inactive parent returns before it reaches its sub-timers, although this one is active
  // itself.
  parent.Update();
  EXPECT_EQ(sub.Progress(), 0.0f);
  sub.Update();
  EXPECT_FLOAT_EQ(sub.Progress(), 0.25f);  // its own reading still counts from its start

  // Restarts the sub-timer as well, which drops the 1.0 s it had counted; pausing in the same
  // frame then adds nothing.
  parent.Start();
  parent.Pause();
  runner.Step(2, 0.5f);
  parent.Update();
  EXPECT_EQ(sub.Status(), Status::Pause);
  EXPECT_EQ(sub.Progress(), 0.0f);
}

TEST_F(SuperTimer, SubTimerOwnGuardDecidesWhetherAnOperationActs) {
  Corvane::SuperTimer parent;
  // Durations stay at 0 here without completing anything: the runner is not stepped, so the
  // catch-up in Pause finds 0 s, which is not past 0.
  parent.SubTimers.resize(1);
  Corvane::SuperTimer& sub = parent.SubTimers[0];
  sub.NeedOnStop = true;
  sub.NeedOnResume = true;
  EventCounts events;
  events.Watch(sub);

  parent.Start();
  sub.Stop();
  ASSERT_EQ(events.stop, 1);
  parent.Stop();  // the sub-timer is already inactive: no second OnStop
  EXPECT_EQ(events.stop, 1);

  // Brings the stopped sub-timer back to active, so the pause and resume below act on it.
  parent.Start();
  sub.Pause();
  sub.Resume();
  ASSERT_EQ(events.resume, 1);
  parent.Pause();
  sub.Resume();     // only the sub-timer resumes
  parent.Resume();  // the parent resumes; the active sub-timer is not resumed again
  // One from the sub-timer's first Resume and one from its second. The parent's Resume adds none,
  // because it finds the sub-timer already active.
  EXPECT_EQ(events.resume, 2);
}

TEST_F(SuperTimer, NestedSubTimersFollowAllTheWayDown) {
  Corvane::SuperTimer root;
  root.Duration = 10.0f;
  root.SubTimers.resize(1);
  root.SubTimers[0].Duration = 10.0f;
  root.SubTimers[0].SubTimers.resize(1);
  Corvane::SuperTimer& leaf = root.SubTimers[0].SubTimers[0];
  leaf.Duration = 4.0f;

  root.Start();
  EXPECT_EQ(leaf.Status(), Status::Active);
  runner.Step(2, 0.5f);
  root.Update();
  // The 1.0 s reached the leaf through two levels of Update: 1.0 / 4 = 0.25.
  EXPECT_FLOAT_EQ(leaf.Progress(), 0.25f);
  root.Stop();
  EXPECT_EQ(leaf.Status(), Status::Inactive);
}

TEST_F(SuperTimer, UnscaledTimeIgnoresTheTimeScale) {
  Corvane::SuperTimer unscaled;
  unscaled.UnscaledTime = true;
  unscaled.Duration = 4.0f;
  Corvane::SuperTimer scaled;
  scaled.Duration = 4.0f;
  unscaled.Start();
  scaled.Start();

  // At half speed, two 0.5 s steps give 1.0 s of unscaled time but 0.5 s of scaled time, hence
  // 0.25 against 0.125 of the 4 s duration.
  Engine::Time::SetTimeScale(0.5f);
  runner.Step(2, 0.5f);
  unscaled.Update();
  scaled.Update();
  EXPECT_FLOAT_EQ(unscaled.Progress(), 0.25f);
  EXPECT_FLOAT_EQ(scaled.Progress(), 0.125f);

  Engine::Time::SetTimeScale(0.0f);  // a paused game clock
  // The unscaled timer gains another 1.0 s, 2.0 / 4 = 0.5, while the scaled one gains nothing.
  runner.Step(2, 0.5f);
  unscaled.Update();
  scaled.Update();
  EXPECT_FLOAT_EQ(unscaled.Progress(), 0.5f);
  EXPECT_FLOAT_EQ(scaled.Progress(), 0.125f);
}

TEST_F(SuperTimer, CompletionListenerMayRestartTheTimer) {
  Corvane::SuperTimer timer;
  timer.Duration = 0.5f;
  int completions = 0;
  timer.OnComplete.AddListener([&] {
    ++completions;
    // Runs inside the Update that raised the event. The timer must have finished its own
    // bookkeeping by then, or it would overwrite the restart.
    timer.Start();
  });
  timer.Start();
  runner.Step(2, 0.5f);
  timer.Update();
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(timer.Status(), Status::Active);
  // The completion had raised the count to 1 before the listener ran, and Start set it back to 0.
  EXPECT_EQ(timer.NumberOfCompletions(), 0);  // the restart came after the count
}

TEST_F(SuperTimer, MemberListenerOfADestroyedComponentIsSkipped) {
  runner.CreateScene();
  auto* object = Engine::SceneObject::Create("Listener");
  auto* counter = object->AddComponent<Counter>();
  Corvane::SuperTimer timer;
  timer.Duration = 0.25f;
  timer.Repeatable = true;
  timer.OnComplete.AddListener(counter, &Counter::Add);
  timer.Start();
  runner.Step(1, 0.5f);
  timer.Update();
  EXPECT_EQ(counter->count, 1);

  Engine::Destroy(object);
  // The deferred destruction is carried out within this step, so the target is already gone when
  // the timer next raises its event.
  runner.Step(1, 0.5f);
  timer.Update();  // the listener's target is gone: nothing is called
  // The completion itself still counts; it is just the call to the listener that is left out.
  EXPECT_EQ(timer.NumberOfCompletions(), 2);
}

TEST_F(SuperTimer, ZeroDurationCompletesOnEveryUpdateWithNonFiniteProgress) {
  Corvane::SuperTimer timer;  // Duration 0: no guard, as designed
  timer.Repeatable = true;
  timer.Start();
  // Nothing is counted yet, so progress is 0 / 0, which is not a number.
  EXPECT_FALSE(std::isfinite(timer.Progress()));
  runner.Step(1, 0.5f);
  timer.Update();
  runner.Step(1, 0.5f);
  timer.Update();
  EXPECT_EQ(timer.NumberOfCompletions(), 2);
  // Taking a duration of 0 off the counter leaves the elapsed time in place, and a positive time
  // divided by 0 is infinite.
  EXPECT_FALSE(std::isfinite(timer.Progress()));

  Corvane::SuperTimer once;
  once.Start();
  runner.Step(1, 0.5f);
  once.Update();
  EXPECT_EQ(once.Status(), Status::Comlete);
  EXPECT_FALSE(std::isfinite(once.Progress()));
}

TEST_F(SuperTimer, SerializesTheEditorFieldsOnlyInDeclarationOrder) {
  Corvane::SuperTimer timer;
  timer.Duration = 0.5f;
  timer.Repeatable = true;
  timer.SubTimers.resize(1);
  timer.SubTimers[0].UnscaledTime = true;
  // Starting the timer first makes its run-time state differ from a new timer's, so a leaked field
  // would change the text below.
  timer.Start();  // run-time state is not written
  const std::string json = Engine::JsonSerializer::ToJson(timer);
  const std::string sub =
      R"({"NeedOnStart":false,"NeedOnPause":false,"NeedOnResume":false,"NeedOnStop":false,)"
      R"("NeedOnComplete":true,"Duration":0.0,"Repeatable":false,"UnscaledTime":true,)"
      R"("SubTimers":[]})";
  // Compared as one string, so renaming, adding or reordering a field fails here, in the parent or
  // in the nested timer.
  EXPECT_EQ(json,
            R"({"NeedOnStart":false,"NeedOnPause":false,"NeedOnResume":false,"NeedOnStop":false,)"
            R"("NeedOnComplete":true,"Duration":0.5,"Repeatable":true,"UnscaledTime":false,)"
            R"("SubTimers":[)" +
                sub + "]}");

  Corvane::SuperTimer read;
  // An empty result means the text was read without an error.
  ASSERT_FALSE(Engine::JsonSerializer::FromJsonOverwrite(json, read).has_value());
  EXPECT_EQ(read.Duration, 0.5f);
  EXPECT_TRUE(read.Repeatable);
  ASSERT_EQ(read.SubTimers.size(), 1u);
  EXPECT_TRUE(read.SubTimers[0].UnscaledTime);
  // The timer that was written was active, but reading it back does not bring that status along.
  EXPECT_EQ(read.Status(), Status::Inactive);
}

// ---- SuperTimerComponent

TEST_F(SuperTimer, ComponentUpdatesItsTimerEveryFrame) {
  runner.CreateScene();
  auto* component = Engine::SceneObject::Create("Clock")->AddComponent<SuperTimerComponent>();
  component->Timer.Duration = 1.0f;
  component->Timer.Start();
  runner.Step(1, 0.5f);
  EXPECT_FLOAT_EQ(component->Timer.Progress(), 0.5f);
  runner.Step(1, 0.5f);
  // 1.0 s equals the duration and does not complete it; the third step, at 1.5 s, does.
  EXPECT_EQ(component->Timer.Status(), Status::Active);
  runner.Step(1, 0.5f);
  EXPECT_EQ(component->Timer.Status(), Status::Comlete);
}

TEST_F(SuperTimer, ComponentStartsNothingByItself) {
  runner.CreateScene();
  auto* component = Engine::SceneObject::Create("Clock")->AddComponent<SuperTimerComponent>();
  component->Timer.Duration = 0.5f;
  runner.Step(4, 0.5f);
  // A duration and running frames are not enough: something has to call Start on the timer.
  EXPECT_EQ(component->Timer.Status(), Status::Inactive);
  EXPECT_EQ(component->Timer.NumberOfCompletions(), 0);
}

TEST_F(SuperTimer, DisabledComponentDoesNotUpdateItsTimer) {
  runner.CreateScene();
  auto* component = Engine::SceneObject::Create("Clock")->AddComponent<SuperTimerComponent>();
  component->Timer.Duration = 4.0f;
  component->Timer.Start();
  runner.Step(1, 0.5f);
  component->SetEnabled(false);
  runner.Step(2, 0.5f);
  // Just the step before the disable was counted: 0.5 / 4 = 0.125.
  EXPECT_FLOAT_EQ(component->Timer.Progress(), 0.125f);
  component->SetEnabled(true);
  runner.Step(1, 0.5f);  // the missed span is caught up by the next reading
  // Disabling is not a pause, because the reading stays where it was. The next Update adds 1.0 s
  // missed and 0.5 s new to the 0.5 s held: 2.0 / 4 = 0.5.
  EXPECT_FLOAT_EQ(component->Timer.Progress(), 0.5f);
}

TEST_F(SuperTimer, ComponentSerializesItsTimer) {
  runner.CreateScene();
  auto* component = Engine::SceneObject::Create("Clock")->AddComponent<SuperTimerComponent>();
  component->Timer.Duration = 2.0f;
  const Engine::Json json = Engine::JsonSerializer::ToJsonValue(*component);
  ASSERT_TRUE(json.contains("Timer"));
  // Timer is the sole key, so the component writes no other state, such as its enabled flag.
  EXPECT_EQ(json.size(), 1u);
  EXPECT_EQ(json["Timer"]["Duration"].get<float>(), 2.0f);
}

TEST_F(SuperTimer, CopiedTemplateKeepsTheTimerAndRetargetsItsListeners) {
  runner.CreateScene();
  auto original = Engine::SceneObject::CreateDetached("Template");
  auto* counter = original->AddComponent<Counter>();
  auto* clock = original->AddComponent<SuperTimerComponent>();
  clock->Timer.Duration = 0.5f;
  // Bound to the template's own Counter. In a copy this must become the copy's Counter, or its
  // completions would be counted on the template.
  clock->Timer.OnComplete.AddListener(counter, &Counter::Add);
  clock->Timer.SubTimers.resize(1);
  clock->Timer.SubTimers[0].Duration = 0.25f;
  clock->Timer.SubTimers[0].OnComplete.AddListener(counter, &Counter::Add);

  Engine::SceneObject* copy = Engine::Instantiate(*original);
  auto* copyClock = copy->GetComponent<SuperTimerComponent>();
  auto* copyCounter = copy->GetComponent<Counter>();
  ASSERT_NE(copyClock, nullptr);
  EXPECT_EQ(copyClock->Timer.Duration, 0.5f);
  ASSERT_EQ(copyClock->Timer.SubTimers.size(), 1u);

  copyClock->Timer.Start();
  // The first step puts the sub-timer past its 0.25 s while the timer is level with its 0.5 s; the
  // second completes the timer. The component makes the Update calls.
  runner.Step(2, 0.5f);
  EXPECT_EQ(copyClock->Timer.Status(), Status::Comlete);
  EXPECT_EQ(copyCounter->count, 2);  // the sub-timer's and the timer's completion
  EXPECT_EQ(counter->count, 0);
}

}  // namespace
