#include "engine/assets/asset_database.h"

#include "engine/core/runtime.h"

namespace Engine {
namespace {

/// The store is a subsystem so that it goes with the engine at shutdown.
struct AssetStore final : Subsystem {
  std::vector<std::unique_ptr<DataAsset>> assets;
  void Run(FramePhase) override {}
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

}  // namespace Engine
