#include "engine/animation/animator.h"

#include "engine/core/log.h"

namespace Engine {

void Animator::Awake() {
  if (!parametersReady_) ResetParameters();
}

void Animator::SetController(AnimatorController* controller) {
  controller_ = controller;
  ResetParameters();
}

void Animator::ResetParameters() {
  parameters_.clear();
  parametersReady_ = true;
  const AnimatorController* controller = controller_.Get();
  if (controller == nullptr) return;
  for (const auto& p : controller->Parameters) {
    float start = 0;
    switch (p.type) {
      case AnimatorControllerParameterType::Float:
        start = p.defaultFloat;
        break;
      case AnimatorControllerParameterType::Int:
        start = static_cast<float>(p.defaultInt);
        break;
      case AnimatorControllerParameterType::Bool:
        start = p.defaultBool ? 1.0f : 0.0f;
        break;
      case AnimatorControllerParameterType::Trigger:
        start = 0;
        break;
    }
    parameters_.push_back({p.name, p.type, start});
  }
}

Animator::Parameter* Animator::Find(std::string_view name,
                                    AnimatorControllerParameterType type) const {
  if (!parametersReady_) const_cast<Animator*>(this)->ResetParameters();
  for (auto& p : parameters_) {
    if (p.name != name) continue;
    if (p.type == type) return &p;
    Log::Warning("Animator of \"" + Name() + "\": parameter \"" + std::string(name) +
                 "\" is of another type.");
    return nullptr;
  }
  Log::Warning("Animator of \"" + Name() + "\": parameter \"" + std::string(name) +
               "\" does not exist.");
  return nullptr;
}

void Animator::SetFloat(std::string_view name, float value) {
  if (Parameter* p = Find(name, AnimatorControllerParameterType::Float)) p->number = value;
}
float Animator::GetFloat(std::string_view name) const {
  const Parameter* p = Find(name, AnimatorControllerParameterType::Float);
  return p ? p->number : 0.0f;
}
void Animator::SetInteger(std::string_view name, int32_t value) {
  if (Parameter* p = Find(name, AnimatorControllerParameterType::Int))
    p->number = static_cast<float>(value);
}
int32_t Animator::GetInteger(std::string_view name) const {
  const Parameter* p = Find(name, AnimatorControllerParameterType::Int);
  return p ? static_cast<int32_t>(p->number) : 0;
}
void Animator::SetBool(std::string_view name, bool value) {
  if (Parameter* p = Find(name, AnimatorControllerParameterType::Bool))
    p->number = value ? 1.f : 0.f;
}
bool Animator::GetBool(std::string_view name) const {
  const Parameter* p = Find(name, AnimatorControllerParameterType::Bool);
  return p && p->number != 0;
}
void Animator::SetTrigger(std::string_view name) {
  if (Parameter* p = Find(name, AnimatorControllerParameterType::Trigger)) p->number = 1;
}
void Animator::ResetTrigger(std::string_view name) {
  if (Parameter* p = Find(name, AnimatorControllerParameterType::Trigger)) p->number = 0;
}
bool Animator::IsTriggerSet(std::string_view name) const {
  const Parameter* p = Find(name, AnimatorControllerParameterType::Trigger);
  return p && p->number != 0;
}
bool Animator::HasParameter(std::string_view name) const {
  if (!parametersReady_) const_cast<Animator*>(this)->ResetParameters();
  for (const auto& p : parameters_) {
    if (p.name == name) return true;
  }
  return false;
}

void Animator::Serialize(FieldVisitor& v) {
  Field(v, "controller", controller_);
  Field(v, "avatar", avatar_);
}

}  // namespace Engine
