/*
 * Plays the tapping game with fixed frame times and checks its target, its value, the animator
 * parameter and its events. Taps raise the target, draining lowers it after a delay, and the value
 * chases it at a limited speed until it reaches 0 or 1, which ends the game. Tests place the value
 * first and then call StartTapper, after which the target equals that value. Only then do they tap
 * or set the target and step the runner. The listeners share one journal, so the order and the
 * number of events are checked together.
 */
#include "TheGame/tapper.h"

#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/lift_control.h"

#include "engine/animation/animator.h"
#include "engine/animation/animator_controller.h"
#include "engine/assets/asset_database.h"
#include "engine/backend/headless_runner.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/serialization/json_serializer.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Frame times such as 0.125 are exact in binary, but 0.3, 0.11 and 0.05 are not, so sums of them
// need some slack.
constexpr float kTolerance = 1e-6f;

class Tapper : public ::testing::Test {
 protected:
  Tapper() {
    runner.CreateScene();
    auto* controller = Engine::AssetDatabase::Create<Engine::AnimatorController>("Lifter");
    controller->Parameters.push_back({"Lift", Engine::AnimatorControllerParameterType::Float});
    animator = Engine::SceneObject::Create("Character")->AddComponent<Engine::Animator>();
    animator->SetController(controller);
    tapper = Engine::SceneObject::Create("Tapper")->AddComponent<TheGame::Tapper>();
    tapper->CharacterAnimator = animator;
    tapper->AnimParamName = "Lift";
    tapper->OnStarted.AddListener([this] { journal.push_back("started"); });
    tapper->OnSuccess.AddListener([this] { journal.push_back("success"); });
    tapper->OnFail.AddListener([this] { journal.push_back("fail"); });
  }

  /// Sets the starting value as a scene does.
  void Place(float value) {
    // The JSON names only `_value`; the animator and the listeners set up by the fixture stay in
    // place.
    const auto error = Engine::JsonSerializer::FromJsonOverwrite(
        R"({"_value":)" + std::to_string(value) + "}", *tapper);
    ASSERT_EQ(error, std::nullopt) << *error;
  }

  /// One tap in the next frame.
  void Tap() {
    // Press and release both come before the next step, and the press must still count in that
    // frame.
    runner.PointerDown();
    runner.PointerUp();
  }

  [[nodiscard]] float Lift() const { return animator->GetFloat("Lift"); }

  Engine::HeadlessRunner runner;
  test::LiftControl lift;  // the taps come through the game's lift control
  Engine::Animator* animator = nullptr;
  TheGame::Tapper* tapper = nullptr;
  std::vector<std::string> journal;
};

// The plain use with the default tuning: without taps the target holds for the grace second,
// then drains at 0.11 per second; the value and the lift pose follow it down until it fails.
TEST_F(Tapper, WithoutTapsTheTargetHoldsThenDrainsUntilTheLiftFails) {
  Place(0.3f);
  tapper->StartTapper();
  runner.Step(7, 0.125f);  // 0.875 s
  EXPECT_EQ(tapper->TargetValue, 0.3f);
  EXPECT_EQ(tapper->Value(), 0.3f);
  EXPECT_EQ(Lift(), 0.3f);

  runner.Step(1, 0.125f);  // draining begins at 1 s
  // The eighth frame reaches 1 s and already drains a full frame: 0.11 * 0.125 = 0.01375. The
  // value may move 0.2 * 0.125 = 0.025 per frame, so it keeps up with the target.
  EXPECT_NEAR(tapper->TargetValue, 0.3f - 0.11f * 0.125f, kTolerance);
  EXPECT_NEAR(tapper->Value(), tapper->TargetValue, kTolerance);
  runner.Step(20, 0.125f);  // 21 draining frames: 0.01125 left
  EXPECT_THAT(journal, ElementsAre("started"));
  // Takes another 0.01375 from the remaining 0.01125, which leaves -0.0025 and fails the lift.
  runner.Step(1, 0.125f);

  EXPECT_THAT(journal, ElementsAre("started", "fail"));
  EXPECT_NEAR(tapper->Value(), -0.0025f, kTolerance);  // not clamped
  EXPECT_EQ(Lift(), tapper->Value());
  runner.Step(4, 0.125f);  // over: nothing drains or moves any more
  EXPECT_NEAR(tapper->Value(), -0.0025f, kTolerance);
  EXPECT_THAT(journal, ElementsAre("started", "fail"));
}

TEST_F(Tapper, TapRaisesTheTargetAndTheValueFollowsAtItsSpeed) {
  Place(0.3f);
  tapper->StartTapper();
  Tap();
  runner.Step(1, 0.125f);
  // A tap adds 0.05 to the target, and the value covers 0.025 of that in this frame.
  EXPECT_NEAR(tapper->TargetValue, 0.35f, kTolerance);
  EXPECT_NEAR(tapper->Value(), 0.325f, kTolerance);  // 0.2 per second
  EXPECT_EQ(Lift(), tapper->Value());

  // Ends at 0.875 s, still inside the grace second. The value arrives in the first of these frames
  // and then waits at the target.
  runner.Step(6, 0.125f);
  EXPECT_NEAR(tapper->Value(), 0.35f, kTolerance);
  runner.Step(1, 0.125f);  // 1 s after the start
  EXPECT_NEAR(tapper->TargetValue, 0.35f - 0.11f * 0.125f, kTolerance);
}

