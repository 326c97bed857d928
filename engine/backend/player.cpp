#include "engine/backend/player.h"

#include <SDL.h>

#include <algorithm>
#include <exception>

#include "engine/backend/sdl_input.h"
#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"

namespace Engine {
namespace {

bool FramesLeft(const PlayerOptions& options, int64_t frame) {
  return options.frames < 0 || frame < options.frames;
}

int RunHeadless(const PlayerOptions& options) {
  for (int64_t frame = 0; FramesLeft(options, frame) && !Application::QuitRequested(); ++frame)
    Runtime::Frame(options.headlessDelta);
  return 0;
}

int RunWindowed(const PlayerOptions& options) {
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER) != 0) {
    Log::Error(std::string("The window could not open: ") + SDL_GetError());
    return 1;
  }
  SDL_Window* window =
      SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                       options.width, options.height, SDL_WINDOW_RESIZABLE);
  SDL_Renderer* renderer =
      window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC) : nullptr;
  if (renderer == nullptr) {
    Log::Error(std::string("The window could not open: ") + SDL_GetError());
    if (window) SDL_DestroyWindow(window);
    SDL_Quit();
    return 1;
  }
  uint64_t last = SDL_GetPerformanceCounter();
  const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
  for (int64_t frame = 0; FramesLeft(options, frame) && !Application::QuitRequested(); ++frame) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      FeedSdlInput(event, window);
      if (event.type == SDL_QUIT) Application::Quit();
      // Phones send the app to the background; on a desktop, minimising the window is alike.
      if (event.type == SDL_APP_WILLENTERBACKGROUND ||
          (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_MINIMIZED))
        Application::SendApplicationPause(true);
      if (event.type == SDL_APP_DIDENTERFOREGROUND ||
          (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_RESTORED))
        Application::SendApplicationPause(false);
      if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE) Application::Quit();
    }
    const uint64_t now = SDL_GetPerformanceCounter();
    // A stalled frame (a dragged window) must not fast-forward the game.
    const float delta = std::min(0.1f, static_cast<float>((now - last) / frequency));
    last = now;
    Runtime::Frame(delta);
    SDL_SetRenderDrawColor(renderer, 24, 26, 38, 255);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
  }
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}

}  // namespace

int RunPlayer(const PlayerOptions& options, const std::function<void()>& boot) {
  int code = 0;
  try {
    Application::RunStartupHooks();
    boot();
    code = options.headless ? RunHeadless(options) : RunWindowed(options);
  } catch (const std::exception& e) {
    Log::Error(std::string("Start-up failed: ") + e.what());
    code = 1;
  }
  Runtime::Shutdown();
  return code;
}

}  // namespace Engine
