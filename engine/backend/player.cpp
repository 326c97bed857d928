#include "engine/backend/player.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>

#include "engine/audio/audio.h"
#include "engine/audio/audio_device.h"
#include "engine/backend/engine_classes.h"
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

/// A desktop needs an X or Wayland display; SDL_VIDEODRIVER lets a user pick another on purpose.
bool DisplayAvailable() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
    if (const char* value = std::getenv(name); value != nullptr && *value != '\0') return true;
  }
  return false;
}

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

/// Writes the frame shots and the final screenshot the options ask for, and remembers whether
/// any of them failed: a run whose pictures are missing must not look like a success.
class Screenshots {
 public:
  explicit Screenshots(const PlayerOptions& options) : options_(options) {
    shots_ = !options.shotsFolder.empty() && options.shotsEvery > 0;
    if (shots_ && !MakeFolder(options.shotsFolder)) {
      shots_ = false;
      failed_ = true;
    }
  }

  /// Whether the frame numbered `frame` (from 1) is saved: a shot, or the last of the run.
  [[nodiscard]] bool Wanted(int64_t frame) const {
    return (shots_ && (frame % options_.shotsEvery == 0 || frame == options_.frames)) ||
           (!options_.screenshotPath.empty() && frame == options_.frames);
  }

  /// After the frame numbered `frame` (from 1) has run.
  void AfterFrame(int64_t frame) {
    last_ = frame;
    if (!shots_ || frame % options_.shotsEvery != 0) return;
    Shoot(frame);
  }

  /// Writes the last frame into the shots folder (unless it was just shot) and the final
  /// screenshot; true when every picture of the run was written.
  [[nodiscard]] bool AtEnd() {
    if (shots_ && last_ > 0 && last_ % options_.shotsEvery != 0) Shoot(last_);
    if (!options_.screenshotPath.empty()) {
      const std::filesystem::path path(options_.screenshotPath);
      if (!MakeFolder(path.parent_path()) || !Graphics::SaveScreenshot(path)) failed_ = true;
    }
    if (failed_) Log::Error("Some pictures of this run could not be written (see above).");
    return !failed_;
  }

 private:
  void Shoot(int64_t frame) {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%06lld.png", static_cast<long long>(frame));
    if (!Graphics::SaveScreenshot(std::filesystem::path(options_.shotsFolder) / name))
      failed_ = true;
  }

  const PlayerOptions& options_;
  bool shots_ = false;
  bool failed_ = false;
  int64_t last_ = 0;
};

std::string WindowTitle(const PlayerOptions& options) {
  return options.title.empty() ? Application::ProductName() : options.title;
}

int RunHeadless(const PlayerOptions& options, Screenshots& shots) {
  // Only the frames that are saved are drawn, unless every frame is asked for: drawing changes
  // nothing but the picture. The last frame always goes into the shots folder too.
  Graphics::SetRenderingEnabled(options.renderAll);
  Graphics::SetRenderFinalFrame(!options.screenshotPath.empty() || !options.shotsFolder.empty());
  int64_t frame = 0;
  for (; FramesLeft(options, frame) && !Application::QuitRequested(); ++frame) {
    if (shots.Wanted(frame + 1)) Graphics::RequestFrame();
    Runtime::Frame(options.headlessDelta);
    shots.AfterFrame(frame + 1);
  }
  return 0;
}

int RunWindowed(const PlayerOptions& options, Screenshots& shots) {
  if (!DisplayAvailable()) {
    Log::Error(
        "No display was found (neither DISPLAY nor WAYLAND_DISPLAY is set), so no window can "
        "open. --headless runs the game without a display.");
    return 1;
  }
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER) != 0) {
    Log::Error(std::string("The window could not open: ") + SDL_GetError());
    return 1;
  }
  std::unique_ptr<SdlWindow> window = SdlWindow::Open({.title = WindowTitle(options),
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
  AttachAudioDevice(nullptr);
  Screen::SetWindowed(false);
  window.reset();
  SDL_Quit();
  return 0;
}

}  // namespace

void ShowStartupError(const PlayerOptions& options, const std::string& message) {
  Log::Error(message);
  if (options.headless || !DisplayAvailable()) return;
  // Needs no SDL_Init; it waits for the player to close it.
  if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, WindowTitle(options).c_str(), message.c_str(),
                               nullptr) != 0)
    Log::Error(std::string("The message could not be shown in a window: ") + SDL_GetError());
}

void StartEngine(const EngineSettings& settings) {
  Application::SetProductNames(settings.companyName, settings.productName);
  RegisterEngineAssetClasses();
}

int RunPlayer(const PlayerOptions& options, const std::function<void()>& boot) {
  int code = 0;
  Screenshots shots(options);
  try {
    Screen::SetResolution(options.width, options.height);
    Graphics::SetRenderingEnabled(true);
    if (!options.audioOutPath.empty()) Audio::StartCapture();
    RegisterEngineAssetClasses();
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
  return code;
}

}  // namespace Engine
