/*
 * Polls input once a frame and turns it into a status change, a pause or a closed menu. One press
 * takes at most one step, because BackKey returns after the first opened menu it meets and pauses
 * only when it met none.
 */
#include "content/level_input.h"

#include "Corvane/UI/menu_base2.h"
#include "TheGame/gameplay_manager.h"
#include "TheGame/player_tap.h"
#include "engine/input/input.h"
#include "engine/ui/canvas_group.h"

namespace Content {
namespace {
using Status = TheGame::GameplayManager::GameplayStatus;
using Menu = Corvane::UI::MenuBase2;
}  // namespace

bool FullyShown(const Menu& menu) {
  if (menu.CurrentState() != Menu::MenuStates::Opened || !menu.IsActiveAndEnabled()) return false;
  // The level's screens open their canvas group to input once they have finished appearing.
  const auto* group = menu.GetComponent<Engine::CanvasGroup>();
  // Without a canvas group there is no appearance to wait for, so opened and active is enough.
  return group == nullptr || group->Interactable();
}

void TapToStart::Update() {
  TheGame::GameplayManager& gameplay = Gameplay.Required("TapToStart.Gameplay");
  if (gameplay.GameStatus() != Status::WaitingForStart || gameplay.IsGameplayPaused()) return;
  // Over the settings, say, a tap is the settings'.
  for (const Menu* open : Menu::OpenedMenus())
    if (open != StartScreen.Get()) return;
  if (TheGame::PlayerTapDown()) gameplay.SetGameStatus(Status::Walking);
}

void BackKey::Update() {
  using Engine::Input;
  using Engine::KeyCode;
  if (!Input::GetKeyDown(KeyCode::Escape) && !Input::GetKeyDown(KeyCode::JoystickButton1) &&
      !Input::GetKeyDown(KeyCode::JoystickButton6))
    return;
  TheGame::GameplayManager& gameplay = Gameplay.Required("BackKey.Gameplay");
  for (auto it = Menus.rbegin(); it != Menus.rend(); ++it) {
    Menu* menu = it->Get();
    if (menu == nullptr || menu->CurrentState() != Menu::MenuStates::Opened) continue;
    // A menu still appearing uses up the press. Without this return the loop would go on to close
    // a menu beneath it or pause the game.
    if (!FullyShown(*menu)) return;
    if (menu == PauseScreen.Get())
      gameplay.SetIsGameplayPaused(false);
    else
      menu->Close();
    return;
  }
  gameplay.SetIsGameplayPaused(true);
}

}  // namespace Content
