#include "engine/tween/tween.h"

#include <cmath>
#include <exception>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/exceptions.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/runtime.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"

namespace Engine {
namespace internal {
namespace {

enum class Kind : uint8_t { Float, Position, LocalPosition };
enum class State : uint8_t { Running, Completed, Killed };

/// Clocks are float sums: 10 × 0.1 s or 60 × 1/60 s must reach 1 s (as the routines' waits).
constexpr float kSlack = 1e-5f;

/// Not run state but identity, like the object table's generations: never reset, so that a
/// handle kept from an earlier engine run cannot name a tween of a later one.
uint64_t gNextId = 0;

/// A weak link to an object; a component also dies with its scene object, whose deferred
/// destruction marks only the scene objects of the tree.
struct Link {
  Handle handle;
  bool isComponent = false;

  void Set(const Object* object) {
    handle = object ? object->GetHandle() : Handle{};
    isComponent = dynamic_cast<const Component*>(object) != nullptr;
  }
  [[nodiscard]] bool Alive() const {
    if (handle.IsEmpty()) return true;
    const Object* object = ObjectTable::Resolve(handle);
    if (object == nullptr || object->IsBeingDestroyed()) return false;
    if (isComponent) {
      const SceneObject* owner = static_cast<const Component*>(object)->GetSceneObject();
      if (owner != nullptr && owner->IsBeingDestroyed()) return false;
    }
    return true;
  }
};

struct TweenData {
  uint64_t id = 0;
  uint32_t slot = 0;
  Kind kind = Kind::Float;
  State state = State::Running;
  Ease ease = Ease::OutQuad;
  bool unscaled = false;
  float duration = 0;
  float elapsed = 0;
  float delay = 0;
  float startValue = 0;
  float endValue = 0;
  Vector3 startPosition;
  Vector3 endPosition;
  std::function<void(float)> setter;
  std::vector<std::function<void()>> onComplete;
  Link owner;
  Link target;

  [[nodiscard]] bool Alive() const { return owner.Alive() && target.Alive(); }
};

float Sanitized(float seconds) { return seconds > 0 ? seconds : 0; }  // also maps NaN to 0

}  // namespace

/// The tweens of one engine run: stepped in `FramePhase::Tweens`, destroyed at shutdown.
///
/// Each tween lives in its own node, so a tween whose callback is running stays in place while
/// that callback creates tweens (the list may grow and move its pointers). Finished tweens are
/// only marked; the list is compacted after the walk, when no callback is on the stack.
class TweenSystem final : public Subsystem {
 public:
  TweenSystem() { Runtime::Subscribe(FramePhase::Tweens, this); }
  TweenSystem(const TweenSystem&) = delete;
  TweenSystem& operator=(const TweenSystem&) = delete;

  /// The system of the running engine, or nullptr: handles never create one.
  static TweenSystem* Instance() { return Runtime::Find<TweenSystem>(); }

  void Run(FramePhase) override { Step(); }

  TweenHandle Create(Kind kind, float duration) {
    std::unique_ptr<TweenData> tween;
    if (spare_.empty()) {
      tween = std::make_unique<TweenData>();
    } else {
      tween = std::move(spare_.back());
      spare_.pop_back();
    }
    tween->id = ++gNextId;
    tween->kind = kind;
    tween->duration = Sanitized(duration);
    if (free_.empty()) {
      tween->slot = static_cast<uint32_t>(slots_.size());
      slots_.emplace_back();
    } else {
      tween->slot = free_.back();
      free_.pop_back();
    }
    slots_[tween->slot] = {tween->id, tween.get()};
    const TweenHandle handle(tween->slot, tween->id);
    tweens_.push_back(std::move(tween));
    return handle;
  }

  /// The tween behind `handle` (until the compaction after it finished), or nullptr.
  [[nodiscard]] TweenData* Find(const TweenHandle& handle) const {
    if (handle.id_ == 0 || handle.slot_ >= slots_.size()) return nullptr;
    const Slot& slot = slots_[handle.slot_];
    return slot.id == handle.id_ ? slot.tween : nullptr;
  }

