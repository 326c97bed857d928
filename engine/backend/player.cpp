#include "engine/backend/player.h"

#include <SDL.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#include <emscripten/html5.h>
#endif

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
#include "engine/backend/input_recording.h"
#include "engine/backend/sdl_audio.h"
#include "engine/backend/sdl_input.h"
#include "engine/backend/sdl_window.h"
#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/runtime.h"
#include "engine/graphics/graphics.h"
#include "engine/graphics/screen.h"
#include "engine/input/input_tape.h"
#include "engine/serialization/save_writer.h"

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

/// The run's recording or replay, if it has one.
struct Tape {
  uint32_t seed = 1;
  std::unique_ptr<InputRecorder> recorder;
  std::optional<InputRecording> replay;

  /// Before the run's first frame: a replay takes the recorded platform's word for the display.
  void Begin(const std::optional<RecordedDisplay>& display) {
    if (recorder)
      recorder->Start(
          {.seed = seed, .width = Screen::Width(), .height = Screen::Height(), .display = display});
    if (!replay) return;
    InputTape::Replay();
    if (const std::optional<RecordedDisplay>& d = replay->start.display) {
      Screen::SetResolutions(d->modes);
      Screen::SetFullScreenState(d->fullScreen);
      Screen::SetWindowed(true);
      Screen::SetDpi(d->dpi);
      Screen::SetDisplayResolution(d->width, d->height);
    }
  }

  /// Before frame `index` (from 0): a replay applies the frame's window events, queues its
  /// input and returns its delta; a recording writes the frame with `delta`.
  float Frame(int64_t index, float delta) {
    if (replay) delta = Play(replay->frames[static_cast<std::size_t>(index)]);
    if (recorder) recorder->BeginFrame(delta);
    return delta;
  }

  /// Writes the end of a recording; false when it failed.
  [[nodiscard]] bool End() {
    InputTape::Stop();
    return recorder == nullptr || recorder->Finish();
  }

 private:
  static float Play(const RecordedFrame& frame) {
    // The recorded window already answered the game's size requests: its answers follow.
    (void)Screen::TakeRequest();
    for (const WindowEvent& e : frame.window) {
      switch (e.kind) {
        case WindowEvent::Kind::Pause:
        case WindowEvent::Kind::Resume:
          Application::SendApplicationPause(e.kind == WindowEvent::Kind::Pause);
          break;
        case WindowEvent::Kind::Quit:
          Application::Quit();
          break;
        case WindowEvent::Kind::Size:
          Screen::SetResolution(e.width, e.height);
          break;
        case WindowEvent::Kind::FullScreen:
          Screen::SetFullScreenState(e.fullScreen);
          break;
      }
    }
    for (const std::string& line : frame.input) {
      // Checked when the file was read.
      if (std::string error; !InputTape::Play(line, error)) Log::Error(error);
    }
    return frame.delta;
  }
};

int RunHeadless(const PlayerOptions& options, Screenshots& shots, Tape& tape) {
  // Only the frames that are saved are drawn, unless every frame is asked for: drawing changes
  // nothing but the picture. The last frame always goes into the shots folder too.
  Graphics::SetRenderingEnabled(options.renderAll);
  Graphics::SetRenderFinalFrame(!options.screenshotPath.empty() || !options.shotsFolder.empty());
  tape.Begin(std::nullopt);
  int64_t frame = 0;
  for (; FramesLeft(options, frame) && !Application::QuitRequested(); ++frame) {
    if (shots.Wanted(frame + 1)) Graphics::RequestFrame();
    Runtime::Frame(tape.Frame(frame, options.headlessDelta));
    shots.AfterFrame(frame + 1);
  }
  return 0;
}

#ifdef __EMSCRIPTEN__
/// The browser paces the frames: each one runs from its frame callback, at the display's rate.
/// The page's canvas is the window; the frame follows its size.
struct BrowserLoop {
  // Copies: the browser loop outlives the stack of the call that started it.
  explicit BrowserLoop(const PlayerOptions& given) : options(given), shots(options) {}
  PlayerOptions options;
  Screenshots shots;
  std::unique_ptr<SdlWindow> window;
  int64_t frame = 0;
  double last = 0;
};

void CanvasPixelSize(int& width, int& height) {
  double cssWidth = 0, cssHeight = 0;
  emscripten_get_element_css_size("#canvas", &cssWidth, &cssHeight);
  const double ratio = emscripten_get_device_pixel_ratio();
  width = std::max(1, static_cast<int>(cssWidth * ratio + 0.5));
  height = std::max(1, static_cast<int>(cssHeight * ratio + 0.5));
}

