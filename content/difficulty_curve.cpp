/*
 * Carries per-level tuning from a loaded data asset into the objects that play the level. The
 * Serialize methods pass the nested locations, levels and numbers to a field visitor, Loaded finds
 * the asset, At picks one level's entry by value, and ApplyDifficulty writes that entry into the
 * two bars and, when given, the level manager. A missing entry is logged and replaced by default
 * tuning, so play can go on.
 */
#include "content/difficulty_curve.h"

#include <algorithm>
#include <string>

#include "TheGame/level_manager.h"
#include "TheGame/roller.h"
#include "TheGame/tapper.h"
#include "engine/assets/asset_database.h"
#include "engine/core/field_visitor.h"
#include "engine/core/log.h"
#include "engine/serialization/json_serializer.h"

namespace Content {

void LevelDifficulty::Serialize(Engine::FieldVisitor& v) {
  Engine::Field(v, "SweepSpeed", SweepSpeed);
  Engine::Field(v, "GoodZone", GoodZone);
  Engine::Field(v, "TimingSeconds", TimingSeconds);
  Engine::Field(v, "TapGain", TapGain);
  Engine::Field(v, "Drain", Drain);
  Engine::Field(v, "StartFill", StartFill);
  Engine::Field(v, "DrainDelay", DrainDelay);
  Engine::Field(v, "FollowSpeed", FollowSpeed);
  Engine::Field(v, "UnlockReward", UnlockReward);
}

void LocationDifficulty::Serialize(Engine::FieldVisitor& v) { Engine::Field(v, "Levels", Levels); }

void DifficultyCurve::Serialize(Engine::FieldVisitor& v) {
  Engine::Field(v, "Locations", Locations);
}

// Takes the first curve the database returns, so further ones are ignored. Callers must check for
// null before calling At.
const DifficultyCurve* DifficultyCurve::Loaded() {
  const auto all = Engine::AssetDatabase::FindAll<DifficultyCurve>();
  return all.empty() ? nullptr : all.front();
}

LevelDifficulty DifficultyCurve::At(TheGame::AreaKeys area, int32_t level) const {
  const auto index = static_cast<std::size_t>(area);
  // The sign of level is tested before its cast, since a negative number would turn into a huge
  // index. Both indices count from zero but are logged from one: area 0 with level 2 reads
  // "location 1, level 3".
  if (index < Locations.size() && level >= 0 &&
      static_cast<std::size_t>(level) < Locations[index].Levels.size())
    return Locations[index].Levels[static_cast<std::size_t>(level)];
  Engine::Log::Error("The difficulty curve has no entry for location " + std::to_string(index + 1) +
                     ", level " + std::to_string(level + 1) +
                     "; the level plays with the default tuning.");
  return {};
}

void ApplyDifficulty(const LevelDifficulty& tuning, TheGame::Roller& roller,
                     TheGame::Tapper& tapper, TheGame::LevelManager* levels) {
  roller.Speed = tuning.SweepSpeed;
  roller.FailingTimer.Duration = tuning.TimingSeconds;
  if (!roller.Zones.empty()) {
    // The zone is centred on 0.5: a GoodZone of 0.2 gives a half of 0.1 and the range 0.4 to 0.6.
    // Clamping keeps the range within 0 to 1. Only the first zone is changed.
    const float half = std::clamp(tuning.GoodZone, 0.0f, 1.0f) / 2;
    roller.Zones.front().Value = {0.5f - half, 0.5f + half};
  }
  tapper.SetSpeed(tuning.FollowSpeed);
  tapper.SetIncreaseAmount(tuning.TapGain);
  tapper.SetDecreaseAmount(tuning.Drain);
  tapper.DecreaseStartDelay = tuning.DrainDelay;
  // The start is the bar's private value, set as data is.
  const std::string start = std::to_string(tuning.StartFill);
  // Value and target get the same number, so the bar has no gap to close at the start.
  if (const auto error = Engine::JsonSerializer::FromJsonOverwrite(
          R"({"_value":)" + start + R"(,"TargetValue":)" + start + "}", tapper))
    Engine::Log::Error("The tapping bar's start could not be set: " + *error);
  if (levels != nullptr) levels->CharacterProgressionReword = tuning.UnlockReward;
}

}  // namespace Content