  /// The running tween behind `handle`; one whose owner or target is gone is stopped here.
  [[nodiscard]] TweenData* FindRunning(const TweenHandle& handle) const {
    TweenData* tween = Find(handle);
    if (tween == nullptr || tween->state != State::Running) return nullptr;
    if (!tween->Alive()) {
      tween->state = State::Killed;
      return nullptr;
    }
    return tween;
  }

  /// Completion from `TweenHandle::Complete`: errors go to the caller.
  void CompleteNow(TweenData& tween) {
    Busy busy(busy_);
    Finish(tween, /*catching=*/false);
  }

  int32_t KillWhere(const Object* object) {
    int32_t killed = 0;
    const Handle handle = object ? object->GetHandle() : Handle{};
    for (const auto& tween : tweens_) {
      if (tween->state != State::Running) continue;
      if (object != nullptr && tween->owner.handle != handle && tween->target.handle != handle)
        continue;
      tween->state = State::Killed;
      ++killed;
    }
    return killed;
  }

  [[nodiscard]] int32_t ActiveCount() const {
    int32_t active = 0;
    for (const auto& tween : tweens_) {
      if (tween->state == State::Running && tween->Alive()) ++active;
    }
    return active;
  }

 private:
  struct Slot {
    uint64_t id = 0;
    TweenData* tween = nullptr;
  };

  /// Counts the user code on the stack; compaction waits until there is none.
  class Busy {
   public:
    explicit Busy(int& depth) : depth_(depth) { ++depth_; }
    ~Busy() { --depth_; }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

   private:
    int& depth_;
  };

  void Step() {
    if (busy_ > 0) return;  // a callback ran the frame loop: leave the walk to the outer step
    const float scaled = Time::Delta();
    const float unscaled = Time::UnscaledDelta();
    {
      Busy busy(busy_);
      // Tweens created by a callback during the walk are appended past `count`: they take
      // their first step next frame.
      const std::size_t count = tweens_.size();
      for (std::size_t i = 0; i < count; ++i) {
        TweenData& tween = *tweens_[i];
        if (tween.state == State::Running) Advance(tween, tween.unscaled ? unscaled : scaled);
      }
    }
    Compact();
  }

  void Advance(TweenData& tween, float delta) {
    if (!tween.Alive()) {
      tween.state = State::Killed;  // silently: nothing of the dead owner is touched
      return;
    }
    if (tween.delay > 0) {
      if (delta < tween.delay) {
        tween.delay -= delta;
        return;
      }
      delta -= tween.delay;
      tween.delay = 0;
    }
    tween.elapsed += delta;
    if (tween.elapsed + kSlack >= tween.duration) {
      Finish(tween, /*catching=*/true);
      return;
    }
    if (delta == 0) return;  // paused: the value has not changed
    const float eased = Tween::Evaluate(tween.ease, tween.elapsed / tween.duration);
    if (!Call(
            tween, [&] { Apply(tween, eased); }, /*catching=*/true))
      tween.state = State::Killed;
  }

  /// Lands on the end value, then runs the callbacks. The state changes first, so `Complete`,
  /// `Kill` and `OnComplete` called from inside do nothing to this tween.
  void Finish(TweenData& tween, bool catching) {
    tween.state = State::Completed;
    tween.elapsed = tween.duration;
    tween.delay = 0;
    Call(
        tween, [&] { ApplyEnd(tween); }, catching);
    // No callback can be added any more, so the list stays put while it is walked.
    for (std::size_t i = 0; i < tween.onComplete.size(); ++i) {
      const auto& callback = tween.onComplete[i];
      if (callback) Call(tween, callback, catching);
    }
  }

  static void Apply(TweenData& tween, float eased) {
    switch (tween.kind) {
      case Kind::Float:
        tween.setter(Mathf::LerpUnclamped(tween.startValue, tween.endValue, eased));
        break;
      case Kind::Position:
        if (Transform* t = TargetTransform(tween))
          t->SetPosition(Vector3::Lerp(tween.startPosition, tween.endPosition, eased));
        break;
      case Kind::LocalPosition:
        if (Transform* t = TargetTransform(tween))
          t->SetLocalPosition(Vector3::Lerp(tween.startPosition, tween.endPosition, eased));
        break;
    }
  }

