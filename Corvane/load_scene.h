#pragma once
/// `LoadScene`: loads a scene chosen in the editor; bound to UI events.

#include "engine/core/component.h"
#include "engine/core/scene.h"

namespace Corvane {

class LoadScene : public Engine::Component {
 public:
  Engine::SceneReference SceneToLoad;                                 ///< editor-set
  Engine::LoadSceneMode LoadingMode = Engine::LoadSceneMode::Single;  ///< editor-set

  /// Requests the load of `SceneToLoad` with `LoadingMode` (it happens at the start of the next
  /// frame); does nothing while no scene is assigned.
  void Load();

  void Serialize(Engine::FieldVisitor& v) override;
};

}  // namespace Corvane
