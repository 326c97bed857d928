#pragma once
/// `lifter --stats`: the designer's summary of the analytics file in a data folder.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace App {

/// One location and level (or all of them).
struct LevelStats {
  std::string location;
  /// As in the progress file: the first level of a location is 0.
  int32_t level = 0;
  int32_t attempts = 0;
  int32_t wins = 0;
  /// Seconds from the start of each finished lift to its outcome.
  std::vector<float> liftSeconds;
  int32_t failedInTimingZone = 0;
  int32_t failedByTimeOut = 0;
  int32_t failedAtTapper = 0;
};

struct AnalyticsStats {
  /// By location, then level.
  std::vector<LevelStats> levels;
  LevelStats total;
  int32_t runs = 0;
  int32_t lines = 0;
  /// Lines that are no event (cut short by a kill, or damaged): skipped.
  int32_t damagedLines = 0;
  /// "file:line" of the first damaged lines.
  std::vector<std::string> damagedAt;
  /// The files read, oldest first; empty when the folder has none.
  std::vector<std::filesystem::path> files;
};

/// Reads `analytics.jsonl.1` (the rotated part) and then `analytics.jsonl` in `folder`.
[[nodiscard]] AnalyticsStats ReadAnalyticsStats(const std::filesystem::path& folder);
/// The middle value (the mean of the two middle ones for an even count); 0 for none.
[[nodiscard]] float Median(std::vector<float> values);
/// The table for a terminal.
[[nodiscard]] std::string StatsTable(const AnalyticsStats& stats);
/// The same numbers as one JSON object, for tools.
[[nodiscard]] std::string StatsJson(const AnalyticsStats& stats);

/// Prints the summary of `folder` on stdout (the table, or JSON when `json`); a folder without
/// analytics is said on stderr. Returns the exit code.
int RunStats(const std::filesystem::path& folder, bool json);

}  // namespace App
