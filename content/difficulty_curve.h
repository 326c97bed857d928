#pragma once
/// How hard each level plays: the timing bar's sweep and good zone, the tapping bar's gain,
/// drain and start, and the unlock reward a win gives; authored per location and level in its
/// own data file, beside the game data.

#include <cstdint>
#include <vector>

#include "TheGame/keys.h"
#include "engine/assets/data_asset.h"

namespace TheGame {
class LevelManager;
class Roller;
class Tapper;
}  // namespace TheGame

namespace Content {

/// One level's tuning.
struct LevelDifficulty {
  /// Timing bar: bar lengths per second, and the width of the good zone round the middle.
  float SweepSpeed = 1.1f;
  float GoodZone = 0.2f;
  /// Seconds the timing bar waits for a tap before the lift fails.
  float TimingSeconds = 6;
  /// Tapping bar: added per tap, drained per second, the fill it starts at, the seconds before
  /// it drains, and how fast the bar follows the taps (fill per second).
  float TapGain = 0.07f;
  float Drain = 0.16f;
  float StartFill = 0.25f;
  float DrainDelay = 0.6f;
  float FollowSpeed = 0.45f;
  /// Unlock progress a win adds to the next locked character.
  float UnlockReward = 0.2f;

  /// Taps per second at which the gain just outweighs the drain.
  [[nodiscard]] float BreakEvenTapRate() const { return TapGain > 0 ? Drain / TapGain : 0; }

  void Serialize(Engine::FieldVisitor& v);
};

struct LocationDifficulty {
  std::vector<LevelDifficulty> Levels;
  void Serialize(Engine::FieldVisitor& v);
};

class DifficultyCurve : public Engine::DataAsset {
 public:
  /// In the order of the game data's locations and levels.
  std::vector<LocationDifficulty> Locations;

  /// The loaded curve, or nullptr when none is loaded.
  [[nodiscard]] static const DifficultyCurve* Loaded();
  /// The tuning of a level; the default tuning, with a logged error, when the curve has none.
  [[nodiscard]] LevelDifficulty At(TheGame::AreaKeys area, int32_t level) const;

  void Serialize(Engine::FieldVisitor& v) override;
};

/// Sets the bars and the level's reward to `tuning`.
void ApplyDifficulty(const LevelDifficulty& tuning, TheGame::Roller& roller,
                     TheGame::Tapper& tapper, TheGame::LevelManager* levels);

}  // namespace Content
