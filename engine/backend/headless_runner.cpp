/*
 * Sets the engine up for one run, steps it frame by frame and takes it down again. The constructor
 * clears what ran before, then sets the asset classes, the random seed, a private data folder, the
 * log capture and the screen. Input calls go straight to InputEvents, and stepping hands each
 * frame to the runtime. A file-wide flag, set for the runner's lifetime, refuses a second one.
 */
#include "engine/backend/headless_runner.h"

#include <cstdlib>
#include <memory>

#include "engine/backend/engine_classes.h"
#include "engine/core/application.h"
#include "engine/core/exceptions.h"
#include "engine/core/random.h"
#include "engine/core/runtime.h"
#include "engine/graphics/graphics.h"
#include "engine/graphics/screen.h"
#include "engine/input/input_events.h"

namespace Engine {
namespace {
bool gRunnerAlive = false;
}

HeadlessRunner::HeadlessRunner(HeadlessOptions options) : options_(options) {
  // Checked before anything changes, so a refused runner leaves the living one's engine and flag
  // alone; its destructor does not run.
  if (gRunnerAlive)
    throw Exception(
        "Only one HeadlessRunner may run at a time; destroy the first one before "
        "creating another.");
  gRunnerAlive = true;
  Runtime::Shutdown();  // whatever ran before this runner, the run starts as a process would
  RegisterEngineAssetClasses();
  Random::InitState(options_.seed);
  std::string pattern = (std::filesystem::temp_directory_path() / "lifter-run-XXXXXX").string();
  // mkdtemp writes the unique name over the X's in place. On failure dataFolder_ stays empty, and
  // the destructor then removes nothing.
  if (mkdtemp(pattern.data()) != nullptr) dataFolder_ = pattern;
  Application::SetPersistentDataPath(dataFolder_);
  if (options_.captureLog) capture_ = std::make_unique<LogCapture>();
  // After the capture starts, so that a refused resolution shows in the run's log.
  Screen::SetResolution(options_.width, options_.height);
  // The rest of the screen state is set outright and a waiting request is discarded, so nothing
  // from an earlier run leaks in.
  Screen::SetResolutions({});
  Screen::SetFullScreenState(false);
  Screen::SetWindowed(false);
  (void)Screen::TakeRequest();
  Graphics::SetRenderingEnabled(options_.render);
}

HeadlessRunner::~HeadlessRunner() {
  // Shut down while the capture lives, so that closing messages are still captured, and before the
  // folder goes.
  Runtime::Shutdown();
  capture_.reset();
  std::error_code ec;
  // The error code form does not throw when a file cannot be removed.
  if (!dataFolder_.empty()) std::filesystem::remove_all(dataFolder_, ec);
  gRunnerAlive = false;
}

LogCapture& HeadlessRunner::Log() {
  if (!capture_)
    throw Exception("This runner prints its log; create it with captureLog = true to read it.");
  return *capture_;
}

Scene* HeadlessRunner::CreateScene(const std::string& name) {
  return SceneManager::CreateScene(name);
}

void HeadlessRunner::Step(int frames) { Step(frames, options_.delta); }

void HeadlessRunner::Step(int frames, float delta) {
  for (int i = 0; i < frames; ++i) Runtime::Frame(delta);
}

// ---------------------------------------------------------------- device input

void HeadlessRunner::Press(KeyCode key) { InputEvents::KeyDown(key); }
void HeadlessRunner::Release(KeyCode key) { InputEvents::KeyUp(key); }

void HeadlessRunner::Tap(KeyCode key) {
  InputEvents::KeyDown(key);
  InputEvents::KeyUp(key);
}

void HeadlessRunner::PointerDown(Vector2 position) {
  // The move is queued first, so that the press happens at the new position.
  InputEvents::MouseMove(position);
  InputEvents::MouseButtonDown(0);
}

void HeadlessRunner::PointerUp(std::optional<Vector2> position) {
  if (position) InputEvents::MouseMove(*position);
  InputEvents::MouseButtonUp(0);
}

void HeadlessRunner::PointerMove(Vector2 position) { InputEvents::MouseMove(position); }

void HeadlessRunner::TypeText(std::string text) { InputEvents::TextInput(std::move(text)); }

void HeadlessRunner::Touch(int32_t fingerId, Vector2 position, TouchPhase phase) {
  switch (phase) {
    case TouchPhase::Began:
      InputEvents::TouchBegan(fingerId, position);
      break;
    case TouchPhase::Moved:
      InputEvents::TouchMoved(fingerId, position);
      break;
    case TouchPhase::Ended:
      InputEvents::TouchEnded(fingerId, position);
      break;
    case TouchPhase::Canceled:
      InputEvents::TouchCanceled(fingerId);
      break;
    case TouchPhase::Stationary:
      break;
  }
}

}  // namespace Engine
