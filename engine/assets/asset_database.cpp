#include "engine/assets/asset_database.h"

#include "engine/core/runtime.h"

namespace Engine {
namespace {

/// The store is a subsystem so that it goes with the engine at shutdown. Assets destroyed
/// during a frame (textures and sprites made at run time) are freed when the next one starts.
struct AssetStore final : Subsystem {
  std::vector<std::unique_ptr<DataAsset>> assets;
  AssetStore() { Runtime::Subscribe(FramePhase::Input, this); }
  void Run(FramePhase) override {
    std::erase_if(assets, [](const std::unique_ptr<DataAsset>& asset) {
      return ObjectTable::Resolve(asset->GetHandle()) != asset.get();
    });
  }
};

}  // namespace

DataAsset* AssetDatabase::Add(std::unique_ptr<DataAsset> asset) {
  auto& assets = Runtime::Get<AssetStore>().assets;
  assets.push_back(std::move(asset));
  return assets.back().get();
}

std::vector<DataAsset*> AssetDatabase::All() {
  std::vector<DataAsset*> live;
  for (const auto& asset : Runtime::Get<AssetStore>().assets) {
    if (ObjectTable::Resolve(asset->GetHandle()) == asset.get()) live.push_back(asset.get());
  }
  return live;
}

DataAsset* AssetDatabase::FindNamed(std::string_view name, bool (*isClass)(const DataAsset*)) {
  for (const auto& asset : Runtime::Get<AssetStore>().assets) {
    if (ObjectTable::Resolve(asset->GetHandle()) != asset.get()) continue;
    if (asset->Name() == name && isClass(asset.get())) return asset.get();
  }
  return nullptr;
}

}  // namespace Engine
