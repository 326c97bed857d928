#pragma once
/// A console reporter that also keeps each benchmark's mean real time per iteration, so that
/// a program can print ratios of benchmarks measured in the same run.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

namespace bench {

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // One table for benchmarks whose counters differ; colours only on a terminal.
  RatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Color : OO_None) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      const double seconds =
          run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
      Sample& sample = samples_[run.run_name.function_name];
      if (run.run_type == Run::RT_Iteration) {
        sample.iterationSeconds += seconds;
        ++sample.iterationRuns;
      } else if (run.aggregate_name == "mean") {
        // Only aggregates reach the reporter with --benchmark_report_aggregates_only.
        sample.meanSeconds = seconds;
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  /// Mean seconds per iteration of `name`, or 0 when it did not run.
  [[nodiscard]] double Seconds(const std::string& name) const {
    auto it = samples_.find(name);
    return it == samples_.end() ? 0 : it->second.Mean();
  }

  void PrintRatio(const char* label, const std::string& measured,
                  const std::string& baseline) const {
    const double m = Seconds(measured), b = Seconds(baseline);
    if (m <= 0 || b <= 0) {
      std::printf("%s: not measured (run both %s and %s)\n", label, measured.c_str(),
                  baseline.c_str());
      return;
    }
    std::printf("%s: %.3f\n", label, m / b);
  }

 private:
  struct Sample {
    double iterationSeconds = 0;
    int iterationRuns = 0;
    double meanSeconds = 0;
    [[nodiscard]] double Mean() const {
      return iterationRuns > 0 ? iterationSeconds / iterationRuns : meanSeconds;
    }
  };
  std::map<std::string, Sample> samples_;
};

/// Runs the benchmarks selected on the command line with `reporter`.
inline bool RunWith(int argc, char** argv, RatioReporter& reporter) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return false;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return true;
}

}  // namespace bench
