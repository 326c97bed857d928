/*
 * Forwards three engine callbacks to the matching events and switches itself off after the last.
 */
#include "Corvane/on_scene_loaded.h"

#include "engine/core/field_visitor.h"

namespace Corvane {

void OnSceneLoaded::Awake() { PreAwake.Invoke(); }

void OnSceneLoaded::Start() { PreStart.Invoke(); }

void OnSceneLoaded::Update() {
  PreFirstUpdate.Invoke();
  // Follows the event, so a listener enabling the component is overruled.
  SetEnabled(false);
}

void OnSceneLoaded::Serialize(Engine::FieldVisitor& v) {
  Engine::Field(v, "PreAwake", PreAwake);
  Engine::Field(v, "PreStart", PreStart);
  Engine::Field(v, "PreFirstUpdate", PreFirstUpdate);
}

}  // namespace Corvane
