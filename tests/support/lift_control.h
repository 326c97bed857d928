#pragma once
// The game's lift control as the level wires it, for tests of the skill games: space, enter, a
// controller's first button, the left mouse button and touch are taps. Make it after the runner.

#include "TheGame/player_tap.h"
#include "engine/input/input_action.h"

namespace test {

class LiftControl {
 public:
  LiftControl() {
    lift.AddBinding("Keyboard/Space")
        .AddBinding("Keyboard/Enter")
        .AddBinding("Keyboard/KeypadEnter")
        .AddBinding("Controller/A")
        .AddBinding("Mouse/Left")
        .AddBinding("Touch/Press");
    lift.performed.AddListener([](const Engine::InputAction::CallbackContext& context) {
      TheGame::NotePlayerTap(context.device);
    });
    map.Enable();
  }

  Engine::InputActionMap map{"Gameplay"};
  Engine::InputAction& lift = map.AddAction("Lift", Engine::InputActionType::Button);
};

}  // namespace test
