/*
 * Holds the builders and the field lists of the data an animator plays: layers own state machines,
 * these own states and transitions, and transitions own conditions. The builders append to vectors
 * and hand back a reference to the new element or to the object itself, so calls chain. States and
 * parameters are referred to by name, and the playback turns the names into indices when it
 * compiles the controller. Each Serialize passes its members to the visitor under fixed names.
 */
#include "engine/animation/animator_controller.h"

#include "engine/core/exceptions.h"

namespace Engine {

void AnimatorCondition::Serialize(FieldVisitor& v) {
  Field(v, "mode", mode);
  Field(v, "parameter", parameter);
  Field(v, "threshold", threshold);
}

// Returns the transition, not the new condition, so further settings chain on it. The parameter
// name is not looked up here; a name the controller lacks makes the compiled condition fail.
AnimatorStateTransition& AnimatorStateTransition::AddCondition(AnimatorConditionMode mode,
                                                               std::string parameter,
                                                               float threshold) {
  conditions.push_back({mode, std::move(parameter), threshold});
  return *this;
}

AnimatorStateTransition& AnimatorStateTransition::WithExitTime(float normalizedExitTime) {
  hasExitTime = true;
  exitTime = normalizedExitTime;
  return *this;
}

// One duration field carries two units, so the flag is set along with it. For a 2 second source
// state at speed 1, WithDuration(0.5f) fades for 0.5 seconds and WithNormalizedDuration(0.5f) for
// 1 second; the last call wins.
AnimatorStateTransition& AnimatorStateTransition::WithDuration(float seconds) {
  hasFixedDuration = true;
  duration = seconds;
  return *this;
}

AnimatorStateTransition& AnimatorStateTransition::WithNormalizedDuration(float normalizedDuration) {
  hasFixedDuration = false;
  duration = normalizedDuration;
  return *this;
}

void AnimatorStateTransition::Serialize(FieldVisitor& v) {
  Field(v, "destinationState", destinationState);
  Field(v, "conditions", conditions);
  Field(v, "hasExitTime", hasExitTime);
  Field(v, "exitTime", exitTime);
  Field(v, "hasFixedDuration", hasFixedDuration);
  Field(v, "duration", duration);
  Field(v, "offset", offset);
  Field(v, "canTransitionToSelf", canTransitionToSelf);
}

void ChildMotion::Serialize(FieldVisitor& v) {
  Field(v, "clip", clip);
  Field(v, "threshold", threshold);
}

BlendTree& BlendTree::AddChild(AnimationClip* clip, float threshold) {
  children.push_back({clip, threshold});
  return *this;
}

void BlendTree::Serialize(FieldVisitor& v) {
  Field(v, "blendParameter", blendParameter);
  Field(v, "children", children);
}

void AnimatorState::Serialize(FieldVisitor& v) {
  Field(v, "name", name);
  Field(v, "motion", motion);
  Field(v, "blendTree", blendTree);
  Field(v, "speed", speed);
  Field(v, "speedParameter", speedParameter);
  Field(v, "transitions", transitions);
}

AnimatorState& AnimatorStateMachine::AddState(std::string name, AnimationClip* motion) {
  // Must run before the state is added and before the name is moved from. A default state named
  // beforehand is kept, even if it is added later.
  if (states.empty() && defaultState.empty()) defaultState = name;
  AnimatorState& state = states.emplace_back();
  state.name = std::move(name);
  state.motion = motion;
  return state;
}

AnimatorState* AnimatorStateMachine::FindState(std::string_view name) {
  for (AnimatorState& state : states) {
    if (state.name == name) return &state;
  }
  return nullptr;
}

AnimatorStateTransition& AnimatorStateMachine::AddTransition(std::string_view from,
                                                             std::string to) {
  AnimatorState* source = FindState(from);
  if (source == nullptr)
    throw Exception("There is no state \"" + std::string(from) +
                    "\" to add a transition from; add the state first.");
  // Only the source state has to exist by now; the destination is kept as a name and may be added
  // afterwards.
  AnimatorStateTransition& transition = source->transitions.emplace_back();
  transition.destinationState = std::move(to);
  return transition;
}

// The playback tries these in the order added, ahead of the current state's own transitions.
AnimatorStateTransition& AnimatorStateMachine::AddAnyStateTransition(std::string to) {
  AnimatorStateTransition& transition = anyStateTransitions.emplace_back();
  transition.destinationState = std::move(to);
  return transition;
}

void AnimatorStateMachine::Serialize(FieldVisitor& v) {
  Field(v, "states", states);
  Field(v, "defaultState", defaultState);
  Field(v, "anyStateTransitions", anyStateTransitions);
}

void AnimatorControllerLayer::Serialize(FieldVisitor& v) {
  Field(v, "name", name);
  Field(v, "defaultWeight", defaultWeight);
  Field(v, "blendingMode", blendingMode);
  Field(v, "ikPass", ikPass);
  Field(v, "stateMachine", stateMachine);
}

AnimatorControllerLayer& AnimatorController::AddLayer(std::string name) {
  AnimatorControllerLayer& layer = Layers.emplace_back();
  layer.name = std::move(name);
  return layer;
}

// The starting value stays 0 or false until the new entry in Parameters is edited.
void AnimatorController::AddParameter(std::string name, AnimatorControllerParameterType type) {
  AnimatorControllerParameter& parameter = Parameters.emplace_back();
  parameter.name = std::move(name);
  parameter.type = type;
}

void AnimatorController::Serialize(FieldVisitor& v) {
  Field(v, "Parameters", Parameters);
  Field(v, "Layers", Layers);
}

void AvatarLimb::Serialize(FieldVisitor& v) {
  Field(v, "upper", upper);
  Field(v, "lower", lower);
  Field(v, "end", end);
}

// RightHand shares the final return, so a value outside the enum also yields a valid reference, to
// the right hand.
const AvatarLimb& Avatar::Limb(AvatarIKGoal goal) const {
  switch (goal) {
    case AvatarIKGoal::LeftFoot:
      return LeftFoot;
    case AvatarIKGoal::RightFoot:
      return RightFoot;
    case AvatarIKGoal::LeftHand:
      return LeftHand;
    case AvatarIKGoal::RightHand:
      break;
  }
  return RightHand;
}

void Avatar::Serialize(FieldVisitor& v) {
  Field(v, "LeftFoot", LeftFoot);
  Field(v, "RightFoot", RightFoot);
  Field(v, "LeftHand", LeftHand);
  Field(v, "RightHand", RightHand);
}

}  // namespace Engine
