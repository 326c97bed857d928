// The `lifter` executable run as a player runs it, in a scratch data folder.

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iomanip>
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "support/files.h"

#include "engine/core/application.h"
#include "engine/core/runtime.h"

namespace {

namespace fs = std::filesystem;

/// Every file under a folder with its bytes, to see that a run changed nothing.
std::map<std::string, std::string> Snapshot(const fs::path& folder) {
  // Keys are paths relative to the folder. Folders get an entry too, so even a new empty folder
  // makes two snapshots differ.
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    files[entry.path().lexically_relative(folder).string()] =
        entry.is_regular_file() ? test::ReadBytes(entry.path()) : "<folder>";
  return files;
}

// Gives each test its own scratch folder, with the game's data folder inside it, and runs the real
// executable through the shell. `errors` and `output` hold the last run's text, so a test must
// read them before it calls Run again.
class Lifter : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "lifter-app-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    scratch = pattern;
    data = scratch / "data";
  }
  void TearDown() override {
    // Releases a data folder that this process has claimed, even when a failed ASSERT left the
    // test early.
    Engine::Runtime::Shutdown();
    std::error_code ec;
    // The error_code overload reports a failed removal without throwing, so cleaning up cannot
    // fail a test.
    fs::remove_all(scratch, ec);
  }

  /// Runs lifter with `arguments` (after `environment`, such as "env -u DISPLAY"); returns its
  /// exit code and keeps what it printed on stderr in `errors`.
  int Run(const std::string& arguments, const std::string& environment = "") {
    // The captured streams lie beside the data folder, not in it, so they never show up in a
    // Snapshot of `data`.
    const fs::path stderrFile = scratch / "stderr.txt";
    const fs::path stdoutFile = scratch / "stdout.txt";
    // LIFTER_EXECUTABLE must be a string literal, as it is joined to its neighbours at compile
    // time. Paths are put in single quotes for the shell; `arguments` is passed on as it is, so
    // callers quote their own paths.
    const std::string command = environment + " '" LIFTER_EXECUTABLE "' " + arguments + " > '" +
                                stdoutFile.string() + "' 2> '" + stderrFile.string() + "'";
    const int status = std::system(command.c_str());
    errors = test::ReadBytes(stderrFile);
    output = test::ReadBytes(stdoutFile);
    // std::system returns a wait status, not the exit code itself. -1 stands for a shell that did
    // not exit normally, and cannot be mistaken for an exit code, which is 0 to 255.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // The leading space lets it follow other arguments directly. It reads `data` at each call, so a
  // test can switch folders between runs.
  [[nodiscard]] std::string InData() const { return " --data-dir '" + data.string() + "'"; }

  fs::path scratch;
  fs::path data;
  std::string errors;
  std::string output;
};

// The plain use: a short headless run leaves the player's files, written before it ended.
TEST_F(Lifter, AHeadlessRunSavesBeforeItEnds) {
  ASSERT_EQ(Run("--headless --frames 1" + InData()), 0) << errors;
  for (const char* name : {"perstData.txt", "settings.txt"}) {
    const std::string bytes = test::ReadBytes(data / name);
    // An ASSERT, because the substr below throws on a file shorter than the mark it cuts off.
    ASSERT_TRUE(bytes.starts_with(test::kBom)) << name;
    EXPECT_TRUE(Engine::Json::accept(bytes.substr(test::kBom.size()))) << name;
  }
}

TEST_F(Lifter, ASecondCopyOnTheSameDataFolderChangesNothingAndFails) {
  ASSERT_EQ(Run("--headless --frames 2" + InData()), 0) << errors;
  // The first run has filled the folder, so the comparison has real files to work on. The snapshot
  // includes the log, which the refused copy must leave alone as well.
  const auto before = Snapshot(data);
  // This test process stands for the first copy, still running.
  Engine::Application::SetPersistentDataPath(data);
  std::string error;
  // The claim is made by this process and must be seen by the separate lifter process below, so it
  // has to work across processes.
  ASSERT_TRUE(Engine::Application::ClaimPersistentDataFolder(error)) << error;

  EXPECT_NE(Run("--headless --frames 30 --autoplay win" + InData()), 0);

  EXPECT_NE(errors.find("Another copy of the game is using the data folder"), std::string::npos)
      << errors;
  EXPECT_NE(errors.find(data.string()), std::string::npos) << errors;
  EXPECT_EQ(Snapshot(data), before);
  // Once the claim is released the same folder must work again: the refused run may not leave a
  // claim of its own behind.
  Engine::Runtime::Shutdown();  // the first copy ends
  EXPECT_EQ(Run("--headless --frames 2" + InData()), 0) << errors;
}

