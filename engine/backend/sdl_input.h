#pragma once
/// Turns polled SDL events into device input (`InputEvents`): keyboard, mouse, touches and
/// game controllers. Other events are left alone.

#include <SDL.h>

namespace Engine {

/// Feeds `event` to the input queue. Positions are flipped to a bottom-left origin in a window
/// of `windowWidth` x `windowHeight` pixels. Controller axes arrive as the device reports them,
/// -1..1 with stick y growing downwards. Controllers are opened when they are added and closed
/// when they are removed.
void FeedSdlInput(const SDL_Event& event, int windowWidth, int windowHeight);

/// The same, for events of `window`, whose current size is read.
void FeedSdlInput(const SDL_Event& event, SDL_Window* window);

}  // namespace Engine
