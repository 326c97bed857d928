#pragma once
/// The one tap the skill games and the start of a level listen to.

#include "engine/input/input_action.h"

namespace TheGame {

/// The lift control was pressed (its action performed) by a device of kind `device`: counts as
/// a tap in the current frame. The level's input wiring calls it.
void NotePlayerTap(Engine::InputDeviceKind device);

/// A tap went down in this frame: the lift control was pressed, and not by a pointer press on a
/// UI control (a press on the pause button is the button's) nor by a key while the UI event
/// system navigates with keys.
[[nodiscard]] bool PlayerTapDown();

}  // namespace TheGame
