#pragma once
/// `SuperTimerComponent`: a component that updates one embedded `SuperTimer` every frame.

#include "Corvane/super_timer.h"
#include "engine/core/component.h"

namespace Corvane {

/// Calls `Timer.Update()` every frame; it never starts, pauses or stops the timer by itself.
class SuperTimerComponent : public Engine::Component {
 public:
  SuperTimer Timer;  ///< editor-set

  void Update() override;
  void Serialize(Engine::FieldVisitor& v) override;
};

}  // namespace Corvane
