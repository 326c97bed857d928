#pragma once
/// The level's own controls: a tap off the controls starts the walk, and the keyboard's space
/// and enter keys and a controller's first button tap like a finger does.

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace TheGame {
class GameplayManager;
}

namespace Content {

/// While the level waits for its start, a tap anywhere but on a control (the start screen's
/// "tap to lift") starts the walk.
class TapToStart : public Engine::Component {
 public:
  Engine::Ref<TheGame::GameplayManager> Gameplay;

  void Update() override;
};

/// Turns a press of space, enter or a controller's first button into a tap of the primary
/// pointer where it is, while the level waits for its start or is being played; UI navigation
/// is off meanwhile. The result and pause screens take these keys through UI navigation.
class TapKeys : public Engine::Component {
 public:
  Engine::Ref<TheGame::GameplayManager> Gameplay;

  void Update() override;

 private:
  bool _pressed = false;
};

}  // namespace Content
