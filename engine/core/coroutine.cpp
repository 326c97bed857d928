#include "engine/core/coroutine.h"

#include "engine/core/time.h"

namespace Engine {
namespace internal {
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
