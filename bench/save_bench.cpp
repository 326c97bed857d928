// A save of the player's progress, against the floor of a crash-safe write of the same bytes
// done by hand in the same run: write a temporary file, fsync it, rename it over the target,
// fsync the folder. Also the main thread's share of a save (serializing and handing the bytes
// to the writer), which is all a frame pays.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "TheGame/game_data_library.h"
#include "TheGame/persistent_data_storage.h"
#include "bench/ratio_reporter.h"
#include "engine/assets/asset_database.h"
#include "engine/backend/headless_runner.h"
#include "engine/serialization/json_serializer.h"
#include "engine/serialization/save_writer.h"

namespace {

struct Progress {
  Engine::HeadlessRunner runner;
  TheGame::GameDataLibrary* library =
      Engine::AssetDatabase::Create<TheGame::GameDataLibrary>("GameDataLibrary");
  TheGame::PersistentDataStorage* storage =
      Engine::AssetDatabase::Create<TheGame::PersistentDataStorage>("PersistentDataStorage");
  Progress() {
    storage->Reset();
    storage->SetCurrentLevel(3);
  }
};

void BM_SaveProgress(benchmark::State& state) {
  Progress progress;
  for (auto _ : state) {
    progress.storage->SaveToFile(true);
    Engine::SaveWriter::Flush();
  }
}
BENCHMARK(BM_SaveProgress)->UseRealTime();

void BM_SaveProgressMainThread(benchmark::State& state) {
  Progress progress;
  for (auto _ : state) progress.storage->SaveToFile(true);
  Engine::SaveWriter::Flush();  // after the timed loop: the writer's disk time is not the frame's
}
BENCHMARK(BM_SaveProgressMainThread)->UseRealTime();

void BM_CrashSafeWriteFloor(benchmark::State& state) {
  Progress progress;
  const std::string bytes = "\xEF\xBB\xBF" + Engine::JsonSerializer::ToJson(*progress.storage);
  const std::filesystem::path folder = progress.runner.DataFolder();
  const std::string target = (folder / "perstData.txt").string();
  const std::string temporary = target + ".floor.tmp";
  for (auto _ : state) {
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
        ::fsync(fd) != 0 || ::close(fd) != 0 || ::rename(temporary.c_str(), target.c_str()) != 0) {
      state.SkipWithError("the floor's write failed");
      break;
    }
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ::fsync(dir);
    ::close(dir);
  }
}
BENCHMARK(BM_CrashSafeWriteFloor)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  bench::RatioReporter reporter;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio("save/crash-safe floor ratio", "BM_SaveProgress", "BM_CrashSafeWriteFloor");
  reporter.PrintRatio("main thread's share/crash-safe floor ratio", "BM_SaveProgressMainThread",
                      "BM_CrashSafeWriteFloor");
  benchmark::Shutdown();
  return 0;
}
