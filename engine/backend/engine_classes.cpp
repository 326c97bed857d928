/*
 * Calls the graphics and then the animation registration, and does nothing else.
 */
#include "engine/backend/engine_classes.h"

#include "engine/animation/asset_classes.h"
#include "engine/graphics/asset_classes.h"

namespace Engine {

void RegisterEngineAssetClasses() {
  RegisterGraphicsAssetClasses();
  RegisterAnimationAssetClasses();
}

}  // namespace Engine
