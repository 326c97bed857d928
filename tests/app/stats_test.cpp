/*
 * Checks the summary made from the game's analytics files. The tests write small `analytics.jsonl`
 * files, one JSON event per line, into a scratch folder; App::ReadAnalyticsStats turns them into
 * counts per location and level, and StatsTable and StatsJson turn those into output. Much of the
 * attention goes to lines that cannot be used, which must be counted and named by file and line
 * without spoiling the rest.
 */
#include "app/stats.h"

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/files.h"

#include "engine/serialization/json_serializer.h"

namespace {

namespace fs = std::filesystem;

// Builds one whole line of the record, newline included. std::to_string writes a float with six
// decimals, so 4 becomes 4.000000. Levels count from 0.
std::string Won(const char* location, int level, float seconds) {
  return "{\"event\":\"level_won\",\"location\":\"" + std::string(location) +
         "\",\"level\":" + std::to_string(level) + ",\"lift_seconds\":" + std::to_string(seconds) +
         "}\n";
}
// As Won, with the cause of the loss added; a cause the reader does not know makes the line
// damaged.
std::string Lost(const char* location, int level, const char* cause, float seconds) {
  return "{\"event\":\"level_lost\",\"location\":\"" + std::string(location) +
         "\",\"level\":" + std::to_string(level) + ",\"lift_seconds\":" + std::to_string(seconds) +
         ",\"cause\":\"" + cause + "\"}\n";
}
const std::string kRunStart = "{\"event\":\"run_start\",\"version\":\"0.1.0\"}\n";

class AnalyticsStats : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "lifter-stats-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(folder, ec);
  }
  void Write(const std::string& name, const std::string& bytes) {
    // A failed ASSERT in a helper leaves just the helper: the test is marked as failed but goes
    // on.
    ASSERT_TRUE(test::WriteBytes(folder / name, bytes));
  }

  fs::path folder;
};

// The plain use: attempts, wins and failures per location and level, and their sum.
TEST_F(AnalyticsStats, CountsEachLocationAndLevel) {
  // Nine lines: two run starts, three wins, three losses and a changed setting. The setting is a
  // good line, so it counts in `lines` but not as an attempt or as damage.
  Write("analytics.jsonl",
        kRunStart + Won("Location1", 0, 4) + Lost("Location1", 1, "timing_zone", 2) +
            Lost("Location1", 1, "time_out", 6) + Lost("Location1", 1, "tapper", 5) +
            Won("Location1", 1, 3) + "{\"event\":\"setting_changed\",\"setting\":\"ShowFps\"}\n" +
            kRunStart + Won("Location2", 0, 7));
  const App::AnalyticsStats stats = App::ReadAnalyticsStats(folder);
  EXPECT_EQ(stats.runs, 2);
  EXPECT_EQ(stats.lines, 9);
  EXPECT_EQ(stats.damagedLines, 0);
  ASSERT_EQ(stats.levels.size(), 3u);
  // Rows are expected by location and then level, so index 1 is Location1 level 1, with three
  // losses and one win.
  const App::LevelStats& hard = stats.levels[1];
  EXPECT_EQ(hard.location, "Location1");
  EXPECT_EQ(hard.level, 1);
  EXPECT_EQ(hard.attempts, 4);
  EXPECT_EQ(hard.wins, 1);
  EXPECT_EQ(hard.failedInTimingZone, 1);
  EXPECT_EQ(hard.failedByTimeOut, 1);
  EXPECT_EQ(hard.failedAtTapper, 1);
  // With an even count the median is the mean of the two middle values: (3 + 5) / 2 = 4 here and
  // (4 + 5) / 2 = 4.5 for the total. Lost attempts count too.
  EXPECT_FLOAT_EQ(App::Median(hard.liftSeconds), 4.0f);  // 2, 3, 5, 6
  EXPECT_EQ(stats.levels[2].location, "Location2");
  EXPECT_EQ(stats.total.attempts, 6);
  EXPECT_EQ(stats.total.wins, 3);
  EXPECT_FLOAT_EQ(App::Median(stats.total.liftSeconds), 4.5f);  // 2, 3, 4, 5, 6, 7

  // The table counts levels from 1, so level 1 is shown as 2. One win in four attempts gives
  // 25.0%. The text is matched with its spaces, so a changed column width fails here.
  const std::string table = App::StatsTable(stats);
  EXPECT_NE(
      table.find(
          "Location1      2        4     1    25.0%       4.0 s |           1        1      1"),
      std::string::npos)
      << table;
  EXPECT_NE(table.find("all                     6     3    50.0%       4.5 s"), std::string::npos)
      << table;
}

