#pragma once
/// The player loop: boots the engine, then runs frames in a window or headless.

#include <cstdint>
#include <functional>
#include <string>

namespace Engine {

struct PlayerOptions {
  bool headless = false;
  /// Stop after this many frames; negative runs until the player quits.
  int64_t frames = -1;
  int width = 1280;
  int height = 720;
  /// Seconds per frame when headless (a window uses the real clock).
  float headlessDelta = 1.0f / 60.0f;
  std::string title = "Lifter";
};

/// Runs the start-up hooks, then `boot` (which loads the first scene), then the frame loop.
/// Returns the process exit code.
int RunPlayer(const PlayerOptions& options, const std::function<void()>& boot);

}  // namespace Engine
