/*
 * Checks how component routines are started, resumed, stopped and failed by the frame loop. Each
 * routine notes its progress in the component's step list, often with the frame number, so a test
 * can tell on exactly which frame a wait ended. A test starts a routine, steps the runner a chosen
 * number of frames with a chosen frame time, and compares the list.
 */
#include "engine/core/coroutine.h"

#include <gtest/gtest.h>

#include "engine/backend/headless_runner.h"
#include "engine/core/lifetime.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"

using Engine::Routine;

namespace {

class Blinker : public Engine::Component {
 public:
  std::vector<std::string> steps;
  int* ticks = nullptr;  // outlives the component

  Routine Scaled(float seconds) {
    steps.push_back("begin");
    co_await Engine::WaitForSeconds(seconds);
    steps.push_back("scaled@" + std::to_string(Engine::Time::FrameCount()));
  }
  Routine Unscaled(float seconds) {
    co_await Engine::WaitForSecondsRealtime(seconds);
    steps.push_back("unscaled@" + std::to_string(Engine::Time::FrameCount()));
  }
  Routine Frames(int frames) {
    co_await Engine::WaitForFrames(frames);
    steps.push_back("frames@" + std::to_string(Engine::Time::FrameCount()));
  }
  // The note comes before the wait, so starting the routine adds one tick at once and each later
  // frame adds one more.
  Routine Forever() {
    while (true) {
      steps.push_back("tick");
      if (ticks) ++*ticks;
      co_await Engine::NextFrame();
    }
  }
  Routine Immediate() {
    steps.push_back("done at once");
    co_return;
  }
  Routine StopsItself() {
    steps.push_back("before");
    co_await Engine::NextFrame();
    StopAllCoroutines();
    steps.push_back("after stop");  // the routine finishes this step, then is gone
    co_await Engine::NextFrame();
    steps.push_back("never");
  }
  Routine Throws() {
    // Waiting first makes the exception surface inside a frame and not in the call that starts the
    // routine.
    co_await Engine::NextFrame();
    throw std::runtime_error("routine broke");
  }
};

class Coroutine : public ::testing::Test {
 protected:
  Engine::HeadlessRunner runner;
  // Members initialise in declaration order: the runner must exist before the scene, and the scene
  // before the object that goes into it.
  Engine::Scene* scene = runner.CreateScene();
  Blinker* blinker = Engine::SceneObject::Create("Blinker")->AddComponent<Blinker>();
};

TEST_F(Coroutine, StartRunsToTheFirstWaitThenResumesAfterTheScaledSeconds) {
  blinker->StartCoroutine(blinker->Scaled(0.5f));
  EXPECT_EQ(blinker->steps, (std::vector<std::string>{"begin"}));
  // Half of the 0.5 seconds has passed after this step, so nothing may resume; the second quarter
  // completes the wait on frame 2.
  runner.Step(1, 0.25f);
  EXPECT_EQ(blinker->steps.size(), 1u);
  runner.Step(1, 0.25f);
  EXPECT_EQ(blinker->steps, (std::vector<std::string>{"begin", "scaled@2"}));
}

TEST_F(Coroutine, ScaledWaitsFollowTheTimeScaleAndUnscaledOnesDoNot) {
  // At scale 0 scaled time stands still, so in four frames only the real-time wait ends, after 2 x
  // 0.25 seconds.
  Engine::Time::SetTimeScale(0);
  blinker->StartCoroutine(blinker->Scaled(0.5f));
  blinker->StartCoroutine(blinker->Unscaled(0.5f));
  runner.Step(4, 0.25f);
  EXPECT_EQ(blinker->steps, (std::vector<std::string>{"begin", "unscaled@2"}));
  // At scale 2 a frame of 0.25 counts as 0.5, enough to finish the whole scaled wait in frame 5.
  Engine::Time::SetTimeScale(2);
  runner.Step(1, 0.25f);
  EXPECT_EQ(blinker->steps.back(), "scaled@5");
}

TEST_F(Coroutine, FrameWaitsAndTenthsOfASecondAddUpExactly) {
  blinker->StartCoroutine(blinker->Frames(3));
  runner.Step(3);
  EXPECT_EQ(blinker->steps, (std::vector<std::string>{"frames@3"}));
  blinker->steps.clear();
  blinker->StartCoroutine(blinker->Scaled(1.0f));
  runner.Step(10, 0.1f);  // ten float tenths fall a hair short of 1
  // Three frames went to the first routine, so the tenth step is frame 13. Comparing the float sum
  // strictly with 1 would resume one frame late.
  EXPECT_EQ(blinker->steps, (std::vector<std::string>{"begin", "scaled@13"}));
}

TEST_F(Coroutine, AZeroWaitStillResumesOnTheNextFrameOnly) {
  blinker->StartCoroutine(blinker->Scaled(0));
  EXPECT_EQ(blinker->steps.size(), 1u);
  runner.Step(1);
  EXPECT_EQ(blinker->steps.back(), "scaled@1");
}

TEST_F(Coroutine, StopOneStopAllAndARoutineThatEndsAtOnce) {
  Engine::Coroutine forever = blinker->StartCoroutine(blinker->Forever());
  EXPECT_TRUE(forever);
  // The body runs to its end inside the call, and the returned handle is empty because nothing is
  // left to stop.
  EXPECT_FALSE(blinker->StartCoroutine(blinker->Immediate()));
  runner.Step(2);
  blinker->StopCoroutine(forever);
  runner.Step(2);
  EXPECT_EQ(blinker->steps, (std::vector<std::string>{"tick", "done at once", "tick", "tick"}));

  blinker->steps.clear();
  blinker->StartCoroutine(blinker->Forever());
  blinker->StartCoroutine(blinker->Frames(1));
  blinker->StopAllCoroutines();
  runner.Step(2);
  EXPECT_EQ(blinker->steps, (std::vector<std::string>{"tick"}));
}

TEST_F(Coroutine, ARoutineMayStopItselfMidStep) {
  blinker->StartCoroutine(blinker->StopsItself());
  // Enough frames for "never" to appear if the stop had not held.
  runner.Step(3);
  EXPECT_EQ(blinker->steps, (std::vector<std::string>{"before", "after stop"}));
}

TEST_F(Coroutine, DeactivationAndDestructionStopRoutines) {
  blinker->StartCoroutine(blinker->Forever());
  blinker->GetSceneObject()->SetActive(false);
  // Reactivating does not bring the routine back, so the tick from the start remains the only one.
  blinker->GetSceneObject()->SetActive(true);
  runner.Step(2);
  EXPECT_EQ(blinker->steps, (std::vector<std::string>{"tick"}));

  int ticks = 0;
  auto* other = Engine::SceneObject::Create("Other")->AddComponent<Blinker>();
  other->ticks = &ticks;
  other->StartCoroutine(other->Forever());
  Engine::Destroy(other->GetSceneObject());
  runner.Step(3);
  EXPECT_EQ(ticks, 2) << "one tick at start, one in the frame it was destroyed at the end of";
}

TEST_F(Coroutine, AnExceptionInARoutineIsLoggedAndEndsOnlyThatRoutine) {
  blinker->StartCoroutine(blinker->Throws());
  blinker->StartCoroutine(blinker->Forever());
  runner.Step(2);
  EXPECT_TRUE(runner.Log().Contains(Engine::LogLevel::Error, "routine broke"));
  // One tick at the start and one in each of the two frames: the failure in the first frame cost
  // this routine nothing.
  EXPECT_EQ(blinker->steps, (std::vector<std::string>{"tick", "tick", "tick"}));
}

TEST_F(Coroutine, AnInactiveObjectCannotStartARoutine) {
  blinker->GetSceneObject()->SetActive(false);
  // Calling Forever only creates the routine; its body waits for the start, so a refused start
  // leaves no tick behind.
  EXPECT_FALSE(blinker->StartCoroutine(blinker->Forever()));
  EXPECT_TRUE(blinker->steps.empty());
  EXPECT_TRUE(runner.Log().Contains(Engine::LogLevel::Error, "inactive"));
}

}  // namespace
