// Frames of the real lift, as `lifter --autoplay` plays it: the bot starts the level, stops the
// timing bar in its zone, taps the tapping bar and presses Next; each frame is the whole update
// plus the render. Figures are ratios to a memcpy of one frame's pixels at the same size,
// measured in the same run, and the heap allocations per frame.
//
// A run of one benchmark is one attempt of the level, from the frame after its scene was built
// to the frame before the next attempt's scene loads (the load itself is not a level frame).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "bench/frame_baselines.h"
#include "bench/ratio_reporter.h"
#include "tests/support/counting_allocator.h"
#include "tests/support/lift_run.h"

namespace {

struct Size {
  int width, height;
};
constexpr Size kLandscape{1280, 720};
constexpr Size kWidePhone{2340, 1080};

/// Frames of one attempt with the bot in `mode`, timed one by one, after a first attempt that
/// warms every cache up. Counters: allocations per frame, and frames per attempt.
void LiftFrames(benchmark::State& state, Size size, Content::AutoplayMode mode) {
  test::LiftRun run(size.width, size.height, mode);
  if (!run.Ready() || !run.StartNextAttempt()) {
    state.SkipWithError("the level did not load or the bot did not finish a level");
    return;
  }
  uint64_t allocations = 0, frames = 0;
  double seconds = 0;
  for (auto _ : state) {
    const int attempt = run.Builds();
    const uint64_t before = test::AllocationCount();
    const auto start = std::chrono::steady_clock::now();
    run.Step();
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (run.Builds() != attempt) {
      // That frame loaded the next attempt: it counts as an average level frame, so the mean
      // is the level frames' alone.
      state.SetIterationTime(frames > 0 ? seconds / static_cast<double>(frames) : elapsed);
      continue;
    }
    state.SetIterationTime(elapsed);
    seconds += elapsed;
    allocations += test::AllocationCount() - before;
    ++frames;
  }
  state.counters["allocs/frame"] =
      benchmark::Counter(frames > 0 ? static_cast<double>(allocations) / frames : 0);
}

void BM_Lift_1280x720(benchmark::State& state) {
  LiftFrames(state, kLandscape, Content::AutoplayMode::Win);
}
void BM_Lift_2340x1080(benchmark::State& state) {
  LiftFrames(state, kWidePhone, Content::AutoplayMode::Win);
}
void BM_Defeat_1280x720(benchmark::State& state) {
  LiftFrames(state, kLandscape, Content::AutoplayMode::Lose);
}
void BM_Memcpy_1280x720(benchmark::State& state) {
  bench::MemcpyFrame(state, kLandscape.width, kLandscape.height);
}
void BM_Memcpy_2340x1080(benchmark::State& state) {
  bench::MemcpyFrame(state, kWidePhone.width, kWidePhone.height);
}

// Enough frames for several attempts, so that each figure averages whole lifts.
constexpr int kFrames = 2400;
BENCHMARK(BM_Lift_1280x720)->Iterations(kFrames)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Lift_2340x1080)->Iterations(kFrames)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Defeat_1280x720)->Iterations(kFrames)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Memcpy_1280x720)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Memcpy_2340x1080)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  bench::RatioReporter reporter;
  if (!bench::RunWith(argc, argv, reporter)) return 1;
  reporter.PrintRatio("lift frame 1280x720 / memcpy of a frame", "BM_Lift_1280x720",
                      "BM_Memcpy_1280x720");
  reporter.PrintRatio("lift frame 2340x1080 / memcpy of a frame", "BM_Lift_2340x1080",
                      "BM_Memcpy_2340x1080");
  reporter.PrintRatio("defeat frame 1280x720 / memcpy of a frame", "BM_Defeat_1280x720",
                      "BM_Memcpy_1280x720");
  std::printf("lift frame 1280x720: %.2f ms\n", reporter.Seconds("BM_Lift_1280x720") * 1e3);
  return 0;
}
