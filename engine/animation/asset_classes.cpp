/*
 * Ties three animation types to the class names that asset files use for them, through one call
 * made into AssetFiles.
 */
#include "engine/animation/asset_classes.h"

#include "engine/animation/animation_clip.h"
#include "engine/animation/animator_controller.h"
#include "engine/assets/asset_files.h"

namespace Engine {

void RegisterAnimationAssetClasses() {
  AssetFiles::RegisterClass<AnimatorController>("AnimatorController");
  AssetFiles::RegisterClass<AnimationClip>("AnimationClip");
  AssetFiles::RegisterClass<Avatar>("Avatar");
}

}  // namespace Engine
