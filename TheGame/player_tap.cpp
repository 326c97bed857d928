#include "TheGame/player_tap.h"

#include "engine/input/input.h"
#include "engine/ui/event_system.h"

namespace TheGame {

bool PlayerTapDown() {
  using Engine::Input;
  using Engine::KeyCode;
  const Engine::EventSystem* events = Engine::EventSystem::Current();
  // While keys navigate a screen's buttons they are the screen's.
  const bool keysTap = events == nullptr || !events->SendNavigationEvents;
  if (keysTap &&
      (Input::GetKeyDown(KeyCode::Space) || Input::GetKeyDown(KeyCode::Return) ||
       Input::GetKeyDown(KeyCode::KeypadEnter) || Input::GetKeyDown(KeyCode::JoystickButton0)))
    return true;
  return Input::PrimaryPointerDown() && (events == nullptr || !events->PrimaryPressOverUi());
}

}  // namespace TheGame
