/*
 * Passes the chosen scene and mode to the engine's scene manager, unless the reference is
 * unassigned.
 */
#include "Corvane/load_scene.h"

#include "engine/core/field_visitor.h"

namespace Corvane {

void LoadScene::Load() {
  if (!SceneToLoad.IsAssigned()) return;
  Engine::SceneManager::LoadScene(SceneToLoad, LoadingMode);
}

void LoadScene::Serialize(Engine::FieldVisitor& v) {
  Engine::Field(v, "SceneToLoad", SceneToLoad);
  Engine::Field(v, "LoadingMode", LoadingMode);
}

}  // namespace Corvane