void BrowserFrame(void* argument) {
  BrowserLoop& loop = *static_cast<BrowserLoop*>(argument);
  if (!FramesLeft(loop.options, loop.frame) || Application::QuitRequested()) {
    // The page keeps the last picture; it learns that the run is over.
    emscripten_cancel_main_loop();
    SaveWriter::Flush();
    EM_ASM({
      if (Module.onRunEnded) Module.onRunEnded();
    });
    return;
  }
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    FeedSdlInput(event, loop.window->Handle());
    if (const std::optional<bool> paused = ApplicationPauseOf(event))
      Application::SendApplicationPause(*paused);
  }
  // The page lays the canvas out; its drawing size follows the laid-out size in device pixels.
  int width = 0, height = 0;
  CanvasPixelSize(width, height);
  if (int w = 0, h = 0;
      (SDL_GetWindowSize(loop.window->Handle(), &w, &h), w != width || h != height))
    SDL_SetWindowSize(loop.window->Handle(), width, height);
  loop.window->PixelSize(width, height);
  if (width > 0 && height > 0 && (width != Screen::Width() || height != Screen::Height()))
    Screen::SetResolution(width, height);
  const double now = emscripten_get_now() / 1000.0;
  // A tab that comes back after a while must not fast-forward the game.
  const float delta = loop.options.fixedStep || loop.last == 0
                          ? loop.options.headlessDelta
                          : std::min(0.1f, static_cast<float>(now - loop.last));
  loop.last = now;
  Runtime::Frame(delta);
  loop.window->Present(Graphics::LastFrame());
  ++loop.frame;
  loop.shots.AfterFrame(loop.frame);
  // No threads here: the frame's saves are written now, then the page stores them.
  const bool saving = SaveWriter::Busy();
  SaveWriter::Flush();
  if (saving) {
    EM_ASM({
      if (Module.onSaved) Module.onSaved();
    });
  }
}

/// Never returns: the browser owns the loop from here, and the page outlives the run.
int RunInBrowser(const PlayerOptions& options) {
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER) != 0) {
    Log::Error(std::string("The canvas could not open: ") + SDL_GetError());
    return 1;
  }
  auto* loop = new BrowserLoop(options);
  int width = 0, height = 0;
  CanvasPixelSize(width, height);
  loop->window = SdlWindow::Open({.title = options.title,
                                  .width = width,
                                  .height = height,
                                  .resizable = false,
                                  .fullScreen = false});
  if (loop->window == nullptr) return 1;
  OpenSdlAudioDevice();
  Screen::SetWindowed(true);
  emscripten_set_main_loop_arg(BrowserFrame, loop, 0, true);
  return 0;
}
#endif

/// Records what the window does that the game hears: pauses, a close, a new size or state.
class WindowWatch {
 public:
  explicit WindowWatch(InputRecorder* recorder) : recorder_(recorder) {}

  void Pause(bool paused) {
    if (recorder_)
      recorder_->Window({.kind = paused ? WindowEvent::Kind::Pause : WindowEvent::Kind::Resume});
  }
  void Quit() {
    if (recorder_) recorder_->Window({.kind = WindowEvent::Kind::Quit});
  }
  /// After the window's size and state reached the screen, before the frame.
  void Screen() {
    if (!recorder_) return;
    const int width = Screen::Width();
    const int height = Screen::Height();
    const bool fullScreen = Screen::FullScreen();
    if (fullScreen != fullScreen_)
      recorder_->Window({.kind = WindowEvent::Kind::FullScreen, .fullScreen = fullScreen});
    if (width != width_ || height != height_)
      recorder_->Window({.kind = WindowEvent::Kind::Size, .width = width, .height = height});
    width_ = width;
    height_ = height;
    fullScreen_ = fullScreen;
  }

 private:
  InputRecorder* recorder_;
  int width_ = Screen::Width();
  int height_ = Screen::Height();
  bool fullScreen_ = Screen::FullScreen();
};

