// The frame loop's cost per component, as ratios to baselines measured in the same run:
//  - a frame over 10,000 updating components against a plain loop of virtual calls on the
//    same objects, in the same order;
//  - a frame over 10,000 components without Update against a frame over an empty scene.
// The scene is 100 objects of 100 components each: the engine walks one flat list of updating
// components, so the per-object share (100 transforms) stays small next to the 10,000 calls.
// Steady-state frames must not touch the heap; `allocs_per_frame` counts operator new calls.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "bench/ratio_reporter.h"
#include "engine/backend/headless_runner.h"
#include "engine/core/component.h"
#include "engine/core/runtime.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"

// ---------------------------------------------------------------- heap counting

namespace {
std::atomic<uint64_t> gAllocations{0};

void* Allocate(std::size_t size) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}

void* AllocateAligned(std::size_t size, std::align_val_t alignment) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  const auto align = static_cast<std::size_t>(alignment);
  // aligned_alloc wants a size that is a multiple of the alignment.
  const std::size_t rounded = (size + align - 1) / align * align;
  if (void* p = std::aligned_alloc(align, rounded == 0 ? align : rounded)) return p;
  throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new(std::size_t size, std::align_val_t alignment) {
  return AllocateAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
  return AllocateAligned(size, alignment);
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  try {
    return AllocateAligned(size, alignment);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  try {
    return AllocateAligned(size, alignment);
  } catch (...) {
    return nullptr;
  }
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }

// ---------------------------------------------------------------- scenes

namespace {

constexpr int kObjects = 100;
constexpr int kComponentsPerObject = 100;
constexpr int64_t kComponents = int64_t{kObjects} * kComponentsPerObject;
// Start runs in the first frame and update lists settle after it; a few more for good measure.
constexpr int kWarmUpFrames = 4;
constexpr float kDelta = 1.0f / 60.0f;

/// The smallest real work an Update can do.
class Counter : public Engine::Component {
 public:
  void Update() override { ++count; }
  int64_t count = 0;
};

/// Leaves Update alone, so the frame loop should never visit it.
class Idle : public Engine::Component {
 public:
  int64_t value = 0;
};

/// Fills the runner's scene with kObjects objects of kComponentsPerObject `T`s each and
/// returns the components in creation order (the order the frame loop calls them in).
template <class T>
std::vector<T*> BuildScene(Engine::HeadlessRunner& runner) {
  Engine::Scene* scene = runner.CreateScene("Bench");
  std::vector<T*> components;
  components.reserve(static_cast<std::size_t>(kComponents));
  for (int o = 0; o < kObjects; ++o) {
    Engine::SceneObject* object = scene->CreateObject("Object " + std::to_string(o));
    for (int c = 0; c < kComponentsPerObject; ++c) components.push_back(object->AddComponent<T>());
  }
  return components;
}

void WarmUp() {
  for (int i = 0; i < kWarmUpFrames; ++i) Engine::Runtime::Frame(kDelta);
}

/// Runs one frame per iteration and reports the heap calls those frames made.
void TimeFrames(benchmark::State& state) {
  const uint64_t before = gAllocations.load(std::memory_order_relaxed);
  for (auto _ : state) Engine::Runtime::Frame(kDelta);
  const uint64_t after = gAllocations.load(std::memory_order_relaxed);
  state.counters["allocs_per_frame"] =
      static_cast<double>(after - before) / static_cast<double>(state.iterations());
}

void BM_FrameWithUpdates(benchmark::State& state) {
  Engine::HeadlessRunner runner;
  std::vector<Counter*> counters = BuildScene<Counter>(runner);
  WarmUp();
  const int64_t countBefore = counters.front()->count;
  TimeFrames(state);
  if (counters.front()->count - countBefore != state.iterations() ||
      counters.back()->count != counters.front()->count) {
    state.SkipWithError("the frame loop did not update every component once per frame");
  }
  state.SetItemsProcessed(state.iterations() * kComponents);
}
BENCHMARK(BM_FrameWithUpdates);

void BM_PlainVirtualLoop(benchmark::State& state) {
  Engine::HeadlessRunner runner;
  std::vector<Counter*> counters = BuildScene<Counter>(runner);
  WarmUp();
  std::vector<Engine::Component*> components(counters.begin(), counters.end());
  for (auto _ : state) {
    for (Engine::Component* c : components) c->Update();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kComponents);
}
BENCHMARK(BM_PlainVirtualLoop);

void BM_FrameWithoutUpdates(benchmark::State& state) {
  Engine::HeadlessRunner runner;
  BuildScene<Idle>(runner);
  WarmUp();
  TimeFrames(state);
  state.SetItemsProcessed(state.iterations() * kComponents);
}
BENCHMARK(BM_FrameWithoutUpdates);

void BM_EmptyFrame(benchmark::State& state) {
  Engine::HeadlessRunner runner;
  runner.CreateScene("Bench");
  WarmUp();
  TimeFrames(state);
}
BENCHMARK(BM_EmptyFrame);

}  // namespace

int main(int argc, char** argv) {
  bench::RatioReporter reporter;
  if (!bench::RunWith(argc, argv, reporter)) return 1;
  std::fflush(stdout);
  reporter.PrintRatio("frame/plain ratio", "BM_FrameWithUpdates", "BM_PlainVirtualLoop");
  reporter.PrintRatio("no-update frame/empty frame ratio", "BM_FrameWithoutUpdates",
                      "BM_EmptyFrame");
  return 0;
}
