#include "content/level_input.h"

#include "TheGame/gameplay_manager.h"
#include "engine/input/input.h"
#include "engine/input/input_events.h"
#include "engine/ui/event_system.h"

namespace Content {
namespace {
using Status = TheGame::GameplayManager::GameplayStatus;

/// A press that lands on a UI control (the pause button) is that control's, not a start.
bool PressedOnControl() {
  const Engine::EventSystem* events = Engine::EventSystem::Current();
  if (events == nullptr) return false;
  if (Engine::Input::GetMouseButtonDown(0))
    return !events->RaycastAll(Engine::Input::MousePosition()).empty();
  for (int i = 0; i < Engine::Input::TouchCount(); ++i) {
    const Engine::Touch touch = Engine::Input::GetTouch(i);
    if (touch.phase == Engine::TouchPhase::Began && !events->RaycastAll(touch.position).empty())
      return true;
  }
  return false;
}
}  // namespace

void TapToStart::Update() {
  TheGame::GameplayManager& gameplay = Gameplay.Required("TapToStart.Gameplay");
  if (gameplay.GameStatus() != Status::WaitingForStart || gameplay.IsGameplayPaused()) return;
  if (Engine::Input::PrimaryPointerDown() && !PressedOnControl())
    gameplay.SetGameStatus(Status::Walking);
}

void TapKeys::Update() {
  // The press goes in through the input path, so it reads as a tap from the next frame on.
  if (_pressed) {
    Engine::InputEvents::MouseButtonUp(0);
    _pressed = false;
  }
  const TheGame::GameplayManager& gameplay = Gameplay.Required("TapKeys.Gameplay");
  const Status status = gameplay.GameStatus();
  if ((status != Status::WaitingForStart && status != Status::Playing) ||
      gameplay.IsGameplayPaused())
    return;
  // A control on screen that holds the selection (the settings) takes the keys itself.
  const Engine::EventSystem* events = Engine::EventSystem::Current();
  const Engine::SceneObject* selected = events ? events->CurrentSelectedGameObject() : nullptr;
  if (selected != nullptr && selected->ActiveInHierarchy()) return;
  using Engine::KeyCode;
  if (Engine::Input::GetKeyDown(KeyCode::Space) || Engine::Input::GetKeyDown(KeyCode::Return) ||
      Engine::Input::GetKeyDown(KeyCode::JoystickButton0)) {
    Engine::InputEvents::MouseButtonDown(0);
    _pressed = true;
  }
}

}  // namespace Content
