#pragma once
/// The level's screens, built as menus on one canvas scaled to the screen: the start screen,
/// the two skill bars, the victory and defeat screens, and the pause button and screen.

#include <optional>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace Corvane::UI {
class MenuBase2;
}
namespace Engine {
class Button;
}
namespace TheGame::UI {
class CharactersView;
}

namespace Content {

struct LevelSceneObjects;

/// The controls a bot or a test presses.
struct LevelUi {
  Corvane::UI::MenuBase2* startScreen = nullptr;
  Corvane::UI::MenuBase2* victoryScreen = nullptr;
  Corvane::UI::MenuBase2* defeatScreen = nullptr;
  /// Shown with the victory screen when the win unlocked a lifter or a place, or ended the game.
  Corvane::UI::MenuBase2* celebrationCard = nullptr;
  Corvane::UI::MenuBase2* pauseScreen = nullptr;
  /// Asks before the game quits.
  Corvane::UI::MenuBase2* quitScreen = nullptr;
  Engine::Button* nextButton = nullptr;
  Engine::Button* retryButton = nullptr;
  Engine::Button* pauseButton = nullptr;
  Engine::Button* resumeButton = nullptr;
  Engine::Button* quitButton = nullptr;
  Engine::Button* quitConfirmButton = nullptr;
  Engine::Button* stayButton = nullptr;
  Corvane::UI::MenuBase2* rosterScreen = nullptr;
  Engine::Button* rosterButton = nullptr;
  TheGame::UI::CharactersView* characters = nullptr;
  Engine::Button* previousPageButton = nullptr;
  Engine::Button* nextPageButton = nullptr;
  Engine::Button* chooseButton = nullptr;
  Engine::Button* rosterBackButton = nullptr;
  Corvane::UI::MenuBase2* settingsScreen = nullptr;
  Engine::Button* startSettingsButton = nullptr;
  Engine::Button* pauseSettingsButton = nullptr;
};

/// Keeps the roster's choose control in step with the page: pressable on an unlocked character that
/// is not worn yet, captioned "locked", "choose" or "chosen".
class RosterControls : public Engine::Component {
 public:
  Engine::Ref<TheGame::UI::CharactersView> Characters;
  Engine::Ref<Engine::Button> ChooseButton;

  void OnEnable() override;
  void Update() override;
  void Serialize(Engine::FieldVisitor& v) override;

 private:
  /// The choose control's state and caption for the page in view.
  void ShowChoice();
};

/// Builds the canvas and its menus, wired to the level's objects.
LevelUi BuildLevelUi(const LevelSceneObjects& level);

/// The screen point (pixels, origin bottom left) at the middle of `button` while it can be
/// pressed: on a menu that has fully appeared, active and interactable; nullopt otherwise.
[[nodiscard]] std::optional<Engine::Vector2> PressablePoint(const Engine::Button* button);

}  // namespace Content
