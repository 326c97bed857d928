#pragma once
/// Runs the engine without a display for tests and tools: build a scene in code, step frames
/// with a given delta, read the log.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/log.h"
#include "engine/core/scene.h"

namespace Engine {

struct HeadlessOptions {
  float delta = 1.0f / 60.0f;
  uint32_t seed = 1;
  /// Capture the log (read it with `Log()`) instead of printing it.
  bool captureLog = true;
};

/// One engine run. Creating it resets the engine; destroying it shuts the engine down and
/// removes its private persistent data folder. One runner at a time.
class HeadlessRunner {
 public:
  explicit HeadlessRunner(HeadlessOptions options = {});
  ~HeadlessRunner();
  HeadlessRunner(const HeadlessRunner&) = delete;
  HeadlessRunner& operator=(const HeadlessRunner&) = delete;

  /// An empty loaded scene to build in.
  Scene* CreateScene(const std::string& name = "Test");
  /// Runs `frames` frames of the runner's delta.
  void Step(int frames = 1);
  /// Runs `frames` frames of `delta` seconds each.
  void Step(int frames, float delta);

  [[nodiscard]] LogCapture& Log() { return *capture_; }
  [[nodiscard]] const std::filesystem::path& DataFolder() const { return dataFolder_; }
  [[nodiscard]] float Delta() const { return options_.delta; }

 private:
  HeadlessOptions options_;
  std::filesystem::path dataFolder_;
  std::unique_ptr<LogCapture> capture_;
};

}  // namespace Engine
