#pragma once
/// The frame loop and the engine subsystems it drives.

#include <memory>
#include <typeindex>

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

/// A piece of the engine with per-frame work (tweens, physics, animation, rendering...).
class Subsystem {
 public:
  virtual ~Subsystem() = default;
  virtual void Run(FramePhase phase) = 0;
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
    if (auto* existing = Find(typeid(T))) return static_cast<T&>(*existing);
    auto created = std::make_unique<T>();
    T& ref = *created;
    Add(typeid(T), std::move(created));
    return ref;
  }
  /// Calls `subsystem` in `phase` every frame.
  static void Subscribe(FramePhase phase, Subsystem* subsystem);

  /// Destroys every scene, subsystem and pending object; reports objects still alive.
  static void Shutdown();

 private:
  static Subsystem* Find(std::type_index type);
  static void Add(std::type_index type, std::unique_ptr<Subsystem> subsystem);
};

}  // namespace Engine
