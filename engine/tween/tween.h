#pragma once
/// Tweens: a float (through a getter and a setter) or a transform's position driven from its
/// value at creation to an end value over a duration, stepped once per frame in the tween
/// phase (after updates and deferred routines).
///
///   Tween::To([&] { return weight; }, [&](float v) { weight = v; }, 1.0f, 0.5f)
///       .SetOwner(this)
///       .OnComplete([&] { ikIsActive = true; });
///
/// Defaults: ease-out quadratic (`Ease::OutQuad`), scaled time, no delay, no owner.
///
/// A tween created outside the tween phase (in an update, say) takes its first step in that
/// frame's tween phase; one created by a tween's setter or callback takes it next frame.
/// Completing, killing or creating tweens from inside setters and callbacks is safe. In the
/// frame loop, an exception from a setter or callback is logged with the owner's name; a
/// throwing setter stops its tween, and the other tweens go on.

#include <cstdint>
#include <functional>

#include "engine/core/math.h"

namespace Engine {

class Object;
class Transform;

namespace internal {
class TweenSystem;
}

/// Easing curves (Robert Penner's equations, as on easings.net): progress 0..1 in, eased
/// progress out. Every curve maps 0 to 0 and 1 to 1; the Back curves overshoot in between.
enum class Ease : int32_t {
  Linear,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InSine,
  OutSine,
  InOutSine,
  InBack,
  OutBack,
  InOutBack,
};

/// A small copyable reference to one tween. The default (empty) handle is valid and inert, as is
/// a handle whose tween has finished: every call on it does nothing and `IsActive` is false.
/// The setters return the handle, so they chain; they only take effect while the tween is active.
class TweenHandle {
 public:
  TweenHandle() = default;

  /// Running: not completed, not killed, its owner and target not destroyed (or being destroyed).
  [[nodiscard]] bool IsActive() const;
  /// Jumps to the end value and runs the completion callbacks, once. A tween whose owner or
  /// target is gone stops silently instead. Outside the frame loop, a callback's exception
  /// propagates to the caller.
  void Complete() const;
  /// Stops where it is; no completion callbacks run.
  void Kill() const;

  /// Adds a callback run once when the tween completes, by itself or through `Complete()`.
  /// Callbacks run in the order they were added.
  TweenHandle& OnComplete(std::function<void()> callback);
  /// The curve used from the next step on (default `Ease::OutQuad`).
  TweenHandle& SetEase(Ease ease);
  /// Waits `seconds` (of the tween's clock) before moving; the start value stays the one read
  /// at creation.
  TweenHandle& SetDelay(float seconds);
  /// With `unscaledTime`, runs on unscaled time (`Time::UnscaledDelta()`), so it keeps going at
  /// time scale 0; the default is scaled time (`Time::Delta()`).
  TweenHandle& SetUpdate(bool unscaledTime);
  /// Ties the tween to `owner`: once the owner is destroyed (or being destroyed) the tween stops
  /// silently, without calling its setter or callbacks. `Tween::Kill(owner)` kills it.
  TweenHandle& SetOwner(const Object* owner);
  /// The object the tween animates; it ties the tween's life like the owner does. `Move` sets
  /// its transform as the target.
  TweenHandle& SetTarget(const Object* target);

  friend bool operator==(const TweenHandle&, const TweenHandle&) = default;

 private:
  friend class internal::TweenSystem;
  TweenHandle(uint32_t slot, uint64_t id) : slot_(slot), id_(id) {}

  uint32_t slot_ = 0;
  uint64_t id_ = 0;  // 0: the empty handle; ids are never reused, not even across engine runs
};

/// Creating tweens and acting on many at once.
class Tween {
 public:
  /// Tweens a float from `getter()`, read now, to `endValue` over `duration` seconds, writing
  /// each step through `setter`. A duration of 0 (or less) completes on the first step.
  /// Throws NullReferenceException when the getter or the setter is empty.
  static TweenHandle To(std::function<float()> getter, std::function<void(float)> setter,
                        float endValue, float duration);
  /// Tweens `target`'s world position from where it is now to `endPosition`. The transform is
  /// the tween's target: destroying it (or its scene object) stops the tween silently.
  /// Throws NullReferenceException when `target` is null.
  static TweenHandle Move(Transform* target, Vector3 endPosition, float duration);
  /// As `Move`, on the local position.
  static TweenHandle MoveLocal(Transform* target, Vector3 endPosition, float duration);

  /// Kills every active tween whose owner or target is `object`; returns how many.
  static int32_t Kill(const Object* object);
  /// Kills every active tween; returns how many.
  static int32_t KillAll();
  /// Tweens still active.
  [[nodiscard]] static int32_t ActiveCount();

  /// The eased progress of `ease` at progress `t` (clamped to 0..1).
  [[nodiscard]] static float Evaluate(Ease ease, float t);
};

}  // namespace Engine
