#pragma once
/// `PoolableObject<T>`: the component base of objects that an `ObjectPool<T>` hands out and
/// stores again; `PoolableObject<>`: the concrete poolable component the game uses.

#include <concepts>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>

#include "Corvane/singleton.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/exceptions.h"
#include "engine/core/field_visitor.h"

namespace Corvane {

template <class T>
class ObjectPool;

/// Without an argument, the concrete poolable component (see the specialization below).
template <class T = void>
class PoolableObject;

/// `T` can be pooled: it derives from `PoolableObject<T>` (`PoolableObject<>` does).
template <class T>
concept PoolableComponent = std::derived_from<T, PoolableObject<T>>;

namespace internal {

/// Shared by a pool and the instances it made; `pool` is cleared when the pool goes, so an
/// instance that outlives its pool reads it as empty instead of dangling.
template <class T>
struct PoolLink {
  ObjectPool<T>* pool = nullptr;
};

/// The simple class name of `T` as pools show it; `PoolableObject<>` is "PoolableObject".
template <class T>
[[nodiscard]] std::string PoolClassName() {
  if constexpr (std::is_same_v<T, PoolableObject<>>) {
    return "PoolableObject";
  } else {
    return SimpleTypeName(typeid(T));
  }
}

}  // namespace internal

/// A reusable object: woken when a pool hands it out, put to sleep when it is stored, and sent
/// back to the pool that made it by `ReturnToPool`. Derive as `class X : PoolableObject<X>`, or
/// from `PoolableObject<>`. Unless `ManualActivation` is set, waking switches the scene object
/// on and sleeping switches it off.
template <class T>
class PoolableObject : public Engine::Component {
 public:
  /// Raised when the object is handed out, after it was switched on.
  Engine::Event<> OnWakeUp;
  /// Raised when the object is stored, before it is switched off.
  Engine::Event<> OnSleep;
  /// Waking and sleeping leave the scene object's on/off state alone.
  bool ManualActivation = false;

  /// Whether the object is handed out.
  [[nodiscard]] bool IsAwakened() const { return _isAwakened; }
  /// The pool the object returns to, or nullptr when no pool made it or that pool is gone.
  [[nodiscard]] ObjectPool<T>* Pool() const { return _pool ? _pool->pool : nullptr; }

  /// Marks the object handed out, switches it on, then raises `OnWakeUp`. Overrides start
  /// their effect after calling this.
  virtual void WakeUp();
  /// Marks the object stored, raises `OnSleep`, then switches it off.
  virtual void Sleep();
  /// Stores the object in its pool (`Pool()->Push`). When its pool is gone it only goes to
  /// sleep; when no pool made it, throws `Engine::NullReferenceException`.
  virtual void ReturnToPool();

  /// Subclasses call this before listing their own fields.
  void Serialize(Engine::FieldVisitor& v) override {
    Engine::Component::Serialize(v);
    Engine::Field(v, "OnWakeUp", OnWakeUp);
    Engine::Field(v, "OnSleep", OnSleep);
    Engine::Field(v, "ManualActivation", ManualActivation);
  }

 protected:
  PoolableObject() = default;
  /// A copy carries the authored fields only: it is not handed out and belongs to no pool until
  /// a pool makes it.
  PoolableObject(const PoolableObject& other)
      : Engine::Component(other),
        OnWakeUp(other.OnWakeUp),
        OnSleep(other.OnSleep),
        ManualActivation(other.ManualActivation) {}

 private:
  friend class ObjectPool<T>;

  void SetPool(std::shared_ptr<internal::PoolLink<T>> pool) { _pool = std::move(pool); }

  bool _isAwakened = false;
  std::shared_ptr<internal::PoolLink<T>> _pool;
};

/// The concrete poolable component; its `T` is itself, so its pools are
/// `ObjectPool<PoolableObject<>>`. Effects derive from it and override `WakeUp`.
template <>
class PoolableObject<void> : public PoolableObject<PoolableObject<void>> {
 public:
  PoolableObject() = default;
};

// ---- templates ----

template <class T>
void PoolableObject<T>::WakeUp() {
  _isAwakened = true;
  if (!ManualActivation) GetSceneObject()->SetActive(true);
  OnWakeUp.Invoke();
}

template <class T>
void PoolableObject<T>::Sleep() {
  // Not awake before switching off: a subclass that returns itself when disabled while awake is
  // then not sent back a second time by this switch.
  _isAwakened = false;
  OnSleep.Invoke();
  if (!ManualActivation) GetSceneObject()->SetActive(false);
}

template <class T>
void PoolableObject<T>::ReturnToPool() {
  static_assert(PoolableComponent<T>,
                "PoolableObject<T> is the base of T itself: class T : public PoolableObject<T>");
  if (ObjectPool<T>* pool = Pool()) {
    pool->Push(static_cast<T*>(this));
    return;
  }
  if (_pool) {
    // The pool went with its owner; nobody will hand the object out again.
    Sleep();
    return;
  }
  throw Engine::NullReferenceException("ReturnToPool: \"" + Name() +
                                       "\" was not made by a pool and has none to return to; "
                                       "hand it out with ObjectPool::Pop, or destroy it instead.");
}

}  // namespace Corvane

// ReturnToPool needs the complete pool.
#include "Corvane/object_pool.h"  // IWYU pragma: export
