// Raising an event on the main thread, as ratios to calling the same listeners by hand in the
// same run: a loop over a vector of std::function for function listeners, and a loop of
// direct member calls on the same components for (target, member) listeners. Each iteration
// raises 100 times, so the loop's own cost stays out of the figure. `allocs_per_raise` counts
// operator new calls, which a raise must never make.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "bench/ratio_reporter.h"
#include "engine/backend/headless_runner.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "tests/support/counting_allocator.h"

namespace {

constexpr int kRaisesPerIteration = 100;

/// The smallest real work a listener can do; out of line, as a listener in another file is.
class Counter : public Engine::Component {
 public:
  [[gnu::noinline]] void Add(int amount) { total += amount; }
  int64_t total = 0;
};

int64_t gSum = 0;

[[gnu::noinline]] void AddToSum(int amount) { gSum += amount; }

/// A game's events are members of objects that any listener could reach; a local event whose
/// address never escaped would let the compiler keep its list in registers across the calls.
void Reachable(Engine::Event<int>& event) { benchmark::DoNotOptimize(&event); }

void CountAllocations(benchmark::State& state, uint64_t before) {
  state.counters["allocs_per_raise"] =
      static_cast<double>(test::AllocationCount() - before) /
      static_cast<double>(state.iterations() * kRaisesPerIteration);
}

template <int kListeners>
void BM_PlainFunctionCalls(benchmark::State& state) {
  std::vector<std::function<void(int)>> listeners(kListeners, AddToSum);
  for (auto _ : state) {
    for (int r = 0; r < kRaisesPerIteration; ++r) {
      for (const auto& listener : listeners) listener(r);
    }
    benchmark::DoNotOptimize(gSum);
  }
}

template <int kListeners>
void BM_RaiseFunctionListeners(benchmark::State& state) {
  Engine::Event<int> event;
  for (int i = 0; i < kListeners; ++i) event.AddListener(AddToSum);
  Reachable(event);
  const uint64_t before = test::AllocationCount();
  for (auto _ : state) {
    for (int r = 0; r < kRaisesPerIteration; ++r) event.Invoke(r);
    benchmark::DoNotOptimize(gSum);
  }
  CountAllocations(state, before);
}

std::vector<Counter*> Counters(Engine::HeadlessRunner& runner, int count) {
  runner.CreateScene("Bench");
  std::vector<Counter*> counters;
  for (int i = 0; i < count; ++i) {
    counters.push_back(
        Engine::SceneObject::Create("Counter " + std::to_string(i))->AddComponent<Counter>());
  }
  return counters;
}

template <int kListeners>
void BM_PlainMemberCalls(benchmark::State& state) {
  Engine::HeadlessRunner runner;
  std::vector<Counter*> counters = Counters(runner, kListeners);
  for (auto _ : state) {
    for (int r = 0; r < kRaisesPerIteration; ++r) {
      for (Counter* counter : counters) counter->Add(r);
    }
    benchmark::ClobberMemory();
  }
}

template <int kListeners>
void BM_RaiseMemberListeners(benchmark::State& state) {
  Engine::HeadlessRunner runner;
  std::vector<Counter*> counters = Counters(runner, kListeners);
  Engine::Event<int> event;
  for (Counter* counter : counters) event.AddListener(counter, &Counter::Add);
  Reachable(event);
  const uint64_t before = test::AllocationCount();
  for (auto _ : state) {
    for (int r = 0; r < kRaisesPerIteration; ++r) event.Invoke(r);
    benchmark::ClobberMemory();
  }
  CountAllocations(state, before);
  if (counters.back()->total != counters.front()->total || counters.front()->total == 0) {
    state.SkipWithError("a raise did not reach every listener");
  }
}

BENCHMARK_TEMPLATE(BM_PlainFunctionCalls, 1);
BENCHMARK_TEMPLATE(BM_RaiseFunctionListeners, 1);
BENCHMARK_TEMPLATE(BM_PlainMemberCalls, 1);
BENCHMARK_TEMPLATE(BM_RaiseMemberListeners, 1);
BENCHMARK_TEMPLATE(BM_PlainFunctionCalls, 8);
BENCHMARK_TEMPLATE(BM_RaiseFunctionListeners, 8);
BENCHMARK_TEMPLATE(BM_PlainMemberCalls, 8);
BENCHMARK_TEMPLATE(BM_RaiseMemberListeners, 8);

}  // namespace

int main(int argc, char** argv) {
  bench::RatioReporter reporter;
  if (!bench::RunWith(argc, argv, reporter)) return 1;
  std::fflush(stdout);
  for (const char* count : {"1", "8"}) {
    const std::string of = std::string("<") + count + ">";
    reporter.PrintRatio(("function raise/plain calls ratio, " + of).c_str(),
                        "BM_RaiseFunctionListeners" + of, "BM_PlainFunctionCalls" + of);
    reporter.PrintRatio(("member raise/plain calls ratio, " + of).c_str(),
                        "BM_RaiseMemberListeners" + of, "BM_PlainMemberCalls" + of);
  }
  return 0;
}
