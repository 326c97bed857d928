#pragma once
/// The main thread: the one that started the program. The frame loop, engine objects and event
/// raises live there; the audio callback and the file writers are the only other threads.

#include <cstdint>

namespace Engine {

namespace internal {
/// 0 until the thread first asks, then 1 on the main thread and 2 on any other.
inline thread_local uint8_t tThreadKind = 0;
[[nodiscard]] bool LearnWhetherMainThread();
}  // namespace internal

/// Whether the calling thread is the main thread: one thread-local read once known.
[[nodiscard]] inline bool IsMainThread() {
  const uint8_t kind = internal::tThreadKind;
  return kind == 1 || (kind == 0 && internal::LearnWhetherMainThread());
}

}  // namespace Engine
