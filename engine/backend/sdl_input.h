#pragma once
/// Turns polled SDL events into device input (`InputEvents`): keyboard, mouse, touches and
/// game controllers. Other events are left alone.

#include <SDL.h>

#include <optional>

namespace Engine {

/// Feeds `event` to the input queue. Positions are flipped to a bottom-left origin in a window
/// of `windowWidth` x `windowHeight` pixels. Controller axes arrive as the device reports them,
/// -1..1 with stick y growing downwards. Controllers are opened when they are added and closed
/// when they are removed.
void FeedSdlInput(const SDL_Event& event, int windowWidth, int windowHeight);

/// The same, for events of `window`, whose current size is read.
void FeedSdlInput(const SDL_Event& event, SDL_Window* window);

/// Whether `event` sends the game to the background (true: the app goes to the background,
/// the window is minimised or loses the focus, as another app taking the screen on a phone) or
/// brings it back (false); nullopt for any other event.
[[nodiscard]] std::optional<bool> ApplicationPauseOf(const SDL_Event& event);

}  // namespace Engine
