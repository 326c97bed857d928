/*
 * Passes each component update to the embedded `Timer`, which ignores it unless active.
 */
#include "Corvane/super_timer_component.h"

#include "engine/core/field_visitor.h"

namespace Corvane {

void SuperTimerComponent::Update() { Timer.Update(); }

void SuperTimerComponent::Serialize(Engine::FieldVisitor& v) { Engine::Field(v, "Timer", Timer); }

}  // namespace Corvane