TEST_F(Lifter, TheLogIsAlsoInTheDataFolderWithThePreviousRunKept) {
  fs::create_directories(data);
  // Settings that do not parse are reported but do not stop the game: the run below still exits
  // with 0.
  ASSERT_TRUE(test::WriteBytes(data / "settings.txt", "{not json"));
  ASSERT_EQ(Run("--headless --frames 2" + InData()), 0) << errors;
  const std::string first = test::ReadBytes(data / "lifter.log");
  EXPECT_NE(first.find("[error] Could not read " + (data / "settings.txt").string()),
            std::string::npos)
      << first;
  EXPECT_NE(errors.find("settings.txt"), std::string::npos);

  // The second run moves the first log to `lifter.log.1` byte for byte and starts a new one. The
  // new log does not name settings.txt, so there was nothing more to report about the file the
  // first run left.
  ASSERT_EQ(Run("--headless --frames 2" + InData()), 0) << errors;
  EXPECT_EQ(test::ReadBytes(data / "lifter.log.1"), first);
  EXPECT_EQ(test::ReadBytes(data / "lifter.log").find("settings.txt"), std::string::npos);
}

TEST_F(Lifter, AWindowWithoutADisplaySaysSoAndFails) {
  // All three variables are unset, since an SDL_VIDEODRIVER from the tester's shell, such as
  // `dummy`, could let SDL start without a display. The exit code must be exactly 1, which tells a
  // reported failure from a crash.
  EXPECT_EQ(Run("--frames 3" + InData(), "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER"),
            1);
  EXPECT_NE(errors.find("No display was found"), std::string::npos) << errors;
  EXPECT_NE(errors.find("--headless"), std::string::npos) << errors;
}

TEST_F(Lifter, APictureThatCannotBeWrittenFailsTheRun) {
  // On Linux /dev/full opens normally and then refuses each write as if the disk were full, so the
  // run has to notice a failed write and not just a failed open.
  EXPECT_NE(Run("--headless --frames 5 --screenshot /dev/full" + InData()), 0);
  EXPECT_NE(errors.find("/dev/full"), std::string::npos) << errors;
}

/// "Location2 level 3" (the log counts levels from 1) -> attempts, wins and failures by cause.
struct LoggedLevel {
  int attempts = 0;
  int wins = 0;
  // Keyed by the word the log puts in parentheses, such as `time_out`. The counts here plus `wins`
  // add up to `attempts`.
  std::map<std::string, int> failures;
};

// Reads the log line by line and skips lines that match neither pattern. Levels are turned to
// counting from 0, as the stats and progress files do: "Level won: Location2 level 3" adds an
// attempt and a win to {"Location2", 2}.
std::map<std::pair<std::string, int>, LoggedLevel> LoggedAttempts(const std::string& log) {
  std::map<std::pair<std::string, int>, LoggedLevel> levels;
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);) {
    // The matches point into `line`, so they must be used before the next getline overwrites it.
    std::smatch m;
    static const std::regex kWon(R"(\[info\] Level won: (\w+) level (\d+))");
    static const std::regex kLost(R"(\[info\] Level lost \((\w+)\): (\w+) level (\d+))");
    if (std::regex_search(line, m, kWon)) {
      LoggedLevel& level = levels[{m[1], std::stoi(m[2]) - 1}];
      ++level.attempts;
      ++level.wins;
    } else if (std::regex_search(line, m, kLost)) {
      // A lost line names the cause first, so location and level are groups 2 and 3 here, not 1
      // and 2 as in a won line.
      LoggedLevel& level = levels[{m[2], std::stoi(m[3]) - 1}];
      ++level.attempts;
      ++level.failures[m[1]];
    }
  }
  return levels;
}

