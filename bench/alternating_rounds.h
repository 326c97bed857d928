#pragma once
/// Ratios of a frame to its baseline measured in alternating short rounds on this thread's
/// processor time. On a loaded machine both halves of a round see the same cache and frequency
/// state, so the per-round ratio stays steady even when whole runs do not.

#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace bench {

/// Seconds of processor time this thread has used.
inline double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

/// One frame's worth of RGBA pixels, copied with memcpy on demand: the baseline of a round.
class MemcpyBaseline {
 public:
  MemcpyBaseline(int width, int height)
      : from_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0x11223344u),
        to_(from_.size()) {}

  /// Processor seconds per copy, over `copies` copies.
  double SecondsPerCopy(int copies) {
    const double start = ThreadSeconds();
    for (int i = 0; i < copies; ++i) {
      std::memcpy(to_.data(), from_.data(), from_.size() * sizeof(uint32_t));
      benchmark::DoNotOptimize(to_.data());
      benchmark::ClobberMemory();
    }
    return (ThreadSeconds() - start) / copies;
  }

 private:
  std::vector<uint32_t> from_, to_;
};

/// The per-round ratios of one run and their summary.
class RoundRatios {
 public:
  void Add(double measuredSeconds, double baselineSeconds) {
    if (measuredSeconds > 0 && baselineSeconds > 0)
      ratios_.push_back(measuredSeconds / baselineSeconds);
  }
  [[nodiscard]] bool Empty() const { return ratios_.empty(); }
  [[nodiscard]] std::size_t Count() const { return ratios_.size(); }

  [[nodiscard]] double Median() const {
    if (ratios_.empty()) return 0;
    std::vector<double> sorted = ratios_;
    std::sort(sorted.begin(), sorted.end());
    const std::size_t mid = sorted.size() / 2;
    return sorted.size() % 2 ? sorted[mid] : 0.5 * (sorted[mid - 1] + sorted[mid]);
  }
  [[nodiscard]] double Min() const {
    return ratios_.empty() ? 0 : *std::min_element(ratios_.begin(), ratios_.end());
  }
  [[nodiscard]] double Max() const {
    return ratios_.empty() ? 0 : *std::max_element(ratios_.begin(), ratios_.end());
  }

  /// Shown in the benchmark's row, so that every repetition carries its own figures.
  void SetCounters(benchmark::State& state) const {
    state.counters["ratio_median"] = Median();
    state.counters["ratio_min"] = Min();
    state.counters["ratio_max"] = Max();
    state.counters["rounds"] = static_cast<double>(Count());
  }

  /// One readable line: "label: median 2.913 (min 2.801, max 3.120, 80 rounds)".
  void Print(const std::string& label) const {
    if (ratios_.empty()) {
      std::printf("%s: not measured\n", label.c_str());
      return;
    }
    std::printf("%s: median %.3f (min %.3f, max %.3f, %zu rounds)\n", label.c_str(), Median(),
                Min(), Max(), Count());
  }

 private:
  std::vector<double> ratios_;
};

}  // namespace bench
