#include "content/level_controls.h"

#include "Corvane/Inputs/asset_action_map_handler.h"
#include "Corvane/UI/menu_base2.h"
#include "Corvane/application_settings_base.h"
#include "TheGame/gameplay_manager.h"
#include "TheGame/player_tap.h"
#include "engine/assets/asset_database.h"
#include "engine/core/field_visitor.h"
#include "engine/core/log.h"
#include "engine/ui/canvas_group.h"

namespace Content {
namespace {
using Status = TheGame::GameplayManager::GameplayStatus;
using Menu = Corvane::UI::MenuBase2;
using Corvane::InputType;
using Corvane::Inputs::AssetActionMapHandler;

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
  return InputType::Undefined;
}

AssetActionMapHandler* MakeHandler(LevelControls& controls, Engine::InputActionAsset& asset,
                                   const char* map) {
  auto* handler = controls.GetSceneObject()->AddComponent<AssetActionMapHandler>();
  handler->SetActions(&asset);
  handler->SetActionMapName(map);
  handler->OnValidate();  // the event lists follow the map, as authoring leaves them
  if (handler->ActionMap() == nullptr) return nullptr;
  for (auto& entry : handler->ActionStartedEvents)
    entry.Event.AddListener(&controls, &LevelControls::Follow);
  for (auto& entry : handler->ActionPerformedEvents) {
    if (entry.Name == "Lift Performed")
      entry.Event.AddListener(&controls, &LevelControls::Lift);
    else if (entry.Name == "Pause Performed" || entry.Name == "Back Performed")
      entry.Event.AddListener(&controls, &LevelControls::Back);
  }
  return handler;
}

}  // namespace

bool FullyShown(const Menu& menu) {
  if (menu.CurrentState() != Menu::MenuStates::Opened || !menu.IsActiveAndEnabled()) return false;
  // The level's screens open their canvas group to input once they have finished appearing.
  const auto* group = menu.GetComponent<Engine::CanvasGroup>();
  return group == nullptr || group->Interactable();
}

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
  gameplay->ActivateOnStart = true;
  controls.GameplayInput = gameplay;
  controls.MenuInput = menu;
  return true;
}

void LevelControls::Start() {
  for (const auto& ref : Menus) {
    Menu* menu = ref.Get();
    if (menu == nullptr) continue;
    _opening.emplace_back(menu, menu->OnBeforeOpen.AddListener(this, &LevelControls::MenuOpening));
    _closed.emplace_back(menu,
                         menu->OnCloseCompleted.AddListener(this, &LevelControls::MenuClosed));
  }
}

void LevelControls::OnDestroy() {
  for (auto& [menu, subscription] : _opening)
    if (Menu* m = menu.Get()) m->OnBeforeOpen.RemoveListener(subscription);
  for (auto& [menu, subscription] : _closed)
    if (Menu* m = menu.Get()) m->OnCloseCompleted.RemoveListener(subscription);
  _opening.clear();
  _closed.clear();
}

void LevelControls::MenuOpening() {
  AssetActionMapHandler* gameplay = GameplayInput.Get();
  AssetActionMapHandler* menu = MenuInput.Get();
  if (gameplay == nullptr || menu == nullptr) return;
  gameplay->DeactivateInput();
  menu->ActivateInput();
}

void LevelControls::MenuClosed() {
  for (const auto& ref : Menus)
    if (const Menu* m = ref.Get(); m != nullptr && m->CurrentState() == Menu::MenuStates::Opened)
      return;
  AssetActionMapHandler* gameplay = GameplayInput.Get();
  AssetActionMapHandler* menu = MenuInput.Get();
  if (gameplay == nullptr || menu == nullptr) return;
  menu->DeactivateInput();
  gameplay->ActivateInput();
}

void LevelControls::Lift(const Context& context) {
  TheGame::NotePlayerTap(context.device);
  TheGame::GameplayManager* gameplay = Gameplay.Get();
  if (gameplay == nullptr || gameplay->GameStatus() != Status::WaitingForStart ||
      gameplay->IsGameplayPaused())
    return;
  // Over the settings, say, a tap is the settings'.
  for (const Menu* open : Menu::OpenedMenus())
    if (open != StartScreen.Get()) return;
  if (TheGame::PlayerTapDown()) gameplay->SetGameStatus(Status::Walking);
}

void LevelControls::Back(const Context&) {
  TheGame::GameplayManager* gameplay = Gameplay.Get();
  if (gameplay == nullptr) return;
  for (auto it = Menus.rbegin(); it != Menus.rend(); ++it) {
    Menu* menu = it->Get();
    if (menu == nullptr || menu->CurrentState() != Menu::MenuStates::Opened) continue;
    if (!FullyShown(*menu)) return;
    if (menu == PauseScreen.Get())
      gameplay->SetIsGameplayPaused(false);
    else
      menu->Close();
    return;
  }
  gameplay->SetIsGameplayPaused(true);
}

void LevelControls::Follow(const Context& context) {
  const InputType type = TypeOf(context.device);
  if (type == InputType::Undefined) return;
  if (auto* settings = Corvane::ApplicationSettingsBase::Instance())
    settings->SetCurrentInputType(type);
}

void LevelControls::Serialize(Engine::FieldVisitor& v) {
  Engine::Field(v, "Gameplay", Gameplay);
  Engine::Field(v, "StartScreen", StartScreen);
  Engine::Field(v, "PauseScreen", PauseScreen);
  Engine::Field(v, "Menus", Menus);
  Engine::Field(v, "GameplayInput", GameplayInput);
  Engine::Field(v, "MenuInput", MenuInput);
}

}  // namespace Content