// The designer's summary of a bot's run holds what the run's log and progress file say.
TEST_F(Lifter, StatsOfAMixedRunMatchTheLogAndTheProgress) {
  // The seed is fixed, so the bounds on wins and losses at the end meet the same run each time.
  ASSERT_EQ(Run("--headless --autoplay mixed --seed 2 --frames 20000" + InData()), 0) << errors;
  ASSERT_EQ(Run("--stats --json" + InData()), 0) << errors;
  const Engine::Json stats = Engine::Json::parse(output);
  // The log is read after the `--stats` run, so this also relies on `--stats` leaving the game
  // run's lifter.log in place.
  const auto logged = LoggedAttempts(test::ReadBytes(data / "lifter.log"));
  const std::string progressText = test::ReadBytes(data / "perstData.txt");
  const Engine::Json progress = Engine::Json::parse(progressText.substr(test::kBom.size()));
  // Area and level of the level to play next, both counted from 0.
  const std::pair<int, int> reached{progress["_currentArea"], progress["_currentLevel"]};

  EXPECT_EQ(stats["runs"], 1);
  EXPECT_EQ(stats["damaged_lines"], 0);
  // Equal sizes, together with finding each row in the log below, mean that neither side has a
  // level the other lacks.
  ASSERT_EQ(stats["levels"].size(), logged.size());
  int attempts = 0, wins = 0, losses = 0, wonLevels = 0;
  for (const Engine::Json& row : stats["levels"]) {
    const std::string location = row["location"];
    const int level = row["level"];
    SCOPED_TRACE(location + " level " + std::to_string(level));
    const auto found = logged.find({location, level});
    ASSERT_NE(found, logged.end());
    EXPECT_EQ(row["attempts"], found->second.attempts);
    EXPECT_EQ(row["wins"], found->second.wins);
    // A cause that is missing from the log's map counts as 0, while the stats row is expected to
    // hold a number for each of the three.
    for (const char* cause : {"timing_zone", "time_out", "tapper"}) {
      const auto failures = found->second.failures.find(cause);
      EXPECT_EQ(row["failures"][cause],
                failures == found->second.failures.end() ? 0 : failures->second);
    }
    // Each level is won once, and only the levels before the one the progress reached.
    const std::pair<int, int> at{location.back() - '1', level};
    EXPECT_LE(row["wins"].get<int>(), 1);
    if (row["wins"] == 1) {
      // Pairs compare by area first, then level. The area in `at` is the location's last digit
      // less one: "Location2" level 3 gives {1, 3}, which is before a reached {2, 0} but not
      // before {1, 2}.
      EXPECT_LT(at, reached);
      ++wonLevels;
    } else {
      // A level that was tried and not won must be the one where the run stopped.
      EXPECT_EQ(at, reached);
    }
    EXPECT_LE(at, reached);
    attempts += row["attempts"].get<int>();
    wins += row["wins"].get<int>();
    losses += row["attempts"].get<int>() - row["wins"].get<int>();
  }
  EXPECT_EQ(stats["total"]["attempts"], attempts);
  EXPECT_EQ(stats["total"]["wins"], wins);
  EXPECT_EQ(wins, wonLevels);
  // Without these lower bounds a run that hardly played would pass the comparisons above.
  EXPECT_GT(wins, 10);
  EXPECT_GT(losses, 3) << "a mixed run loses some levels";

  // The table shows the same sum.
  ASSERT_EQ(Run("--stats" + InData()), 0) << errors;
  EXPECT_NE(output.find("location   level attempts  wins win rate median lift"), std::string::npos)
      << output;
  std::ostringstream total;
  // Rebuilds the start of the total row by column: 17 characters for the location and level
  // columns, then attempts in 8 and wins in 6. setw holds for one value, so it is given twice.
  total << "all" << std::string(14, ' ') << std::setw(8) << attempts << std::setw(6) << wins;
  EXPECT_NE(output.find(total.str()), std::string::npos) << total.str() << "\n" << output;

  // A kill mid-write cuts the last line short: it is reported, and the rest still counts.
  const std::string whole = test::ReadBytes(data / "analytics.jsonl");
  // The added text has no closing quote, brace or newline, so it forms one broken line after the
  // whole ones.
  ASSERT_TRUE(test::WriteBytes(data / "analytics.jsonl",
                               whole + "{\"event\":\"level_won\",\"location\":\"Loc"));
  ASSERT_EQ(Run("--stats --json" + InData()), 0) << errors;
  const Engine::Json cut = Engine::Json::parse(output);
  EXPECT_EQ(cut["damaged_lines"], 1);
  EXPECT_EQ(cut["total"], stats["total"]);
  ASSERT_EQ(Run("--stats" + InData()), 0) << errors;
  const std::string lastLine =
      "analytics.jsonl:" + std::to_string(std::count(whole.begin(), whole.end(), '\n') + 1);
  EXPECT_NE(output.find("1 damaged line skipped"), std::string::npos) << output;
  EXPECT_NE(output.find(lastLine), std::string::npos) << lastLine << "\n" << output;
}

