#pragma once
/// A bot that plays the level through the same input path as a person: it taps to start, taps
/// the timing bar in its best zone (or at an edge, to lose), taps the tapping bar fast enough to
/// win (or too slowly), and presses the button that leads on.

#include <cstdint>
#include <functional>
#include <optional>
#include <random>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace TheGame {
class GameplayManager;
class Roller;
class Tapper;
}  // namespace TheGame

namespace Content {

enum class AutoplayMode : int32_t { Off = 0, Win = 1, Lose = 2, Mixed = 3 };

class AutoPlayer : public Engine::Component {
 public:
  AutoplayMode Mode = AutoplayMode::Win;
  /// Seeds the choice between winning and losing in `Mixed` mode.
  uint32_t Seed = 1;
  Engine::Ref<TheGame::GameplayManager> Gameplay;
  Engine::Ref<TheGame::Roller> TimingBar;
  Engine::Ref<TheGame::Tapper> TappingBar;
  /// Where on the screen (pixels, origin bottom left) the control that leads on after a won or
  /// lost level is, once it can be pressed; nullopt while there is none.
  std::function<std::optional<Engine::Vector2>()> ContinueControl;
  /// Where to tap when the tap is not aimed at a control.
  Engine::Vector2 TapPoint{0, 0};

  void Start() override;
  void Update() override;

 private:
  void Tap(Engine::Vector2 at);
  [[nodiscard]] bool WantsToWin();

  std::mt19937 _random;
  std::optional<bool> _winThisLevel;
  bool _pointerDown = false;
  bool _timingBarRunning = false;
  bool _tappingBarRunning = false;
  float _waited = 0;
  float _sinceTap = 0;
};

}  // namespace Content