int RunWindowed(const PlayerOptions& options, Screenshots& shots, Tape& tape) {
#ifdef __EMSCRIPTEN__
  (void)shots;
  (void)tape;
  return RunInBrowser(options);
#endif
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
  const bool replaying = tape.replay.has_value();
  std::unique_ptr<SdlWindow> window = SdlWindow::Open({.title = WindowTitle(options),
                                                       .width = options.width,
                                                       .height = options.height,
                                                       .fullScreen = options.fullScreen});
  if (window == nullptr) {
    SDL_Quit();
    return 1;
  }
  // Recorded and replayed runs mix their sound frame by frame instead: a sound card's clock
  // would decide when each sound ends, and so what the game does next.
  if (options.audioOutPath.empty() && !tape.recorder && !replaying) OpenSdlAudioDevice();
  RecordedDisplay display{.fullScreen = options.fullScreen,
                          .width = 0,
                          .height = 0,
                          .dpi = 0,
                          .modes = window->DisplayModes()};
  if (!replaying) {
    Screen::SetResolutions(display.modes);
    Screen::SetFullScreenState(options.fullScreen);
    Screen::SetWindowed(true);
    float dpi = 0;
    if (SDL_GetDisplayDPI(SDL_GetWindowDisplayIndex(window->Handle()), &dpi, nullptr, nullptr) == 0)
      Screen::SetDpi(dpi);
    if (SDL_DisplayMode mode;
        SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(window->Handle()), &mode) == 0) {
      Screen::SetDisplayResolution(mode.w, mode.h);
      display.width = mode.w;
      display.height = mode.h;
    }
    display.dpi = Screen::Dpi();
  }
  tape.Begin(display);
  WindowWatch watch(tape.recorder.get());
  uint64_t last = SDL_GetPerformanceCounter();
  const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
  for (int64_t frame = 0; FramesLeft(options, frame) && !Application::QuitRequested(); ++frame) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      if (event.type == SDL_QUIT) {
        watch.Quit();
        Application::Quit();
      }
      // A replay hears the recorded devices and window, not this window's.
      if (replaying) continue;
      FeedSdlInput(event, window->Handle());
      if (const std::optional<bool> paused = ApplicationPauseOf(event)) {
        watch.Pause(*paused);
        Application::SendApplicationPause(*paused);
      }
    }
    if (!replaying) {
      if (const std::optional<ResolutionRequest> request = Screen::TakeRequest())
        window->Apply(*request);
      // The frame follows the window: a resized window renders at its new size at once.
      int width = 0, height = 0;
      window->PixelSize(width, height);
      if (width > 0 && height > 0 && (width != Screen::Width() || height != Screen::Height()))
        Screen::SetResolution(width, height);
      watch.Screen();
    }
    const uint64_t now = SDL_GetPerformanceCounter();
    // A stalled frame (a dragged window) must not fast-forward the game.
    const float delta = options.fixedStep
                            ? options.headlessDelta
                            : std::min(0.1f, static_cast<float>((now - last) / frequency));
    last = now;
    Runtime::Frame(tape.Frame(frame, delta));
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

int RunPlayer(const PlayerOptions& given, const std::function<void()>& boot) {
  int code = 0;
  PlayerOptions options = given;
  Tape tape;
  if (!options.replayPath.empty()) {
    std::string error;
    tape.replay = InputRecording::Load(options.replayPath, error);
    if (!tape.replay) {
      Log::Error(error);
      Runtime::Shutdown();
      return 1;
    }
    const auto recorded = static_cast<int64_t>(tape.replay->frames.size());
    if (options.frames < 0 || options.frames > recorded) options.frames = recorded;
    options.width = tape.replay->start.width;
    options.height = tape.replay->start.height;
    options.seed = tape.replay->start.seed;
  }
  if (!options.recordPath.empty()) {
    std::string error;
    tape.recorder = InputRecorder::Create(options.recordPath, error);
    if (!tape.recorder) {
      Log::Error(error);
      Runtime::Shutdown();
      return 1;
    }
    if (!options.seed) options.seed = 1;
  }
  if (options.seed) tape.seed = *options.seed;
  Screenshots shots(options);
  try {
    Screen::SetResolution(options.width, options.height);
    Graphics::SetRenderingEnabled(true);
    if (!options.audioOutPath.empty()) Audio::StartCapture();
    RegisterEngineAssetClasses();
    Application::RunStartupHooks();
    if (options.seed) Random::InitState(*options.seed);
    boot();
    code = options.headless ? RunHeadless(options, shots, tape) : RunWindowed(options, shots, tape);
    if (tape.replay && options.frames == static_cast<int64_t>(tape.replay->frames.size()) &&
        !Application::QuitRequested())
      Log::Info("The replay has played all " + std::to_string(options.frames) +
                " of its frames; the run ends.");
    if (!tape.End() && code == 0) code = 1;
    if (!shots.AtEnd() && code == 0) code = 1;
    if (!options.audioOutPath.empty() && !Audio::WriteCapturedWav(options.audioOutPath) &&
        code == 0)
      code = 1;
  } catch (const std::exception& e) {
    Log::Error(std::string("Start-up failed: ") + e.what());
    code = 1;
  }
  (void)tape.End();
  Runtime::Shutdown();
  return code;
}

}  // namespace Engine
