// Frames of the real lift, as `lifter --autoplay` plays it, post-processing off unless named: the
// bot starts the level, stops the timing bar in its zone, taps the tapping bar and presses Next;
// each frame is the whole update plus the render. Figures are ratios to a memcpy of one frame's
// pixels at the same size, measured in the same run, and the heap allocations per frame.
//
// Times are the thread's processor time, for the frames and the baseline alike: on a shared
// machine the wall clock also counts other programs' turns.
//
// A run of one benchmark is one attempt of the level, from the frame after its scene was built
// to the frame before the next attempt's scene loads (the load itself is not a level frame).

#include <benchmark/benchmark.h>

#include <time.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "Corvane/application_settings_base.h"
#include "bench/ratio_reporter.h"
#include "tests/support/counting_allocator.h"
#include "tests/support/lift_run.h"

namespace {

/// Seconds of processor time this thread has used.
double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

struct Size {
  int width, height;
};
constexpr Size kLandscape{1280, 720};
constexpr Size kWidePhone{2340, 1080};

/// Frames of one attempt with the bot in `mode`, timed one by one, after a first attempt that
/// warms every cache up. Counters: allocations per frame, and frames per attempt.
void LiftFrames(benchmark::State& state, Size size, Content::AutoplayMode mode,
                bool postProcessing = false) {
  test::LiftRun run(size.width, size.height, mode);
  if (run.Ready()) Corvane::ApplicationSettingsBase::Instance()->SetPostProcessing(postProcessing);
  if (!run.Ready() || !run.StartNextAttempt()) {
    state.SkipWithError("the level did not load or the bot did not finish a level");
    return;
  }
  uint64_t allocations = 0, frames = 0;
  double seconds = 0;
  for (auto _ : state) {
    const int attempt = run.Builds();
    const uint64_t before = test::AllocationCount();
    const double start = ThreadSeconds();
    run.Step();
    const double elapsed = ThreadSeconds() - start;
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
void BM_LiftPost_1280x720(benchmark::State& state) {
  LiftFrames(state, kLandscape, Content::AutoplayMode::Win, true);
}
void BM_Lift_2340x1080(benchmark::State& state) {
  LiftFrames(state, kWidePhone, Content::AutoplayMode::Win);
}
void BM_Defeat_1280x720(benchmark::State& state) {
  LiftFrames(state, kLandscape, Content::AutoplayMode::Lose);
}
/// One frame's pixels copied with memcpy, timed as the frames are.
void MemcpyFrame(benchmark::State& state, Size size) {
  std::vector<uint32_t> from(
      static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height), 0x11223344u);
  std::vector<uint32_t> to(from.size());
  for (auto _ : state) {
    const double start = ThreadSeconds();
    std::memcpy(to.data(), from.data(), from.size() * sizeof(uint32_t));
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
    state.SetIterationTime(ThreadSeconds() - start);
  }
}
void BM_Memcpy_1280x720(benchmark::State& state) { MemcpyFrame(state, kLandscape); }
void BM_Memcpy_2340x1080(benchmark::State& state) { MemcpyFrame(state, kWidePhone); }

// Enough frames for several attempts, so that each figure averages whole lifts.
constexpr int kFrames = 2400;
BENCHMARK(BM_Lift_1280x720)->Iterations(kFrames)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LiftPost_1280x720)
    ->Iterations(kFrames)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Lift_2340x1080)->Iterations(kFrames)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Defeat_1280x720)->Iterations(kFrames)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Memcpy_1280x720)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Memcpy_2340x1080)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  bench::RatioReporter reporter;
  if (!bench::RunWith(argc, argv, reporter)) return 1;
  reporter.PrintRatio("lift frame 1280x720 / memcpy of a frame", "BM_Lift_1280x720",
                      "BM_Memcpy_1280x720");
  reporter.PrintRatio("lift frame 1280x720 with post-processing / memcpy of a frame",
                      "BM_LiftPost_1280x720", "BM_Memcpy_1280x720");
  reporter.PrintRatio("lift frame 2340x1080 / memcpy of a frame", "BM_Lift_2340x1080",
                      "BM_Memcpy_2340x1080");
  reporter.PrintRatio("defeat frame 1280x720 / memcpy of a frame", "BM_Defeat_1280x720",
                      "BM_Memcpy_1280x720");
  std::printf("lift frame 1280x720: %.2f ms\n", reporter.Seconds("BM_Lift_1280x720") * 1e3);
  return 0;
}
