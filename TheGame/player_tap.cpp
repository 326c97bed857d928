#include "TheGame/player_tap.h"

#include "engine/input/input.h"
#include "engine/ui/event_system.h"

namespace TheGame {

bool PlayerTapDown() {
  using Engine::Input;
  using Engine::KeyCode;
  if (Input::GetKeyDown(KeyCode::Space) || Input::GetKeyDown(KeyCode::Return) ||
      Input::GetKeyDown(KeyCode::KeypadEnter) || Input::GetKeyDown(KeyCode::JoystickButton0))
    return true;
  if (!Input::PrimaryPointerDown()) return false;
  const Engine::EventSystem* events = Engine::EventSystem::Current();
  return events == nullptr || !events->PrimaryPressOverUi();
}

}  // namespace TheGame
