#pragma once
/// The command line of `lifter`.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "Corvane/localization.h"
#include "content/autoplay.h"
#include "engine/backend/player.h"

namespace App {

extern const char* const kUsage;

struct LaunchOptions {
  Engine::PlayerOptions player;
  std::optional<std::filesystem::path> dataDir;
  /// Replaces the content folder installed with the game.
  std::optional<std::filesystem::path> contentDir;
  /// Shows the icon scene instead of the level.
  bool icon = false;
  bool version = false;
  /// Seeds the game's random numbers and the bot, so that a run can be repeated.
  std::optional<uint32_t> seed;
  Content::AutoplayMode autoplay = Content::AutoplayMode::Off;
  /// The language chosen for this run and saved, as the settings screen would.
  std::optional<Corvane::Localization::Languages> language;
  bool help = false;
  /// Keeps no record of the run in the data folder's analytics file.
  bool noAnalytics = false;
  /// Prints the summary of the data folder's analytics instead of playing.
  bool stats = false;
  /// With `stats`: as JSON.
  bool statsJson = false;
  /// `--size` was given: it wins over the window size saved on the settings screen.
  bool sizeGiven = false;
};

struct ParsedArguments {
  LaunchOptions options;
  /// Empty when the arguments are valid; otherwise what is wrong with them.
  std::string error;
};

/// Reads the arguments after the program name.
[[nodiscard]] ParsedArguments ParseArguments(std::span<const std::string_view> args);

}  // namespace App
