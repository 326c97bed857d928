/*
 * Reads analytics events, one JSON object per line, and sums them up per location and level for
 * printing as a table or as JSON. `ReadAnalyticsStats` does the counting and hands level outcomes
 * to `CountOutcome`; the two output functions format its result and share `Median` and `WinRate`.
 * Lines that cannot be used are counted and named, and reading goes on after them.
 */
#include "app/stats.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <utility>

#include "Analytics/local_analytics_service.h"
#include "content/game_analytics.h"
#include "engine/serialization/json_serializer.h"

namespace App {
namespace {

using Engine::Json;

/// How many damaged lines are named; the rest are only counted.
constexpr std::size_t kNamedDamage = 5;

/// An attempt's outcome, or nullopt when the line does not hold one that can be counted.
bool CountOutcome(const Json& event, bool won,
                  std::map<std::pair<std::string, int32_t>, LevelStats>& levels) {
  // The refusals come before `levels[key]`, which creates a missing row: a refused line must not
  // leave a row behind.
  const auto location = event.find("location");
  const auto level = event.find("level");
  if (location == event.end() || !location->is_string() || level == event.end() ||
      !level->is_number_integer())
    return false;
  // A win has an empty cause and adds to no failure count. A loss must name one of the three known
  // causes, which keeps `attempts` equal to the wins plus the failures.
  const std::string cause = won ? "" : event.value("cause", "");
  if (!won && cause != Content::kFailedInTimingZone && cause != Content::kFailedByTimeOut &&
      cause != Content::kFailedAtTapper)
    return false;
  const auto key = std::make_pair(location->get<std::string>(), level->get<int32_t>());
  LevelStats& row = levels[key];
  row.location = key.first;
  row.level = key.second;
  ++row.attempts;
  if (won) ++row.wins;
  // The time is optional: an attempt without one still counts but stays out of the median.
  if (const auto seconds = event.find("lift_seconds");
      seconds != event.end() && seconds->is_number())
    row.liftSeconds.push_back(seconds->get<float>());
  if (cause == Content::kFailedInTimingZone) ++row.failedInTimingZone;
  if (cause == Content::kFailedByTimeOut) ++row.failedByTimeOut;
  if (cause == Content::kFailedAtTapper) ++row.failedAtTapper;
  return true;
}

// Joins the times themselves, because the total median cannot be had from the rows' medians: {1,
// 2, 9} and {10} have medians 2 and 10, but together 5.5. The location is not copied; its being
// empty marks the total for `RowJson` and `StatsTable`.
void AddTo(LevelStats& total, const LevelStats& row) {
  total.attempts += row.attempts;
  total.wins += row.wins;
  total.liftSeconds.insert(total.liftSeconds.end(), row.liftSeconds.begin(), row.liftSeconds.end());
  total.failedInTimingZone += row.failedInTimingZone;
  total.failedByTimeOut += row.failedByTimeOut;
  total.failedAtTapper += row.failedAtTapper;
}

// The test avoids 0 / 0, which would give NaN.
float WinRate(const LevelStats& row) {
  return row.attempts > 0 ? static_cast<float>(row.wins) / static_cast<float>(row.attempts) : 0;
}

// Cuts the text at 255 characters, so file paths are appended without it. The values must match
// the conversions in `format`.
std::string Format(const char* format, auto... values) {
  char buffer[256];
  std::snprintf(buffer, sizeof buffer, format, values...);
  return buffer;
}

Json RowJson(const LevelStats& row) {
  Json out = Json::object();
  if (!row.location.empty()) {
    out["location"] = row.location;
    out["level"] = row.level;
  }
  out["attempts"] = row.attempts;
  out["wins"] = row.wins;
  out["win_rate"] = WinRate(row);
  // Null rather than the 0 of `Median`, so that "no times" differs from a time of 0.
  out["median_lift_seconds"] =
      row.liftSeconds.empty() ? Json(nullptr) : Json(Median(row.liftSeconds));
  out["failures"] = {{Content::kFailedInTimingZone, row.failedInTimingZone},
                     {Content::kFailedByTimeOut, row.failedByTimeOut},
                     {Content::kFailedAtTapper, row.failedAtTapper}};
  return out;
}

}  // namespace

// Takes a copy because `nth_element` reorders the values.
float Median(std::vector<float> values) {
  if (values.empty()) return 0;
  const std::size_t middle = values.size() / 2;
  // Puts the middle element in its sorted place with nothing larger before it, so for an even
  // count the lower neighbour is the maximum of the front part. {4, 1, 3, 2} gives upper 3, lower
  // 2 and the median 2.5.
  std::nth_element(values.begin(), values.begin() + middle, values.end());
  const float upper = values[middle];
  if (values.size() % 2 == 1) return upper;
  const float lower = *std::max_element(values.begin(), values.begin() + middle);
  return (lower + upper) / 2;
}

AnalyticsStats ReadAnalyticsStats(const std::filesystem::path& folder) {
  AnalyticsStats stats;
  const std::filesystem::path current = folder / Analytics::LocalAnalyticsService::kFileName;
  std::filesystem::path rotated = current;
  rotated += ".1";
  std::map<std::pair<std::string, int32_t>, LevelStats> levels;
  // Either file may be absent; `files` lists those that could be opened.
  for (const auto& path : {rotated, current}) {
    std::ifstream in(path, std::ios::binary);
    if (!in) continue;
    stats.files.push_back(path);
    std::string line;
    // `number` also counts empty lines, so a named position matches the line in an editor, while
    // `lines` leaves them out.
    for (int32_t number = 1; std::getline(in, line); ++number) {
      if (line.empty()) continue;
      ++stats.lines;
      // With exceptions off, a broken line gives a discarded value, which is no object and so ends
      // up as damaged below.
      const Json event = Json::parse(line, nullptr, false);
      const auto name = event.is_object() ? event.find("event") : event.end();
      bool counted = name != event.end() && name->is_string();
      if (counted) {
        const std::string& kind = name->get_ref<const std::string&>();
        if (kind == "run_start") ++stats.runs;
        // Other kinds of event are valid lines that change no level's row.
        if (kind == "level_won" || kind == "level_lost")
          counted = CountOutcome(event, kind == "level_won", levels);
      }
      if (!counted) {
        ++stats.damagedLines;
        if (stats.damagedAt.size() < kNamedDamage)
          stats.damagedAt.push_back(path.filename().string() + ":" + std::to_string(number));
      }
    }
  }
  // The map yields the rows sorted by location, then level. Adding to the total must come before
  // the move, which may empty the row.
  for (auto& [key, row] : levels) {
    AddTo(stats.total, row);
    stats.levels.push_back(std::move(row));
  }
  return stats;
}

std::string StatsTable(const AnalyticsStats& stats) {
  std::string out = Format("%d runs, %d lines", stats.runs, stats.lines);
  for (const auto& file : stats.files) out += "\n  " + file.string();
  out += "\n\n";
  out += Format("%-10s %5s %8s %5s %8s %11s | %11s %8s %6s\n", "location", "level", "attempts",
                "wins", "win rate", "median lift", "timing zone", "time-out", "tapper");
  const auto row = [&out](const LevelStats& r, const std::string& level) {
    const std::string median =
        r.liftSeconds.empty() ? "-" : Format("%.1f s", Median(r.liftSeconds));
    out += Format("%-10s %5s %8d %5d %7.1f%% %11s | %11d %8d %6d\n",
                  r.location.empty() ? "all" : r.location.c_str(), level.c_str(), r.attempts,
                  r.wins, 100 * WinRate(r), median.c_str(), r.failedInTimingZone, r.failedByTimeOut,
                  r.failedAtTapper);
  };
  // The table numbers levels from 1, so a stored 0 shows as 1; the JSON output keeps the stored
  // number.
  for (const LevelStats& r : stats.levels) row(r, std::to_string(r.level + 1));
  row(stats.total, "");
  if (stats.damagedLines > 0) {
    out += Format("\n%d damaged line%s skipped (cut short by a kill, or not an event):",
                  stats.damagedLines, stats.damagedLines == 1 ? "" : "s");
    for (const auto& at : stats.damagedAt) out += " " + at;
    // With 7 damaged lines, five are named and the dots stand for the other two.
    if (stats.damagedLines > static_cast<int32_t>(stats.damagedAt.size())) out += " ...";
    out += "\n";
  }
  return out;
}

std::string StatsJson(const AnalyticsStats& stats) {
  Json out = Json::object();
  out["files"] = Json::array();
  for (const auto& file : stats.files) out["files"].push_back(file.string());
  out["runs"] = stats.runs;
  out["lines"] = stats.lines;
  out["damaged_lines"] = stats.damagedLines;
  out["damaged_at"] = stats.damagedAt;
  out["levels"] = Json::array();
  for (const LevelStats& row : stats.levels) out["levels"].push_back(RowJson(row));
  out["total"] = RowJson(stats.total);
  // `replace` substitutes bytes that are not valid UTF-8, which a file path may contain; the
  // default handler would throw.
  return out.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

int RunStats(const std::filesystem::path& folder, bool json) {
  const AnalyticsStats stats = ReadAnalyticsStats(folder);
  // An existing but empty file still gives a summary of zeros; the error is for the case that
  // neither file could be opened.
  if (stats.files.empty()) {
    std::fprintf(stderr, "lifter: no analytics in %s (%s is missing)\n", folder.c_str(),
                 Analytics::LocalAnalyticsService::kFileName);
    return 1;
  }
  const std::string text = json ? StatsJson(stats) : StatsTable(stats);
  // Written by length and not as a format string, since the table contains percent signs.
  std::fwrite(text.data(), 1, text.size(), stdout);
  return 0;
}

}  // namespace App
