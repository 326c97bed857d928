#include "engine/graphics/render_settings.h"

namespace Engine {
namespace {
Ref<Material> gSkybox;  // a weak reference: a destroyed material reads as no sky
}

Material* RenderSettings::Skybox() { return gSkybox.Get(); }
void RenderSettings::SetSkybox(Material* material) { gSkybox = material; }

}  // namespace Engine
