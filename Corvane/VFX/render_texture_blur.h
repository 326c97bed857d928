#pragma once
/// `RenderTextureBlur`: one blur pass over a shared render texture, or over a fresh rendering
/// of a camera, written back into the same texture. Bound to editor-configured events (a menu
/// opening); call it again for a softer picture.

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/material.h"
#include "engine/graphics/texture2d.h"

namespace Corvane::VFX {

class RenderTextureBlur : public Engine::Component {
 public:
  /// When set, rendered to supply the picture; otherwise `Target` is blurred as it is.
  Engine::Ref<Engine::Camera> GrabCamera;
  /// The texture that receives the result.
  Engine::Ref<Engine::RenderTexture> Target;
  /// The blur pass; without it the pass is a plain copy.
  Engine::Ref<Engine::Material> BlurMaterial;

  /// One pass; without `Target` it logs "Target render texture isn't assigned." and stops.
  void Blur();

  void Serialize(Engine::FieldVisitor& v) override;
};

}  // namespace Corvane::VFX
