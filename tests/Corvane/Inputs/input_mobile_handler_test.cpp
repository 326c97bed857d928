/*
 * Feeds touches to a handler in a headless runner and checks whether it reports a tap, a swipe
 * with its direction, or nothing. The listeners write each event as a short text holding just the
 * x coordinates, so a gesture's outcome is compared as a list of strings. Touches are queued on
 * the runner and seen in the next step, which is why each phase of a gesture gets a frame of its
 * own.
 */
#include "Corvane/Inputs/input_mobile_handler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Corvane/application_settings_base.h"
#include "engine/assets/asset_database.h"
#include "engine/backend/headless_runner.h"

namespace {

using Direction = Corvane::Inputs::InputMobileHandler::SwipeDirection;
using Engine::TouchPhase;
using Engine::Vector2;

/// A 1000x800 screen: the gesture sizes are fractions of its shorter side, 800 pixels.
class InputMobileHandler : public ::testing::Test {
 protected:
  void SetUp() override {
    handler = runner.CreateScene()
                  ->CreateObject("Touch")
                  ->AddComponent<Corvane::Inputs::InputMobileHandler>();
    handler->OnTap.AddListener(
        [this](Vector2 at) { seen.push_back("tap " + std::to_string(static_cast<int>(at.x))); });
    handler->OnSwipe.AddListener([this](Vector2 from, Vector2 to) {
      seen.push_back("swipe " + std::to_string(static_cast<int>(from.x)) + ">" +
                     std::to_string(static_cast<int>(to.x)));
    });
    handler->OnSwipeDirection.AddListener(
        [this](Direction d) { seen.push_back("dir " + std::to_string(static_cast<int>(d))); });
    // Gives the handler its first frame before a finger lands.
    runner.Step();
  }
  /// Finger 1 lands at `from`, moves to `to` over `frames` frames and lifts.
  void Gesture(Vector2 from, Vector2 to, int frames, int finger = 1) {
    runner.Touch(finger, from, TouchPhase::Began);
    runner.Step();
    for (int i = 1; i <= frames; ++i) {
      // The finger moves in equal parts and reaches `to` in the last of these frames, so the lift
      // that follows adds no movement.
      runner.Touch(finger, from + (to - from) * (static_cast<float>(i) / frames),
                   TouchPhase::Moved);
      runner.Step();
    }
    runner.Touch(finger, to, TouchPhase::Ended);
    runner.Step();
  }

  // At 0.05 s a frame, a one-frame gesture lasts about 0.1 s from landing to lifting.
  Engine::HeadlessRunner runner{{.delta = 0.05f, .width = 1000, .height = 800}};
  Corvane::ApplicationSettingsBase* settings =
      Engine::AssetDatabase::Create<Corvane::ApplicationSettingsBase>("Settings");
  Corvane::Inputs::InputMobileHandler* handler = nullptr;
  std::vector<std::string> seen;
};

TEST_F(InputMobileHandler, AShortStillTouchIsATap) {
  Gesture({500, 400}, {510, 400}, 1);
  // The tap is reported where the finger lifts, 510, not where it landed. The 10 pixels it moved
  // are 1/80 of the shorter side.
  EXPECT_EQ(seen, std::vector<std::string>{"tap 510"});
}

TEST_F(InputMobileHandler, SwipesReportTheirEndsAndMainDirection) {
  struct Case {
    Vector2 from, to;
    std::vector<std::string> events;
  };
  // The larger part of the movement decides: in the last row x changes by -20 and y by -300, so
  // the result is down. Each move is about 300 pixels long, well over a third of the shorter side.
  const std::vector<Case> cases{
      {{800, 400}, {500, 420}, {"swipe 800>500", "dir 0"}},  // left
      {{200, 400}, {500, 380}, {"swipe 200>500", "dir 1"}},  // right
      {{500, 100}, {520, 400}, {"swipe 500>520", "dir 2"}},  // up (origin bottom left)
      {{500, 600}, {480, 300}, {"swipe 500>480", "dir 3"}},  // down
  };
  for (const Case& c : cases) {
    seen.clear();
    Gesture(c.from, c.to, 3);
    EXPECT_EQ(seen, c.events);
  }
}

TEST_F(InputMobileHandler, ASlowTouchAMiddlingMoveAndACanceledTouchAreNothing) {
  Gesture({500, 400}, {500, 400}, 10);  // half a second: too long for a tap
  Gesture({500, 400}, {560, 400}, 1);   // 60 px: past a tap, short of a swipe
  runner.Touch(1, {500, 400}, TouchPhase::Began);
  runner.Step();
  // 400 pixels would be long enough for a swipe, so it is the cancel that keeps this touch silent.
  runner.Touch(1, {900, 400}, TouchPhase::Moved);
  runner.Step();
  runner.Touch(1, {900, 400}, TouchPhase::Canceled);
  runner.Step();
  EXPECT_TRUE(seen.empty()) << ::testing::PrintToString(seen);
}

TEST_F(InputMobileHandler, OnlyTheFirstFingerCounts) {
  runner.Touch(1, {500, 400}, TouchPhase::Began);
  runner.Step();
  runner.Touch(2, {100, 100}, TouchPhase::Began);
  runner.Step();
  runner.Touch(2, {100, 100}, TouchPhase::Ended);  // the second finger's tap is ignored
  runner.Step();
  // Finger 1 has been down for three frames, 0.15 s, which is still short enough for a tap.
  runner.Touch(1, {500, 400}, TouchPhase::Ended);
  runner.Step();
  EXPECT_EQ(seen, std::vector<std::string>{"tap 500"});
}

}  // namespace