TEST_F(Lifter, NoAnalyticsKeepsNoRecordButTheAchievements) {
  ASSERT_EQ(Run("--headless --autoplay win --frames 600 --no-analytics" + InData()), 0) << errors;
  EXPECT_FALSE(fs::exists(data / "analytics.jsonl"));
  const std::string achievements = test::ReadBytes(data / "achievements.json");
  EXPECT_NE(achievements.find("\"first_lift\""), std::string::npos) << achievements;
  // With no record to sum up, `--stats` fails with a message instead of printing an empty table.
  EXPECT_EQ(Run("--stats" + InData()), 1);
  EXPECT_NE(errors.find("no analytics in"), std::string::npos) << errors;

  // The same folder is used again without the flag. The record must begin with this run's own
  // start, so nothing from the earlier run was held back and written late.
  ASSERT_EQ(Run("--headless --autoplay win --frames 600" + InData()), 0) << errors;
  const std::string record = test::ReadBytes(data / "analytics.jsonl");
  EXPECT_TRUE(record.starts_with("{\"event\":\"run_start\"")) << record;
  EXPECT_NE(record.find("{\"event\":\"level_won\""), std::string::npos) << record;
  EXPECT_NE(record.find("{\"event\":\"quit\""), std::string::npos) << record;
}

// A bot's run, recorded, then replayed without the bot: the replay alone must win the same
// levels and end on the same picture.
TEST_F(Lifter, AReplayReachesTheRecordedProgressAndLastPicture) {
  const fs::path recording = scratch / "r.txt";
  ASSERT_EQ(Run("--headless --autoplay win --frames 1500 --size 720x1280 --record '" +
                recording.string() + "' --screenshot '" + (scratch / "recorded.png").string() +
                "'" + InData()),
            0)
      << errors;
  const std::string progress = test::ReadBytes(data / "perstData.txt");
  ASSERT_NE(progress.find("\"_currentLevel\":"), std::string::npos) << progress;
  // If the progress were still at level 0, a replay that did nothing could match it.
  EXPECT_EQ(progress.find("\"_currentLevel\":0,"), std::string::npos)
      << "the bot won a level: " << progress;

  // The replay gets a fresh data folder, so the progress compared below is its own and not the
  // recorded run's.
  data = scratch / "replayed";
  ASSERT_EQ(Run("--headless --replay '" + recording.string() + "' --screenshot '" +
                (scratch / "replayed.png").string() + "'" + InData()),
            0)
      << errors;
  EXPECT_EQ(test::ReadBytes(data / "perstData.txt"), progress);
  const std::string picture = test::ReadBytes(scratch / "recorded.png");
  // Two empty reads would be equal, so an empty picture has to fail first.
  ASSERT_FALSE(picture.empty());
  // The comparison sits inside EXPECT_TRUE because EXPECT_EQ would print the raw bytes of both
  // pictures when they differ.
  EXPECT_TRUE(test::ReadBytes(scratch / "replayed.png") == picture)
      << "the replay's last picture differs";
}

// A damaged recording stops the run before the game starts, naming the line, and the player's
// progress is kept as it was.
TEST_F(Lifter, ADamagedRecordingFailsNamingItsLineAndKeepsTheProgress) {
  const fs::path recording = scratch / "r.txt";
  ASSERT_EQ(Run("--headless --autoplay win --frames 900 --record '" + recording.string() + "'" +
                InData()),
            0)
      << errors;
  const auto before = Snapshot(data);
  std::string text = test::ReadBytes(recording);
  const std::size_t frames = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
  // rfind takes the last "end ", and the cut falls just before it, so the lines that remain are
  // whole.
  text.resize(text.rfind("end "));  // cut short
  ASSERT_TRUE(test::WriteBytes(recording, text));

  EXPECT_EQ(Run("--headless --replay '" + recording.string() + "'" + InData()), 1);
  EXPECT_NE(errors.find(recording.string() + " line " + std::to_string(frames - 1) +
                        ": the file ends here without its closing \"end\" line"),
            std::string::npos)
      << errors;
  const auto after = Snapshot(data);
  // The comparison stops at these two files, as a failed run may still write its log. `at` throws
  // if either is gone, which fails the test too.
  for (const char* name : {"perstData.txt", "settings.txt"})
    EXPECT_EQ(after.at(name), before.at(name)) << name;
}

}  // namespace
