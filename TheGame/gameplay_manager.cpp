/*
 * Acts as the state machine of a level, with the pause flag kept apart from the status. Both
 * setters ignore repeats and then work in the same order: store the value, switch the timers,
 * raise the event. Listeners therefore find the new state complete, and the timers advance in the
 * per-frame update.
 */
#include "TheGame/gameplay_manager.h"

#include <stdexcept>
#include <string>

#include "engine/core/field_visitor.h"

namespace TheGame {

void GameplayManager::SetGameStatus(GameplayStatus value) {
  // A repeated status neither restarts its timer nor raises its event again.
  if (value == _gameStatus) return;
  // Checked before storing, so that a refused value leaves the level as it was.
  switch (value) {
    case GameplayStatus::WaitingForStart:
    case GameplayStatus::Walking:
    case GameplayStatus::Playing:
    case GameplayStatus::Defeat:
    case GameplayStatus::Victory:
      break;
    default:
      throw std::out_of_range(
          "GameplayManager::SetGameStatus: " + std::to_string(static_cast<int32_t>(value)) +
          " is no GameplayStatus.");
  }
  _gameStatus = value;
  // Leaves before the timer switch, so waiting starts and stops no timer.
  if (value == GameplayStatus::WaitingForStart) return;

  // Exactly one status timer runs; timers of the other statuses stop.
  const auto startOrStop = [value](Corvane::SuperTimer& timer, GameplayStatus owner) {
    // Going from `Playing` to `Defeat` starts `DefeatTimer` and stops the other three.
    if (owner == value)
      timer.Start();
    else
      timer.Stop();
  };
  startOrStop(WalkingTimer, GameplayStatus::Walking);
  startOrStop(PlayingTimer, GameplayStatus::Playing);
  startOrStop(DefeatTimer, GameplayStatus::Defeat);
  startOrStop(VictoryTimer, GameplayStatus::Victory);

  // Events come last because a listener may set another status. That nested call then has the
  // final word on the timers, with no outer step left to undo it.
  switch (value) {
    case GameplayStatus::Walking:
      OnStartWalking.Invoke();
      break;
    case GameplayStatus::Playing:
      OnStartPlaying.Invoke();
      break;
    case GameplayStatus::Defeat:
      OnDefeat.Invoke();
      break;
    case GameplayStatus::Victory:
      OnVictory.Invoke();
      break;
    // Already handled by the early return; listed so that the switch names each member.
    case GameplayStatus::WaitingForStart:
      break;
  }
}

void GameplayManager::SetIsGameplayPaused(bool value) {
  if (value == _isGameplayPaused) return;
  _isGameplayPaused = value;
  if (value) {
    PauseTimer.Start();
    UnpauseTimer.Stop();
    OnPause.Invoke();
  } else {
    PauseTimer.Stop();
    UnpauseTimer.Start();
    OnUnpause.Invoke();
  }
}

void GameplayManager::SwitchGameplayPause() { SetIsGameplayPaused(!_isGameplayPaused); }

// Runs whatever the pause flag says: pausing does not stop the status timers here.
void GameplayManager::Update() {
  PauseTimer.Update();
  UnpauseTimer.Update();
  WalkingTimer.Update();
  PlayingTimer.Update();
  DefeatTimer.Update();
  VictoryTimer.Update();
}

void GameplayManager::OnApplicationPause(bool paused) {
  // Goes through the setter, so a game that is already paused raises no second `OnPause`.
  if (paused) SetIsGameplayPaused(true);
}

void GameplayManager::Serialize(Engine::FieldVisitor& v) {
  Engine::Field(v, "OnPause", OnPause);
  Engine::Field(v, "OnUnpause", OnUnpause);
  Engine::Field(v, "OnStartWalking", OnStartWalking);
  Engine::Field(v, "OnStartPlaying", OnStartPlaying);
  Engine::Field(v, "OnDefeat", OnDefeat);
  Engine::Field(v, "OnVictory", OnVictory);
  Engine::Field(v, "PauseTimer", PauseTimer);
  Engine::Field(v, "UnpauseTimer", UnpauseTimer);
  Engine::Field(v, "WalkingTimer", WalkingTimer);
  Engine::Field(v, "PlayingTimer", PlayingTimer);
  Engine::Field(v, "DefeatTimer", DefeatTimer);
  Engine::Field(v, "VictoryTimer", VictoryTimer);
  // Flag and status are visited as plain fields, bypassing the setters with their timers and
  // events.
  Engine::Field(v, "_isGameplayPaused", _isGameplayPaused);
  Engine::Field(v, "_gameStatus", _gameStatus);
}

}  // namespace TheGame
