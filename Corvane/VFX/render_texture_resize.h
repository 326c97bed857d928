#pragma once
/// `RenderTextureResize`: makes a shared render texture again at the screen's size (or a set
/// size) divided or multiplied by a power of two, and can render a camera into it at once.
/// Bound to editor-configured events, before any `RenderTextureBlur` passes.

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/texture2d.h"

namespace Corvane::VFX {

class RenderTextureResize : public Engine::Component {
 public:
  /// The factor itself.
  enum class ScaleModes : int32_t { x1 = 1, x2 = 2, x4 = 4, x8 = 8, x16 = 16 };

  /// When set, rendered into the resized texture.
  Engine::Ref<Engine::Camera> GrabCamera;
  /// The texture to make again.
  Engine::Ref<Engine::RenderTexture> Target;
  /// Take the base size from the screen instead of `Width` and `Height`.
  bool UseScreenSize = true;
  int32_t Width = 0;
  int32_t Height = 0;
  /// Divisor of `DownScale`; a value below 1 counts as 1, with a warning.
  ScaleModes DownScaleMode = static_cast<ScaleModes>(0);
  /// Factor of `UpScale`; a value below 1 counts as 1, with a warning.
  ScaleModes UpScaleMode = static_cast<ScaleModes>(0);

  /// The display's resolution (or `Width` x `Height`) divided by `DownScaleMode`.
  void DownScale();
  /// The game's screen size (or `Width` x `Height`) times `UpScaleMode`.
  void UpScale();

  void Serialize(Engine::FieldVisitor& v) override;

 private:
  void Recreate(int32_t width, int32_t height);
  [[nodiscard]] int32_t FactorOf(ScaleModes mode, const char* field) const;
};

}  // namespace Corvane::VFX
