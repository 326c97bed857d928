// Frames of the real lift, as `lifter --autoplay` plays it, post-processing off unless named: the
// bot starts the level, stops the timing bar in its zone, taps the tapping bar and presses Next;
// each frame is the whole update plus the render. Figures are ratios to a memcpy of one frame's
// pixels at the same size, measured in the same run, and the heap allocations per frame.
//
// Frames and copies alternate in short rounds, both timed on this thread's processor time, and
// each figure is the median of the rounds' ratios: on a shared machine the wall clock also counts
// other programs' turns, and load that comes and goes between separate runs skews their ratio.
//
// A run of one benchmark is one attempt of the level, from the frame after its scene was built
// to the frame before the next attempt's scene loads (the load itself is not a level frame).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>

#include "Corvane/application_settings_base.h"
#include "bench/alternating_rounds.h"
#include "tests/support/counting_allocator.h"
#include "tests/support/lift_run.h"

namespace {

struct Size {
  int width, height;
};
constexpr Size kLandscape{1280, 720};
constexpr Size kWidePhone{2340, 1080};

// A round: level frames, then copies lasting about as long.
constexpr int kFramesPerRound = 30;
constexpr int kCopiesPerRound = 90;

/// Every round of the run by benchmark name, for the summary after the table.
std::map<std::string, bench::RoundRatios> runRounds;

/// Frames of one attempt with the bot in `mode`, timed one by one, after a first attempt that
/// warms every cache up. Counters: the rounds' ratios, allocations per frame.
void LiftFrames(benchmark::State& state, const char* figure, Size size, Content::AutoplayMode mode,
                bool postProcessing = false) {
  test::LiftRun run(size.width, size.height, mode);
  if (run.Ready()) Corvane::ApplicationSettingsBase::Instance()->SetPostProcessing(postProcessing);
  if (!run.Ready() || !run.StartNextAttempt()) {
    state.SkipWithError("the level did not load or the bot did not finish a level");
    return;
  }
  bench::MemcpyBaseline baseline(size.width, size.height);
  bench::RoundRatios rounds;
  bench::RoundRatios& all = runRounds[figure];
  uint64_t allocations = 0, frames = 0;
  double seconds = 0, roundSeconds = 0;
  int roundFrames = 0;
  for (auto _ : state) {
    const int attempt = run.Builds();
    const uint64_t before = test::AllocationCount();
    const double start = bench::ThreadSeconds();
    run.Step();
    const double elapsed = bench::ThreadSeconds() - start;
    if (run.Builds() != attempt) {
      // That frame loaded the next attempt: it counts as an average level frame, so the mean
      // is the level frames' alone, and no round sees it.
      state.SetIterationTime(frames > 0 ? seconds / static_cast<double>(frames) : elapsed);
      continue;
    }
    state.SetIterationTime(elapsed);
    seconds += elapsed;
    allocations += test::AllocationCount() - before;
    ++frames;
    roundSeconds += elapsed;
    if (++roundFrames == kFramesPerRound) {
      const double perFrame = roundSeconds / kFramesPerRound;
      const double perCopy = baseline.SecondsPerCopy(kCopiesPerRound);
      rounds.Add(perFrame, perCopy);
      all.Add(perFrame, perCopy);
      roundSeconds = 0;
      roundFrames = 0;
    }
  }
  rounds.SetCounters(state);
  state.counters["allocs/frame"] =
      benchmark::Counter(frames > 0 ? static_cast<double>(allocations) / frames : 0);
}

void BM_Lift_1280x720(benchmark::State& state) {
  LiftFrames(state, "BM_Lift_1280x720", kLandscape, Content::AutoplayMode::Win);
}
void BM_LiftPost_1280x720(benchmark::State& state) {
  LiftFrames(state, "BM_LiftPost_1280x720", kLandscape, Content::AutoplayMode::Win, true);
}
void BM_Lift_2340x1080(benchmark::State& state) {
  LiftFrames(state, "BM_Lift_2340x1080", kWidePhone, Content::AutoplayMode::Win);
}
void BM_Defeat_1280x720(benchmark::State& state) {
  LiftFrames(state, "BM_Defeat_1280x720", kLandscape, Content::AutoplayMode::Lose);
}
// Enough frames for several attempts, so that each figure averages whole lifts.
constexpr int kFrames = 2400;
BENCHMARK(BM_Lift_1280x720)->Iterations(kFrames)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LiftPost_1280x720)
    ->Iterations(kFrames)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Lift_2340x1080)->Iterations(kFrames)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Defeat_1280x720)->Iterations(kFrames)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::fflush(stdout);
  const std::pair<const char*, const char*> figures[] = {
      {"BM_Lift_1280x720", "lift frame 1280x720 / memcpy of a frame"},
      {"BM_LiftPost_1280x720", "lift frame 1280x720 with post-processing / memcpy of a frame"},
      {"BM_Lift_2340x1080", "lift frame 2340x1080 / memcpy of a frame"},
      {"BM_Defeat_1280x720", "defeat frame 1280x720 / memcpy of a frame"},
  };
  for (const auto& [name, label] : figures) {
    auto it = runRounds.find(name);
    if (it != runRounds.end()) it->second.Print(label);
  }
  return 0;
}
