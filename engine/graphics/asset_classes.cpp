/*
 * Binds the class names used in asset files to the C++ types that AssetFiles handles.
 */
#include "engine/graphics/asset_classes.h"

#include "engine/assets/asset_files.h"
#include "engine/graphics/material.h"
#include "engine/graphics/sprite.h"

namespace Engine {

void RegisterGraphicsAssetClasses() {
  AssetFiles::RegisterClass<Material>("Material");
  AssetFiles::RegisterClass<Sprite>("Sprite");
}

}  // namespace Engine
