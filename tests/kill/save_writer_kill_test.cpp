// Kills a process that saves in a loop at a step of the save writer drawn from a fixed seed,
// then checks that the file holds the old or the new save byte for byte, and that the next
// start leaves no temporary file behind.
//
// Usage: save_writer_kill_test [--trials N]   (default 200, or LIFTER_KILL_TRIALS)

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "engine/core/application.h"
#include "engine/core/runtime.h"
#include "engine/core/text_file.h"
#include "engine/serialization/save_writer.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr const char* kFileName = "perstData.txt";
/// Create, byte-order mark, text, sync, close, rename, folder sync.
constexpr int kStepsPerSave = 7;
constexpr int kSavesPerChild = 24;
constexpr std::string_view kBom = "\xEF\xBB\xBF";

/// The n-th save's text: sizes differ, so a torn file cannot pass for a whole one.
std::string SaveText(int n) {
  std::string text = "{\"save\":" + std::to_string(n) + ",\"entries\":[";
  for (int i = 0; i < 40 + 37 * (n % 11); ++i)
    text += (i ? "," : "") + std::to_string(n * 1000 + i);
  return text + "]}";
}

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::atomic<int> gStep{0};
int gKillAt = 0;

void KillAtChosenStep(Engine::testing::WriteStep) {
  if (++gStep == gKillAt) ::raise(SIGKILL);
}

/// The child: starts as the game does (claims the folder), then saves and waits in a loop.
int RunChild(const fs::path& folder, int killAt) {
  Engine::Application::SetPersistentDataPath(folder);
  std::string error;
  if (!Engine::Application::ClaimPersistentDataFolder(error)) {
    std::fprintf(stderr, "child: %s\n", error.c_str());
    return 3;
  }
  gKillAt = killAt;
  Engine::testing::SetWriteStepHook(KillAtChosenStep);
  for (int n = 1; n <= kSavesPerChild; ++n) {
    if (!Engine::SaveWriter::Write(folder / kFileName, SaveText(n))) return 4;
    Engine::SaveWriter::Flush();
  }
  return 5;  // the chosen step never came
}

int RunTrial(const char* self, const fs::path& folder, int killAt, bool& leftTemporary) {
  fs::remove_all(folder);
  fs::create_directories(folder);
  std::string error;
  if (!Engine::WriteAllText(folder / kFileName, SaveText(0), error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  std::string folderArgument = folder.string();
  std::string killArgument = std::to_string(killAt);
  std::string childFlag = "--child";
  std::string program = self;
  char* argv[] = {program.data(), childFlag.data(), folderArgument.data(), killArgument.data(),
                  nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, self, nullptr, nullptr, argv, environ) != 0) {
    std::perror("posix_spawn");
    return 1;
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFSIGNALED(status) || WTERMSIG(status) != SIGKILL) {
    std::fprintf(stderr, "step %d: the child was not killed (status %d)\n", killAt, status);
    return 1;
  }

  // Save n runs steps 7(n-1)+1 .. 7n; the hook runs before its step, so only a kill before the
  // folder sync finds the rename done.
  const int save = (killAt - 1) / kStepsPerSave + 1;
  const int step = (killAt - 1) % kStepsPerSave + 1;
  const int expected = step == kStepsPerSave ? save : save - 1;
  const std::string got = ReadBytes(folder / kFileName);
  if (got != std::string(kBom) + SaveText(expected)) {
    std::fprintf(stderr, "step %d (save %d, step %d): the file is not save %d byte for byte\n",
                 killAt, save, step, expected);
    return 1;
  }

  leftTemporary = false;
  for (const auto& entry : fs::directory_iterator(folder))
    leftTemporary = leftTemporary || Engine::IsWriterTemporary(entry.path().filename().string());
  // The next start.
  Engine::Application::SetPersistentDataPath(folder);
  if (!Engine::Application::ClaimPersistentDataFolder(error)) {
    std::fprintf(stderr, "step %d: %s\n", killAt, error.c_str());
    return 1;
  }
  Engine::Runtime::Shutdown();
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().extension() == ".tmp") {
      std::fprintf(stderr, "step %d: %s was left after the next start\n", killAt,
                   entry.path().c_str());
      return 1;
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--child") return RunChild(argv[2], std::atoi(argv[3]));

  int trials = 200;
  if (const char* env = std::getenv("LIFTER_KILL_TRIALS")) trials = std::atoi(env);
  if (argc == 3 && std::string(argv[1]) == "--trials") trials = std::atoi(argv[2]);

  std::string pattern = (fs::temp_directory_path() / "lifter-kill-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) return 1;
  const fs::path root = pattern;
  // The executable's own path, for the children: argv[0] may be relative to another folder.
  const std::string self = fs::canonical("/proc/self/exe").string();

  std::mt19937 random(1);
  std::uniform_int_distribution<int> pick(1, kStepsPerSave * (kSavesPerChild - 1));
  int failed = 0, withTemporary = 0;
  for (int trial = 0; trial < trials; ++trial) {
    bool leftTemporary = false;
    if (RunTrial(self.c_str(), root / "data", pick(random), leftTemporary) != 0) ++failed;
    withTemporary += leftTemporary ? 1 : 0;
  }
  fs::remove_all(root);
  std::printf(
      "kill trials: %d killed mid-save, %d left a temporary file that the next start "
      "removed\n",
      trials, withTemporary);
  std::printf("kill: %d passed, %d failed\n", trials - failed, failed);
  return failed == 0 ? 0 : 1;
}
