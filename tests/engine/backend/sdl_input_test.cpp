#include "engine/backend/sdl_input.h"

#include <gtest/gtest.h>

namespace {

SDL_Event WindowEvent(SDL_WindowEventID id) {
  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  event.window.event = static_cast<Uint8>(id);
  return event;
}

SDL_Event AppEvent(SDL_EventType type) {
  SDL_Event event{};
  event.type = type;
  return event;
}

// Switching to another window is going to the background, as on a phone: the game pauses.
TEST(SdlInput, ApplicationPauseFollowsTheFocusTheMinimisedWindowAndTheBackground) {
  struct Case {
    const char* name;
    SDL_Event event;
    std::optional<bool> paused;
  };
  const Case cases[] = {
      {"focus lost", WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST), true},
      {"minimised", WindowEvent(SDL_WINDOWEVENT_MINIMIZED), true},
      {"to the background", AppEvent(SDL_APP_WILLENTERBACKGROUND), true},
      {"focus gained", WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED), false},
      {"restored", WindowEvent(SDL_WINDOWEVENT_RESTORED), false},
      {"to the foreground", AppEvent(SDL_APP_DIDENTERFOREGROUND), false},
      {"moved", WindowEvent(SDL_WINDOWEVENT_MOVED), std::nullopt},
      {"key", AppEvent(SDL_KEYDOWN), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Engine::ApplicationPauseOf(c.event), c.paused);
  }
}

}  // namespace
