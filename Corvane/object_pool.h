#pragma once
/// `ObjectPool<T>`: a last-in-first-out store of sleeping instances of one template.

#include <cstdint>
#include <memory>
#include <stack>
#include <vector>

#include "Corvane/extension_methods.h"
#include "Corvane/poolable_object.h"
#include "engine/core/exceptions.h"
#include "engine/core/lifetime.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"

namespace Corvane {

/// Hands out copies of a template and takes them back to reuse them: the instance stored last
/// is handed out first, and a new copy is made only when none is stored. Instances are made
/// under the parent given at construction and remember this pool as their `Pool()`. The pool
/// stays where it is made (instances point at it); they read an empty pool once it is gone.
template <class T>
class ObjectPool {
  static_assert(PoolableComponent<T>,
                "ObjectPool<T> stores components of a class T derived from PoolableObject<T>, "
                "such as PoolableObject<>");

 public:
  /// Makes `preallocationCount` instances of `original` under `parent` (the active scene's
  /// root when null) and stores them asleep; none for 0 or less.
  ObjectPool(Engine::Ref<T> original, Engine::Transform* parent, int32_t preallocationCount)
      : _template(original), _parent(parent) {
    for (int32_t i = 0; i < preallocationCount; ++i) Push(Instantiate());
  }
  ObjectPool(const ObjectPool&) = delete;
  ObjectPool& operator=(const ObjectPool&) = delete;

  /// Hands out an awake instance: the one stored last, or a new one when none is stored.
  /// Stored instances that were destroyed meanwhile are dropped. Throws
  /// `Engine::NullReferenceException` when a new one is needed but the template or the parent
  /// was destroyed.
  T* Pop() {
    T* obj = nullptr;
    while (obj == nullptr && !_pool.empty()) {
      T* top = _pool.top().Get();
      _pool.pop();
      if (top != nullptr && !top->IsBeingDestroyed()) obj = top;
    }
    if (obj == nullptr) obj = Instantiate();
    obj->WakeUp();
    return obj;
  }

  /// Puts `obj` to sleep and stores it on top. It is not checked to belong to this pool or to
  /// be handed out: push each handed-out instance once.
  void Push(T* obj) {
    if (obj == nullptr) throw Engine::NullReferenceException("ObjectPool::Push needs an instance.");
    obj->Sleep();
    _pool.push(obj);
  }

  /// Destroys the scene objects of the stored instances (at the end of the frame during play);
  /// handed-out ones are left alone and can still return.
  void Clear() {
    while (!_pool.empty()) {
      (void)ExtensionMethods::DestroySceneObject(_pool.top());
      _pool.pop();
    }
  }

 private:
  [[nodiscard]] T* Instantiate() {
    const T* original = _template.Get();
    // A template whose destruction is pending would be skipped by the copy.
    if (original == nullptr || original->IsBeingDestroyed())
      throw Engine::NullReferenceException(
          "ObjectPool<" + internal::PoolClassName<T>() +
          "> cannot make an instance: its template " +
          (_template.GetHandle().IsEmpty() ? "is not set." : "was destroyed."));
    Engine::Transform* parent = _parent.Get();
    if (parent == nullptr && !_parent.GetHandle().IsEmpty())
      throw Engine::NullReferenceException(
          "ObjectPool<" + internal::PoolClassName<T>() + "> cannot make an instance of \"" +
          original->Name() + "\": the parent it makes instances under was destroyed.");
    T* copy = Engine::Instantiate(*original, parent, false);
    copy->SetPool(_link.Link());
    return copy;
  }

  /// Clears the instances' link to the pool when the pool goes, also when construction throws.
  class Anchor {
   public:
    explicit Anchor(ObjectPool* pool)
        : _link(std::make_shared<internal::PoolLink<T>>(internal::PoolLink<T>{pool})) {}
    ~Anchor() { _link->pool = nullptr; }
    Anchor(const Anchor&) = delete;
    Anchor& operator=(const Anchor&) = delete;
    [[nodiscard]] const std::shared_ptr<internal::PoolLink<T>>& Link() const { return _link; }

   private:
    std::shared_ptr<internal::PoolLink<T>> _link;
  };

  std::stack<Engine::Ref<T>, std::vector<Engine::Ref<T>>> _pool;
  Engine::Ref<T> _template;
  Engine::Ref<Engine::Transform> _parent;
  Anchor _link{this};
};

}  // namespace Corvane
