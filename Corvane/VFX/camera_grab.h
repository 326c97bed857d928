#pragma once
/// Renders a camera once into a given render texture, then points it back where it drew.

#include "engine/graphics/camera.h"
#include "engine/graphics/texture2d.h"

namespace Corvane::VFX {

/// The camera's target is set to `texture` for one rendering and restored afterwards.
void GrabCamera(Engine::Camera& camera, Engine::RenderTexture& texture);

}  // namespace Corvane::VFX
