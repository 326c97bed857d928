#pragma once
/// The frame loop and the engine subsystems it drives.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace Engine {

/// Where a subsystem's per-frame work runs, in frame order.
enum class FramePhase {
  Input,
  Physics,
  Routines,
  Tweens,
  Animation,
  /// Constraints and other pose fix-ups that follow the animation.
  AfterAnimation,
  Render,
};

/// The owner of one room's run state (its lists, clock, registry...), with per-frame work
/// where it subscribes to a phase. Created on first use, dropped by `Runtime::Shutdown`.
class Subsystem {
 public:
  virtual ~Subsystem() = default;
  virtual void Run(FramePhase /*phase*/) {}
};

class Runtime {
 public:
  /// Runs one frame: clocks, input, physics, scene loads, first frames, updates, routines,
  /// tweens, animation, after-update, rendering, end-of-frame destruction.
  static void Frame(float unscaledDelta);
  [[nodiscard]] static bool InFrame();

  /// The subsystem of class T, created on first use and run in the phases it subscribes to.
  template <class T>
  static T& Get() {
    if (Subsystem* existing = slots_[SlotOf<T>()]) [[likely]]
      return static_cast<T&>(*existing);
    return Create<T>();
  }
  /// The subsystem of class T when it exists, else nullptr; never creates one. For
  /// destructors and queries that have nothing to do when the room holds no state.
  template <class T>
  [[nodiscard]] static T* Find() {
    return static_cast<T*>(slots_[SlotOf<T>()]);
  }
  /// Calls `subsystem` in `phase` every frame.
  static void Subscribe(FramePhase phase, Subsystem* subsystem);

  /// Destroys every scene, pending object and subsystem (in reverse order of creation), then
  /// names in one warning every object still alive. The single reset between two runs.
  static void Shutdown();
  /// The objects ("name (class)") that the last Shutdown found still alive; empty after a
  /// clean one.
  [[nodiscard]] static const std::vector<std::string>& LeftAlive();

  /// How many subsystem classes a program may have.
  static constexpr std::size_t kMaxSubsystems = 64;

 private:
  template <class T>
  static std::size_t SlotOf() {
    // Read without a guard once the program runs; a use during static initialisation, before
    // the number is set, takes the guarded path, which hands out the same number.
    const std::size_t slot = kSlot<T>;
    return slot != 0 ? slot : GuardedSlotOf<T>();
  }
  template <class T>
  static std::size_t GuardedSlotOf() {
    static const std::size_t slot = NewSlot();  // a class's number, fixed for the program
    return slot;
  }
  template <class T>
  static inline const std::size_t kSlot = GuardedSlotOf<T>();
  template <class T>
  [[gnu::noinline]] static T& Create() {
    auto created = std::make_unique<T>();
    T& ref = *created;
    Add(SlotOf<T>(), std::move(created));
    return ref;
  }
  static std::size_t NewSlot();
  static void Add(std::size_t slot, std::unique_ptr<Subsystem> subsystem);
  // Plain pointers, so that the table outlives static destruction: a destructor that runs
  // after main returns finds an empty room instead of a destroyed one.
  static inline Subsystem* slots_[kMaxSubsystems] = {};
};

}  // namespace Engine
