/*
 * Turns the actions of the control asset into game and menu behaviour. WireLevelControls makes one
 * handler per action map, and each ActionListener subscribes to one of them while it is enabled.
 * GameplayInput acts on a press at once, whereas MenuInput queues it and acts in UpdateInput,
 * where it also steers the UI selection. AddScreenInput ties a screen's handler group to the
 * menu's opening and closing, and LevelControls::Start clears the group stack and activates the
 * first groups. WireLevelControls has to succeed before AddScreenInput, which returns nullptr
 * without the menu handler.
 */
#include "content/level_controls.h"

#include <string>

#include "Corvane/Inputs/asset_action_map_handler.h"
#include "Corvane/Inputs/input_handlers_group.h"
#include "Corvane/UI/menu_base2.h"
#include "Corvane/application_settings_base.h"
#include "TheGame/gameplay_manager.h"
#include "TheGame/player_tap.h"
#include "engine/assets/asset_database.h"
#include "engine/core/field_visitor.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/event_system.h"
#include "engine/ui/selectable.h"

namespace Content {
namespace {
using Status = TheGame::GameplayManager::GameplayStatus;
using Menu = Corvane::UI::MenuBase2;
using Corvane::InputType;
using Corvane::Inputs::AssetActionMapHandler;
using Corvane::Inputs::InputHandlersGroup;

InputType TypeOf(Engine::InputDeviceKind device) {
  switch (device) {
    case Engine::InputDeviceKind::Keyboard:
    case Engine::InputDeviceKind::Mouse:
      return InputType::MouseAndKeyboard;
    case Engine::InputDeviceKind::Controller:
      return InputType::Controller;
    case Engine::InputDeviceKind::Touchscreen:
      return InputType::Touchscreen;
    case Engine::InputDeviceKind::None:
      break;
  }
  // Follow ignores Undefined, so a context without a device leaves the player's current input type
  // as it was.
  return InputType::Undefined;
}

bool IsPointer(Engine::InputDeviceKind device) {
  return device == Engine::InputDeviceKind::Mouse || device == Engine::InputDeviceKind::Touchscreen;
}

/// Both maps stay enabled for the whole level: the groups decide whose handler hears them.
AssetActionMapHandler* MakeHandler(LevelControls& controls, Engine::InputActionAsset& asset,
                                   const char* map) {
  auto* handler = controls.GetSceneObject()->AddComponent<AssetActionMapHandler>();
  handler->SetActions(&asset);
  handler->SetActionMapName(map);
  // The asset and the map name must be set before this call, and the event lists must exist before
  // the loop below adds its listeners.
  handler->OnValidate();  // the event lists follow the map, as authoring leaves them
  if (handler->ActionMap() == nullptr) return nullptr;
  // Follow hears the started phase straight from the handler, not through a group, so the device
  // is tracked whichever screen is up.
  for (auto& entry : handler->ActionStartedEvents)
    entry.Event.AddListener(&controls, &LevelControls::Follow);
  return handler;
}

/// Puts `handler` in `group` at once (the handler was made after its own creation step).
template <class Handler>
Handler* AddToGroup(InputHandlersGroup& group) {
  auto* handler = group.GetSceneObject()->AddComponent<Handler>();
  handler->HandlersGroup = &group;
  group.RegisterHandler(handler);
  return handler;
}

}  // namespace

bool FullyShown(const Menu& menu) {
  if (menu.CurrentState() != Menu::MenuStates::Opened || !menu.IsActiveAndEnabled()) return false;
  // The level's screens open their canvas group to input once they have finished appearing.
  const auto* group = menu.GetComponent<Engine::CanvasGroup>();
  // A menu without a canvas group counts as shown as soon as it is opened and active.
  return group == nullptr || group->Interactable();
}

// ---------------------------------------------------------------- ActionListener

void ActionListener::OnEnable() {
  _enabledFrame = Engine::Time::FrameCount();
  AssetActionMapHandler* actions = Actions.Get();
  // AddToGroup creates the component before its caller sets Actions, so an enable that early
  // subscribes to nothing.
  if (actions == nullptr) return;
  for (auto& entry : actions->ActionPerformedEvents)
    _heard.push_back(entry.Event.AddListener(this, &ActionListener::Hear));
  for (auto& entry : actions->ActionCanceledEvents)
    _heard.push_back(entry.Event.AddListener(this, &ActionListener::HearCanceled));
}

void ActionListener::OnDisable() {
  // A stored subscription does not say which event gave it out, so each one is offered to every
  // event of the handler. This relies on an event ignoring subscriptions that are not its own.
  AssetActionMapHandler* actions = Actions.Get();
  if (actions != nullptr) {
    for (auto& entry : actions->ActionPerformedEvents)
      for (const Engine::Subscription& s : _heard) entry.Event.RemoveListener(s);
    for (auto& entry : actions->ActionCanceledEvents)
      for (const Engine::Subscription& s : _heard) entry.Event.RemoveListener(s);
  }
  // Cleared even when the handler is gone, so the next enable starts with an empty list.
  _heard.clear();
}

void ActionListener::Hear(const ActionContext& context) {
  // The press that switched this handler on (a Pause that opened the pause screen) is not its.
  if (Engine::Time::FrameCount() == _enabledFrame || context.action == nullptr) return;
  if (!InputDeviceIsSelectedInSettings()) return;
  Performed(context.action->Name(), context);
}

// Releases skip the frame and device checks that presses go through, so a held direction is let go
// even if the settings changed meanwhile.
void ActionListener::HearCanceled(const ActionContext& context) {
  if (context.action != nullptr) Canceled(context.action->Name(), context);
}

void ActionListener::Canceled(const std::string&, const ActionContext&) {}

void ActionListener::Serialize(Engine::FieldVisitor& v) {
  InputHandlerBase::Serialize(v);
  Engine::Field(v, "Actions", Actions);
}

// ---------------------------------------------------------------- GameplayInput

void GameplayInput::Performed(const std::string& name, const ActionContext& context) {
  TheGame::GameplayManager* gameplay = Gameplay.Get();
  if (gameplay == nullptr) return;
  if (name == "Lift") {
    // The tap is noted whatever the game's status, and before PlayerTapDown is asked below.
    TheGame::NotePlayerTap(context.device);
    // With no start screen up (it is gone, or was never built), the level's first tap starts it.
    if (gameplay->GameStatus() == Status::WaitingForStart && !gameplay->IsGameplayPaused() &&
        TheGame::PlayerTapDown())
      gameplay->SetGameStatus(Status::Walking);
  } else if (name == "Pause" && !gameplay->IsGameplayPaused()) {
    // Only switches the pause on: another Pause press while the game is paused does nothing here.
    gameplay->SetIsGameplayPaused(true);
  }
}

void GameplayInput::Serialize(Engine::FieldVisitor& v) {
  ActionListener::Serialize(v);
  Engine::Field(v, "Gameplay", Gameplay);
}

// ---------------------------------------------------------------- MenuInput

void MenuInput::OnEnable() {
  ActionListener::OnEnable();
  _pending.reserve(8);  // first at creation: a frame's few presses then take no allocation
  // A direction held when the handler was last active must not move the selection now.
  _steer = {};
  Engine::EventSystem* events = Engine::EventSystem::Current();
  if (events == nullptr) return;
  Engine::Selectable* first = FirstSelected.Get();
  // Passing nullptr when the screen names no first control also replaces the one left by the
  // screen before.
  events->SetFirstSelectedGameObject(first != nullptr ? first->GetSceneObject() : nullptr);
}

// Can run in the middle of UpdateInput's loop, when a press closes the screen. Emptying the queue
// ends that loop, and the zero steer stops the selection from moving on after the screen has let
// go.
void MenuInput::OnDisable() {
  ActionListener::OnDisable();
  _pending.clear();
  _steer = {};
  if (Engine::EventSystem* events = Engine::EventSystem::Current()) events->Steer({});
}

void MenuInput::Performed(const std::string& name, const ActionContext& context) {
  // Heard in the input step, acted on in the update: a press that led to another scene has
  // taken this one away before then.
  const Kind kind = name == "Navigate"       ? Kind::Navigate
                    : name == "Submit"       ? Kind::Submit
                    : name == "Back"         ? Kind::Back
                    : name == "NextPage"     ? Kind::NextPage
                    : name == "PreviousPage" ? Kind::PreviousPage
                                             : Kind::Other;
  if (kind == Kind::Other) return;
  // The device matters later to Submit and the vector to Navigate; the other kinds ignore both.
  _pending.push_back({kind, context.device, context.vector});
}

void MenuInput::Act(Kind kind, Engine::InputDeviceKind device, Engine::Vector2 vector) {
  const Menu* menu = Screen.Get();
  Engine::EventSystem* events = Engine::EventSystem::Current();
  // Shown() is false without a screen, so the menu can be dereferenced further down. A press that
  // arrives while the screen is still appearing is dropped here, not kept for later.
  if (!Shown() || events == nullptr) return;
  if (kind == Kind::Navigate && DirectionsTurnPages) {
    // One page a push: the direction must come back before it turns another.
    const float x = vector.x;
    // With x going 0.6, 0.9, 0.2, -0.7 the side goes 1, 1, 0, -1: the first value turns to the
    // next page, the second does nothing, the third arms the turn again and the last turns back.
    const int side = x >= 0.5f ? 1 : x <= -0.5f ? -1 : 0;
    if (side != 0 && side != _pageSide) (side > 0 ? OnNextPage : OnPreviousPage).Invoke();
    _pageSide = side;
  } else if (kind == Kind::Navigate) {
    // Only stored here: UpdateInput passes it to the event system every frame, so the direction
    // lasts until it is released or the handler is disabled.
    _steer = vector;
  } else if (kind == Kind::Submit) {
    // A pointer presses what it lands on by itself; only a screen that takes taps anywhere
    // hears it.
    Engine::SceneObject* selected = events->CurrentSelectedGameObject();
    // A selected control that has since been hidden counts as nothing chosen.
    const bool chosen = selected != nullptr && selected->ActiveInHierarchy();
    // For a key or a controller the listener decides: with nothing chosen, a screen that has one
    // gets the event, and a screen without one goes to SubmitSelected. A pointer's submit goes to
    // the event either way.
    const bool fallback = OnSubmitWithoutSelection.ListenerCount() > 0;
    if (IsPointer(device) || (!chosen && fallback))
      OnSubmitWithoutSelection.Invoke(device);
    else
      events->SubmitSelected();  // with nothing chosen, selects where navigation starts
  } else if (kind == Kind::Back) {
    // An open list on the screen closes before the screen does.
    for (Engine::Dropdown* list :
         menu->GetSceneObject()->GetComponentsInChildren<Engine::Dropdown>())
      if (list->IsExpanded()) {
        list->Hide();
        // Selecting the list lets navigation carry on from it once its entries are gone.
        list->Select();
        // One press closes one list. OnBack is reached only when no list is expanded.
        return;
      }
    OnBack.Invoke();
  } else if (kind == Kind::NextPage) {
    OnNextPage.Invoke();
  } else if (kind == Kind::PreviousPage) {
    OnPreviousPage.Invoke();
  }
}

// _appearing covers the time between the menu's OnBeforeOpen and OnOpenCompleted. It starts as
// false, so a screen that was already open when it was wired needs neither event.
bool MenuInput::Shown() const {
  const Menu* menu = Screen.Get();
  return menu != nullptr && !_appearing && FullyShown(*menu);
}

// Releasing the direction stops the steering and arms the next page turn, even if no centred value
// was reported before the release.
void MenuInput::Canceled(const std::string& name, const ActionContext&) {
  if (name == "Navigate") {
    _steer = {};
    _pageSide = 0;
  }
}

void MenuInput::UpdateInput() {
  // A press may switch this handler off, which drops what is left.
  for (std::size_t i = 0; i < _pending.size(); ++i) {
    // Taken as a copy and by index because Act may empty the queue through OnDisable. The loop
    // reads the size again on each turn, so it then stops without touching a dropped entry.
    const Pending press = _pending[i];
    Act(press.kind, press.device, press.vector);
  }
  _pending.clear();
  Engine::EventSystem* events = Engine::EventSystem::Current();
  if (events == nullptr) return;
  // While the screen is not shown the event system is steered by zero, but the held direction
  // itself stays in _steer.
  events->Steer(Shown() ? _steer : Engine::Vector2{});
}

void MenuInput::Serialize(Engine::FieldVisitor& v) {
  ActionListener::Serialize(v);
  Engine::Field(v, "Screen", Screen);
  Engine::Field(v, "FirstSelected", FirstSelected);
  Engine::Field(v, "DirectionsTurnPages", DirectionsTurnPages);
  Engine::Field(v, "OnBack", OnBack);
  Engine::Field(v, "OnSubmitWithoutSelection", OnSubmitWithoutSelection);
  Engine::Field(v, "OnNextPage", OnNextPage);
  Engine::Field(v, "OnPreviousPage", OnPreviousPage);
}

// ---------------------------------------------------------------- LevelControls

bool WireLevelControls(LevelControls& controls) {
  auto* asset = Engine::AssetDatabase::Find<Engine::InputActionAsset>(kControlsAsset);
  if (asset == nullptr) {
    Engine::Log::Error(std::string("The control asset \"") + kControlsAsset +
                       "\" is not loaded; the level takes no keys, controller or touch input.");
    return false;
  }
  AssetActionMapHandler* gameplay = MakeHandler(controls, *asset, "Gameplay");
  AssetActionMapHandler* menu = MakeHandler(controls, *asset, "Menu");
  if (gameplay == nullptr || menu == nullptr) {
    Engine::Log::Error(std::string("The control asset \"") + kControlsAsset +
                       "\" lacks its \"Gameplay\" or \"Menu\" map.");
    return false;
  }
  // Set only when both maps were found, so after a failure AddScreenInput finds no menu handler
  // and returns nullptr.
  controls.GameplayActions = gameplay;
  controls.MenuActions = menu;
  Engine::SceneObject* holder = Engine::SceneObject::Create("Gameplay Input");
  auto* group = holder->AddComponent<InputHandlersGroup>();
  auto* input = AddToGroup<GameplayInput>(*group);
  // Must be set before the group is activated, since OnEnable subscribes only to the handler it
  // finds then. LevelControls::Start does the activation later.
  input->Actions = gameplay;
  // Copies the reference as it is now, so the controls need their Gameplay before they are wired.
  input->Gameplay = controls.Gameplay;
  controls.GameplayGroup = group;
  return true;
}

MenuInput* AddScreenInput(LevelControls& controls, Menu& menu, Engine::Selectable* firstSelected) {
  AssetActionMapHandler* actions = controls.MenuActions.Get();
  if (actions == nullptr) return nullptr;
  Engine::SceneObject* holder =
      Engine::SceneObject::Create(menu.GetSceneObject()->Name() + " Input");
  auto* group = holder->AddComponent<InputHandlersGroup>();
  group->ReactivatePrevious = true;
  auto* input = AddToGroup<MenuInput>(*group);
  input->Actions = actions;
  input->Screen = &menu;
  input->FirstSelected = firstSelected;
  // The group becomes active as soon as the menu begins to open, which takes presses away from
  // whatever lies behind it. Appearing then holds the screen's own presses back until
  // OnOpenCompleted.
  menu.OnBeforeOpen.AddListener(group, &InputHandlersGroup::ActivateGroup);
  menu.OnBeforeOpen.AddListener(input, &MenuInput::Appearing);
  menu.OnOpenCompleted.AddListener(input, &MenuInput::Appeared);
  menu.OnBeforeClose.AddListener(group, &InputHandlersGroup::DeactivateGroup);
  return input;
}

// Looks at root objects only, which works because AddScreenInput puts each input on an object
// without a parent. A linear search over the scene's roots, so keep the result rather than ask
// every frame.
MenuInput* ScreenInput(const Menu& menu) {
  Engine::Scene* scene = menu.GetSceneObject()->GetScene();
  if (scene == nullptr) return nullptr;
  for (Engine::SceneObject* root : scene->GetRootObjects())
    if (auto* input = root->GetComponent<MenuInput>(); input != nullptr && input->Screen == &menu)
      return input;
  return nullptr;
}

void LevelControls::Start() {
  // The stack outlives scenes: a reloaded level starts from its own groups.
  InputHandlersGroup::ClearActivationStack();
  for (const auto& actions : {GameplayActions, MenuActions})
    if (AssetActionMapHandler* handler = actions.Get()) handler->ActivateInput();
  // The game's group goes first, so that the start screen's group, activated last, ends up above
  // it.
  if (InputHandlersGroup* group = GameplayGroup.Get()) group->ActivateGroup();
  // The start screen opened with the scene, before any group could hear of it.
  const Menu* start = StartScreen.Get();
  const MenuInput* input = StartInput.Get();
  // Without an open start screen the game's group stays on top, and the first Lift starts the walk
  // through GameplayInput::Performed.
  if (start == nullptr || input == nullptr || start->CurrentState() != Menu::MenuStates::Opened)
    return;
  if (InputHandlersGroup* group = input->HandlersGroup.Get()) group->ActivateGroup();
}

void LevelControls::OnDestroy() {
  // The maps belong to the asset and outlive the level: a level going away lets go of them, so
  // the next one's handlers find them free.
  for (const auto& actions : {GameplayActions, MenuActions})
    if (AssetActionMapHandler* handler = actions.Get()) handler->DeactivateInput();
}

// Applies the same conditions as the Lift branch of GameplayInput, which does not hear the tap
// while the start screen's group is active. A tap in any other status, or while paused, is noted
// but does not change the status.
void LevelControls::StartWalk(Engine::InputDeviceKind device) {
  TheGame::NotePlayerTap(device);
  TheGame::GameplayManager* gameplay = Gameplay.Get();
  if (gameplay == nullptr || gameplay->GameStatus() != Status::WaitingForStart ||
      gameplay->IsGameplayPaused())
    return;
  if (TheGame::PlayerTapDown()) gameplay->SetGameStatus(Status::Walking);
}

void LevelControls::Follow(const ActionContext& context) {
  const InputType type = TypeOf(context.device);
  if (type == InputType::Undefined) return;
  if (auto* settings = Corvane::ApplicationSettingsBase::Instance())
    settings->SetCurrentInputType(type);
}

void LevelControls::Serialize(Engine::FieldVisitor& v) {
  Engine::Field(v, "Gameplay", Gameplay);
  Engine::Field(v, "StartScreen", StartScreen);
  Engine::Field(v, "GameplayActions", GameplayActions);
  Engine::Field(v, "MenuActions", MenuActions);
  Engine::Field(v, "GameplayGroup", GameplayGroup);
  Engine::Field(v, "StartInput", StartInput);
}

}  // namespace Content
