#pragma once
/// `GameplayManager`: the status of the level being played and the gameplay pause flag.

#include <cstdint>

#include "Corvane/singleton.h"
#include "Corvane/super_timer.h"
#include "engine/core/event.h"

namespace Engine {
class FieldVisitor;
}

namespace TheGame {

/// The scene singleton that holds the level's status and the pause flag. Each change starts and
/// stops a fixed set of timers and raises one event; the scene's wiring decides what follows.
class GameplayManager : public Corvane::Singleton<GameplayManager> {
 public:
  enum class GameplayStatus : int32_t {
    WaitingForStart = 0,  ///< the level is built and waits for the player
    Walking = 1,          ///< the character walks up to the barbell
    Playing = 2,          ///< the lift and its two skill games are under way
    Defeat = 9,           ///< the lift failed
    Victory = 10,         ///< the lift succeeded
  };

  Engine::Event<> OnPause;         ///< raised when the gameplay becomes paused
  Engine::Event<> OnUnpause;       ///< raised when the gameplay becomes unpaused
  Engine::Event<> OnStartWalking;  ///< raised on entering `Walking`
  Engine::Event<> OnStartPlaying;  ///< raised on entering `Playing`
  Engine::Event<> OnDefeat;        ///< raised on entering `Defeat`
  Engine::Event<> OnVictory;       ///< raised on entering `Victory`

  Corvane::SuperTimer PauseTimer;    ///< runs while paused
  Corvane::SuperTimer UnpauseTimer;  ///< runs after unpausing
  Corvane::SuperTimer WalkingTimer;  ///< runs in `Walking`
  Corvane::SuperTimer PlayingTimer;  ///< runs in `Playing`
  Corvane::SuperTimer DefeatTimer;   ///< runs in `Defeat`
  Corvane::SuperTimer VictoryTimer;  ///< runs in `Victory`

  [[nodiscard]] GameplayStatus GameStatus() const { return _gameStatus; }
  /// Does nothing for the present status. Otherwise stores it, starts the new status's timer and
  /// stops the other three status timers, then raises the new status's event; `WaitingForStart`
  /// only stores. Any status may follow any other. Throws `std::out_of_range`, changing nothing,
  /// for a value that is no member.
  void SetGameStatus(GameplayStatus value);

  [[nodiscard]] bool IsGameplayPaused() const { return _isGameplayPaused; }
  /// Does nothing for the present flag. Otherwise stores it; pausing starts `PauseTimer`, stops
  /// `UnpauseTimer` and raises `OnPause`, unpausing does the opposite and raises `OnUnpause`.
  void SetIsGameplayPaused(bool value);
  /// Flips `IsGameplayPaused` (a pause button).
  void SwitchGameplayPause();

  /// Updates the six timers, pause timers first, then walking, playing, defeat, victory.
  void Update() override;
  /// Going to the background pauses the gameplay; coming back leaves it to the player.
  void OnApplicationPause(bool paused) override;

  void Serialize(Engine::FieldVisitor& v) override;

 private:
  bool _isGameplayPaused = false;
  GameplayStatus _gameStatus = GameplayStatus::WaitingForStart;
};

}  // namespace TheGame
