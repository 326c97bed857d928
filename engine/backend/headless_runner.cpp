#include "engine/backend/headless_runner.h"

#include <cstdlib>
#include <memory>

#include "engine/core/application.h"
#include "engine/core/exceptions.h"
#include "engine/core/random.h"
#include "engine/core/runtime.h"
#include "engine/core/time.h"

namespace Engine {
namespace {
bool gRunnerAlive = false;
}

HeadlessRunner::HeadlessRunner(HeadlessOptions options) : options_(options) {
  if (gRunnerAlive)
    throw Exception(
        "Only one HeadlessRunner may run at a time; destroy the first one before "
        "creating another.");
  gRunnerAlive = true;
  Runtime::Shutdown();
  Application::ResetForTesting();
  Time::Reset();
  Random::InitState(options_.seed);
  std::string pattern = (std::filesystem::temp_directory_path() / "lifter-run-XXXXXX").string();
  if (mkdtemp(pattern.data()) != nullptr) dataFolder_ = pattern;
  Application::SetPersistentDataPath(dataFolder_);
  if (options_.captureLog)
    capture_ = std::make_unique<LogCapture>();
  else
    capture_ = nullptr;
}

HeadlessRunner::~HeadlessRunner() {
  Runtime::Shutdown();
  Time::SetTimeScale(1);
  capture_.reset();
  std::error_code ec;
  if (!dataFolder_.empty()) std::filesystem::remove_all(dataFolder_, ec);
  Application::ResetForTesting();
  gRunnerAlive = false;
}

Scene* HeadlessRunner::CreateScene(const std::string& name) {
  return SceneManager::CreateScene(name);
}

void HeadlessRunner::Step(int frames) { Step(frames, options_.delta); }

void HeadlessRunner::Step(int frames, float delta) {
  for (int i = 0; i < frames; ++i) Runtime::Frame(delta);
}

}  // namespace Engine
