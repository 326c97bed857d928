#include "engine/animation/animation_event.h"

#include "engine/serialization/field_visitor.h"

namespace Engine {
namespace {
const AnimationEvent* gCurrent = nullptr;
}

const AnimationEvent* AnimationEvent::Current() { return gCurrent; }

void AnimationEvent::Serialize(FieldVisitor& v) {
  Field(v, "time", time);
  Field(v, "method", method);
  Field(v, "stringParameter", stringParameter);
  Field(v, "floatParameter", floatParameter);
  Field(v, "intParameter", intParameter);
}

namespace internal {
CurrentAnimationEventScope::CurrentAnimationEventScope(const AnimationEvent* event)
    : previous_(gCurrent) {
  gCurrent = event;
}
CurrentAnimationEventScope::~CurrentAnimationEventScope() { gCurrent = previous_; }
}  // namespace internal

}  // namespace Engine
