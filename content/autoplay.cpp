#include "content/autoplay.h"

#include "TheGame/gameplay_manager.h"
#include "TheGame/roller.h"
#include "TheGame/tapper.h"
#include "content/weak_listener.h"
#include "engine/core/time.h"
#include "engine/input/input_events.h"

namespace Content {
namespace {

using Status = TheGame::GameplayManager::GameplayStatus;

/// A person looks at the start screen for a moment before tapping.
constexpr float kStartDelay = 0.8f;
/// Seconds between taps on the tapping bar: fast enough to win, too slow to keep it up.
constexpr float kWinningTapInterval = 0.1f;
constexpr float kLosingTapInterval = 0.7f;
/// The result screens animate in before their buttons are pressed.
constexpr float kContinueDelay = 2.5f;
/// How often a mixed run wins.
constexpr double kMixedWinChance = 0.7;

}  // namespace

void AutoPlayer::Start() {
  _random.seed(Seed);
  TheGame::Roller& roller = TimingBar.Required("AutoPlayer.TimingBar");
  // The bars may outlive a bot removed from the scene; it must not be called then.
  roller.OnStarted.AddListener(
      WhileAlive([](AutoPlayer& bot) { bot._timingBarRunning = true; }, this));
  roller.OnStopped.AddListener(
      WhileAlive([](AutoPlayer& bot) { bot._timingBarRunning = false; }, this));
  TheGame::Tapper& tapper = TappingBar.Required("AutoPlayer.TappingBar");
  tapper.OnStarted.AddListener(
      WhileAlive([](AutoPlayer& bot) { bot._tappingBarRunning = true; }, this));
  tapper.OnSuccess.AddListener(
      WhileAlive([](AutoPlayer& bot) { bot._tappingBarRunning = false; }, this));
  tapper.OnFail.AddListener(
      WhileAlive([](AutoPlayer& bot) { bot._tappingBarRunning = false; }, this));
}

bool AutoPlayer::WantsToWin() {
  if (!_winThisLevel) {
    switch (Mode) {
      case AutoplayMode::Lose:
        _winThisLevel = false;
        break;
      case AutoplayMode::Mixed:
        // From the generator's bits, not a library distribution, so a seed repeats anywhere.
        _winThisLevel = static_cast<double>(_random() >> 8) / 16777216.0 < kMixedWinChance;
        break;
      default:
        _winThisLevel = true;
    }
  }
  return *_winThisLevel;
}

void AutoPlayer::Tap(Engine::Vector2 at) {
  Engine::InputEvents::MouseMove(at);
  Engine::InputEvents::MouseButtonDown(0);
  _pointerDown = true;
  _sinceTap = 0;
}

void AutoPlayer::Update() {
  if (Mode == AutoplayMode::Off) return;
  // A tap is a press in one frame and a release in the next, as a finger gives.
  if (_pointerDown) {
    Engine::InputEvents::MouseButtonUp(0);
    _pointerDown = false;
    return;
  }
  const float delta = Engine::Time::Delta();
  _sinceTap += delta;
  const TheGame::GameplayManager& gameplay = Gameplay.Required("AutoPlayer.Gameplay");
  switch (gameplay.GameStatus()) {
    case Status::WaitingForStart:
      _waited += delta;
      if (_waited >= kStartDelay) Tap(TapPoint);
      return;
    case Status::Playing:
      _waited = 0;
      if (_timingBarRunning) {
        const float v = TimingBar->Value();
        const bool hit = WantsToWin() ? (v >= 0.46f && v <= 0.54f) : (v <= 0.12f || v >= 0.88f);
        if (hit) Tap(TapPoint);
      } else if (_tappingBarRunning &&
                 _sinceTap >= (WantsToWin() ? kWinningTapInterval : kLosingTapInterval)) {
        Tap(TapPoint);
      }
      return;
    case Status::Victory:
    case Status::Defeat:
      _waited += delta;
      if (_waited < kContinueDelay || !ContinueControl) return;
      if (const auto at = ContinueControl()) {
        Tap(*at);
        _waited = 0;
      }
      return;
    default:
      return;
  }
}

}  // namespace Content
