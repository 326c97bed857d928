#include "engine/graphics/render_settings.h"
#include "engine/core/runtime.h"

namespace Engine {
namespace {
struct RenderSettingsState final : Subsystem {
  Ref<Material> skybox;  // a weak reference: a destroyed material reads as no sky
};
Ref<Material>& Sky() { return Runtime::Get<RenderSettingsState>().skybox; }
}  // namespace

Material* RenderSettings::Skybox() { return Sky().Get(); }
void RenderSettings::SetSkybox(Material* material) { Sky() = material; }

}  // namespace Engine
