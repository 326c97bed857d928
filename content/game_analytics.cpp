/*
 * Turns one attempt at a level into analytics records, a log line and achievement unlocks. Awake
 * notes the location, level, weight and the characters' progress before the lift, and hooks the
 * settings events; Start hooks the gameplay, timing bar and tapper events. Their handlers leave
 * marks, a time or a flag, which Finished reads when victory or defeat arrives. The progress must
 * be noted before the win, because character achievements come from comparing it with the progress
 * afterwards. OnDestroy takes the settings listeners back.
 */
#include "content/game_analytics.h"

#include <cmath>

#include "Analytics/analytics_services.h"
#include "Corvane/localization.h"
#include "TheGame/application_settings.h"
#include "TheGame/game_data_library.h"
#include "TheGame/gameplay_manager.h"
#include "TheGame/persistent_data_storage.h"
#include "TheGame/roller.h"
#include "TheGame/tapper.h"
#include "content/weak_listener.h"
#include "content/weight_plate.h"
#include "engine/assets/object_template.h"
#include "engine/core/log.h"
#include "engine/core/time.h"

namespace Content {
namespace {

using Engine::Json;

// Indexed by the numeric value of the key, so the order must follow TheGame::CharacterKeys. The
// names also become part of the achievement ids, so renaming one changes its id.
constexpr std::array<const char*, 5> kCharacterNames{"Thinman", "Woman", "Blackman", "PotBelly",
                                                     "Strongman"};
// Indexed by the numeric value of TheGame::AreaKeys, and likewise part of the achievement ids.
constexpr std::array<const char*, 5> kLocationNames{"Location1", "Location2", "Location3",
                                                    "Location4", "Location5"};

/// Seconds to the millisecond: the file stays short and readable.
float Rounded(float seconds) { return std::round(seconds * 1000.0f) / 1000.0f; }

// Values other than the three named ones come out as "Undefined", so the record still gets a
// string.
const char* InputTypeName(Corvane::InputType type) {
  switch (type) {
    case Corvane::InputType::MouseAndKeyboard:
      return "MouseAndKeyboard";
    case Corvane::InputType::Controller:
      return "Controller";
    case Corvane::InputType::Touchscreen:
      return "Touchscreen";
    default:
      return "Undefined";
  }
}

// Taking Json on both sides lets numbers, switches and names share one record shape.
void RecordSetting(const char* name, const Json& from, const Json& to) {
  Analytics::Services::Analytics().Record("setting_changed",
                                          {{"setting", name}, {"from", from}, {"to", to}});
}

}  // namespace

// A negative key would turn into a huge index in the cast, so the single comparison covers both
// ends of the table.
const char* CharacterName(TheGame::CharacterKeys character) {
  const auto i = static_cast<std::size_t>(character);
  return i < kCharacterNames.size() ? kCharacterNames[i] : "Unknown";
}

const char* LocationName(TheGame::AreaKeys location) {
  const auto i = static_cast<std::size_t>(location);
  return i < kLocationNames.size() ? kLocationNames[i] : "Unknown";
}

std::string CharacterUnlockedAchievement(TheGame::CharacterKeys character) {
  return std::string("character_unlocked.") + CharacterName(character);
}

std::string LocationFinishedAchievement(TheGame::AreaKeys location) {
  return std::string("location_finished.") + LocationName(location);
}

// The level counts from 0. The range check has to come before the indexing, and a missing plate or
// a template without a WeightPlate ends in nullopt too.
std::optional<int> LiftedKilograms(TheGame::AreaKeys location, int level) {
  const TheGame::AreaDefinition area = (*TheGame::GameDataLibrary::Instance())[location];
  if (level < 0 || level >= static_cast<int>(area.Levels.size())) return std::nullopt;
  const auto* plate = area.Levels[level].WeightTemplate.Get();
  const auto* weight = plate ? plate->Root()->GetComponent<WeightPlate>() : nullptr;
  if (weight == nullptr) return std::nullopt;
  // A 60 kg plate gives 2 * 60 + 20 = 140. The cast drops any fraction.
  return static_cast<int>(2 * weight->Kilograms + 20);
}

void LevelAnalytics::Awake() {
  const auto* storage = TheGame::PersistentDataStorage::Instance();
  _location = storage->CurrentArea();
  _level = storage->CurrentLevel();
  _kilograms = LiftedKilograms(_location, _level);
  for (const auto& progress : storage->Progression) {
    // Keys beyond the array are skipped, and a character without an entry keeps the starting value
    // 0.
    const auto i = static_cast<std::size_t>(progress.Key);
    if (i < _progressAtStart.size()) _progressAtStart[i] = progress.Progress();
  }

  auto* settings = TheGame::ApplicationSettings::Instance();
  // Adds the listener and stores its removal as a plain closure, so events with different
  // signatures fit in one list. The event is captured by reference and therefore has to outlive
  // this component or its OnDestroy.
  const auto listen = [this](auto& event, auto listener) {
    const auto subscription = event.AddListener(std::move(listener));
    _unsubscribe.push_back([&event, subscription] { event.RemoveListener(subscription); });
  };
  // Serves any event that passes the old and new value as floats, so the sensitivities use it as
  // well as the volumes.
  const auto volume = [&](auto& event, const char* name) {
    listen(event, [name](float from, float to) { RecordSetting(name, from, to); });
  };
  volume(settings->OnMouseSensitivityChange, "MouseSensitivity");
  volume(settings->OnControllerSensitivityChange, "ControllerSensitivity");
  volume(settings->OnMasterVolumeChange, "MasterVolume");
  volume(settings->OnMusicVolumeChange, "MusicVolume");
  volume(settings->OnSfxVolumeChange, "SfxVolume");
  volume(settings->OnVoiceVolumeChange, "VoiceVolume");
  volume(settings->OnDemoPropertyChange, "DemoProperty");
  // The switches tell no values: the new one is read, the old one is its opposite.
  const auto toggle = [&](Engine::Event<>& event, const char* name, bool (*read)()) {
    // With ShowFps just switched on, the read gives true and the record says from false to true.
    // This relies on the event being raised after the new value is stored.
    listen(event, [name, read] {
      const bool to = read();
      RecordSetting(name, !to, to);
    });
  };
  toggle(settings->OnShowFpsChange, "ShowFps",
         [] { return TheGame::ApplicationSettings::Instance()->ShowFps(); });
  toggle(settings->OnAnimMenusChange, "AnimMenus",
         [] { return TheGame::ApplicationSettings::Instance()->AnimMenus(); });
  toggle(settings->OnPostProcessingChange, "PostProcessing",
         [] { return TheGame::ApplicationSettings::Instance()->PostProcessing(); });
  using Languages = Corvane::Localization::Languages;
  // Languages are recorded by name, so the records don't depend on the numbering of the enum.
  listen(settings->OnLanguageChange, [](Languages from, Languages to) {
    RecordSetting("Language", Corvane::Localization::LanguageName(from),
                  Corvane::Localization::LanguageName(to));
  });
  listen(settings->OnCurrentInputTypeChange, [](Corvane::InputType from, Corvane::InputType to) {
    RecordSetting("CurrentInputType", InputTypeName(from), InputTypeName(to));
  });
}

// Listeners left behind on settings that live on into the next level would record one change twice
// there, since that level's Awake adds its own set.
void LevelAnalytics::OnDestroy() {
  for (const auto& unsubscribe : _unsubscribe) unsubscribe();
  _unsubscribe.clear();
}

// The references are resolved here and must be set by now. The bars' handlers below do no
// reporting themselves; they leave the state from which Finished works out the cause and the
// durations.
void LevelAnalytics::Start() {
  TheGame::GameplayManager& gameplay = Gameplay.Required("LevelAnalytics.Gameplay");
  TheGame::Roller& roller = TimingBar.Required("LevelAnalytics.TimingBar");
  TheGame::Tapper& tapper = TappingBar.Required("LevelAnalytics.TappingBar");
  gameplay.OnStartWalking.AddListener(this, &LevelAnalytics::LevelStarted);
  gameplay.OnStartPlaying.AddListener(this, &LevelAnalytics::PlayingStarted);
  gameplay.OnVictory.AddListener(
      WhileAlive([](LevelAnalytics& self) { self.Finished(true); }, this));
  gameplay.OnDefeat.AddListener(
      WhileAlive([](LevelAnalytics& self) { self.Finished(false); }, this));
  roller.OnStarted.AddListener(
      WhileAlive([](LevelAnalytics& self) { self._rollerRunning = true; }, this));
  roller.OnStopped.AddListener(
      WhileAlive([](LevelAnalytics& self) { self._rollerRunning = false; }, this));
  // Besides giving the start time, a set value tells Finished that the lift got as far as the
  // tapper.
  tapper.OnStarted.AddListener(
      WhileAlive([](LevelAnalytics& self) { self._tapperSince = Engine::Time::Scaled(); }, this));
}

// An unknown weight is left out of this record, whereas Finished writes it as null.
void LevelAnalytics::LevelStarted() {
  Json fields = {{"location", LocationName(_location)}, {"level", _level}};
  if (_kilograms) fields["weight"] = *_kilograms;
  Analytics::Services::Analytics().Record("level_start", fields);
}

// Read from the same clock as in Finished, so the two times can be subtracted.
void LevelAnalytics::PlayingStarted() { _playingSince = Engine::Time::Scaled(); }

void LevelAnalytics::Finished(bool won) {
  if (_finished) return;  // one outcome per attempt
  _finished = true;
  // One reading serves both durations. With playing since 10.0, the tapper since 14.5 and now at
  // 17.25, the record gets lift_seconds 7.25 and tapper_seconds 2.75. In the cause below the
  // tapper is tested first, so it wins even when the bar still counts as running.
  const float now = Engine::Time::Scaled();
  // The wiring sets the defeat before it stops a timed-out bar, so a running bar means time-out.
  const char* cause = _tapperSince     ? kFailedAtTapper
                      : _rollerRunning ? kFailedByTimeOut
                                       : kFailedInTimingZone;
  Json fields = {{"location", LocationName(_location)}, {"level", _level}};
  // Values that were never reached or found are written as null, so the outcome records keep the
  // same fields.
  fields["weight"] = _kilograms ? Json(*_kilograms) : Json(nullptr);
  fields["roller"] = Rounded(TimingBar ? TimingBar->Value() : 0.0f);
  fields["tapper_seconds"] = _tapperSince ? Json(Rounded(now - *_tapperSince)) : Json(nullptr);
  fields["lift_seconds"] = _playingSince ? Json(Rounded(now - *_playingSince)) : Json(nullptr);
  // The cause is worked out for a win as well, but means something only for a loss.
  if (!won) fields["cause"] = cause;
  Analytics::Services::Analytics().Record(won ? "level_won" : "level_lost", fields);

  // The log counts levels from 1 for the reader, while the records keep the index from 0: _level 0
  // is logged as level 1.
  std::string line = std::string(won ? "Level won: " : "Level lost (") + (won ? "" : cause) +
                     (won ? "" : "): ") + LocationName(_location) + " level " +
                     std::to_string(_level + 1);
  if (_kilograms) line += ", " + std::to_string(*_kilograms) + " kg";
  Engine::Log::Info(line);

  if (!won) return;
  Unlock(kFirstLift);
  const auto* storage = TheGame::PersistentDataStorage::Instance();
  // A character counts as unlocked by this win when its progress was below 1 in Awake and is at
  // least 1 now. One that started at 1 is passed over. The comparison needs the progression to be
  // updated before the victory listener runs.
  for (const auto& progress : storage->Progression) {
    const auto i = static_cast<std::size_t>(progress.Key);
    if (i < _progressAtStart.size() && _progressAtStart[i] < 1.0f && progress.Progress() >= 1.0f)
      Unlock(CharacterUnlockedAchievement(progress.Key));
  }
  const TheGame::AreaDefinition area = (*TheGame::GameDataLibrary::Instance())[_location];
  // The last index stands for the whole location: with 10 levels, winning at _level 9 unlocks it.
  // Whether the earlier levels were won is not looked at.
  if (_level == static_cast<int>(area.Levels.size()) - 1)
    Unlock(LocationFinishedAchievement(_location));
}

// The record follows the service's answer, so an unlock it answers with false leaves no record.
void LevelAnalytics::Unlock(const std::string& achievement) {
  if (Analytics::Services::Social().UnlockAchievement(achievement))
    Analytics::Services::Analytics().Record("achievement", {{"id", achievement}});
}

}  // namespace Content
