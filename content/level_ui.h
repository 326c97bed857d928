#pragma once
/// The level's screens, built as menus on one canvas scaled to the screen: the start screen,
/// the two skill bars, the victory and defeat screens, and the pause button and screen.

#include <optional>
#include <string>

#include "Corvane/UI/text_typer.h"
#include "engine/ui/event_data.h"

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace Corvane::UI {
class AnimatedIntCountDrawer;
class MenuBase2;
}  // namespace Corvane::UI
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
  /// The round control on the start screen that starts the walk; it takes presses only inside
  /// its circle.
  Engine::Button* startButton = nullptr;
  /// The coach's tip typed on the start screen.
  Corvane::UI::TextTyperPlain* coachTip = nullptr;
  /// Counts the lifted kilograms up on the victory screen.
  Corvane::UI::AnimatedIntCountDrawer* liftedCount = nullptr;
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

/// Places its UI element one way on a wide screen and another on an upright one, and again
/// whenever the screen changes shape (a window resized, a phone turned).
class PlacedByScreenShape : public Engine::Component {
 public:
  struct Placement {
    Engine::Vector2 AnchorMin{0.5f, 0.5f};
    Engine::Vector2 AnchorMax{0.5f, 0.5f};
    Engine::Vector2 Position;
    Engine::Vector2 Size{100, 100};
    void Serialize(Engine::FieldVisitor& v);
  };
  Placement Wide;
  Placement Upright;
  /// The width over height from which the screen counts as wide.
  float WideFrom = 1.2f;

  void OnEnable() override;
  void LateUpdate() override;
  void Serialize(Engine::FieldVisitor& v) override;

 private:
  int _placedWide = -1;  // -1 until placed, then whether the wide placement stands
};

/// Shrinks a fixed-width element, keeping its proportions, on a screen narrower than it and a
/// margin each side, as a tall phone is.
class FitsScreenWidth : public Engine::Component {
 public:
  float Margin = 12;

  void LateUpdate() override;
  void Serialize(Engine::FieldVisitor& v) override;
};

/// Keeps a 2D collider's shape the size of its UI element as the canvas scales with the screen:
/// shapes are made at their scale when enabled, and a canvas scales after that.
class ShapeFollowsCanvasScale : public Engine::Component {
 public:
  void LateUpdate() override;

 private:
  float _scale = 0;
};

/// A press on its object finishes the typer's text at once.
class TapToFinishTyping : public Engine::Component, public Engine::IPointerDownHandler {
 public:
  Engine::Ref<Corvane::UI::TextTyperPlain> Typer;

  void OnPointerDown(Engine::PointerEventData& eventData) override;
  void Serialize(Engine::FieldVisitor& v) override;
};

/// The coach's tip for the level being played: the game's texts named "coach.N", one per level
/// in turn through the whole game, so the next level brings the next tip.
[[nodiscard]] std::string CoachTipKey();

/// Builds the canvas and its menus, wired to the level's objects.
LevelUi BuildLevelUi(const LevelSceneObjects& level);

/// The screen point (pixels, origin bottom left) at the middle of `button` while it can be
/// pressed: on a menu that has fully appeared, active and interactable; nullopt otherwise.
[[nodiscard]] std::optional<Engine::Vector2> PressablePoint(const Engine::Button* button);

}  // namespace Content
