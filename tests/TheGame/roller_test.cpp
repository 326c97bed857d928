#include "TheGame/roller.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/lift_control.h"

#include "engine/backend/headless_runner.h"
#include "engine/core/scene.h"
#include "engine/serialization/json_serializer.h"

namespace {

using TimerStatus = Corvane::SuperTimer::TimerStatus;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class Roller : public ::testing::Test {
 protected:
  Roller() {
    runner.CreateScene();
    roller = Engine::SceneObject::Create("Roller")->AddComponent<TheGame::Roller>();
    roller->OnStarted.AddListener([this] { journal.push_back("started"); });
    roller->OnStopped.AddListener([this] { journal.push_back("stopped"); });
  }

  /// Puts the bar at `value` as a scene does; the direction stays as it is.
  void Place(float value) {
    const auto error = Engine::JsonSerializer::FromJsonOverwrite(
        R"({"_value":)" + std::to_string(value) + "}", *roller);
    ASSERT_EQ(error, std::nullopt) << *error;
  }

  /// One zone per range; each zone's event writes its index into `journal`.
  void SetZones(const std::vector<Corvane::FloatRange>& ranges) {
    roller->Zones.clear();
    for (std::size_t i = 0; i < ranges.size(); ++i) {
      TheGame::Roller::RollerZone& zone = roller->Zones.emplace_back();
      zone.Value = ranges[i];
      zone.Event.AddListener([this, i] { journal.push_back("zone " + std::to_string(i)); });
    }
  }

  Engine::HeadlessRunner runner;
  test::LiftControl lift;  // the taps come through the game's lift control
  TheGame::Roller* roller = nullptr;
  std::vector<std::string> journal;
};

// The plain use: the lift starts the sweep, the player taps, and the zone the marker stopped in
// raises its event.
TEST_F(Roller, TapStopsTheSweepAndTheZoneItStoppedInDecides) {
  SetZones({{0.0f, 0.6f}, {0.6f, 1.0f}});  // a miss, then the good stretch
  roller->FailingTimer.Duration = 3.0f;

  roller->StartRoller();
  runner.Step(1, 0.25f);  // 0.5 rising to 0.75
  runner.PointerDown();
  runner.Step(1, 0.25f);
  runner.PointerUp();
  runner.Step(2, 0.25f);
  roller->ProcessRollerResult();

  EXPECT_EQ(roller->Value(), 0.75f);
  EXPECT_EQ(roller->FailingTimer.Status(), TimerStatus::Inactive);
  EXPECT_THAT(journal, ElementsAre("started", "stopped", "zone 1"));
}

TEST_F(Roller, SweepRestsOneFrameAtEachEndThenTurns) {
  struct Frame {
    float delta;
    float value;
  };
  // Speed 1 from 0.75: the overshoot past an end is cut off, not reflected.
  const std::vector<Frame> frames = {{0.5f, 1.0f},   {0.25f, 0.75f}, {1.0f, 0.0f},    {0.5f, 0.5f},
                                     {0.25f, 0.75f}, {0.25f, 1.0f},  {0.125f, 0.875f}};
  Place(0.75f);
  roller->StartRoller();
  for (std::size_t i = 0; i < frames.size(); ++i) {
    runner.Step(1, frames[i].delta);
    EXPECT_EQ(roller->Value(), frames[i].value) << "frame " << i;
  }
}

TEST_F(Roller, SweepCloseToAnEndStopsAtItAndComesBack) {
  Place(0.98f);
  roller->StartRoller();
  runner.Step(1, 0.05f);
  EXPECT_EQ(roller->Value(), 1.0f);
  runner.Step(1, 0.05f);
  EXPECT_NEAR(roller->Value(), 0.95f, 1e-6f);

  Place(0.02f);  // still falling
  runner.Step(1, 0.05f);
  EXPECT_EQ(roller->Value(), 0.0f);
  runner.Step(1, 0.05f);
  EXPECT_NEAR(roller->Value(), 0.05f, 1e-6f);
}

TEST_F(Roller, SpeedScalesTheSweep) {
  roller->Speed = 0.5f;
  roller->StartRoller();
  runner.Step(1, 0.5f);
  EXPECT_EQ(roller->Value(), 0.75f);
}

TEST_F(Roller, StopAndStartKeepThePositionAndDirection) {
  roller->StartRoller();
  runner.Step(1, 0.5f);  // at 1, turning
  runner.Step(1, 0.25f);
  roller->StopRoller();
  runner.Step(3, 0.25f);
  EXPECT_EQ(roller->Value(), 0.75f);

  roller->StopRoller();  // idle: announced again
  roller->StartRoller();
  roller->StartRoller();  // sweeping: announced again
  runner.Step(1, 0.25f);

  EXPECT_EQ(roller->Value(), 0.5f);
  EXPECT_THAT(journal, ElementsAre("started", "stopped", "stopped", "started", "started"));
}

TEST_F(Roller, FailingTimerTimesOutWithoutStoppingTheSweep) {
  roller->FailingTimer.Duration = 0.5f;
  roller->FailingTimer.OnComplete.AddListener([this] { journal.push_back("time-out"); });
  roller->StartRoller();
  runner.Step(2, 0.25f);  // equal to the duration is not yet past it
  EXPECT_THAT(journal, ElementsAre("started"));

  runner.Step(1, 0.25f);
  EXPECT_THAT(journal, ElementsAre("started", "time-out"));
  runner.Step(1, 0.25f);
  EXPECT_EQ(roller->Value(), 0.5f);  // 0.75, 1, 0.75, 0.5: still sweeping

  roller->StartRoller();  // a restart gives the full time again
  EXPECT_EQ(roller->FailingTimer.Status(), TimerStatus::Active);
  roller->StopRoller();
  EXPECT_EQ(roller->FailingTimer.Status(), TimerStatus::Inactive);
}

TEST_F(Roller, TapInTheFrameOfABounceStopsWithoutMoving) {
  Place(0.75f);
  roller->StartRoller();
  runner.PointerDown();
  runner.Step(1, 0.5f);  // the sweep would have reached the end and turned

  EXPECT_EQ(roller->Value(), 0.75f);
  runner.PointerUp();
  runner.Step(1, 0.5f);
  EXPECT_EQ(roller->Value(), 0.75f);
  EXPECT_THAT(journal, ElementsAre("started", "stopped"));
}

TEST_F(Roller, TapIsIgnoredWhileIdleAndTouchesCountAsTaps) {
  runner.PointerDown();
  runner.Step(1, 0.25f);
  runner.PointerUp();
  EXPECT_THAT(journal, IsEmpty());

  roller->StartRoller();
  runner.Touch(0, {10, 10});
  runner.Step(1, 0.25f);

  EXPECT_EQ(roller->Value(), 0.5f);
  EXPECT_THAT(journal, ElementsAre("started", "stopped"));
}

TEST_F(Roller, TimeOutInTheFrameOfATapRunsBeforeTheTapStops) {
  roller->FailingTimer.Duration = 0.25f;
  roller->FailingTimer.OnComplete.AddListener([this] { journal.push_back("time-out"); });
  roller->StartRoller();

  runner.PointerDown();
  runner.Step(1, 0.5f);

  EXPECT_THAT(journal, ElementsAre("started", "time-out", "stopped"));
  EXPECT_EQ(roller->Value(), 0.5f);
}

TEST_F(Roller, CurrentZoneIsTheFirstZoneContainingTheValue) {
  struct Case {
    std::vector<Corvane::FloatRange> zones;
    float value;
    std::optional<std::size_t> zone;
  };
  const std::vector<Case> cases = {
      {{{0.0f, 0.3f}, {0.3f, 0.6f}}, 0.3f, 0},  // a shared border belongs to the earlier zone
      {{{0.0f, 0.3f}, {0.3f, 0.6f}}, 0.6f, 1},  // both ends are inside
      {{{0.0f, 0.3f}, {0.3f, 0.6f}}, 0.0f, 0},
      {{{0.4f, 0.6f}, {0.0f, 1.0f}}, 0.5f, 0},  // overlapping: the earlier one wins
      {{{0.4f, 0.6f}, {0.0f, 1.0f}}, 0.7f, 1},
      {{{0.0f, 0.3f}, {0.3f, 0.6f}}, 0.65f, std::nullopt},
      {{}, 0.5f, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("value " + std::to_string(c.value) + " in " + std::to_string(c.zones.size()) +
                 " zones");
    SetZones(c.zones);
    Place(c.value);
    journal.clear();

    if (c.zone) {
      const TheGame::Roller::RollerZone zone = roller->CurrentZone();
      EXPECT_EQ(zone.Value.Min, c.zones[*c.zone].Min);
      EXPECT_EQ(zone.Value.Max, c.zones[*c.zone].Max);
      roller->ProcessRollerResult();
      EXPECT_THAT(journal, ElementsAre("zone " + std::to_string(*c.zone)));
    } else {
      EXPECT_THROW((void)roller->CurrentZone(), std::out_of_range);
      EXPECT_THROW(roller->ProcessRollerResult(), std::out_of_range);
      EXPECT_THAT(journal, IsEmpty());
    }
  }
}

}  // namespace
