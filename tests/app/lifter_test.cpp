// The `lifter` executable run as a player runs it, in a scratch data folder.

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "support/files.h"

#include "engine/core/application.h"
#include "engine/core/runtime.h"

namespace {

namespace fs = std::filesystem;

/// Every file under a folder with its bytes, to see that a run changed nothing.
std::map<std::string, std::string> Snapshot(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    files[entry.path().lexically_relative(folder).string()] =
        entry.is_regular_file() ? test::ReadBytes(entry.path()) : "<folder>";
  return files;
}

class Lifter : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "lifter-app-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    scratch = pattern;
    data = scratch / "data";
  }
  void TearDown() override {
    Engine::Runtime::Shutdown();
    std::error_code ec;
    fs::remove_all(scratch, ec);
  }

  /// Runs lifter with `arguments` (after `environment`, such as "env -u DISPLAY"); returns its
  /// exit code and keeps what it printed on stderr in `errors`.
  int Run(const std::string& arguments, const std::string& environment = "") {
    const fs::path stderrFile = scratch / "stderr.txt";
    const std::string command = environment + " '" LIFTER_EXECUTABLE "' " + arguments +
                                " > /dev/null 2> '" + stderrFile.string() + "'";
    const int status = std::system(command.c_str());
    errors = test::ReadBytes(stderrFile);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  [[nodiscard]] std::string InData() const { return " --data-dir '" + data.string() + "'"; }

  fs::path scratch;
  fs::path data;
  std::string errors;
};

// The plain use: a short headless run leaves the player's files, written before it ended.
TEST_F(Lifter, AHeadlessRunSavesBeforeItEnds) {
  ASSERT_EQ(Run("--headless --frames 1" + InData()), 0) << errors;
  for (const char* name : {"perstData.txt", "settings.txt"}) {
    const std::string bytes = test::ReadBytes(data / name);
    ASSERT_TRUE(bytes.starts_with(test::kBom)) << name;
    EXPECT_TRUE(Engine::Json::accept(bytes.substr(test::kBom.size()))) << name;
  }
}

TEST_F(Lifter, ASecondCopyOnTheSameDataFolderChangesNothingAndFails) {
  ASSERT_EQ(Run("--headless --frames 2" + InData()), 0) << errors;
  const auto before = Snapshot(data);
  // This test process stands for the first copy, still running.
  Engine::Application::SetPersistentDataPath(data);
  std::string error;
  ASSERT_TRUE(Engine::Application::ClaimPersistentDataFolder(error)) << error;

  EXPECT_NE(Run("--headless --frames 30 --autoplay win" + InData()), 0);

  EXPECT_NE(errors.find("Another copy of the game is using the data folder"), std::string::npos)
      << errors;
  EXPECT_NE(errors.find(data.string()), std::string::npos) << errors;
  EXPECT_EQ(Snapshot(data), before);
  Engine::Runtime::Shutdown();  // the first copy ends
  EXPECT_EQ(Run("--headless --frames 2" + InData()), 0) << errors;
}

TEST_F(Lifter, TheLogIsAlsoInTheDataFolderWithThePreviousRunKept) {
  fs::create_directories(data);
  ASSERT_TRUE(test::WriteBytes(data / "settings.txt", "{not json"));
  ASSERT_EQ(Run("--headless --frames 2" + InData()), 0) << errors;
  const std::string first = test::ReadBytes(data / "lifter.log");
  EXPECT_NE(first.find("[error] Could not read " + (data / "settings.txt").string()),
            std::string::npos)
      << first;
  EXPECT_NE(errors.find("settings.txt"), std::string::npos);

  ASSERT_EQ(Run("--headless --frames 2" + InData()), 0) << errors;
  EXPECT_EQ(test::ReadBytes(data / "lifter.log.1"), first);
  EXPECT_EQ(test::ReadBytes(data / "lifter.log").find("settings.txt"), std::string::npos);
}

TEST_F(Lifter, AWindowWithoutADisplaySaysSoAndFails) {
  EXPECT_EQ(Run("--frames 3" + InData(), "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER"),
            1);
  EXPECT_NE(errors.find("No display was found"), std::string::npos) << errors;
  EXPECT_NE(errors.find("--headless"), std::string::npos) << errors;
}

TEST_F(Lifter, APictureThatCannotBeWrittenFailsTheRun) {
  EXPECT_NE(Run("--headless --frames 5 --screenshot /dev/full" + InData()), 0);
  EXPECT_NE(errors.find("/dev/full"), std::string::npos) << errors;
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
  EXPECT_EQ(progress.find("\"_currentLevel\":0,"), std::string::npos)
      << "the bot won a level: " << progress;

  data = scratch / "replayed";
  ASSERT_EQ(Run("--headless --replay '" + recording.string() + "' --screenshot '" +
                (scratch / "replayed.png").string() + "'" + InData()),
            0)
      << errors;
  EXPECT_EQ(test::ReadBytes(data / "perstData.txt"), progress);
  const std::string picture = test::ReadBytes(scratch / "recorded.png");
  ASSERT_FALSE(picture.empty());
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
  text.resize(text.rfind("end "));  // cut short
  ASSERT_TRUE(test::WriteBytes(recording, text));

  EXPECT_EQ(Run("--headless --replay '" + recording.string() + "'" + InData()), 1);
  EXPECT_NE(errors.find(recording.string() + " line " + std::to_string(frames - 1) +
                        ": the file ends here without its closing \"end\" line"),
            std::string::npos)
      << errors;
  const auto after = Snapshot(data);
  for (const char* name : {"perstData.txt", "settings.txt"})
    EXPECT_EQ(after.at(name), before.at(name)) << name;
}

}  // namespace
