/*
 * Keeps the animation event being delivered in a slot of the runtime, which a scope fills and then
 * restores, so the receiving method can fetch it through Current.
 */
#include "engine/animation/animation_event.h"

#include "engine/core/field_visitor.h"
#include "engine/core/runtime.h"

namespace Engine {
namespace {
/// The animation event being delivered, for the receiving method to read.
struct CurrentAnimationEvent final : Subsystem {
  const AnimationEvent* event = nullptr;
};
const AnimationEvent*& CurrentEvent() { return Runtime::Get<CurrentAnimationEvent>().event; }
}  // namespace

const AnimationEvent* AnimationEvent::Current() { return CurrentEvent(); }

void AnimationEvent::Serialize(FieldVisitor& v) {
  Field(v, "time", time);
  Field(v, "method", method);
  Field(v, "stringParameter", stringParameter);
  Field(v, "floatParameter", floatParameter);
  Field(v, "intParameter", intParameter);
}

namespace internal {
CurrentAnimationEventScope::CurrentAnimationEventScope(const AnimationEvent* event)
    : previous_(CurrentEvent()) {
  // The slot keeps only the pointer, so the event must outlive the scope. `previous_` lets
  // deliveries nest: the outer event is current again afterwards.
  CurrentEvent() = event;
}
CurrentAnimationEventScope::~CurrentAnimationEventScope() { CurrentEvent() = previous_; }
}  // namespace internal

}  // namespace Engine