TEST_F(AnalyticsStats, MedianOfOddEvenAndNoValues) {
  struct Case {
    std::vector<float> values;
    float median;
  };
  // The values come unsorted, so Median has to order them: 9, 1, 5 gives 5, and 4, 1, 3, 2 gives
  // (2 + 3) / 2 = 2.5. No values give 0.
  for (const Case& c : {Case{{}, 0}, Case{{3}, 3}, Case{{9, 1, 5}, 5}, Case{{4, 1, 3, 2}, 2.5f},
                        Case{{2, 2, 8, 8}, 5}})
    EXPECT_FLOAT_EQ(App::Median(c.values), c.median) << c.values.size() << " values";
}

// A kill mid-write leaves the last line cut short: it is named and skipped, the rest counted.
TEST_F(AnalyticsStats, ADamagedLineIsSkippedCountedAndNamed) {
  const std::string whole = kRunStart + Won("Location1", 0, 4) + Lost("Location1", 0, "tapper", 3);
  const std::string cut = Won("Location1", 0, 5);
  // Four kinds of damage: text that is not JSON, a win without location and level, a loss with an
  // unknown cause, and a line cut in half. None of them may add an attempt, so the level keeps its
  // two.
  Write("analytics.jsonl", whole + "not json\n" + "{\"event\":\"level_won\"}\n" +
                               Lost("Location1", 0, "bored", 1) + cut.substr(0, cut.size() / 2));
  const App::AnalyticsStats stats = App::ReadAnalyticsStats(folder);
  EXPECT_EQ(stats.damagedLines, 4);
  EXPECT_EQ(stats.damagedAt, (std::vector<std::string>{"analytics.jsonl:4", "analytics.jsonl:5",
                                                       "analytics.jsonl:6", "analytics.jsonl:7"}));
  ASSERT_EQ(stats.levels.size(), 1u);
  EXPECT_EQ(stats.levels[0].attempts, 2);
  EXPECT_EQ(stats.levels[0].wins, 1);
  const std::string table = App::StatsTable(stats);
  EXPECT_NE(table.find("4 damaged lines skipped"), std::string::npos) << table;
  EXPECT_NE(table.find("analytics.jsonl:7"), std::string::npos) << table;
}

TEST_F(AnalyticsStats, TheRotatedPartIsReadFirst) {
  Write("analytics.jsonl.1", kRunStart + Won("Location1", 0, 4));
  Write("analytics.jsonl", Won("Location1", 1, 4) + "{broken\n");
  const App::AnalyticsStats stats = App::ReadAnalyticsStats(folder);
  ASSERT_EQ(stats.files.size(), 2u);
  EXPECT_EQ(stats.files[0].filename(), "analytics.jsonl.1");
  EXPECT_EQ(stats.total.attempts, 2);
  // Line numbers start again in each file: the broken line is the second of `analytics.jsonl`,
  // whatever the rotated part holds.
  EXPECT_EQ(stats.damagedAt, std::vector<std::string>{"analytics.jsonl:2"});
}

TEST_F(AnalyticsStats, JsonHoldsTheTableNumbers) {
  Write("analytics.jsonl",
        kRunStart + Won("Location3", 2, 4) + Lost("Location3", 2, "time_out", 6) + "{cut");
  const Engine::Json out = Engine::Json::parse(App::StatsJson(App::ReadAnalyticsStats(folder)));
  EXPECT_EQ(out["runs"], 1);
  EXPECT_EQ(out["damaged_lines"], 1);
  ASSERT_EQ(out["levels"].size(), 1u);
  const Engine::Json& row = out["levels"][0];
  EXPECT_EQ(row["location"], "Location3");
  // Unlike the table, the JSON keeps the level as recorded, counted from 0.
  EXPECT_EQ(row["level"], 2);
  EXPECT_EQ(row["attempts"], 2);
  EXPECT_EQ(row["wins"], 1);
  EXPECT_FLOAT_EQ(row["win_rate"].get<float>(), 0.5f);
  EXPECT_FLOAT_EQ(row["median_lift_seconds"].get<float>(), 5.0f);
  EXPECT_EQ(row["failures"]["time_out"], 1);
  // A cause that did not occur is still present, as 0.
  EXPECT_EQ(row["failures"]["tapper"], 0);
  EXPECT_EQ(out["total"]["attempts"], 2);
}

TEST_F(AnalyticsStats, AFolderWithoutAnalyticsHasNoFiles) {
  const App::AnalyticsStats stats = App::ReadAnalyticsStats(folder);
  EXPECT_TRUE(stats.files.empty());
  EXPECT_EQ(stats.total.attempts, 0);
  // Reading a folder without files gives zeros and no error; it is RunStats that turns this into
  // exit code 1.
  EXPECT_EQ(App::RunStats(folder, false), 1);
}

}  // namespace
