#pragma once
/// Runs the engine without a display for tests and tools: build a scene in code, step frames
/// with a given delta, read the log.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/input/input.h"

namespace Engine {

struct HeadlessOptions {
  float delta = 1.0f / 60.0f;
  uint32_t seed = 1;
  /// Capture the log (read it with `Log()`) instead of printing it.
  bool captureLog = true;
  /// Render a frame every step (read it with `Graphics::LastFrame()`); off, logic runs skip
  /// the pictures.
  bool render = false;
  /// The screen's resolution in pixels for the run.
  int width = 1280;
  int height = 720;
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

  // Device input. Each call queues events that take effect in the next stepped frame, in the
  // order of the calls; positions are screen pixels, origin bottom left.

  /// Holds `key` down from the next frame on (`KeyCode::MouseN` and `JoystickButtonN` too).
  void Press(KeyCode key);
  /// Lets `key` go in the next frame.
  void Release(KeyCode key);
  /// Presses and releases `key` within the next frame: that frame reads it as down and as up,
  /// never as held.
  void Tap(KeyCode key);
  /// Moves the mouse to `position` and presses its left button.
  void PointerDown(Vector2 position = {});
  /// Releases the left button, after moving the mouse to `position` when given.
  void PointerUp(std::optional<Vector2> position = std::nullopt);
  void PointerMove(Vector2 position);
  /// Types `text` (UTF-8): it reads in `Input::InputString()` in the next frame.
  void TypeText(std::string text);
  /// A touch event of finger `fingerId`: `Began`, `Moved`, `Ended` or `Canceled`; `Stationary`
  /// queues nothing (a touch holds still by itself).
  void Touch(int32_t fingerId, Vector2 position, TouchPhase phase = TouchPhase::Began);

  /// The captured log; throws when the runner was made without `captureLog`.
  [[nodiscard]] LogCapture& Log();
  [[nodiscard]] const std::filesystem::path& DataFolder() const { return dataFolder_; }
  [[nodiscard]] float Delta() const { return options_.delta; }

 private:
  HeadlessOptions options_;
  std::filesystem::path dataFolder_;
  std::unique_ptr<LogCapture> capture_;
};

}  // namespace Engine
