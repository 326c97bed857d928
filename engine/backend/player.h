#pragma once
/// The player loop: boots the engine, then runs frames in a window or headless.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace Engine {

struct PlayerOptions {
  bool headless = false;
  /// Stop after this many frames; negative runs until the player quits.
  int64_t frames = -1;
  int width = 1280;
  int height = 720;
  /// A window that fills the display from the start.
  bool fullScreen = false;
  /// Seconds per frame when headless (a window uses the real clock).
  float headlessDelta = 1.0f / 60.0f;
  /// A window steps by `headlessDelta` too, so that its frames are the headless run's frames
  /// (recordings and comparisons); the game then runs as fast as the display refreshes.
  bool fixedStep = false;
  /// The window's title; empty for the product name.
  std::string title;
  /// Where to write a PNG of the last frame when the run ends; empty for none.
  std::string screenshotPath;
  /// A folder for a PNG of every `shotsEvery`th frame (frame-000300.png for the 300th);
  /// empty, or `shotsEvery` below 1, for none.
  std::string shotsFolder;
  int shotsEvery = 0;
  /// Headless runs render only the frames that are saved (shots, the final screenshot); this
  /// renders every frame, as a window does.
  bool renderAll = false;
  /// Where to write the run's sound as a WAV file when it ends; empty for none. The sound is
  /// then mixed into memory frame by frame (no device), so a seeded run repeats it exactly.
  std::string audioOutPath;
  /// Seeds the shared random numbers before `boot`; unset keeps the generator's own start.
  std::optional<uint32_t> seed;
  /// Writes the run's input, frame deltas, seed, screen and window events to this file
  /// (`InputRecording`); a recording without a seed is seeded with 1.
  std::string recordPath;
  /// Plays this recording instead of the devices: its seed, screen, deltas, window events and
  /// input. The run ends after its last frame (or `frames`, when that comes first).
  std::string replayPath;
};

/// What the program tells the engine before anything else.
struct EngineSettings {
  std::string companyName;
  std::string productName;
};

/// Gives the engine the program's names and makes each room's asset classes loadable. Call it
/// first, before the data folder is claimed or any asset is loaded.
void StartEngine(const EngineSettings& settings);

/// Runs the start-up hooks, then `boot` (which loads the first scene), then the frame loop,
/// rendering every frame at the window's (or, headless, the options') resolution. Returns
/// the process exit code.
int RunPlayer(const PlayerOptions& options, const std::function<void()>& boot);

/// Tells the player why the game cannot start: in the log (the terminal), and in a message box
/// too when the game would open a window and a display is there.
void ShowStartupError(const PlayerOptions& options, const std::string& message);

}  // namespace Engine