  static void ApplyEnd(TweenData& tween) {
    switch (tween.kind) {
      case Kind::Float:
        tween.setter(tween.endValue);
        break;
      case Kind::Position:
        if (Transform* t = TargetTransform(tween)) t->SetPosition(tween.endPosition);
        break;
      case Kind::LocalPosition:
        if (Transform* t = TargetTransform(tween)) t->SetLocalPosition(tween.endPosition);
        break;
    }
  }

  static Transform* TargetTransform(const TweenData& tween) {
    return static_cast<Transform*>(ObjectTable::Resolve(tween.target.handle));
  }

  /// Runs user code. In the frame loop's step an exception is logged and the walk goes on
  /// (returns false); elsewhere it propagates.
  template <class F>
  static bool Call(const TweenData& tween, F&& code, bool catching) {
    if (!catching) {
      code();
      return true;
    }
    try {
      code();
      return true;
    } catch (const std::exception& e) {
      Report(tween, e.what());
    } catch (...) {
      Report(tween, "unknown exception");
    }
    return false;
  }

  static void Report(const TweenData& tween, const char* what) {
    const Object* context = ObjectTable::Resolve(tween.owner.handle);
    if (context == nullptr) context = ObjectTable::Resolve(tween.target.handle);
    const std::string where = context ? " of \"" + context->Name() + "\"" : std::string();
    Log::Error("Exception in a tween" + where + ": " + what);
  }

  void Compact() {
    std::size_t out = 0;
    for (std::size_t i = 0; i < tweens_.size(); ++i) {
      if (tweens_[i]->state == State::Running) {
        if (out != i) tweens_[out] = std::move(tweens_[i]);
        ++out;
        continue;
      }
      slots_[tweens_[i]->slot] = {};
      free_.push_back(tweens_[i]->slot);
      graveyard_.push_back(std::move(tweens_[i]));
    }
    tweens_.resize(out);
    // The callbacks' captures are destroyed last, once the list is whole again; the tweens
    // themselves are kept for the next ones, with their list of callbacks' room.
    for (std::unique_ptr<TweenData>& tween : graveyard_) {
      if (spare_.size() >= kMostSpare) break;
      std::vector<std::function<void()>> callbacks = std::move(tween->onComplete);
      callbacks.clear();
      *tween = TweenData{};
      tween->onComplete = std::move(callbacks);
      spare_.push_back(std::move(tween));
    }
    graveyard_.clear();
  }

  static constexpr std::size_t kMostSpare = 256;

