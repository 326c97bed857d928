#pragma once
/// Asset files: data assets a designer edits as text, one per file
///   {"class": "Material", "name": "Sky Dusk", "fields": {"MainColor": {...}}}
/// or several in one file: {"assets": [{"class": ...}, ...]}.
/// References to other assets are written as the other asset's name.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/assets/data_asset.h"

namespace Engine {

class AssetFiles {
 public:
  using Factory = std::function<std::unique_ptr<DataAsset>()>;

  /// Makes `className` loadable from asset files.
  template <class T>
  static void RegisterClass(const std::string& className) {
    Register(className, [] { return std::make_unique<T>(); });
  }
  static void Register(const std::string& className, Factory factory);

  /// Loads every `*.asset.json` file under `folder`, in path order. All assets are created
  /// before any is filled, so references may name any asset of the folder or one loaded before.
  /// A file that cannot be read, names an unknown class or has bad fields is logged and left
  /// out. Returns the number of assets loaded.
  static std::size_t LoadFolder(const std::filesystem::path& folder);

  /// The asset of this name whose class is `target` or derived from it, or nullptr.
  [[nodiscard]] static Object* FindByName(const std::string& name, const ObjectClass& target);
};

}  // namespace Engine
