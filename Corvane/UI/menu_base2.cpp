/*
 * Takes menus through opening and closing and keeps a run-wide list of the open ones. A request
 * changes the state and the list at once, abandons any transition under way, then runs Opening or
 * Closing as a coroutine, or straight through when the object is inactive in the hierarchy.
 * `_run.transition` counts these transitions, so code that has just raised an event can tell
 * whether a listener started another. Scene loading takes the shorter path of ForceOpen and
 * ForceClose, without delay or played animation.
 */
#include "Corvane/UI/menu_base2.h"

#include <algorithm>
#include <stdexcept>

#include "Corvane/application_settings_base.h"
#include "Corvane/extension_methods.h"
#include "engine/core/application.h"
#include "engine/core/field_visitor.h"
#include "engine/core/log.h"
#include "engine/ui/event_system.h"

namespace Corvane::UI {
namespace {

/// Never destroyed: menus leave it from their destructors, which may run at exit.
std::vector<MenuBase2*>& OpenedList() {
  static auto* list = new std::vector<MenuBase2*>();
  return *list;
}

}  // namespace

// ---------------------------------------------------------------- the opened list

void MenuBase2::RegisterStartupHooks() {
  // Attached before a scene loads, so that the menus of the first scene get their initial state
  // too.
  Engine::Application::AddStartupHook(Engine::StartupStage::BeforeSceneLoad, [] {
    Engine::SceneManager::SceneLoaded().AddListener(&MenuBase2::OnSceneLoaded);
  });
}

const std::vector<MenuBase2*>& MenuBase2::OpenedMenus() { return OpenedList(); }

void MenuBase2::CloseAll() {
  const std::vector<MenuBase2*> open = OpenedList();  // the closes below leave the list
  for (MenuBase2* menu : open) {
    // A close may destroy another menu of the snapshot; its destructor took it off the list.
    const auto& now = OpenedList();
    if (std::find(now.begin(), now.end(), menu) != now.end()) menu->Close();
  }
}

void MenuBase2::OnSceneLoaded(Engine::Scene* scene, Engine::LoadSceneMode /*mode*/) {
  if (scene == nullptr) return;
  for (Engine::SceneObject* root : scene->GetRootObjects()) {
    for (MenuBase2* menu : root->GetComponentsInChildren<MenuBase2>(true)) {
      // A value other than these two leaves the menu as the scene has it.
      switch (menu->InitialState) {
        case MenuStates::Opened:
          // False keeps the menu's events silent: setting up a scene is not a request to open.
          menu->ForceOpen(false);
          break;
        case MenuStates::Closed:
          menu->ForceClose(false);
          break;
      }
    }
  }
}

// ---------------------------------------------------------------- requests

void MenuBase2::Open() { Open(NeedOpenAnimation); }

void MenuBase2::Open(bool animate) {
  // The state is Opened from the start of the transition, so a second request during the animation
  // does not restart it.
  if (_run.state == MenuStates::Opened) return;
  BeforeOpen(true);
  // A listener of OnBeforeOpen that closed the menu again has the last word.
  if (_run.state != MenuStates::Opened) return;
  // Must precede the hierarchy test below: a menu that was closed with Disable has its own object
  // off and would otherwise be taken for one under an inactive parent.
  GetSceneObject()->SetActive(true);
  // Stops a closing that is still waiting or animating, so it cannot complete and switch the menu
  // off after this opening.
  AbandonTransition();
  // Below an inactive parent nothing can wait or play: the menu opens at once.
  if (GetSceneObject()->ActiveInHierarchy())
    StartCoroutine(Opening(animate, OpenStartDelay, true));
  else if (BeginOpening(true))
    EndOpening(true);
}

void MenuBase2::Close() { Close(NeedCloseAnimation); }

void MenuBase2::Close(bool animate) {
  if (_run.state == MenuStates::Closed) return;
  BeforeClose(true);
  if (_run.state != MenuStates::Closed) return;
  // Likewise ends an unfinished opening, whose OnOpenCompleted is then not raised.
  AbandonTransition();
  if (GetSceneObject()->ActiveInHierarchy())
    StartCoroutine(Closing(animate, CloseStartDelay, true));
  else if (BeginClosing(true))
    EndClosing(true);
}

void MenuBase2::Switch() {
  // Decided by the requested state, not by the animation: a menu still opening is closed.
  if (_run.state == MenuStates::Opened)
    Close(NeedCloseAnimation);
  else
    Open(NeedOpenAnimation);
}

void MenuBase2::Switch(bool animate) {
  if (_run.state == MenuStates::Opened)
    Close(animate);
  else
    Open(animate);
}

void MenuBase2::DeselectAllSelectables() {
  if (Engine::EventSystem* events = Engine::EventSystem::Current())
    events->SetSelectedGameObject(nullptr);
}

// ---------------------------------------------------------------- transitions

Engine::Routine MenuBase2::Opening(bool animate, float delay, bool withEvents) {
  // With menu animations switched off in the settings the delay is dropped as well.
  if (delay > 0 && AnimMenus()) co_await Engine::WaitForSeconds(delay);
  // False when a listener of OnOpenStarted began another transition; this one must then leave the
  // animator alone.
  if (!BeginOpening(withEvents)) co_return;
  Engine::Animator* animator = MenuAnimator();
  if (animate && animator != nullptr && AnimMenus()) {
    // `OpenedAnimState` has to name a state that the first layer reaches after this trigger,
    // because completion is raised only once the layer is in it.
    animator->SetTrigger(OpenAnimTrigger);
    while (!FirstLayerIsIn(OpenedAnimState)) co_await Engine::NextFrame();
    OpenComplete(withEvents);
  } else {
    EndOpening(withEvents);
  }
}

Engine::Routine MenuBase2::Closing(bool animate, float delay, bool withEvents) {
  if (delay > 0 && AnimMenus()) co_await Engine::WaitForSeconds(delay);
  if (!BeginClosing(withEvents)) co_return;
  Engine::Animator* animator = MenuAnimator();
  if (animate && animator != nullptr && AnimMenus()) {
    animator->SetTrigger(CloseAnimTrigger);
    while (!FirstLayerIsIn(ClosedAnimState)) co_await Engine::NextFrame();
    // Last step of the coroutine, since it may disable or destroy the menu's own object.
    CloseComplete(withEvents);
  } else {
    EndClosing(withEvents);
  }
}

bool MenuBase2::BeginOpening(bool withEvents) {
  // If the count is 4 here and a listener calls Close, AbandonTransition makes it 5 and the
  // comparison below yields false.
  const uint64_t transition = _run.transition;
  // Clears a trigger left over from an abandoned transition, which could otherwise start the wrong
  // animation later.
  ResetTriggers();
  if (withEvents) OnOpenStarted.Invoke();
  // A listener may have reversed the menu: this transition is then no longer the menu's.
  return _run.transition == transition;
}

void MenuBase2::EndOpening(bool withEvents) {
  // Puts the animator in its final pose before listeners hear that the menu is open.
  PlayEndOf(OpenedAnimState);
  OpenComplete(withEvents);
}

bool MenuBase2::BeginClosing(bool withEvents) {
  const uint64_t transition = _run.transition;
  ResetTriggers();
  if (withEvents) OnCloseStarted.Invoke();
  return _run.transition == transition;
}

void MenuBase2::EndClosing(bool withEvents) {
  PlayEndOf(ClosedAnimState);
  CloseComplete(withEvents);
}

// Settles the menu as open within the call, with no coroutine started.
void MenuBase2::ForceOpen(bool withEvents) {
  BeforeOpen(withEvents);
  GetSceneObject()->SetActive(true);
  ResetTriggers();
  PlayEndOf(OpenedAnimState);
  OpenComplete(withEvents);
}

void MenuBase2::ForceClose(bool withEvents) {
  BeforeClose(withEvents);
  Engine::Animator* animator = MenuAnimator();
  // The animator is posed only while it can play; an inactive menu is just marked closed.
  if (animator != nullptr && animator->IsActiveAndEnabled()) {
    ResetTriggers();
    PlayEndOf(ClosedAnimState);
  }
  // `WhenClosed` applies here too: a menu that starts Closed with Disable is switched off on load.
  CloseComplete(withEvents);
}

void MenuBase2::BeforeOpen(bool withEvents) {
  if (withEvents) OnBeforeOpen.Invoke();
  _run.state = MenuStates::Opened;
  auto& list = OpenedList();
  // Keeps each menu on the list once, in the order of opening.
  if (std::find(list.begin(), list.end(), this) == list.end()) list.push_back(this);
}

void MenuBase2::BeforeClose(bool withEvents) {
  if (withEvents) OnBeforeClose.Invoke();
  _run.state = MenuStates::Closed;
  // Changes nothing when the menu is not listed, as when a scene's menu starts out closed.
  std::erase(OpenedList(), this);
}

void MenuBase2::OpenComplete(bool withEvents) {
  if (withEvents) OnOpenCompleted.Invoke();
}

void MenuBase2::CloseComplete(bool withEvents) {
  const uint64_t transition = _run.transition;
  if (withEvents) OnCloseCompleted.Invoke();
  // A listener that opened the menu again keeps it: it must not be switched off under it.
  if (_run.transition != transition) return;
  switch (WhenClosed) {
    case CloseAction::Disable:
      GetSceneObject()->SetActive(false);
      return;
    case CloseAction::Destroy:
      ExtensionMethods::DestroySceneObject(this);
      return;
    case CloseAction::DoNothing:
      return;
  }
  // Reached only when the field holds a number that none of the cases names.
  throw std::out_of_range("WhenClosed " + std::to_string(static_cast<int32_t>(WhenClosed)) +
                          " of menu \"" + Name() + "\" is no close action.");
}

void MenuBase2::AbandonTransition() {
  StopAllCoroutines();
  // Advancing the count reaches what stopping coroutines may not: code that is in the middle of
  // raising an event and compares the count afterwards.
  ++_run.transition;
}

// ---------------------------------------------------------------- animator

void MenuBase2::SetupAnimator() {
  if (_animator) return;
  _animator = GetComponent<Engine::Animator>();
  if (Engine::Animator* animator = _animator.Get()) {
    // Menus animate while the game is paused, and come back as they were left.
    animator->SetUpdateMode(Engine::AnimatorUpdateMode::UnscaledTime);
    animator->SetKeepStateOnDisable(true);
  }
}

Engine::Animator* MenuBase2::MenuAnimator() {
  // Looks the animator up on first use, so a menu can be opened or closed before its Awake has
  // run.
  if (!_animator) SetupAnimator();
  return _animator.Get();
}

void MenuBase2::ResetTriggers() {
  if (Engine::Animator* animator = MenuAnimator()) {
    animator->ResetTrigger(CloseAnimTrigger);
    animator->ResetTrigger(OpenAnimTrigger);
  }
}

void MenuBase2::PlayEndOf(const std::string& state) {
  // The last argument is normalized time: 1 is the end of the state, so its animation is not seen
  // playing.
  if (Engine::Animator* animator = MenuAnimator()) animator->Play(state, -1, 1.0f);
}

bool MenuBase2::FirstLayerIsIn(const std::string& state) {
  Engine::Animator* animator = MenuAnimator();
  // The layer count is tested first, so layer 0 is queried only if it exists.
  return animator != nullptr && animator->GetLayerCount() > 0 &&
         animator->GetCurrentAnimatorStateInfo(0).IsName(state);
}

bool MenuBase2::AnimMenus() { return ApplicationSettingsBase::Instance()->AnimMenus(); }

// ---------------------------------------------------------------- life

void MenuBase2::Reset() {
  // Forgets the held animator first, because SetupAnimator returns early while it has one.
  _animator = nullptr;
  SetupAnimator();
}

void MenuBase2::Awake() {
  SetupAnimator();
  // Only logged: without an animator the transitions take the direct branch and still raise their
  // events.
  if (!_animator)
    Engine::Log::Error("Menu \"" + Name() +
                       "\" has no Animator on its scene object; it opens and closes without "
                       "animation.");
}

void MenuBase2::OnDestroy() { std::erase(OpenedList(), this); }

// Repeats the removal for a menu destroyed without OnDestroy, as the list holds raw pointers; a
// second erase finds nothing.
MenuBase2::~MenuBase2() { std::erase(OpenedList(), this); }

// `_run` is not visited, so the current state and the transition count are not part of the
// serialized fields.
void MenuBase2::Serialize(Engine::FieldVisitor& v) {
  Engine::Field(v, "OnBeforeOpen", OnBeforeOpen);
  Engine::Field(v, "OnOpenStarted", OnOpenStarted);
  Engine::Field(v, "OnOpenCompleted", OnOpenCompleted);
  Engine::Field(v, "OnBeforeClose", OnBeforeClose);
  Engine::Field(v, "OnCloseStarted", OnCloseStarted);
  Engine::Field(v, "OnCloseCompleted", OnCloseCompleted);
  Engine::Field(v, "InitialState", InitialState);
  Engine::Field(v, "WhenClosed", WhenClosed);
  Engine::Field(v, "NeedOpenAnimation", NeedOpenAnimation);
  Engine::Field(v, "OpenStartDelay", OpenStartDelay);
  Engine::Field(v, "OpenAnimTrigger", OpenAnimTrigger);
  Engine::Field(v, "OpenedAnimState", OpenedAnimState);
  Engine::Field(v, "NeedCloseAnimation", NeedCloseAnimation);
  Engine::Field(v, "CloseStartDelay", CloseStartDelay);
  Engine::Field(v, "CloseAnimTrigger", CloseAnimTrigger);
  Engine::Field(v, "ClosedAnimState", ClosedAnimState);
  Engine::Field(v, "_animator", _animator);
}

}  // namespace Corvane::UI
