// A frame of the shipped level scene, as ratios to baselines measured in the same run:
//  - the update alone (everything but rendering) against a frame of an empty scene;
//  - the update plus a 1280x720 render against a memcpy of one frame's pixels.
// The absolute times are printed too, for the targets of a phone-class single core.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

#include "TheGame/gameplay_manager.h"
#include "TheGame/persistent_data_storage.h"
#include "bench/frame_baselines.h"
#include "bench/ratio_reporter.h"
#include "content/game_content.h"
#include "content/level_scene.h"
#include "engine/backend/headless_runner.h"
#include "engine/graphics/graphics.h"
#include "engine/graphics/raster.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

/// The level as the player first sees it, then walking and squatting into the lift, so that
/// the animators, IK, constraints and the crowd all run.
void BuildLevel(Engine::HeadlessRunner& runner) {
  if (!Content::Load(Content::DefaultFolder())) std::abort();
  TheGame::PersistentDataStorage::Instance()->Reset();
  runner.CreateScene("Level");
  const Content::LevelSceneObjects level =
      Content::BuildLevelScene(*Engine::SceneManager::GetActiveScene());
  runner.Step(30);
  level.gameplay->SetGameStatus(TheGame::GameplayManager::GameplayStatus::Walking);
  runner.Step(240);
}

void BM_LevelUpdate(benchmark::State& state) {
  Engine::HeadlessRunner runner(
      Engine::HeadlessOptions{.render = false, .width = kWidth, .height = kHeight});
  BuildLevel(runner);
  for (auto _ : state) runner.Step();
}
BENCHMARK(BM_LevelUpdate)->Unit(benchmark::kMicrosecond);

void BM_EmptyFrame(benchmark::State& state) {
  Engine::HeadlessRunner runner(
      Engine::HeadlessOptions{.render = false, .width = kWidth, .height = kHeight});
  runner.CreateScene("Empty");
  runner.Step(10);
  for (auto _ : state) runner.Step();
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMicrosecond);

void BM_LevelUpdateAndRender(benchmark::State& state) {
  Engine::HeadlessRunner runner(
      Engine::HeadlessOptions{.render = false, .width = kWidth, .height = kHeight});
  BuildLevel(runner);
  Engine::PixelTarget frame(kWidth, kHeight);
  for (auto _ : state) {
    runner.Step();
    Engine::Graphics::RenderFrame(frame);
    benchmark::DoNotOptimize(frame.Pixels());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_LevelUpdateAndRender)->Unit(benchmark::kMicrosecond);

void BM_MemcpyFrame(benchmark::State& state) { bench::MemcpyFrame(state, kWidth, kHeight); }
BENCHMARK(BM_MemcpyFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  bench::RatioReporter reporter;
  if (!bench::RunWith(argc, argv, reporter)) return 1;
  reporter.PrintRatio("level update / empty frame", "BM_LevelUpdate", "BM_EmptyFrame");
  reporter.PrintRatio("level update + 1280x720 render / memcpy of a frame",
                      "BM_LevelUpdateAndRender", "BM_MemcpyFrame");
  std::printf("level update: %.1f us, update + render: %.2f ms\n",
              reporter.Seconds("BM_LevelUpdate") * 1e6,
              reporter.Seconds("BM_LevelUpdateAndRender") * 1e3);
  return 0;
}
