#pragma once
/// Component lookups by class, fast: a dynamic type check compares class names character by
/// character on this platform, and scenes look components up every frame. The answer for a
/// pair of (concrete class, wanted class) never changes, so it is remembered.

#include <cstdint>
#include <type_traits>
#include <typeinfo>

namespace Engine {
class Component;
}

namespace Engine::internal {

class KindCache {
 public:
  /// Whether `component` is a `wanted`; `test` answers the first time its concrete class is
  /// asked about `wanted`.
  static bool Is(const Component& component, const std::type_info& wanted,
                 bool (*test)(const Component*));

 private:
  struct Entry {
    const void* concrete = nullptr;
    const void* wanted = nullptr;
    bool is = false;
  };
  // Open addressing, never erased: a program has a few hundred pairs at most.
  static constexpr std::size_t kSlots = 4096;
  static Entry table_[kSlots];
};

/// `component` as a `T`, or nullptr.
template <class T>
T* ComponentCast(Component* component) {
  if (component == nullptr) return nullptr;
  const bool is = KindCache::Is(*component, typeid(T), [](const Component* c) {
    return dynamic_cast<const T*>(c) != nullptr;
  });
  if (!is) return nullptr;
  if constexpr (std::is_base_of_v<Component, T> && !std::is_same_v<Component, T>) {
    return static_cast<T*>(component);
  } else {
    return dynamic_cast<T*>(component);  // an interface beside the component's own bases
  }
}

}  // namespace Engine::internal
