#pragma once
/// What the level's controls mean. The presses arrive as actions of the game's control asset
/// ("Lifter Controls"): its gameplay map (lift, pause) and its menu map (navigate, submit, back,
/// pages), each read through an action-map handler. Who hears them is decided by handler
/// groups: one for the game and one per screen, switched as the screens open and close, so one
/// press never acts on a screen and on the game behind it, nor on two screens.

#include <string>
#include <vector>

#include "Corvane/Inputs/input_handler_base.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/input/input_action.h"

namespace Corvane::UI {
class MenuBase2;
}
namespace Corvane::Inputs {
class AssetActionMapHandler;
class InputHandlersGroup;
}  // namespace Corvane::Inputs
namespace Engine {
class Selectable;
}
namespace TheGame {
class GameplayManager;
}

namespace Content {

/// The name of the game's control asset in `content/data/`.
inline constexpr const char* kControlsAsset = "Lifter Controls";

using ActionContext = Engine::InputAction::CallbackContext;

/// A handler that hears actions of one action-map handler while its group is active. A press in
/// the frame the handler was switched on belongs to whoever switched it on.
class ActionListener : public Corvane::Inputs::InputHandlerBase {
 public:
  Engine::Ref<Corvane::Inputs::AssetActionMapHandler> Actions;

  void OnEnable() override;
  void OnDisable() override;
  void Serialize(Engine::FieldVisitor& v) override;

 protected:
  /// The performed phase of the action `name`, heard while enabled.
  virtual void Performed(const std::string& name, const ActionContext& context) = 0;
  /// The canceled phase of the action `name`.
  virtual void Canceled(const std::string& name, const ActionContext& context);
  void UpdateInput() override {}

 private:
  void Hear(const ActionContext& context);
  void HearCanceled(const ActionContext& context);

  int64_t _enabledFrame = -1;
  std::vector<Engine::Subscription> _heard;
};

/// The game's own presses while no screen is up: "Lift" taps the skill games, "Pause" pauses.
class GameplayInput : public ActionListener {
 public:
  Engine::Ref<TheGame::GameplayManager> Gameplay;

  void Serialize(Engine::FieldVisitor& v) override;

 protected:
  void Performed(const std::string& name, const ActionContext& context) override;
};

/// One screen's presses while its group is active. "Navigate" moves the UI selection (held, it
/// repeats), "Submit" presses the selected control, "Back" leaves the screen, the pages turn a
/// list. A pointer's submit is the UI's own (it presses what it lands on).
class MenuInput : public ActionListener {
 public:
  Engine::Ref<Corvane::UI::MenuBase2> Screen;
  /// Selected by the first navigation on this screen.
  Engine::Ref<Engine::Selectable> FirstSelected;
  /// Left and right turn the pages (a list of pages side by side) instead of moving the
  /// selection.
  bool DirectionsTurnPages = false;
  /// What "Back" does here; with no listener, Back is ignored.
  Engine::Event<> OnBack;
  /// What "Submit" does while nothing is selected (a pointer's too).
  Engine::Event<Engine::InputDeviceKind> OnSubmitWithoutSelection;
  Engine::Event<> OnNextPage;
  Engine::Event<> OnPreviousPage;

  /// The screen begins to appear, and has appeared: until then its presses are not taken.
  void Appearing() { _appearing = true; }
  void Appeared() { _appearing = false; }
  /// Whether the screen is open, has appeared, and takes presses.
  [[nodiscard]] bool Shown() const;

  void OnEnable() override;
  void OnDisable() override;
  void Serialize(Engine::FieldVisitor& v) override;

 protected:
  void Performed(const std::string& name, const ActionContext& context) override;
  void Canceled(const std::string& name, const ActionContext& context) override;
  void UpdateInput() override;

 private:
  enum class Kind : int32_t { Other = 0, Navigate, Submit, Back, NextPage, PreviousPage };
  struct Pending {
    Kind kind;
    Engine::InputDeviceKind device;
    Engine::Vector2 vector;
  };
  void Act(Kind kind, Engine::InputDeviceKind device, Engine::Vector2 vector);

  std::vector<Pending> _pending;
  Engine::Vector2 _steer;
  int _pageSide = 0;
  bool _appearing = false;
};

class LevelControls : public Engine::Component {
 public:
  Engine::Ref<TheGame::GameplayManager> Gameplay;
  Engine::Ref<Corvane::UI::MenuBase2> StartScreen;
  Engine::Ref<Corvane::Inputs::AssetActionMapHandler> GameplayActions;
  Engine::Ref<Corvane::Inputs::AssetActionMapHandler> MenuActions;
  /// The game's group, active while no screen is.
  Engine::Ref<Corvane::Inputs::InputHandlersGroup> GameplayGroup;
  /// The start screen's input, whose group goes above the game's at the start.
  Engine::Ref<MenuInput> StartInput;

  /// Starts the walk: a tap (or submit) on the start screen that no control took.
  void StartWalk(Engine::InputDeviceKind device);
  /// Any action's start: the player's `CurrentInputType` follows the device that drove it.
  void Follow(const ActionContext& context);

  /// Makes the game's group the active one, and the start screen's above it when it is open.
  void Start() override;
  void OnDestroy() override;
  void Serialize(Engine::FieldVisitor& v) override;
};

/// Whether `menu` is open and has finished appearing, so that it takes presses and keys.
[[nodiscard]] bool FullyShown(const Corvane::UI::MenuBase2& menu);

/// Wires `controls` to the asset's two maps through two handlers on its object, and makes the
/// game's handler group with its `GameplayInput`. Returns false, after logging, when the asset
/// or one of its maps is missing.
bool WireLevelControls(LevelControls& controls);

/// A handler group for `menu` with its `MenuInput`, on an object of its own: activated
/// when the menu begins to open, and handing back to the group below when it begins to close.
/// Returns the input to wire its Back and pages, or nullptr when the controls are not wired.
MenuInput* AddScreenInput(LevelControls& controls, Corvane::UI::MenuBase2& menu,
                          Engine::Selectable* firstSelected);

/// The input of `menu`'s screen made by `AddScreenInput`, or nullptr.
[[nodiscard]] MenuInput* ScreenInput(const Corvane::UI::MenuBase2& menu);

}  // namespace Content
