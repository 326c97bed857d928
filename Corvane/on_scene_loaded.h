#pragma once
/// `OnSceneLoaded`: raises editor-configured events at its object's creation, on its first
/// frame and on its first per-frame update.

#include "engine/core/component.h"
#include "engine/core/event.h"

namespace Corvane {

/// Each event fires once per life: the component disables itself after its first update (it
/// fires `PreFirstUpdate` again only if something enables it again).
class OnSceneLoaded : public Engine::Component {
 public:
  Engine::Event<> PreAwake;        ///< raised at creation
  Engine::Event<> PreStart;        ///< raised on the first frame
  Engine::Event<> PreFirstUpdate;  ///< raised on the first update, before disabling itself

  void Awake() override;
  void Start() override;
  void Update() override;
  void Serialize(Engine::FieldVisitor& v) override;
};

}  // namespace Corvane
