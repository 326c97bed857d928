#pragma once
/// The loaded data assets of the run, enumerated by class (derived classes included).

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/data_asset.h"

namespace Engine {

class AssetDatabase {
 public:
  /// Takes ownership of a loaded asset; it lives until the engine shuts down.
  static DataAsset* Add(std::unique_ptr<DataAsset> asset);

  template <class T, class... Args>
  static T* Create(std::string name, Args&&... args) {
    auto asset = std::make_unique<T>(std::forward<Args>(args)...);
    asset->SetName(std::move(name));
    T* raw = asset.get();
    Add(std::move(asset));
    return raw;
  }

  /// Every loaded asset of class T or a class derived from it, in load order, whether or not
  /// any scene refers to it.
  template <class T>
  [[nodiscard]] static std::vector<T*> FindAll() {
    std::vector<T*> found;
    for (DataAsset* asset : All()) {
      if (auto* t = dynamic_cast<T*>(asset)) found.push_back(t);
    }
    return found;
  }

  /// The first loaded asset of class T with that name. Sounds are found by name while the
  /// game plays, so this builds no list.
  template <class T>
  [[nodiscard]] static T* Find(std::string_view name) {
    return dynamic_cast<T*>(FindNamed(
        name, [](const DataAsset* asset) { return dynamic_cast<const T*>(asset) != nullptr; }));
  }

  /// The live assets in load order (destroyed ones left out).
  [[nodiscard]] static std::vector<DataAsset*> All();

 private:
  static DataAsset* FindNamed(std::string_view name, bool (*isClass)(const DataAsset*));
};

}  // namespace Engine
