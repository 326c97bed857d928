#pragma once
/// The UI event system: routes pointer and navigation input to UI elements and keeps the
/// selected object. The one enabled last is the current one.

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"

namespace Engine {

class EventSystem : public Component {
 public:
  /// The current event system, or nullptr when none is enabled.
  [[nodiscard]] static EventSystem* Current();

  /// The selected UI object (keyboard and controller navigation start here), or nullptr.
  [[nodiscard]] SceneObject* CurrentSelectedGameObject() const { return selected_.Get(); }
  /// Selects `object` (nullptr clears the selection).
  void SetSelectedGameObject(SceneObject* object);

  void OnEnable() override;
  void OnDisable() override;

 private:
  Ref<SceneObject> selected_;
};

}  // namespace Engine
