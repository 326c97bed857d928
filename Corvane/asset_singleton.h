#pragma once
/// The asset-singleton rule: a data asset class of which exactly one asset is loaded.

#include "engine/assets/asset_database.h"
#include "engine/core/exceptions.h"
#include "engine/core/object.h"

namespace Corvane {

/// The one loaded asset of class `T` (derived classes included), cached in `cache` while it
/// lives. Throws `Engine::Exception` with `message` when there is none or more than one; then
/// nothing is cached and the next call searches again.
template <class T>
[[nodiscard]] T* ResolveSingleAsset(Engine::Ref<T>& cache, const char* message) {
  if (T* cached = cache.Get(); cached != nullptr && !cached->IsBeingDestroyed()) return cached;
  std::vector<T*> found = Engine::AssetDatabase::FindAll<T>();
  std::erase_if(found, [](const T* asset) { return asset->IsBeingDestroyed(); });
  if (found.size() != 1) throw Engine::Exception(message);
  cache = found.front();
  return found.front();
}

}  // namespace Corvane