  std::vector<std::unique_ptr<TweenData>> tweens_;
  std::vector<std::unique_ptr<TweenData>> graveyard_;
  std::vector<std::unique_ptr<TweenData>> spare_;
  std::vector<Slot> slots_;
  std::vector<uint32_t> free_;
  int busy_ = 0;
};

}  // namespace internal

// ---------------------------------------------------------------- TweenHandle

using internal::TweenSystem;

namespace {

/// The running system, created on first use.
TweenSystem& System() { return Runtime::Get<TweenSystem>(); }

internal::TweenData* Running(const TweenHandle& handle) {
  TweenSystem* system = TweenSystem::Instance();
  return system ? system->FindRunning(handle) : nullptr;
}

}  // namespace

bool TweenHandle::IsActive() const { return Running(*this) != nullptr; }

void TweenHandle::Complete() const {
  if (internal::TweenData* tween = Running(*this)) TweenSystem::Instance()->CompleteNow(*tween);
}

void TweenHandle::Kill() const {
  if (internal::TweenData* tween = Running(*this)) tween->state = internal::State::Killed;
}

TweenHandle& TweenHandle::OnComplete(std::function<void()> callback) {
  if (internal::TweenData* tween = Running(*this); tween && callback)
    tween->onComplete.push_back(std::move(callback));
  return *this;
}

TweenHandle& TweenHandle::SetEase(Ease ease) {
  if (internal::TweenData* tween = Running(*this)) tween->ease = ease;
  return *this;
}

TweenHandle& TweenHandle::SetDelay(float seconds) {
  if (internal::TweenData* tween = Running(*this)) tween->delay = internal::Sanitized(seconds);
  return *this;
}

TweenHandle& TweenHandle::SetUpdate(bool unscaledTime) {
  if (internal::TweenData* tween = Running(*this)) tween->unscaled = unscaledTime;
  return *this;
}

TweenHandle& TweenHandle::SetOwner(const Object* owner) {
  if (internal::TweenData* tween = Running(*this)) tween->owner.Set(owner);
  return *this;
}

TweenHandle& TweenHandle::SetTarget(const Object* target) {
  if (internal::TweenData* tween = Running(*this)) tween->target.Set(target);
  return *this;
}

// ---------------------------------------------------------------- Tween

TweenHandle Tween::To(std::function<float()> getter, std::function<void(float)> setter,
                      float endValue, float duration) {
  if (!getter || !setter)
    throw NullReferenceException("Tween::To needs both a getter and a setter.");
  const float start = getter();
  TweenSystem& system = System();
  const TweenHandle handle = system.Create(internal::Kind::Float, duration);
  internal::TweenData* tween = system.Find(handle);
  tween->startValue = start;
  tween->endValue = endValue;
  tween->setter = std::move(setter);
  return handle;
}

namespace {

TweenHandle MoveTween(Transform* target, Vector3 endPosition, float duration, bool local) {
  if (target == nullptr)
    throw NullReferenceException(std::string("Tween::") + (local ? "MoveLocal" : "Move") +
                                 " was given no transform to move.");
  TweenSystem& system = System();
  const TweenHandle handle =
      system.Create(local ? internal::Kind::LocalPosition : internal::Kind::Position, duration);
  internal::TweenData* tween = system.Find(handle);
  tween->startPosition = local ? target->LocalPosition() : target->Position();
  tween->endPosition = endPosition;
  tween->target.Set(target);
  return handle;
}

}  // namespace

TweenHandle Tween::Move(Transform* target, Vector3 endPosition, float duration) {
  return MoveTween(target, endPosition, duration, /*local=*/false);
}

TweenHandle Tween::MoveLocal(Transform* target, Vector3 endPosition, float duration) {
  return MoveTween(target, endPosition, duration, /*local=*/true);
}

int32_t Tween::Kill(const Object* object) {
  TweenSystem* system = TweenSystem::Instance();
  return system && object ? system->KillWhere(object) : 0;
}

int32_t Tween::KillAll() {
  TweenSystem* system = TweenSystem::Instance();
  return system ? system->KillWhere(nullptr) : 0;
}

int32_t Tween::ActiveCount() {
  TweenSystem* system = TweenSystem::Instance();
  return system ? system->ActiveCount() : 0;
}

float Tween::Evaluate(Ease ease, float t) {
  if (!(t > 0)) return 0;  // also NaN
  if (t >= 1) return 1;
  constexpr float kBack = 1.70158f;  // overshoot of the Back curves (about 10 %)
  constexpr float kBackInOut = kBack * 1.525f;
  switch (ease) {
    case Ease::Linear:
      return t;
    case Ease::InQuad:
      return t * t;
    case Ease::OutQuad:
      return 1 - (1 - t) * (1 - t);
    case Ease::InOutQuad:
      return t < 0.5f ? 2 * t * t : 1 - (2 - 2 * t) * (2 - 2 * t) / 2;
    case Ease::InCubic:
      return t * t * t;
    case Ease::OutCubic: {
      const float u = 1 - t;
      return 1 - u * u * u;
    }
    case Ease::InOutCubic: {
      if (t < 0.5f) return 4 * t * t * t;
      const float u = 2 - 2 * t;
      return 1 - u * u * u / 2;
    }
    case Ease::InSine:
      return 1 - std::cos(t * Mathf::kPi / 2);
    case Ease::OutSine:
      return std::sin(t * Mathf::kPi / 2);
    case Ease::InOutSine:
      return -(std::cos(Mathf::kPi * t) - 1) / 2;
    case Ease::InBack:
      return (kBack + 1) * t * t * t - kBack * t * t;
    case Ease::OutBack: {
      const float u = t - 1;
      return 1 + (kBack + 1) * u * u * u + kBack * u * u;
    }
    case Ease::InOutBack: {
      if (t < 0.5f) {
        const float u = 2 * t;
        return u * u * ((kBackInOut + 1) * u - kBackInOut) / 2;
      }
      const float u = 2 * t - 2;
      return (u * u * ((kBackInOut + 1) * u + kBackInOut) + 2) / 2;
    }
  }
  return t;
}

}  // namespace Engine
