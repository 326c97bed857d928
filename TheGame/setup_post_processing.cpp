/*
 * Copies one on/off setting to a list of cameras. The listener takes no value but reads the
 * setting afresh, so the same method serves both the change event, subscribed from `Awake` to
 * `OnDestroy`, and the first application in `Start`.
 */
#include "TheGame/setup_post_processing.h"

#include "TheGame/application_settings.h"
#include "engine/core/field_visitor.h"

namespace TheGame {

void SetupPostProcessing::SetPostProcessing() {
  auto* settings = ApplicationSettings::Instance();
  if (settings == nullptr) return;
  const bool on = settings->PostProcessing();
  for (const auto& camera : Cameras)
    if (Engine::Camera* c = camera.Get()) c->SetPostProcessing(on);
}

void SetupPostProcessing::Awake() {
  if (auto* settings = ApplicationSettings::Instance())
    settings->OnPostProcessingChange.AddListener(this, &SetupPostProcessing::SetPostProcessing);
}

// Needed because the event reports changes, not the value already in force.
void SetupPostProcessing::Start() { SetPostProcessing(); }

void SetupPostProcessing::OnDestroy() {
  if (auto* settings = ApplicationSettings::Instance())
    settings->OnPostProcessingChange.RemoveListener(this, &SetupPostProcessing::SetPostProcessing);
}

void SetupPostProcessing::Serialize(Engine::FieldVisitor& v) {
  Component::Serialize(v);
  Engine::Field(v, "Cameras", Cameras);
}

}  // namespace TheGame
