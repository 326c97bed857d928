#pragma once
/// Deferred routines: a component's coroutine that waits scaled seconds, unscaled seconds or
/// frames between its steps.
///
///   Engine::Routine Blink() { while (true) { Toggle(); co_await Engine::WaitForSeconds(0.5f); } }
///   StartCoroutine(Blink());

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <utility>

namespace Engine {

/// What a suspended routine waits for.
namespace internal {
/// Routine frames come from a recycling pool, so that starting a routine on a frame allocates
/// nothing once a frame of its size has been freed.
[[nodiscard]] void* AllocateRoutineFrame(std::size_t size);
void FreeRoutineFrame(void* frame, std::size_t size) noexcept;
}  // namespace internal

struct RoutineWait {
  enum class Kind { None, ScaledUntil, UnscaledUntil, Frame };
  Kind kind = Kind::None;
  double until = 0;         // clock reading for the two time kinds
  int64_t frame = 0;        // frame number for Kind::Frame
  int64_t suspendedAt = 0;  // never resumes within the frame it suspended in
};

/// The coroutine type of a deferred routine. Move-only; hand it to `Component::StartCoroutine`.
class Routine {
 public:
  struct promise_type {
    RoutineWait wait;
    std::exception_ptr error;

    static void* operator new(std::size_t size) { return internal::AllocateRoutineFrame(size); }
    static void operator delete(void* frame, std::size_t size) noexcept {
      internal::FreeRoutineFrame(frame, size);
    }
    Routine get_return_object() {
      return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { error = std::current_exception(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle handle) : handle_(handle) {}
  Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Routine& operator=(Routine&& other) noexcept {
    if (this != &other) {
      Reset();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { Reset(); }

  /// Gives up ownership of the coroutine frame (the scheduler takes it).
  Handle Release() { return std::exchange(handle_, {}); }

 private:
  void Reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  Handle handle_;
};

namespace internal {
struct WaitAwaitable {
  RoutineWait wait;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle handle) const noexcept;
  void await_resume() const noexcept {}
};
}  // namespace internal

/// Waits this many seconds of scaled game time (resumes on a later frame, never the same one).
[[nodiscard]] internal::WaitAwaitable WaitForSeconds(float seconds);
/// Waits this many seconds of unscaled time.
[[nodiscard]] internal::WaitAwaitable WaitForSecondsRealtime(float seconds);
/// Waits `frames` frames (at least one).
[[nodiscard]] internal::WaitAwaitable WaitForFrames(int frames);
[[nodiscard]] inline internal::WaitAwaitable NextFrame() { return WaitForFrames(1); }

/// Names a running routine so that it can be stopped; zero is "none".
struct Coroutine {
  uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
};

}  // namespace Engine
