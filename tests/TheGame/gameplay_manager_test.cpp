/*
 * Checks the gameplay manager's two independent controls, the game status and the pause, through
 * the timers they start and stop and the events they raise. Watch records those effects in a
 * shared journal in the order they happen, and most tests compare that journal with an exact list.
 * Tests that need quiet setup call Watch late or clear the journal first, since each recorded
 * entry counts. The remaining tests cover the wiring a scene adds, the application going to the
 * background, and the per-frame update of the timers.
 */
#include "TheGame/gameplay_manager.h"

#include <stdexcept>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/backend/headless_runner.h"
#include "engine/core/application.h"
#include "engine/core/scene.h"

namespace {

using Corvane::SuperTimer;
using Status = TheGame::GameplayManager::GameplayStatus;
using TimerStatus = Corvane::SuperTimer::TimerStatus;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class GameplayManager : public ::testing::Test {
 protected:
  GameplayManager() {
    runner.CreateScene();
    manager = Engine::SceneObject::Create("Gameplay")->AddComponent<TheGame::GameplayManager>();
  }

  /// Writes every event of the manager and every start and stop of its timers into `journal`;
  /// an event entry carries the status and pause flag that its listeners read.
  void Watch() {
    // The name is taken by value because the listener built here runs long after this helper has
    // returned.
    const auto event = [this](Engine::Event<>& e, std::string name) {
      e.AddListener([this, name] {
        // Reading the status inside the listener shows that it was stored before the event was
        // raised. A defeat during a pause, for example, is written as "OnDefeat@9,paused".
        journal.push_back(name + "@" + std::to_string(static_cast<int>(manager->GameStatus())) +
                          (manager->IsGameplayPaused() ? ",paused" : ""));
      });
    };
    event(manager->OnPause, "OnPause");
    event(manager->OnUnpause, "OnUnpause");
    event(manager->OnStartWalking, "OnStartWalking");
    event(manager->OnStartPlaying, "OnStartPlaying");
    event(manager->OnDefeat, "OnDefeat");
    event(manager->OnVictory, "OnVictory");
    for (const auto& [timer, label] : Timers()) {
      const std::string name = label;  // lambdas capture a copy, not the binding
      // Both flags are turned on so that starts and stops reach the listeners below; completion
      // has no such flag here.
      timer->NeedOnStart = timer->NeedOnStop = true;
      timer->OnStart.AddListener([this, name] { journal.push_back(name + ".Start"); });
      timer->OnStop.AddListener([this, name] { journal.push_back(name + ".Stop"); });
      timer->OnComplete.AddListener([this, name] { journal.push_back(name + ".Complete"); });
    }
  }

  // The pointers lead into the manager, so starting a timer from this list starts the real one.
  // The list has the same order as the manager's update, which the last test checks.
  [[nodiscard]] std::vector<std::pair<SuperTimer*, std::string>> Timers() const {
    return {{&manager->PauseTimer, "PauseTimer"},     {&manager->UnpauseTimer, "UnpauseTimer"},
            {&manager->WalkingTimer, "WalkingTimer"}, {&manager->PlayingTimer, "PlayingTimer"},
            {&manager->DefeatTimer, "DefeatTimer"},   {&manager->VictoryTimer, "VictoryTimer"}};
  }

  Engine::HeadlessRunner runner;
  TheGame::GameplayManager* manager = nullptr;
  std::vector<std::string> journal;
};

// The plain use: the scene wires a start control and the walking timer's completion to the
// status; each status starts its own timer and raises its own event.
TEST_F(GameplayManager, StatusesRunTheirTimersAndEventsAsTheSceneWiresThem) {
  EXPECT_EQ(TheGame::GameplayManager::Instance(), manager);
  EXPECT_EQ(manager->GameStatus(), Status::WaitingForStart);
  manager->WalkingTimer.Duration = 1.0f;
  // The move from walking to playing comes from this listener, which stands for the scene's
  // wiring.
  manager->WalkingTimer.OnComplete.AddListener([this] { manager->SetGameStatus(Status::Playing); });
  int walks = 0, lifts = 0;
  manager->OnStartWalking.AddListener([&] { ++walks; });
  manager->OnStartPlaying.AddListener([&] { ++lifts; });

  manager->SetGameStatus(Status::Walking);  // the player's start control
  EXPECT_EQ(walks, 1);
  EXPECT_EQ(manager->WalkingTimer.Status(), TimerStatus::Active);
  // Two steps of 0.5 s reach exactly the 1 s duration and the status is still Walking: the timer
  // completes only once its time goes past the duration.
  runner.Step(2, 0.5f);
  EXPECT_EQ(manager->GameStatus(), Status::Walking);
  runner.Step(1, 0.5f);  // past the walking time

  EXPECT_EQ(manager->GameStatus(), Status::Playing);
  EXPECT_EQ(lifts, 1);
  EXPECT_EQ(manager->WalkingTimer.Status(), TimerStatus::Inactive);
  EXPECT_EQ(manager->PlayingTimer.Status(), TimerStatus::Active);
}

struct StatusChange {
  Status from;
  Status to;
  std::vector<std::string> expected;  // with every timer running before the change
};

TEST_F(GameplayManager, StatusChangeStartsItsTimerStopsTheOthersThenRaisesItsEvent) {
  // The timers are handled in a fixed order, walking, playing, defeat, victory, and the new
  // status's own timer is started at its place in that order. The event comes last, when the
  // timers are already settled. The number after @ is the status value: 1 Walking, 2 Playing, 9
  // Defeat, 10 Victory.
  const std::vector<StatusChange> cases = {
      {Status::WaitingForStart,
       Status::Walking,
       {"WalkingTimer.Start", "PlayingTimer.Stop", "DefeatTimer.Stop", "VictoryTimer.Stop",
        "OnStartWalking@1"}},
      {Status::Walking,
       Status::Playing,
       {"WalkingTimer.Stop", "PlayingTimer.Start", "DefeatTimer.Stop", "VictoryTimer.Stop",
        "OnStartPlaying@2"}},
      {Status::Playing,
       Status::Defeat,
       {"WalkingTimer.Stop", "PlayingTimer.Stop", "DefeatTimer.Start", "VictoryTimer.Stop",
        "OnDefeat@9"}},
      {Status::Walking,
       Status::Victory,
       {"WalkingTimer.Stop", "PlayingTimer.Stop", "DefeatTimer.Stop", "VictoryTimer.Start",
        "OnVictory@10"}},
      // Any order is allowed, and WaitingForStart only stores the status.
      {Status::Victory,
       Status::Walking,
       {"WalkingTimer.Start", "PlayingTimer.Stop", "DefeatTimer.Stop", "VictoryTimer.Stop",
        "OnStartWalking@1"}},
      {Status::Playing, Status::WaitingForStart, {}},
  };
  Watch();
  for (const StatusChange& c : cases) {
    SCOPED_TRACE("from " + std::to_string(static_cast<int>(c.from)) + " to " +
                 std::to_string(static_cast<int>(c.to)));
    manager->SetGameStatus(c.from);
    // A stop is journalled only for a running timer, so all are started to make each stop visible.
    for (auto& [timer, name] : Timers()) timer->Start();  // the pause timers too: never touched
    // Drops what the move to the first status and the starts above have written.
    journal.clear();

    manager->SetGameStatus(c.to);

    EXPECT_EQ(manager->GameStatus(), c.to);
    EXPECT_EQ(journal, c.expected);
    if (c.to == Status::WaitingForStart) {
      for (auto& [timer, name] : Timers()) EXPECT_EQ(timer->Status(), TimerStatus::Active) << name;
    }
  }
}

TEST_F(GameplayManager, SettingThePresentStatusRestartsNothing) {
  manager->WalkingTimer.Duration = 1.0f;
  manager->SetGameStatus(Status::Walking);
  runner.Step(1, 0.5f);
  Watch();

  manager->SetGameStatus(Status::Walking);

  EXPECT_THAT(journal, IsEmpty());
  // 0.5 s of a 1 s duration; a restart would have put the progress back to 0.
  EXPECT_FLOAT_EQ(manager->WalkingTimer.Progress(), 0.5f);  // not started again
}

TEST_F(GameplayManager, ValueThatIsNoStatusIsRefusedChangingNothing) {
  manager->SetGameStatus(Status::Playing);
  Watch();

  // 3 lies in the gap between Playing at 2 and Defeat at 9, so a mere check against the largest
  // status would let it through.
  EXPECT_THROW(manager->SetGameStatus(static_cast<Status>(3)), std::out_of_range);

  EXPECT_EQ(manager->GameStatus(), Status::Playing);
  EXPECT_THAT(journal, IsEmpty());
}

TEST_F(GameplayManager, SwitchingThePauseTwicePausesThenUnpauses) {
  Watch();

  manager->SwitchGameplayPause();
  EXPECT_THAT(journal, ElementsAre("PauseTimer.Start", "OnPause@0,paused"));  // unpause idle
  journal.clear();
  manager->SwitchGameplayPause();

  // The opposite timer is stopped before the new one starts, and the event follows both. The pause
  // flag is already cleared when listeners run.
  EXPECT_THAT(journal, ElementsAre("PauseTimer.Stop", "UnpauseTimer.Start", "OnUnpause@0"));
  EXPECT_FALSE(manager->IsGameplayPaused());
  EXPECT_EQ(manager->PauseTimer.Status(), TimerStatus::Inactive);
  EXPECT_EQ(manager->UnpauseTimer.Status(), TimerStatus::Active);
  journal.clear();
  // Setting the pause to the value it already has raises nothing and restarts no timer.
  manager->SetIsGameplayPaused(false);
  EXPECT_THAT(journal, IsEmpty());
}

TEST_F(GameplayManager, PauseDoesNotTouchTheStatusTimers) {
  manager->SetGameStatus(Status::Playing);
  Watch();

  manager->SetIsGameplayPaused(true);
  manager->SetGameStatus(Status::Defeat);  // nor does the status look at the pause

  // No stop of the pause timer appears: a status change leaves it running.
  EXPECT_THAT(journal, ElementsAre("PauseTimer.Start", "OnPause@2,paused", "PlayingTimer.Stop",
                                   "DefeatTimer.Start", "OnDefeat@9,paused"));
}

TEST_F(GameplayManager, GoingToTheBackgroundPausesAndComingBackLeavesItPaused) {
  Watch();

  Engine::Application::SendApplicationPause(true);
  EXPECT_TRUE(manager->IsGameplayPaused());
  EXPECT_THAT(journal, ElementsAre("PauseTimer.Start", "OnPause@0,paused"));
  journal.clear();

  // Coming back does not unpause, so the player has to resume. A second trip to the background
  // finds the game paused and raises no second OnPause.
  Engine::Application::SendApplicationPause(false);
  Engine::Application::SendApplicationPause(true);  // already paused
  Engine::Application::SendApplicationPause(false);

  EXPECT_TRUE(manager->IsGameplayPaused());
  EXPECT_THAT(journal, IsEmpty());
}

TEST_F(GameplayManager, UpdatesItsSixTimersInOrderWhileItIsActive) {
  for (auto& [timer, name] : Timers()) {
    timer->Duration = 0.25f;
    timer->Start();
  }
  // Called after the starts, so that only what the frames cause is recorded.
  Watch();
  manager->GetSceneObject()->SetActive(false);
  // 1 s in all would be four times each duration; the timers stand still while the object is
  // inactive.
  runner.Step(2, 0.5f);
  EXPECT_THAT(journal, IsEmpty());

  manager->GetSceneObject()->SetActive(true);
  runner.Step(1, 0.5f);

  // The list is exact, so it also shows that a timer that completes does not raise OnStop,
  // although the flag for it is on.
  EXPECT_THAT(journal, ElementsAre("PauseTimer.Complete", "UnpauseTimer.Complete",
                                   "WalkingTimer.Complete", "PlayingTimer.Complete",
                                   "DefeatTimer.Complete", "VictoryTimer.Complete"));
}

}  // namespace
