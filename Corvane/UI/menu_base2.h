#pragma once
/// `MenuBase2`: a screen, panel or pop-up with a logical open/closed state and an animated
/// transition played by the animator on its scene object.

#include <cstdint>
#include <string>
#include <vector>

#include "Corvane/UI/menu_methods.h"
#include "engine/animation/animator.h"
#include "engine/core/component.h"
#include "engine/core/coroutine.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/scene.h"

namespace Corvane::UI {

/// The state flips the moment an open or close is accepted; the visible transition follows as
/// a deferred routine: the start delay (scaled time), the animator trigger, then a wait until the
/// animator's first layer plays the end state. The `AnimMenus` setting switches every delay and
/// animation off at once. A new open or close abandons the transition under way, without its
/// completion steps.
///
/// When a scene loads, each of its menus is snapped into its `InitialState` without animation
/// and without events (register the hook with `RegisterStartupHooks`). A menu made outside a
/// scene load starts `Closed`.
class MenuBase2 : public Engine::Component, public IMenuMethods {
 public:
  enum class MenuStates : int32_t { Closed = 0, Opened = 1 };
  /// What happens to the menu's scene object when a close completes.
  enum class CloseAction : int32_t { Disable = 0, Destroy = 1, DoNothing = 2 };

  Engine::Event<> OnBeforeOpen;      ///< first, when an open is accepted
  Engine::Event<> OnOpenStarted;     ///< when the opening starts, after the start delay
  Engine::Event<> OnOpenCompleted;   ///< when the menu is fully open
  Engine::Event<> OnBeforeClose;     ///< first, when a close is accepted
  Engine::Event<> OnCloseStarted;    ///< when the closing starts, after the start delay
  Engine::Event<> OnCloseCompleted;  ///< when fully closed, before the `WhenClosed` action

  MenuStates InitialState = MenuStates::Closed;  ///< forced on the menu when its scene loads
  CloseAction WhenClosed = CloseAction::Disable;
  bool NeedOpenAnimation = true;  ///< the `animate` of `Open()` and `Switch()`
  float OpenStartDelay = 0;       ///< seconds of scaled time before the opening starts
  std::string OpenAnimTrigger = "Open";
  std::string OpenedAnimState = "Opened";  ///< the state in which the menu counts as open
  bool NeedCloseAnimation = true;          ///< the `animate` of `Close()` and `Switch()`
  float CloseStartDelay = 0;
  std::string CloseAnimTrigger = "Close";
  std::string ClosedAnimState = "Closed";

  /// Adds the start-up hook that, before the first scene, subscribes the reset of every menu
  /// to each scene load of the run. Call once per program, before the start-up hooks run.
  static void RegisterStartupHooks();

  /// The open menus, oldest opened first; a live view (copy it before closing menus from a walk).
  [[nodiscard]] static const std::vector<MenuBase2*>& OpenedMenus();
  /// Closes every menu open at the call, each by its own `Close()`, oldest opened first.
  static void CloseAll();

  [[nodiscard]] MenuStates CurrentState() const { return _run.state; }

  void Open() override;
  /// Does nothing on an open menu. Otherwise: `OnBeforeOpen`, the state becomes `Opened`, the
  /// object is activated, the transition under way is abandoned and the opening starts (at
  /// once, up to its first wait). Below an inactive parent it opens at once, without waiting.
  void Open(bool animate) override;
  void Close() override;
  /// Does nothing on a closed menu. Otherwise: `OnBeforeClose`, the state becomes `Closed`, the
  /// transition under way is abandoned and the closing starts. The object is not activated; an
  /// object inactive in the hierarchy closes at once.
  void Close(bool animate) override;
  void Switch() override;
  void Switch(bool animate) override;

  /// Clears the current UI event system's selection, if there is an event system.
  void DeselectAllSelectables();

  /// Takes the animator of the same object and sets it to unscaled time, keeping its state.
  void Reset() override;
  void Awake() override;
  void OnDestroy() override;
  ~MenuBase2() override;
  void Serialize(Engine::FieldVisitor& v) override;

 protected:
  /// Snaps open at once: state, activation, the animator at the end of `OpenedAnimState`, then
  /// `OnOpenCompleted` when `withEvents`. The transition under way is not stopped.
  void ForceOpen(bool withEvents);
  /// Snaps closed at once: state, the animator (only if active and enabled) at the end of
  /// `ClosedAnimState`, then the close completion with its `WhenClosed` action.
  void ForceClose(bool withEvents);
  /// The opening routine; created, not started.
  [[nodiscard]] Engine::Routine Opening(bool animate, float delay, bool withEvents);
  /// The closing routine; created, not started.
  [[nodiscard]] Engine::Routine Closing(bool animate, float delay, bool withEvents);

  void SetCurrentState(MenuStates state) { _run.state = state; }

 private:
  /// Run-time state that a copy of the menu does not take over: a copy starts closed.
  struct RunState {
    MenuStates state = MenuStates::Closed;
    /// Bumped whenever a transition is abandoned, so a routine can tell it was overtaken.
    uint64_t transition = 0;
    RunState() = default;
    RunState(const RunState&) {}
    RunState& operator=(const RunState&) { return *this; }
  };

  static void OnSceneLoaded(Engine::Scene* scene, Engine::LoadSceneMode mode);

  /// The first steps of a transition after its delay: triggers reset, the started event. False
  /// when a listener of that event overtook the transition.
  bool BeginOpening(bool withEvents);
  /// The last steps of a transition without animation: the end state and the completion.
  void EndOpening(bool withEvents);
  bool BeginClosing(bool withEvents);
  void EndClosing(bool withEvents);
  void BeforeOpen(bool withEvents);
  void BeforeClose(bool withEvents);
  void OpenComplete(bool withEvents);
  void CloseComplete(bool withEvents);
  void SetupAnimator();
  /// The animator, set up on first use; nullptr when the object has none.
  [[nodiscard]] Engine::Animator* MenuAnimator();
  /// Stops the transition under way.
  void AbandonTransition();
  void ResetTriggers();
  void PlayEndOf(const std::string& state);
  [[nodiscard]] bool FirstLayerIsIn(const std::string& state);
  [[nodiscard]] static bool AnimMenus();

  /// The animator of the menu's own object. `HideInInspectorIfNotDebugAttribute`
  Engine::Ref<Engine::Animator> _animator;
  RunState _run;
};

}  // namespace Corvane::UI
