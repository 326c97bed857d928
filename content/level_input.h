#pragma once
/// The level's own controls: a tap off the controls starts the walk, and Escape (a controller's
/// second or back button) goes back one screen.

#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace Corvane::UI {
class MenuBase2;
}
namespace TheGame {
class GameplayManager;
}

namespace Content {

/// While the level waits for its start and no screen but the start screen is open, a tap
/// (`TheGame::PlayerTapDown`: a press anywhere but on a control, or a tap key) starts the walk.
class TapToStart : public Engine::Component {
 public:
  Engine::Ref<TheGame::GameplayManager> Gameplay;
  Engine::Ref<Corvane::UI::MenuBase2> StartScreen;

  void Update() override;
};

/// Escape, a controller's second button or its back button: closes the topmost open menu of
/// `Menus` (the pause screen resumes the game), or opens the pause screen when none is open.
/// A menu that is still appearing is left to finish first.
class BackKey : public Engine::Component {
 public:
  Engine::Ref<TheGame::GameplayManager> Gameplay;
  /// The menus Escape closes, the topmost last. The pause screen closes by resuming.
  std::vector<Engine::Ref<Corvane::UI::MenuBase2>> Menus;
  Engine::Ref<Corvane::UI::MenuBase2> PauseScreen;

  void Update() override;
};

/// Whether `menu` is open and has finished appearing, so that it takes presses and keys.
[[nodiscard]] bool FullyShown(const Corvane::UI::MenuBase2& menu);

}  // namespace Content
