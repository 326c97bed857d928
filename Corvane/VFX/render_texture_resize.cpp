/*
 * Computes a new size from a screen or configured base and a scale mode, then rebuilds the target
 * texture in place. DownScale and UpScale differ in their base and arithmetic but share FactorOf
 * for the factor and Recreate for the rebuild. Other holders of the same texture object therefore
 * see the new size without being rebound.
 */
#include "Corvane/VFX/render_texture_resize.h"

#include <algorithm>
#include <climits>
#include <string>

#include "Corvane/VFX/camera_grab.h"
#include "Corvane/exceptions.h"
#include "engine/core/field_visitor.h"
#include "engine/core/log.h"
#include "engine/graphics/screen.h"

namespace Corvane::VFX {

// Both mode fields start at 0, which is no member of the enum, and DownScale divides by the
// result. Returning at least 1 keeps that division defined.
int32_t RenderTextureResize::FactorOf(ScaleModes mode, const char* field) const {
  const auto factor = static_cast<int32_t>(mode);
  if (factor >= 1) return factor;
  Engine::Log::Warning("RenderTextureResize of \"" + Name() + "\": " + field + " is " +
                       std::to_string(factor) + ", which scales by nothing; using x1.");
  return 1;
}

void RenderTextureResize::DownScale() {
  if (!Target) {
    Engine::Log::Error(Exceptions::RenderTextureNotAssigned);
    return;
  }
  const int32_t divisor = FactorOf(DownScaleMode, "DownScaleMode");
  const int32_t width = UseScreenSize ? Engine::Screen::DisplayWidth() : Width;
  const int32_t height = UseScreenSize ? Engine::Screen::DisplayHeight() : Height;
  // Integer division drops the fraction: a height of 1080 with x16 gives 67, not 67.5.
  Recreate(width / divisor, height / divisor);
}

void RenderTextureResize::UpScale() {
  if (!Target) {
    Engine::Log::Error(Exceptions::RenderTextureNotAssigned);
    return;
  }
  const int32_t factor = FactorOf(UpScaleMode, "UpScaleMode");
  const int32_t width = UseScreenSize ? Engine::Screen::Width() : Width;
  const int32_t height = UseScreenSize ? Engine::Screen::Height() : Height;
  // In 64 bits: a large base times 16 must not wrap; the texture holds the side to its limit.
  auto times = [factor](int32_t base) {
    // For example, 200,000,000 times 16 is 3,200,000,000, which exceeds INT32_MAX and is cut to
    // 2,147,483,647 before narrowing.
    const int64_t product = static_cast<int64_t>(base) * factor;
    return static_cast<int32_t>(std::min<int64_t>(product, INT32_MAX));
  };
  Recreate(times(width), times(height));
}

void RenderTextureResize::Recreate(int32_t width, int32_t height) {
  Engine::RenderTexture& target = *Target;
  // The old storage goes first, so the size is changed while none exists and Create allocates with
  // the new one. The camera renders last because it needs the finished texture.
  if (target.IsCreated()) target.Release();
  target.SetWidth(width);
  target.SetHeight(height);
  target.Create();
  if (Engine::Camera* camera = GrabCamera.Get()) VFX::GrabCamera(*camera, target);
}

void RenderTextureResize::Serialize(Engine::FieldVisitor& v) {
  Engine::Component::Serialize(v);
  Engine::Field(v, "GrabCamera", GrabCamera);
  Engine::Field(v, "Target", Target);
  Engine::Field(v, "UseScreenSize", UseScreenSize);
  Engine::Field(v, "Width", Width);
  Engine::Field(v, "Height", Height);
  Engine::Field(v, "DownScaleMode", DownScaleMode);
  Engine::Field(v, "UpScaleMode", UpScaleMode);
}

}  // namespace Corvane::VFX
