/*
 * Passes a component's name and transform through to its owning scene object, and hands enabled
 * changes and coroutines to the internal lifecycle.
 */
#include "engine/core/component.h"

#include "engine/core/field_visitor.h"
#include "engine/core/internal/lifecycle.h"
#include "engine/core/transform.h"

namespace Engine {

namespace {
// Name() returns a reference, so a component without an owner needs a string that outlives the
// call.
const std::string kNoName;
}

// Owner, slots and lifecycle flags keep their defaults, so the copy of a started component is not
// yet awoken.
Component::Component(const Component& other) : Object(other), enabled_(other.enabled_) {}

Component::~Component() = default;

Transform* Component::GetTransform() const { return owner_ ? owner_->GetTransform() : nullptr; }

const std::string& Component::Name() const { return owner_ ? owner_->Name() : kNoName; }

void Component::SetName(std::string name) {
  // Without an owner the new name is dropped.
  if (owner_) owner_->SetName(std::move(name));
}

std::string Component::ToString() const { return Object::ToString(); }

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  // Stored before the call, so the lifecycle already sees the new value.
  enabled_ = enabled;
  internal::Lifecycle::OnEnabledChanged(this);
}

void Component::Serialize(FieldVisitor& /*visitor*/) {}

Coroutine Component::StartCoroutine(Routine routine) {
  return internal::Lifecycle::StartRoutine(this, std::move(routine));
}

void Component::StopCoroutine(Coroutine coroutine) {
  internal::Lifecycle::StopRoutine(this, coroutine);
}

void Component::StopAllCoroutines() { internal::Lifecycle::StopRoutines(this); }

}  // namespace Engine
