#pragma once
/// What the level's controls mean. The presses arrive as actions of the game's control asset
/// ("Lifter Controls"): its gameplay map (lift, pause) is read while the level plays, its menu
/// map (navigate, submit, back, pages) while one of the level's menus is open, so one press
/// never acts on a menu and on the game behind it.

#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/input/input_action.h"

namespace Corvane::UI {
class MenuBase2;
}
namespace Corvane::Inputs {
class AssetActionMapHandler;
}
namespace TheGame {
class GameplayManager;
}

namespace Content {

/// The name of the game's control asset in `content/data/`.
inline constexpr const char* kControlsAsset = "Lifter Controls";

class LevelControls : public Engine::Component {
 public:
  using Context = Engine::InputAction::CallbackContext;

  Engine::Ref<TheGame::GameplayManager> Gameplay;
  Engine::Ref<Corvane::UI::MenuBase2> StartScreen;
  Engine::Ref<Corvane::UI::MenuBase2> PauseScreen;
  /// The menus Back closes, the topmost last; while one is open the menu map is read.
  std::vector<Engine::Ref<Corvane::UI::MenuBase2>> Menus;
  Engine::Ref<Corvane::Inputs::AssetActionMapHandler> GameplayInput;
  Engine::Ref<Corvane::Inputs::AssetActionMapHandler> MenuInput;

  /// "Lift": a tap for the skill games; while the level waits and only the start screen is
  /// open, it starts the walk.
  void Lift(const Context& context);
  /// "Pause" and "Back": closes the topmost open menu of `Menus` (the pause screen resumes the
  /// game), or opens the pause screen when none is open. A menu still appearing is left to
  /// finish first.
  void Back(const Context& context);
  /// Any action's start: the player's `CurrentInputType` follows the device that drove it.
  void Follow(const Context& context);

  /// Listens to the menus' opening and closing (the fields are set after creation).
  void Start() override;
  void OnDestroy() override;
  void Serialize(Engine::FieldVisitor& v) override;

 private:
  void MenuOpening();
  void MenuClosed();

  std::vector<std::pair<Engine::Ref<Corvane::UI::MenuBase2>, Engine::Subscription>> _opening;
  std::vector<std::pair<Engine::Ref<Corvane::UI::MenuBase2>, Engine::Subscription>> _closed;
};

/// Whether `menu` is open and has finished appearing, so that it takes presses and keys.
[[nodiscard]] bool FullyShown(const Corvane::UI::MenuBase2& menu);

/// Wires `controls` to the asset's two maps through two handlers on its object: every action
/// starts `Follow`; Lift, Pause and Back call their members. Returns false, after logging,
/// when the asset or one of its maps is missing.
bool WireLevelControls(LevelControls& controls);

}  // namespace Content
