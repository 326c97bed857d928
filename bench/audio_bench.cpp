// The mixer's device callback with 32 playing sources (stereo, pitched, looping, through the
// four groups), and the cameras' post-processing pass on a 1280×720 frame, each as a ratio to
// a baseline measured in the same run: a memcpy of the same buffer.

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/frame_baselines.h"
#include "bench/ratio_reporter.h"
#include "engine/audio/internal/audio_core.h"
#include "engine/graphics/post_effect.h"
#include "engine/graphics/raster.h"

namespace {

using namespace Engine::internal;

constexpr int kCallbackFrames = 1024;  // the SDL device's buffer
constexpr int kSources = 32;

// The commands are queued before the timed loop, so the figure covers the Render calls and not the
// filling of the clip or the pushes.
void BM_MixerCallback(benchmark::State& state) {
  AudioCore core;
  std::vector<float> clip(2 * 48000);
  // The remainder runs from 0 to 1999, so samples stay within -0.25 and 0.25: i = 1 gives 1919 /
  // 4000 - 0.25 = 0.22975.
  for (std::size_t i = 0; i < clip.size(); ++i)
    clip[i] = static_cast<float>((i * 7919) % 2000) / 4000.0f - 0.25f;
  // Pitches run from 0.75 to 1.37 in steps of 0.02 and step over 1.0 (0.99 at s = 12, 1.01 at s =
  // 13), so no source plays at its native rate. At volume 0.05, 32 samples of 0.25 add up to at
  // most 0.4.
  for (int s = 0; s < kSources; ++s)
    core.Commands().Push({.kind = AudioCommand::Kind::Start,
                          .bus = static_cast<AudioBus>(s % kAudioBuses),
                          .flag = true,
                          .slot = static_cast<uint16_t>(s),
                          .serial = static_cast<uint32_t>(s + 1),
                          .samples = clip.data(),
                          .frames = 48000,
                          .volume = 0.05f,
                          .pitch = 0.75f + 0.02f * static_cast<float>(s)});
  std::vector<float> out(kCallbackFrames * kAudioChannels);
  for (auto _ : state) {
    core.Render(out.data(), kCallbackFrames);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_MixerCallback)->Unit(benchmark::kMicrosecond);

// The buffer must keep the size of `out` in BM_MixerCallback, or the ratio no longer compares
// equal amounts of data.
void BM_MemcpyCallbackBuffer(benchmark::State& state) {
  std::vector<float> from(kCallbackFrames * kAudioChannels, 0.25f), to(from.size());
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size() * sizeof(float));
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_MemcpyCallbackBuffer)->Unit(benchmark::kMicrosecond);

void BM_PostEffect(benchmark::State& state) {
  Engine::PixelTarget frame(1280, 720);
  frame.Clear({0.4f, 0.6f, 0.8f, 1});
  Engine::PostEffect effect;
  // The frame is not cleared between iterations, so whatever Apply writes is the next one's input.
  for (auto _ : state) {
    effect.Apply(frame);
    benchmark::DoNotOptimize(frame.Pixels());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PostEffect)->Unit(benchmark::kMicrosecond);

void BM_MemcpyFrame(benchmark::State& state) { bench::MemcpyFrame(state, 1280, 720); }
BENCHMARK(BM_MemcpyFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  bench::RatioReporter reporter;
  if (!bench::RunWith(argc, argv, reporter)) return 1;
  // These strings must match the registered function names; renaming a benchmark means changing
  // them here too.
  reporter.PrintRatio("mixer callback (32 sources)/memcpy ratio", "BM_MixerCallback",
                      "BM_MemcpyCallbackBuffer");
  reporter.PrintRatio("post effect/memcpy frame ratio", "BM_PostEffect", "BM_MemcpyFrame");
  return 0;
}
