#pragma once
/// Baselines that frame benchmarks compare against, measured in the same run.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace bench {

/// One `width`×`height` frame of RGBA pixels copied with memcpy per iteration.
inline void MemcpyFrame(benchmark::State& state, int width, int height) {
  std::vector<uint32_t> from(static_cast<std::size_t>(width) * static_cast<std::size_t>(height),
                             0x11223344u);
  std::vector<uint32_t> to(from.size());
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size() * sizeof(uint32_t));
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
}

}  // namespace bench
