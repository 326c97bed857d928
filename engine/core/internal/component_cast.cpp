#include "engine/core/internal/component_cast.h"

#include "engine/core/component.h"

namespace Engine::internal {

KindCache::Entry KindCache::table_[KindCache::kSlots];

bool KindCache::Is(const Component& component, const std::type_info& wanted,
                   bool (*test)(const Component*)) {
  // A class has one type description in a program, so its address names it.
  const void* concrete = &typeid(component);
  const auto a = reinterpret_cast<std::uintptr_t>(concrete);
  const auto b = reinterpret_cast<std::uintptr_t>(&wanted);
  std::size_t slot =
      static_cast<std::size_t>((a * 0x9E3779B97F4A7C15ull) ^ (b * 0xC2B2AE3D27D4EB4Full)) >> 7;
  for (std::size_t probe = 0; probe < kSlots; ++probe, ++slot) {
    Entry& e = table_[slot % kSlots];
    if (e.concrete == concrete && e.wanted == &wanted) return e.is;
    if (e.concrete == nullptr) {
      e = {concrete, &wanted, test(&component)};
      return e.is;
    }
  }
  return test(&component);  // a full table only costs the cache
}

}  // namespace Engine::internal
