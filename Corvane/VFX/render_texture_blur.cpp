/*
 * Fills a temporary texture from the camera or the target, then draws it back into the target
 * through the blur material. Each call starts from the target's current content unless a camera
 * supplies a new picture.
 */
#include "Corvane/VFX/render_texture_blur.h"

#include "Corvane/VFX/camera_grab.h"
#include "Corvane/exceptions.h"
#include "engine/core/field_visitor.h"
#include "engine/core/log.h"
#include "engine/graphics/graphics_device.h"

namespace Corvane::VFX {

void RenderTextureBlur::Blur() {
  Engine::RenderTexture* target = Target.Get();
  if (target == nullptr) {
    Engine::Log::Error(Exceptions::RenderTextureNotAssigned);
    return;
  }
  // The pass reads the whole picture while writing the target, so it needs a separate source with
  // the same descriptor.
  Engine::RenderTexture* scratch = Engine::RenderTexture::GetTemporary(target->Descriptor());
  if (Engine::Camera* camera = GrabCamera.Get())
    VFX::GrabCamera(*camera, *scratch);
  else
    Engine::GraphicsDevice::Blit(*target, *scratch);
  if (const Engine::Material* material = BlurMaterial.Get())
    Engine::GraphicsDevice::Blit(*scratch, *target, *material);
  else
    Engine::GraphicsDevice::Blit(*scratch, *target);
  // Both branches above end here, so each temporary texture obtained is given back.
  Engine::RenderTexture::ReleaseTemporary(scratch);
}

void RenderTextureBlur::Serialize(Engine::FieldVisitor& v) {
  Engine::Component::Serialize(v);
  Engine::Field(v, "GrabCamera", GrabCamera);
  Engine::Field(v, "Target", Target);
  Engine::Field(v, "BlurMaterial", BlurMaterial);
}

}  // namespace Corvane::VFX
