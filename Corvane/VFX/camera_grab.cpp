/*
 * Borrows the camera for one render, saving its current target first so it can be put back.
 */
#include "Corvane/VFX/camera_grab.h"

namespace Corvane::VFX {

void GrabCamera(Engine::Camera& camera, Engine::RenderTexture& texture) {
  Engine::RenderTexture* previous = camera.TargetTexture();
  camera.SetTargetTexture(&texture);
  camera.Render();
  camera.SetTargetTexture(previous);
}

}  // namespace Corvane::VFX
