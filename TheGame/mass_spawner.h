#pragma once
/// `MassSpawner`: owns the scene's pools of poolable objects, preloads them on its first frame
/// and hands out awake instances by template.

#include <cstdint>
#include <optional>
#include <type_traits>
#include <vector>

#include "Corvane/object_pool_collection.h"
#include "Corvane/poolable_object.h"
#include "Corvane/singleton.h"
#include "engine/core/exceptions.h"
#include "engine/core/object.h"

namespace TheGame {

class MassSpawner : public Corvane::Singleton<MassSpawner> {
 public:
  struct PreloadRecord {
    Engine::Ref<Corvane::PoolableObject<>> Template;
    int32_t Count = 0;

    void Serialize(Engine::FieldVisitor& v);
  };

  std::vector<PreloadRecord> Preload;

  /// An awake instance of `original` from its pool, under the pool's holder at its last
  /// position; a template without a pool gets one with 5 instances first.
  template <class T>
  T* Spawn(T* original) {
    static_assert(std::is_base_of_v<Corvane::PoolableObject<>, T>,
                  "MassSpawner::Spawn hands out instances of PoolableObject templates");
    if (!_pools)
      throw Engine::NullReferenceException("MassSpawner has no pools before it is created.");
    auto& pool = _pools->GetPool(Engine::Ref<Corvane::PoolableObject<>>(original), GetTransform(),
                                 kSpawnPreallocation);
    return static_cast<T*>(pool.Pop());
  }

  void Awake() override;
  /// Preloads the pools of `Preload`, in order.
  void Start() override;
  void Serialize(Engine::FieldVisitor& v) override;

 private:
  static constexpr int32_t kSpawnPreallocation = 5;
  std::optional<Corvane::ObjectPoolCollection<Corvane::PoolableObject<>>> _pools;
};

}  // namespace TheGame
