#include "engine/graphics/global_light2d.h"

#include <algorithm>
#include <vector>

#include "engine/core/field_visitor.h"
#include "engine/core/object.h"
#include "engine/core/runtime.h"

namespace Engine {
namespace {
/// Enabled lights in the order they were enabled. Weak references: a light that is gone
/// without having been disabled (its engine run shut down) reads as empty and is skipped.
struct EnabledLights final : Subsystem {
  std::vector<Ref<GlobalLight2D>> lights;
};
std::vector<Ref<GlobalLight2D>>& LightsOn() { return Runtime::Get<EnabledLights>().lights; }

void Forget(const GlobalLight2D* light) {
  std::erase_if(LightsOn(), [light](const Ref<GlobalLight2D>& ref) {
    GlobalLight2D* target = ref.Get();
    return target == nullptr || target == light;
  });
}
}  // namespace

void GlobalLight2D::SetIntensity(float intensity) {
  intensity_ = intensity > 0 ? intensity : 0;  // NaN too
}

Color GlobalLight2D::SceneTint() {
  for (auto it = LightsOn().rbegin(); it != LightsOn().rend(); ++it) {
    if (const GlobalLight2D* light = it->Get()) {
      const Engine::Color c = light->color_;
      const float i = light->intensity_;
      return {c.r * i, c.g * i, c.b * i, c.a};
    }
  }
  return Engine::Color::White();
}

void GlobalLight2D::OnEnable() {
  Forget(this);
  LightsOn().emplace_back(this);
}

void GlobalLight2D::OnDisable() { Forget(this); }

void GlobalLight2D::Serialize(FieldVisitor& v) {
  Field(v, "color", color_);
  Field(v, "intensity", intensity_);
  if (v.IsReading()) SetIntensity(intensity_);
}

}  // namespace Engine
