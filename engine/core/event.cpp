#include "engine/core/event.h"

#include <atomic>
#include <string>

#include "engine/core/log.h"

namespace Engine::internal {

uint64_t NextSubscriptionId() {
  // Ids only have to differ, so one counter serves the whole process and every thread.
  static std::atomic<uint64_t> next{0};
  return next.fetch_add(1, std::memory_order_relaxed) + 1;
}

void ReportRaisesOffMainThread(int count) {
  Log::Error("An event was raised " + std::to_string(count) + (count == 1 ? " time" : " times") +
             " on a thread other than the main thread and called no listener; raise events on "
             "the main thread.");
}

}  // namespace Engine::internal
