/*
 * Checks the bar that mirrors a `Roller`: a marker whose position follows the roller's value and a
 * text with the failing timer's remaining time. The fixture wires a real roller to the view, and
 * the tests set timer, speed, offsets or format, then step the runner. The view updates during
 * frames, so each expectation follows a step.
 */
#include "TheGame/UI/roller_view.h"

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "TheGame/roller.h"
#include "engine/backend/headless_runner.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"

namespace {

using ::testing::HasSubstr;

class RollerView : public ::testing::Test {
 protected:
  RollerView() {
    runner.CreateScene();
    roller = Engine::SceneObject::Create("Roller")->AddComponent<TheGame::Roller>();
    Engine::SceneObject* bar = Engine::SceneObject::Create("Roller bar");
    view = bar->AddComponent<TheGame::UI::RollerView>();
    marker = Engine::SceneObject::Create("Marker", bar->GetTransform())
                 ->AddComponent<Engine::RectTransform>();
    // A height other than zero shows that the view moves the marker along x and leaves y alone.
    marker->SetAnchoredPosition({0, 30});
    text = Engine::SceneObject::Create("Time", bar->GetTransform())
               ->AddComponent<Engine::RichTextLabel>();
    view->StartXOffset = -200;
    view->FinishXOffset = 200;
    view->PlayerRoller = roller;
    view->MarkerTransform = marker;
    view->TimerText = text;
  }

  Engine::HeadlessRunner runner;
  TheGame::Roller* roller = nullptr;
  TheGame::UI::RollerView* view = nullptr;
  Engine::RectTransform* marker = nullptr;
  Engine::RichTextLabel* text = nullptr;
};

// The plain use: the marker follows the sweep along the bar and the text counts the time down.
TEST_F(RollerView, MarkerFollowsTheValueAndTheTextShowsTheTimeLeft) {
  roller->FailingTimer.Duration = 3.0f;
  roller->Speed = 0.5f;
  // The roller has not been started, so the frame leaves its value at 0.5 and the timer at its
  // full three seconds.
  runner.Step(1, 0.5f);
  EXPECT_EQ(marker->AnchoredPosition(), Engine::Vector2(0, 30));  // value 0.5: the middle
  EXPECT_EQ(text->Text(), "3:00");

  roller->StartRoller();
  runner.Step(1, 0.5f);

  // Half a second at speed 0.5 moves the value from 0.5 to 0.75, and -200 + 0.75 * 400 = 100. The
  // timer drops from 3 to 2.5, shown with a colon in place of the decimal point.
  EXPECT_EQ(marker->AnchoredPosition(), Engine::Vector2(100, 30));  // value 0.75
  EXPECT_EQ(text->Text(), "2:50");
}

TEST_F(RollerView, TextShowsTheFailingTimersRemainingTime) {
  struct Case {
    const char* what;
    float duration;
    bool start;
    float elapsed;
    bool stopAfter;
    std::string format;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"not started: the full time", 2.5f, false, 1.0f, false, "0.00", "2:50"},
      {"running", 3.0f, true, 1.0f, false, "0.00", "2:00"},
      {"ran out", 3.0f, true, 3.5f, false, "0.00", "0:00"},
      {"stopped: the full time again", 3.0f, true, 1.0f, true, "0.00", "3:00"},
      {"another format", 2.5f, false, 0.5f, false, "0.0", "2:5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The roller is shared between the cases, so a run left over from the previous one is ended
    // before the new duration is set.
    roller->StopRoller();
    roller->FailingTimer.Duration = c.duration;
    view->Format = c.format;
    if (c.start) roller->StartRoller();
    // Turns the elapsed time into half-second frames: 3.5 s becomes 7 frames, enough to run out a
    // timer of 3 s without the text going below zero.
    runner.Step(static_cast<int>(c.elapsed / 0.5f), 0.5f);
    if (c.stopAfter) {
      roller->StopRoller();
      // The text follows the stop only when the view updates again, so one more frame is needed.
      runner.Step(1, 0.5f);
    }
    EXPECT_EQ(text->Text(), c.text);
  }
}

TEST_F(RollerView, MarkerSpansTheOffsetsFromEndToEnd) {
  struct Case {
    float start, finish;
    float x;  // after the roller reached 1
  };
  // The second case runs from right to left, 50 + 1 * (-100) = -50. In the third both ends are
  // equal, so the marker must stay at 10.
  for (const Case& c : std::vector<Case>{{-200, 200, 200}, {50, -50, -50}, {10, 10, 10}}) {
    view->StartXOffset = c.start;
    view->FinishXOffset = c.finish;
    roller->StartRoller();
    runner.Step(1, 0.5f);  // 0.5 to 1
    EXPECT_EQ(marker->AnchoredPosition(), Engine::Vector2(c.x, 30))
        << c.start << " to " << c.finish;
    runner.Step(1, 1.0f);  // 1 to 0
    // At value 0 the marker sits exactly on the start offset.
    EXPECT_EQ(marker->AnchoredPosition(), Engine::Vector2(c.start, 30));
    // Each case assumes that the sweep begins at 0.5, so the value is brought back there before
    // the next one.
    runner.Step(1, 0.5f);  // back to the middle
    roller->StopRoller();
  }
}

TEST_F(RollerView, ViewWithoutItsRollerLogsAndTheFrameGoesOn) {
  view->PlayerRoller = nullptr;
  runner.Step(1, 0.5f);
  // Exactly one error for one frame, and `Step` returned normally, so the failure stayed inside
  // the view.
  ASSERT_EQ(runner.Log().Errors().size(), 1u);
  EXPECT_THAT(runner.Log().Errors()[0], HasSubstr("PlayerRoller"));
}

}  // namespace
