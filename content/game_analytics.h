#pragma once
/// What the level scene tells the analytics and social services: each attempt with its outcome,
/// the settings the player changes, and the achievements (first lift, each character unlocked,
/// each location finished).

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "TheGame/keys.h"
#include "engine/core/component.h"
#include "engine/core/object.h"

namespace TheGame {
class GameplayManager;
class Roller;
class Tapper;
}  // namespace TheGame

namespace Content {

/// Why a lift failed, as `lifter --stats` groups them.
inline constexpr const char* kFailedInTimingZone = "timing_zone";
inline constexpr const char* kFailedByTimeOut = "time_out";
inline constexpr const char* kFailedAtTapper = "tapper";

/// The achievement ids.
inline constexpr const char* kFirstLift = "first_lift";
[[nodiscard]] std::string CharacterUnlockedAchievement(TheGame::CharacterKeys character);
[[nodiscard]] std::string LocationFinishedAchievement(TheGame::AreaKeys location);

[[nodiscard]] const char* CharacterName(TheGame::CharacterKeys character);
[[nodiscard]] const char* LocationName(TheGame::AreaKeys location);

/// The barbell's weight in kilograms at a level (two plates on a 20 kg bar); nullopt when the
/// level or its plate is missing.
[[nodiscard]] std::optional<int> LiftedKilograms(TheGame::AreaKeys location, int level);

class LevelAnalytics : public Engine::Component {
 public:
  Engine::Ref<TheGame::GameplayManager> Gameplay;
  Engine::Ref<TheGame::Roller> TimingBar;
  Engine::Ref<TheGame::Tapper> TappingBar;

  /// Notes the level this scene was built for, and listens to the settings.
  void Awake() override;
  /// Listens to the road of the level.
  void Start() override;
  void OnDestroy() override;

 private:
  void LevelStarted();
  void PlayingStarted();
  void Finished(bool won);
  void Unlock(const std::string& achievement);

  TheGame::AreaKeys _location = TheGame::AreaKeys::Location1;
  int _level = 0;
  std::optional<int> _kilograms;
  std::array<float, 5> _progressAtStart{};
  bool _rollerRunning = false;
  std::optional<float> _playingSince;
  std::optional<float> _tapperSince;
  bool _finished = false;
  std::vector<std::function<void()>> _unsubscribe;
};

}  // namespace Content
