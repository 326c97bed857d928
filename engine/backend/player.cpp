#include "engine/backend/player.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>

#include "engine/audio/audio.h"
#include "engine/audio/internal/audio_system.h"
#include "engine/backend/sdl_audio.h"
#include "engine/backend/sdl_input.h"
#include "engine/backend/sdl_window.h"
#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/graphics/graphics.h"
#include "engine/graphics/screen.h"

namespace Engine {
namespace {

bool FramesLeft(const PlayerOptions& options, int64_t frame) {
  return options.frames < 0 || frame < options.frames;
}

/// Makes the folder a picture goes to; false and a logged error when it cannot be made.
bool MakeFolder(const std::filesystem::path& folder) {
  if (folder.empty()) return true;
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) {
    Log::Error("Cannot make the screenshot folder \"" + folder.string() + "\": " + ec.message());
    return false;
  }
  return true;
}

/// Writes the frame shots and the final screenshot the options ask for.
class Screenshots {
 public:
  explicit Screenshots(const PlayerOptions& options) : options_(options) {
    shots_ =
        !options.shotsFolder.empty() && options.shotsEvery > 0 && MakeFolder(options.shotsFolder);
  }

  /// Whether the frame numbered `frame` (from 1) is saved: a shot, or the last of the run.
  [[nodiscard]] bool Wanted(int64_t frame) const {
    return (shots_ && frame % options_.shotsEvery == 0) ||
           (!options_.screenshotPath.empty() && frame == options_.frames);
  }

  /// After the frame numbered `frame` (from 1) has run.
  void AfterFrame(int64_t frame) const {
    if (!shots_ || frame % options_.shotsEvery != 0) return;
    char name[32];
    std::snprintf(name, sizeof name, "frame-%06lld.png", static_cast<long long>(frame));
    Graphics::SaveScreenshot(std::filesystem::path(options_.shotsFolder) / name);
  }

  /// Whether the final screenshot, if asked for, was written.
  [[nodiscard]] bool AtEnd() const {
    if (options_.screenshotPath.empty()) return true;
    const std::filesystem::path path(options_.screenshotPath);
    return MakeFolder(path.parent_path()) && Graphics::SaveScreenshot(path);
  }

 private:
  const PlayerOptions& options_;
  bool shots_ = false;
};

int RunHeadless(const PlayerOptions& options, const Screenshots& shots) {
  // Only the frames that are saved are drawn, unless every frame is asked for: drawing changes
  // nothing but the picture.
  Graphics::SetRenderingEnabled(options.renderAll);
  Graphics::SetRenderFinalFrame(!options.screenshotPath.empty());
  int64_t frame = 0;
  for (; FramesLeft(options, frame) && !Application::QuitRequested(); ++frame) {
    if (shots.Wanted(frame + 1)) Graphics::RequestFrame();
    Runtime::Frame(options.headlessDelta);
    shots.AfterFrame(frame + 1);
  }
  return 0;
}

int RunWindowed(const PlayerOptions& options, const Screenshots& shots) {
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER) != 0) {
    Log::Error(std::string("The window could not open: ") + SDL_GetError());
    return 1;
  }
  std::unique_ptr<SdlWindow> window = SdlWindow::Open({.title = options.title,
                                                       .width = options.width,
                                                       .height = options.height,
                                                       .fullScreen = options.fullScreen});
  if (window == nullptr) {
    SDL_Quit();
    return 1;
  }
  if (options.audioOutPath.empty()) OpenSdlAudioDevice();
  Screen::SetResolutions(window->DisplayModes());
  Screen::SetFullScreenState(options.fullScreen);
  Screen::SetWindowed(true);
  float dpi = 0;
  if (SDL_GetDisplayDPI(SDL_GetWindowDisplayIndex(window->Handle()), &dpi, nullptr, nullptr) == 0)
    Screen::SetDpi(dpi);
  if (SDL_DisplayMode mode;
      SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(window->Handle()), &mode) == 0)
    Screen::SetDisplayResolution(mode.w, mode.h);
  uint64_t last = SDL_GetPerformanceCounter();
  const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
  for (int64_t frame = 0; FramesLeft(options, frame) && !Application::QuitRequested(); ++frame) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      FeedSdlInput(event, window->Handle());
      if (event.type == SDL_QUIT) Application::Quit();
      if (const std::optional<bool> paused = ApplicationPauseOf(event))
        Application::SendApplicationPause(*paused);
    }
    if (const std::optional<ResolutionRequest> request = Screen::TakeRequest())
      window->Apply(*request);
    // The frame follows the window: a resized window renders at its new size at once.
    int width = 0, height = 0;
    window->PixelSize(width, height);
    if (width > 0 && height > 0 && (width != Screen::Width() || height != Screen::Height()))
      Screen::SetResolution(width, height);
    const uint64_t now = SDL_GetPerformanceCounter();
    // A stalled frame (a dragged window) must not fast-forward the game.
    const float delta = options.fixedStep
                            ? options.headlessDelta
                            : std::min(0.1f, static_cast<float>((now - last) / frequency));
    last = now;
    Runtime::Frame(delta);
    window->Present(Graphics::LastFrame());
    shots.AfterFrame(frame + 1);
  }
  internal::AudioSystem::Get().AttachDevice(nullptr);
  Screen::SetWindowed(false);
  window.reset();
  SDL_Quit();
  return 0;
}

}  // namespace

int RunPlayer(const PlayerOptions& options, const std::function<void()>& boot) {
  int code = 0;
  const Screenshots shots(options);
  try {
    Screen::SetResolution(options.width, options.height);
    Graphics::SetRenderingEnabled(true);
    if (!options.audioOutPath.empty()) Audio::StartCapture();
    Application::RunStartupHooks();
    boot();
    code = options.headless ? RunHeadless(options, shots) : RunWindowed(options, shots);
    if (!shots.AtEnd() && code == 0) code = 1;
    if (!options.audioOutPath.empty() && !Audio::WriteCapturedWav(options.audioOutPath) &&
        code == 0)
      code = 1;
  } catch (const std::exception& e) {
    Log::Error(std::string("Start-up failed: ") + e.what());
    code = 1;
  }
  Runtime::Shutdown();
  Graphics::SetRenderingEnabled(false);
  return code;
}

}  // namespace Engine