TEST_F(Tapper, ValueMovesTowardsTheTargetByAtMostSpeedPerSecond) {
  struct Frame {
    float target;  // set before the frame
    float value;   // after it
  };
  // At speed 0.5 a frame of 0.25 s allows a move of 0.125. From 0.7 towards 0.25 the value
  // therefore gets to 0.575, while the last 0.075 to 0.5 fits in one frame and is not overshot.
  const std::vector<Frame> frames = {{0.75f, 0.375f}, {0.75f, 0.5f},  {0.75f, 0.625f},
                                     {0.75f, 0.75f},  {0.75f, 0.75f}, {0.7f, 0.7f},
                                     {0.25f, 0.575f}, {0.5f, 0.5f}};
  Place(0.25f);
  tapper->SetSpeed(0.5f);
  // Far longer than the 2 s played here, so draining cannot change the targets the test sets.
  tapper->DecreaseStartDelay = 100.0f;
  tapper->StartTapper();
  for (std::size_t i = 0; i < frames.size(); ++i) {
    tapper->TargetValue = frames[i].target;
    runner.Step(1, 0.25f);
    EXPECT_FLOAT_EQ(tapper->Value(), frames[i].value) << "frame " << i;
    EXPECT_EQ(tapper->TargetValue, frames[i].target);
  }
}

TEST_F(Tapper, DrainingBeginsTheDelayAfterTheStartInScaledTime) {
  // If the delay counted from the start of the scene, it would already be over when the game
  // starts.
  runner.Step(4, 0.25f);  // the game starts 1 s into the scene
  Engine::Time::SetTimeScale(0.5f);
  Place(0.5f);
  tapper->SetSpeed(1.0f);
  tapper->SetDecreaseAmount(0.5f);
  tapper->DecreaseStartDelay = 0.25f;
  tapper->StartTapper();

  std::vector<float> values;
  for (int frame = 0; frame < 3; ++frame) {
    runner.Step(1, 0.25f);  // 0.125 s of game time
    values.push_back(tapper->Value());
  }

  // The first frame ends at 0.125 s, before the delay of 0.25 s. The second reaches it and drains
  // 0.5 * 0.125 = 0.0625, and so does the third.
  EXPECT_THAT(values, ElementsAre(0.5f, 0.4375f, 0.375f));
}

TEST_F(Tapper, ReachingTheTopSucceedsOnceAndStillWritesTheAnimator) {
  Place(0.875f);
  tapper->SetSpeed(1.0f);
  tapper->StartTapper();
  // Set after StartTapper, because the start makes the target equal to the value.
  tapper->TargetValue = 1.25f;  // fast tapping went past the top
  runner.Step(1, 0.25f);

  EXPECT_THAT(journal, ElementsAre("started", "success"));
  // One frame moves the value by 1.0 * 0.25, from 0.875 to 1.125, past the top but short of the
  // target.
  EXPECT_EQ(tapper->Value(), 1.125f);  // not clamped
  EXPECT_EQ(Lift(), 1.125f);
  runner.Step(3, 0.5f);
  EXPECT_EQ(tapper->Value(), 1.125f);
  EXPECT_EQ(tapper->TargetValue, 1.25f);
  EXPECT_THAT(journal, ElementsAre("started", "success"));
}

TEST_F(Tapper, StartingAtAnEndEndsOnTheFirstFrameUnlessItHasATap) {
  struct Case {
    float start;
    bool tap;
    std::vector<std::string> journal;
    float value;
  };
  // In the second case the tap lifts the target to 0.05 and the value to 0.025 before the ends are
  // checked, so the game goes on.
  const std::vector<Case> cases = {
      {0.0f, false, {"started", "fail"}, 0.0f},
      {0.0f, true, {"started"}, 0.025f},
      {1.0f, false, {"started", "success"}, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.start) + (c.tap ? " with a tap" : ""));
    Place(c.start);
    journal.clear();
    tapper->StartTapper();
    if (c.tap) Tap();
    runner.Step(1, 0.125f);
    EXPECT_EQ(journal, c.journal);
    EXPECT_FLOAT_EQ(tapper->Value(), c.value);
    EXPECT_FLOAT_EQ(Lift(), c.value);
    // The case with the tap is still running here. Its late "fail" entry is gone once the next
    // round clears the journal.
    tapper->Fail();  // ends a game still running
  }
}

TEST_F(Tapper, EachFrameCountsAtMostOneTap) {
  Place(0.5f);
  tapper->DecreaseStartDelay = 100.0f;
  Tap();
  runner.Step(1, 0.125f);  // before the start a tap counts for nothing
  tapper->StartTapper();
  EXPECT_EQ(tapper->TargetValue, 0.5f);

  // Two clicks and a touch before one step raise the target by a single 0.05, from 0.5 to 0.55.
  Tap();
  Tap();
  runner.Touch(0, {10, 10});
  runner.Step(1, 0.125f);
  EXPECT_FLOAT_EQ(tapper->TargetValue, 0.55f);
  // Lifting the finger is no tap, so the target stays until the next press.
  runner.Touch(0, {10, 10}, Engine::TouchPhase::Ended);
  runner.Step(1, 0.125f);
  EXPECT_FLOAT_EQ(tapper->TargetValue, 0.55f);
  Tap();
  runner.Step(1, 0.125f);
  EXPECT_FLOAT_EQ(tapper->TargetValue, 0.6f);
}

TEST_F(Tapper, TapperWithoutAnAnimatorMovesThenLogs) {
  tapper->CharacterAnimator = nullptr;
  Place(0.5f);
  tapper->SetSpeed(1.0f);
  tapper->StartTapper();
  tapper->TargetValue = 0.75f;
  runner.Step(1, 0.125f);

  // The value has moved by 1.0 * 0.125 although the animator is missing, so the move comes before
  // the animator is needed.
  EXPECT_EQ(tapper->Value(), 0.625f);
  ASSERT_EQ(runner.Log().Errors().size(), 1u);
  EXPECT_THAT(runner.Log().Errors()[0], HasSubstr("CharacterAnimator"));
}

}  // namespace
