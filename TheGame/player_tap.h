#pragma once
/// The one tap the skill games and the start of a level listen to.

namespace TheGame {

/// A tap went down in this frame: the primary pointer pressed anywhere but on a UI control (a
/// press on the pause button is the button's), or space, enter or a controller's first button
/// while the UI event system does not navigate with them.
[[nodiscard]] bool PlayerTapDown();

}  // namespace TheGame
