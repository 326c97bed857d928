#pragma once
/// `ObjectPoolCollection<T>`: one `ObjectPool<T>` per template, each under its own holder.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "Corvane/object_pool.h"
#include "Corvane/poolable_object.h"
#include "engine/core/exceptions.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"

namespace Corvane {

/// Finds or makes the pool of a template; templates are told apart by identity, not by name.
/// Pools keep their place for the collection's life (instances point at them) and never go
/// on their own, also after their template is destroyed.
template <class T>
class ObjectPoolCollection {
  static_assert(PoolableComponent<T>,
                "ObjectPoolCollection<T> holds pools of a class T derived from PoolableObject<T>, "
                "such as PoolableObject<>");

 public:
  ObjectPoolCollection() = default;
  ObjectPoolCollection(const ObjectPoolCollection&) = delete;
  ObjectPoolCollection& operator=(const ObjectPoolCollection&) = delete;
  ObjectPoolCollection(ObjectPoolCollection&&) noexcept = default;
  ObjectPoolCollection& operator=(ObjectPoolCollection&&) noexcept = default;

  /// The pool of `original`. The first call for a template creates a holder object named
  /// "pool<" + class name + ">: " + the template's object name under `holderParent` (the
  /// active scene's root when null) and a pool there that preallocates `preallocationCount`
  /// instances; later calls return that pool and ignore the other arguments. Throws
  /// `Engine::NullReferenceException` for a template that is not set or destroyed and has no
  /// pool yet.
  ObjectPool<T>& GetPool(Engine::Ref<T> original, Engine::Transform* holderParent,
                         int32_t preallocationCount) {
    const uint64_t key = Key(original.GetHandle());
    if (auto found = _pools.find(key); found != _pools.end()) return *found->second;
    const T* live = original.Get();
    if (live == nullptr || live->IsBeingDestroyed())
      throw Engine::NullReferenceException(
          "ObjectPoolCollection::GetPool needs a template; it " +
          std::string(original.GetHandle().IsEmpty() ? "is not set." : "was destroyed."));
    Engine::SceneObject* holder = Engine::SceneObject::Create(
        "pool<" + internal::PoolClassName<T>() + ">: " + live->GetSceneObject()->Name(),
        holderParent);
    auto pool =
        std::make_unique<ObjectPool<T>>(original, holder->GetTransform(), preallocationCount);
    return *_pools.emplace(key, std::move(pool)).first->second;
  }

 private:
  /// A handle names one object for good: destroying it bumps the slot's generation.
  [[nodiscard]] static uint64_t Key(Engine::Handle handle) {
    return (static_cast<uint64_t>(handle.index) << 32) | handle.generation;
  }

  std::unordered_map<uint64_t, std::unique_ptr<ObjectPool<T>>> _pools;
};

}  // namespace Corvane
