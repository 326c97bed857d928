#pragma once
/// The boot sequence: settings and progress are loaded before the first scene.

namespace TheGame {

class OnGameLoading {
 public:
  /// Registers the start-up work with the engine: the three asset lookups after the code is
  /// loaded, then the boot before the splash screen. Call once per program.
  static void RegisterStartupHooks();

 private:
  /// On a first run picks the language from the system language and writes both files; on
  /// every run loads the settings and then the progress.
  static void OnGameLoaded();
};

}  // namespace TheGame
