#include "engine/core/coroutine.h"

#include <mutex>
#include <new>
#include <utility>

#include "engine/core/time.h"

#if defined(__SANITIZE_ADDRESS__)
#define LIFTER_POOL_ROUTINE_FRAMES 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LIFTER_POOL_ROUTINE_FRAMES 0
#endif
#endif
#ifndef LIFTER_POOL_ROUTINE_FRAMES
#define LIFTER_POOL_ROUTINE_FRAMES 1
#endif

namespace Engine {
namespace internal {
namespace {

/// Freed frames by size, in steps of `kStep` bytes up to `kLargest`; larger ones go straight
/// back to the heap. A freed frame holds the link to the next one of its size.
class RoutineFramePool {
 public:
  static constexpr std::size_t kStep = 64;
  static constexpr std::size_t kLargest = 4096;

  static std::size_t Rounded(std::size_t size) { return (size + kStep - 1) / kStep * kStep; }

  void* Take(std::size_t size) {
    if (size > kLargest) return ::operator new(size);
    {
      const std::lock_guard lock(mutex_);
      if (Link*& head = free_[Slot(size)]; head != nullptr) return std::exchange(head, head->next);
    }
    return ::operator new(Rounded(size));
  }

  void Give(void* frame, std::size_t size) noexcept {
    if (size > kLargest) {
      ::operator delete(frame);  // clang does not declare the sized form by default
      return;
    }
    const std::lock_guard lock(mutex_);
    Link*& head = free_[Slot(size)];
    head = new (frame) Link{head};
  }

 private:
  struct Link {
    Link* next;
  };
  static std::size_t Slot(std::size_t size) { return (size + kStep - 1) / kStep; }

  std::mutex mutex_;
  Link* free_[kLargest / kStep + 1] = {};
};

// Never destroyed: a routine may be freed while the program's statics are torn down.
RoutineFramePool& Pool() {
  static auto* pool = new RoutineFramePool;
  return *pool;
}

}  // namespace

void* AllocateRoutineFrame(std::size_t size) {
  if constexpr (LIFTER_POOL_ROUTINE_FRAMES == 0) return ::operator new(size);
  return Pool().Take(size);
}

void FreeRoutineFrame(void* frame, std::size_t size) noexcept {
  if constexpr (LIFTER_POOL_ROUTINE_FRAMES == 0) {
    ::operator delete(frame);  // clang does not declare the sized form by default
    return;
  }
  Pool().Give(frame, size);
}

void WaitAwaitable::await_suspend(Routine::Handle handle) const noexcept {
  handle.promise().wait = wait;
  handle.promise().wait.suspendedAt = Time::FrameCount();
}
}  // namespace internal

internal::WaitAwaitable WaitForSeconds(float seconds) {
  return {{RoutineWait::Kind::ScaledUntil, static_cast<double>(Time::Scaled()) + seconds, 0, 0}};
}

internal::WaitAwaitable WaitForSecondsRealtime(float seconds) {
  return {
      {RoutineWait::Kind::UnscaledUntil, static_cast<double>(Time::Unscaled()) + seconds, 0, 0}};
}

internal::WaitAwaitable WaitForFrames(int frames) {
  return {{RoutineWait::Kind::Frame, 0, Time::FrameCount() + (frames < 1 ? 1 : frames), 0}};
}

}  // namespace Engine
