/*
 * Plays one animator's compiled copy of its controller. Compiling replaces names by indices and
 * binds each clip's curves to channels, a channel being one property of one bone in flat arrays
 * shared by all layers. A tick takes back the last IK result, steps each layer's state machine,
 * mixes the sampled clips into a pose, writes it to the bones, delivers the collected events and
 * runs the IK pass. State behaviours and event receivers may call back into the animator
 * meanwhile, so many steps test `compiled` again after a callback and stop once it is false.
 */
#include "engine/animation/internal/animator_playback.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <iterator>
#include <string>
#include <utility>

#include "engine/animation/two_bone_ik.h"
#include "engine/core/guarded_call.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/ui/canvas_group.h"

namespace Engine::internal {
namespace {

// Lower bound, in seconds, for the length that Advance divides by; without it a clip of length 0
// would divide by zero.
constexpr float kMinLength = 1e-3f;
/// A frame that spans more loops than this (a tiny clip, a huge delta) fires only the last ones.
constexpr int64_t kMaxLoopsPerFrame = 16;

// Channels lie bone by bone: property 3 of bone 2 is channel 2 * kAnimatedPropertyCount + 3.
// PropertyOf gets the property back as the remainder, and dividing gives the bone.
int32_t ChannelOf(int32_t bone, AnimatedProperty property) {
  return bone * kAnimatedPropertyCount + static_cast<int32_t>(property);
}

AnimatedProperty PropertyOf(std::size_t channel) {
  return static_cast<AnimatedProperty>(channel % kAnimatedPropertyCount);
}

/// Blends angles the short way round: values read back from a bone are wrapped to 0..360.
float LerpAngle(float from, float to, float t) {
  // From 350 to 10 the difference of -340 becomes 20, so t = 0.5 gives 360, the same direction as
  // 0, and not 180. The result itself is not wrapped.
  float delta = std::fmod(to - from, 360.0f);
  if (delta > 180) delta -= 360;
  if (delta < -180) delta += 360;
  return from + delta * t;
}

/// The transform at `path` ("Hips/Spine"; empty: `root` itself) below `root`, or nullptr.
Transform* FindBelow(Transform* root, std::string_view path) {
  Transform* t = root;
  while (t != nullptr && !path.empty()) {
    const std::size_t slash = path.find('/');
    const std::string_view name = path.substr(0, slash);
    // Empty names are skipped, so "Hips//Spine" leads to the same transform as "Hips/Spine". A
    // name that is not found ends the walk with a null result.
    if (!name.empty()) t = t->Find(name);
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  }
  return t;
}

const char* TypeName(AnimatorControllerParameterType type) {
  switch (type) {
    case AnimatorControllerParameterType::Float:
      return "float";
    case AnimatorControllerParameterType::Int:
      return "integer";
    case AnimatorControllerParameterType::Bool:
      return "boolean";
    case AnimatorControllerParameterType::Trigger:
      return "trigger";
  }
  return "?";
}

// Compile answers a mismatch by storing parameter index -1, and Holds fails on that index. One
// ill-matched condition therefore disables its whole transition instead of being left out.
bool ModeAccepts(AnimatorConditionMode mode, AnimatorControllerParameterType type) {
  using T = AnimatorControllerParameterType;
  switch (mode) {
    case AnimatorConditionMode::If:
    case AnimatorConditionMode::IfNot:
      return type == T::Bool || type == T::Trigger;
    case AnimatorConditionMode::Greater:
    case AnimatorConditionMode::Less:
      return type == T::Float || type == T::Int;
    case AnimatorConditionMode::Equals:
    case AnimatorConditionMode::NotEqual:
      return type == T::Int;
  }
  return false;
}

/// Turns `bone` about z so that the segment from `pivot` towards `from` points at `to`. The
/// angle is measured in the bone's parent space, so mirrored parents turn it the right way.
void TurnSegment(Transform* bone, Vector3 pivot, Vector3 from, Vector2 to) {
  Vector3 current = from - pivot;
  Vector3 wanted = Vector3(to) - pivot;
  // Depth is dropped before the change of space; otherwise a tilted parent would turn part of it
  // into x and y and change the measured angle.
  current.z = wanted.z = 0;
  if (const Transform* parent = bone->Parent()) {
    const Matrix4x4 toParent = parent->WorldToLocalMatrix();
    current = toParent.MultiplyVector(current);
    wanted = toParent.MultiplyVector(wanted);
  }
  // A segment of almost no length has no direction to measure, so the bone stays as it is. The
  // limit is a squared length, 1e-6 units before squaring.
  if (current.XY().SqrMagnitude() < 1e-12f || wanted.XY().SqrMagnitude() < 1e-12f) return;
  float delta =
      (std::atan2(wanted.y, wanted.x) - std::atan2(current.y, current.x)) * Mathf::kRad2Deg;
  // The difference of two atan2 angles can reach 360 degrees either way. With t = 1 LerpAngle only
  // brings it into -180..180: 340 becomes -20.
  delta = LerpAngle(0, delta, 1);
  // Multiplying from the left applies the turn in the parent's space, where delta was measured.
  // Normalizing keeps rounding errors from growing over repeated turns.
  bone->SetLocalRotation(
      (Quaternion::AngleAxis(delta, {0, 0, 1}) * bone->LocalRotation()).Normalized());
}

}  // namespace

// ---------------------------------------------------------------- compiling

void AnimatorPlayback::Compile() {
  // Set on the path without a controller too: that playback counts as compiled, has no layers and
  // poses nothing.
  compiled = true;
  layers.clear();
  clips.clear();
  bones.clear();
  events.clear();
  limbsBound = false;
  // With the bones cleared this empties the arrays, so channels added later start at zero.
  // Resizing straight to the new count would keep values and marks that belonged to other bones.
  SizePose();
  const AnimatorController* controller = animator.controller_.Get();
  if (controller == nullptr) return;
  // The compiled indices are positions in the animator's parameter list, so the list has to be
  // complete before any name is looked up. Reordering it afterwards would make conditions read the
  // wrong values.
  if (!animator.parametersReady_) animator.ResetParameters();
  const auto& parameters = animator.parameters_;

  const std::string who =
      "Animator of \"" + animator.Name() + "\": controller \"" + controller->Name() + "\" ";
  auto findParameter = [&](const std::string& name) -> int32_t {
    for (std::size_t i = 0; i < parameters.size(); ++i) {
      if (parameters[i].name == name) return static_cast<int32_t>(i);
    }
    Log::Warning(who + "uses the parameter \"" + name + "\", which it does not have.");
    return -1;
  };
  // An empty name means that no parameter is wanted and gives -1 without a warning. What -1 leads
  // to depends on the user: a speed parameter falls back to a multiplier of 1, a blend parameter
  // reads as 0.
  auto floatParameter = [&](const std::string& name) -> int32_t {
    if (name.empty()) return -1;
    const int32_t index = findParameter(name);
    if (index >= 0 && parameters[index].type != AnimatorControllerParameterType::Float) {
      Log::Warning(who + "uses the parameter \"" + name + "\" as a float, but it is a " +
                   TypeName(parameters[index].type) + ".");
      return -1;
    }
    return index;
  };

  for (std::size_t li = 0; li < controller->Layers.size(); ++li) {
    const AnimatorControllerLayer& source = controller->Layers[li];
    CompiledLayer& layer = layers.emplace_back();
    layer.name = source.name;
    layer.weight = li == 0 ? 1.0f : Mathf::Clamp01(source.defaultWeight);
    layer.ikPass = source.ikPass;
    const AnimatorStateMachine& machine = source.stateMachine;

    for (const AnimatorState& s : machine.states) {
      CompiledState& state = layer.states.emplace_back();
      state.name = s.name;
      state.shortHash = Animator::StringToHash(s.name);
      // The full path joins layer and state, such as "Base Layer.Idle". FindState accepts this
      // hash or the short one.
      state.fullHash = Animator::StringToHash(source.name + "." + s.name);
      state.speed = s.speed;
      state.speedParameter = floatParameter(s.speedParameter);
      if (!s.blendTree.children.empty()) {
        state.blendParameter = floatParameter(s.blendTree.blendParameter);
        for (const ChildMotion& child : s.blendTree.children)
          state.motions.push_back({child.clip, child.threshold, BindingFor(child.clip.Get())});
        // UpdateBlendWeights searches neighbouring pairs and needs rising thresholds, so children
        // listed as 10, 0, 5 are put in the order 0, 5, 10. The stable sort keeps children with
        // equal thresholds in their listed order.
        std::stable_sort(state.motions.begin(), state.motions.end(),
                         [](const CompiledMotion& a, const CompiledMotion& b) {
                           return a.threshold < b.threshold;
                         });
      } else if (s.motion) {
        state.motions.push_back({s.motion, 0, BindingFor(s.motion.Get())});
      }
      // The copy of an event being delivered has room for every event's names: delivering
      // allocates nothing.
      for (const CompiledMotion& motion : state.motions) {
        const AnimationClip* clip = motion.clip.Get();
        if (clip == nullptr) continue;
        for (const AnimationEvent& event : clip->Events()) {
          delivering.method.reserve(event.method.size());
          delivering.stringParameter.reserve(event.stringParameter.size());
        }
      }
      for (const auto& prototype : s.behaviours) {
        if (prototype == nullptr) continue;
        if (auto copy = prototype->Clone()) state.behaviours.push_back(std::move(copy));
      }
    }

    // Positions in machine.states also serve as positions in layer.states, because the loop above
    // adds exactly one compiled state for each source state. Leaving one out there would shift
    // every later destination.
    auto stateIndex = [&](const std::string& name) -> int32_t {
      for (std::size_t i = 0; i < machine.states.size(); ++i) {
        if (machine.states[i].name == name) return static_cast<int32_t>(i);
      }
      return -1;
    };
    auto compile = [&](const AnimatorStateTransition& t) {
      CompiledTransition out;
      out.destination = stateIndex(t.destinationState);
      // The transition is kept with destination -1, and Holds turns it down every time.
      if (out.destination < 0)
        Log::Warning(who + "has a transition to \"" + t.destinationState +
                     "\", which is no state of layer \"" + source.name + "\".");
      out.hasExitTime = t.hasExitTime;
      out.exitTime = t.exitTime;
      out.fixedDuration = t.hasFixedDuration;
      out.duration = t.duration;
      out.offset = t.offset;
      out.canTransitionToSelf = t.canTransitionToSelf;
      for (const AnimatorCondition& c : t.conditions) {
        int32_t index = findParameter(c.parameter);
        if (index >= 0 && !ModeAccepts(c.mode, parameters[index].type)) {
          Log::Warning(who + "tests the " + TypeName(parameters[index].type) + " parameter \"" +
                       c.parameter + "\" in a way that does not apply to it.");
          index = -1;
        }
        out.conditions.push_back({c.mode, index, c.threshold});
      }
      return out;
    };
    for (std::size_t si = 0; si < machine.states.size(); ++si) {
      for (const AnimatorStateTransition& t : machine.states[si].transitions)
        layer.states[si].transitions.push_back(compile(t));
    }
    for (const AnimatorStateTransition& t : machine.anyStateTransitions)
      layer.anyStateTransitions.push_back(compile(t));

    // A layer without states gets 0 as well; StepLayer returns before it would use the index.
    layer.defaultState = 0;
    if (!machine.defaultState.empty()) {
      const int32_t found = stateIndex(machine.defaultState);
      if (found >= 0) {
        layer.defaultState = found;
      } else {
        Log::Warning(who + "starts layer \"" + source.name + "\" in \"" + machine.defaultState +
                     "\", which is no state of it; it starts in the first state.");
      }
    }
  }
  // Binding here looks up the bones and sizes the pose arrays ahead of the first tick. It has to
  // follow the layer loop, which fills the clip list.
  for (std::size_t i = 0; i < clips.size(); ++i) EnsureBound(static_cast<int32_t>(i));
  // Room for a frame's events (both states of a cross-fade may raise all theirs) and IK
  // overlays, made now rather than on the frame that first needs it.
  std::size_t eventCount = 0;
  for (const ClipBinding& binding : clips) {
    if (const AnimationClip* clip = binding.clip.Get()) eventCount += clip->Events().size();
  }
  events.reserve(2 * eventCount);
  overlays.reserve(3 * kAvatarIKGoalCount);
}

// Puts the layers back to unstarted without calling any exit hooks; the next step enters the
// default states and calls their enter hooks. Bindings, layer weights and parameters are kept.
void AnimatorPlayback::Restart() {
  events.clear();
  for (CompiledLayer& layer : layers) {
    layer.started = false;
    layer.inTransition = false;
    layer.transitionProgress = 0;
    layer.current = {};
    layer.next = {};
  }
}

// Channel numbers depend on positions in the bone list, so clearing it makes each binding stale.
// All are marked unbound first and then bound again; the layers, with their states and times, are
// not touched.
void AnimatorPlayback::Rebind() {
  bones.clear();
  for (ClipBinding& binding : clips) binding.bound = false;
  limbsBound = false;
  SizePose();
  for (std::size_t i = 0; i < clips.size(); ++i) EnsureBound(static_cast<int32_t>(i));
}

// States that play the same clip share one binding. A null clip gets -1: its motion still takes
// part in the blend weights but adds nothing to the pose.
int32_t AnimatorPlayback::BindingFor(AnimationClip* clip) {
  if (clip == nullptr) return -1;
  for (std::size_t i = 0; i < clips.size(); ++i) {
    if (clips[i].clip == clip) return static_cast<int32_t>(i);
  }
  clips.push_back({clip, 0, false, {}});
  return static_cast<int32_t>(clips.size()) - 1;
}

ClipBinding* AnimatorPlayback::EnsureBound(int32_t index) {
  if (index < 0) return nullptr;
  ClipBinding& binding = clips[static_cast<std::size_t>(index)];
  const AnimationClip* clip = binding.clip.Get();
  if (clip == nullptr) return nullptr;
  // The usual way out for a clip sampled every frame. When the clip reports another revision, its
  // curves are matched to channels again.
  if (binding.bound && binding.revision == clip->Revision()) return &binding;
  const auto& curves = clip->Curves();
  binding.channels.resize(curves.size());
  for (std::size_t i = 0; i < curves.size(); ++i) {
    const auto property = static_cast<int32_t>(curves[i].property);
    const int32_t bone = BoneFor(curves[i].path);
    // The channel list stays parallel to the curves, so a curve without a bone or with an unknown
    // property keeps its place as -1 and is skipped when sampling.
    binding.channels[i] = bone >= 0 && property >= 0 && property < kAnimatedPropertyCount
                              ? ChannelOf(bone, curves[i].property)
                              : -1;
  }
  binding.bound = true;
  binding.revision = clip->Revision();
  // BoneFor may have added bones, and the arrays must cover their channels before anything indexes
  // them.
  SizePose();
  return &binding;
}

int32_t AnimatorPlayback::BoneFor(const std::string& path) {
  for (std::size_t i = 0; i < bones.size(); ++i) {
    if (bones[i].path == path) return bones[i].transform ? static_cast<int32_t>(i) : -1;
  }
  // Missing bones are remembered too, so that they are not looked for every frame.
  Transform* found = FindBelow(animator.GetTransform(), path);
  // The entry lasts until Rebind or Compile clears the list, so a bone created later under a path
  // already missed is found only after one of these.
  bones.push_back({path, found});
  return found != nullptr ? static_cast<int32_t>(bones.size()) - 1 : -1;
}

// Bones are only appended between clears, so growing leaves existing channels where they are, and
// new ones start as zero and untouched.
void AnimatorPlayback::SizePose() {
  const std::size_t channels = bones.size() * kAnimatedPropertyCount;
  pose.resize(channels);
  poseSum.resize(channels);
  poseWeight.resize(channels);
  touched.resize(channels);
  touchedBefore.resize(channels);
  held.resize(channels);
}

// ---------------------------------------------------------------- state machine

void AnimatorPlayback::Tick(float delta) {
  // The controller is not compiled anew while this is set, which keeps references to layers and
  // states valid during callbacks. Leave clears it on every way out, including an exception.
  ticking = true;
  struct Leave {
    bool& flag;
    ~Leave() { flag = false; }
  } leave{ticking};

  // Has to come before sampling: properties that no clip animates keep their bone value, so an IK
  // rotation left in place would become the start of the next one.
  RestoreIK();
  for (std::size_t li = 0; li < layers.size() && compiled; ++li)
    StepLayer(static_cast<int32_t>(li), delta);
  if (compiled) {
    SamplePose();
    WritePose();
  }
  // Comes after the pose is written, so receivers find the bones of this frame. It also runs after
  // a controller swap, so that events still in the list are delivered and the list is emptied.
  DeliverEvents();
  // A receiver may have swapped the controller or disabled the animator, in which case the IK pass
  // is left out for this frame.
  if (!compiled || !animator.IsActiveAndEnabled()) return;
  RunIKPass();
}

// Runs in a fixed order: enter the default state on the first step, advance, collect events,
// finish a completed fade, look for a new transition, then call the update hooks. Conditions are
// not looked at while a fade is running, but one that finishes lets the next start in the same
// frame.
void AnimatorPlayback::StepLayer(int32_t li, float delta) {
  CompiledLayer& layer = layers[static_cast<std::size_t>(li)];
  if (layer.states.empty()) return;
  if (!layer.started) {
    layer.started = true;
    // The final true makes the first event window include its start, so an event at time 0 fires.
    layer.current = {layer.defaultState, 0, 0, 0, true};
    layer.inTransition = false;
    Enter(li, layer.current);
    if (!compiled) return;
  }

  const float sourceDelta = Advance(layer, layer.current, delta);
  if (layer.inTransition) {
    Advance(layer, layer.next, delta);
    // A fixed duration counts seconds, any other counts the source state's normalized time. A 0.25
    // second fade gains 0.2 in a 0.05 second frame and completes in about five. The absolute value
    // lets it progress while the source plays backwards.
    const float step = layer.transitionFixed ? delta : sourceDelta;
    layer.transitionProgress +=
        layer.transitionDuration > 0 ? std::fabs(step) / layer.transitionDuration : 1.0f;
  }
  // Collected before the transition can finish, because finishing discards the source state's slot
  // and with it the events of its last stretch.
  CollectEvents(layer, layer.current);
  if (layer.inTransition) CollectEvents(layer, layer.next);

  if (layer.inTransition && layer.transitionProgress >= 1) {
    FinishTransition(li);
    if (!compiled) return;
  }
  if (!layer.inTransition) {
    TryTransitions(li);
    if (!compiled) return;
  }
  // A state entered in this step gets its update hook in the same frame, after its enter hook.
  UpdateBehaviours(li, layer.current);
  if (!compiled) return;
  if (layer.inTransition) UpdateBehaviours(li, layer.next);
}

// Returns the step in normalized time: 0.5 seconds at speed 2 in a 4 second motion gives 0.25.
// Times are not wrapped, so 2.25 is a quarter into the third loop. The previous time is kept for
// the exit time test in Holds.
float AnimatorPlayback::Advance(CompiledLayer& layer, StateSlot& slot, float delta) {
  if (slot.state < 0) return 0;
  CompiledState& state = layer.states[static_cast<std::size_t>(slot.state)];
  const float multiplier = state.speedParameter >= 0 ? Parameter(state.speedParameter) : 1.0f;
  const float step = delta * state.speed * multiplier / MotionLength(state);
  slot.previousTime = slot.normalizedTime;
  slot.normalizedTime += step;
  return step;
}

// The first transition that holds wins, with those from any state tried first, so the order in the
// lists is their priority. The call starts at most one.
bool AnimatorPlayback::TryTransitions(int32_t li) {
  CompiledLayer& layer = layers[static_cast<std::size_t>(li)];
  const CompiledTransition* taken = nullptr;
  for (const CompiledTransition& t : layer.anyStateTransitions) {
    if (Holds(t, layer, true)) {
      taken = &t;
      break;
    }
  }
  if (taken == nullptr && layer.current.state >= 0) {
    for (const CompiledTransition& t :
         layer.states[static_cast<std::size_t>(layer.current.state)].transitions) {
      if (Holds(t, layer, false)) {
        taken = &t;
        break;
      }
    }
  }
  if (taken == nullptr) return false;
  auto& parameters = animator.parameters_;
  // Only the triggers of the taken transition are reset, and before StartTransition, whose hooks
  // may set them again. Parameters are shared by the layers, so a layer stepped later no longer
  // sees a trigger used up here.
  for (const CompiledCondition& c : taken->conditions) {
    const auto index = static_cast<std::size_t>(c.parameter);
    if (index < parameters.size() &&
        parameters[index].type == AnimatorControllerParameterType::Trigger)
      parameters[index].number = 0;
  }
  StartTransition(li, taken->destination, taken->duration, taken->fixedDuration, taken->offset);
  return true;
}

bool AnimatorPlayback::Holds(const CompiledTransition& t, CompiledLayer& layer, bool fromAnyState) {
  if (t.destination < 0 || layer.current.state < 0) return false;
  if (!t.hasExitTime && t.conditions.empty()) return false;
  if (fromAnyState && !t.canTransitionToSelf && t.destination == layer.current.state) return false;
  if (t.hasExitTime) {
    const float now = layer.current.normalizedTime;
    const float before = layer.current.previousTime;
    if (now < t.exitTime) return false;
    CompiledState& state = layer.states[static_cast<std::size_t>(layer.current.state)];
    // Below 1 on a looping state the exit time comes round again on each loop: it is reached
    // only in the frame that passes it.
    if (t.exitTime < 1 && MotionLoops(state) &&
        std::floor(now - t.exitTime) <= std::floor(before - t.exitTime))
      return false;
  }
  for (const CompiledCondition& c : t.conditions) {
    // Indices of missing or ill-matched parameters end up here.
    if (c.parameter < 0) return false;
    const float value = Parameter(c.parameter);
    bool holds = false;
    switch (c.mode) {
      case AnimatorConditionMode::If:
        holds = value != 0;
        break;
      case AnimatorConditionMode::IfNot:
        holds = value == 0;
        break;
      case AnimatorConditionMode::Greater:
        holds = value > c.threshold;
        break;
      case AnimatorConditionMode::Less:
        holds = value < c.threshold;
        break;
      case AnimatorConditionMode::Equals:
        holds = value == c.threshold;
        break;
      case AnimatorConditionMode::NotEqual:
        holds = value != c.threshold;
        break;
    }
    if (!holds) return false;
  }
  return true;
}

void AnimatorPlayback::StartTransition(int32_t li, int32_t destination, float duration, bool fixed,
                                       float offset) {
  CompiledLayer& layer = layers[static_cast<std::size_t>(li)];
  const StateSlot slot{destination, offset, offset, offset, true};
  // Written as a negation so that a duration that is not a number also becomes a cut. The layer is
  // switched before the hooks run, so a hook that asks for the current state gets the new one.
  if (!(duration > 0)) {  // a cut
    const StateSlot left = layer.current;
    layer.current = slot;
    layer.inTransition = false;
    Exit(li, left);
    if (!compiled) return;
    Enter(li, layer.current);
    if (compiled) CollectEvents(layer, layer.current);
    return;
  }
  // During a fade both states are live: the new one is entered now, and the old one gets its exit
  // hook only in FinishTransition.
  layer.next = slot;
  layer.inTransition = true;
  layer.transitionFixed = fixed;
  layer.transitionDuration = duration;
  layer.transitionProgress = 0;
  Enter(li, layer.next);
  // Raises an event lying exactly at the offset in this frame, and the next window then leaves it
  // out. The enter hook may have ended the fade through Play, hence the second test.
  if (compiled && layer.inTransition) CollectEvents(layer, layer.next);
}

// The destination becomes the current state with its time intact, so playback goes on without a
// jump. It was entered when the fade began and gets no second enter hook; only the state left
// behind is notified.
void AnimatorPlayback::FinishTransition(int32_t li) {
  CompiledLayer& layer = layers[static_cast<std::size_t>(li)];
  const StateSlot left = layer.current;
  layer.current = layer.next;
  layer.next = {};
  layer.inTransition = false;
  layer.transitionProgress = 0;
  Exit(li, left);
}

void AnimatorPlayback::Play(int32_t li, int32_t state, float normalizedTime) {
  CompiledLayer& layer = layers[static_cast<std::size_t>(li)];
  const StateSlot left = layer.current;
  const StateSlot leftNext = layer.next;
  const bool wasStarted = layer.started;
  const bool wasInTransition = layer.inTransition;
  layer.started = true;
  layer.current = {state, normalizedTime, normalizedTime, normalizedTime, true};
  layer.next = {};
  layer.inTransition = false;
  layer.transitionProgress = 0;
  // In a fade both states had been entered, so both get their exit hook, the destination first. A
  // layer that has not started has nothing to leave.
  if (wasStarted) {
    if (wasInTransition) Exit(li, leftNext);
    Exit(li, left);
  }
  Enter(li, layer.current);
}

void AnimatorPlayback::CrossFade(int32_t li, int32_t state, float duration, bool fixed,
                                 float offset) {
  CompiledLayer& layer = layers[static_cast<std::size_t>(li)];
  // Without a state to fade from, the target is entered directly at the offset.
  if (!layer.started || layer.current.state < 0) {
    Play(li, state, offset);
    return;
  }
  if (layer.inTransition) FinishTransition(li);
  StartTransition(li, state, duration, fixed, offset);
}

int32_t AnimatorPlayback::FindState(const CompiledLayer& layer, int32_t hash) const {
  for (std::size_t i = 0; i < layer.states.size(); ++i) {
    if (layer.states[i].shortHash == hash || layer.states[i].fullHash == hash)
      return static_cast<int32_t>(i);
  }
  return -1;
}

AnimatorStateInfo AnimatorPlayback::Info(CompiledLayer& layer, const StateSlot& slot) {
  AnimatorStateInfo info;
  if (slot.state < 0) return info;
  CompiledState& state = layer.states[static_cast<std::size_t>(slot.state)];
  info.shortNameHash = state.shortHash;
  info.fullPathHash = state.fullHash;
  info.normalizedTime = slot.normalizedTime;
  info.length = MotionLength(state);
  info.speed = state.speed;
  info.speedMultiplier = state.speedParameter >= 0 ? Parameter(state.speedParameter) : 1.0f;
  info.loop = MotionLoops(state);
  return info;
}

void AnimatorPlayback::Notify(int32_t li, const StateSlot& slot, BehaviourHook hook) {
  if (slot.state < 0) return;
  CompiledLayer& layer = layers[static_cast<std::size_t>(li)];
  auto& behaviours = layer.states[static_cast<std::size_t>(slot.state)].behaviours;
  if (behaviours.empty()) return;
  // Taken once before the loop, so all behaviours of the state get the same info even when one of
  // them changes a parameter.
  const AnimatorStateInfo info = Info(layer, slot);
  const AnimatorControllerHandle controller{animator.Controller()};
  for (auto& b : behaviours) {
    StateMachineBehaviour& behaviour = *b;
    // The short form, then the long form; a short form that swapped the controller ends it.
    GuardedCall(&animator, [&] {
      switch (hook) {
        case BehaviourHook::Enter:
          behaviour.OnStateEnter(&animator, info, li);
          if (compiled) behaviour.OnStateEnter(&animator, info, li, controller);
          break;
        case BehaviourHook::Update:
          behaviour.OnStateUpdate(&animator, info, li);
          if (compiled) behaviour.OnStateUpdate(&animator, info, li, controller);
          break;
        case BehaviourHook::Exit:
          behaviour.OnStateExit(&animator, info, li);
          if (compiled) behaviour.OnStateExit(&animator, info, li, controller);
          break;
      }
    });
    if (!compiled) return;  // a hook swapped the controller
  }
}

void AnimatorPlayback::Enter(int32_t li, const StateSlot& slot) {
  Notify(li, slot, BehaviourHook::Enter);
}

void AnimatorPlayback::Exit(int32_t li, const StateSlot& slot) {
  Notify(li, slot, BehaviourHook::Exit);
}

void AnimatorPlayback::UpdateBehaviours(int32_t li, const StateSlot& slot) {
  Notify(li, slot, BehaviourHook::Update);
}

// ---------------------------------------------------------------- motions

float AnimatorPlayback::Parameter(int32_t index) const {
  const auto& parameters = animator.parameters_;
  const auto i = static_cast<std::size_t>(index);
  return index >= 0 && i < parameters.size() ? parameters[i].number : 0.0f;
}

// Recomputes the weights from the parameter's present value; they add up to 1. With thresholds 0,
// 2 and 6 a value of 3 gives t = 0.25 and weights 0, 0.75 and 0.25. Code that reads the weights
// calls this first, since the parameter may have changed.
void AnimatorPlayback::UpdateBlendWeights(CompiledState& state) {
  auto& motions = state.motions;
  if (motions.empty()) return;
  for (CompiledMotion& m : motions) m.weight = 0;
  if (motions.size() == 1) {
    motions[0].weight = 1;
    return;
  }
  const float value = Parameter(state.blendParameter);
  // The negated test also sends a value that is not a number to the first clip.
  if (!(value > motions.front().threshold)) {
    motions.front().weight = 1;
    return;
  }
  if (value >= motions.back().threshold) {
    motions.back().weight = 1;
    return;
  }
  for (std::size_t i = 0; i + 1 < motions.size(); ++i) {
    const float low = motions[i].threshold, high = motions[i + 1].threshold;
    // Two equal thresholds leave no value between them, so the division below never has a zero
    // divisor.
    if (value >= low && value < high) {
      const float t = (value - low) / (high - low);
      motions[i].weight = 1 - t;
      motions[i + 1].weight = t;
      return;
    }
  }
}

// Averages the clip lengths by weight: 1 and 2 seconds at 0.75 and 0.25 give 1.25 seconds. The
// blended clips thus advance together in one normalized time. A missing clip counts as one second.
float AnimatorPlayback::MotionLength(CompiledState& state) {
  if (state.motions.empty()) return 1;  // a state without a motion lasts a second
  UpdateBlendWeights(state);
  float length = 0;
  for (const CompiledMotion& m : state.motions) {
    const AnimationClip* clip = m.clip.Get();
    length += m.weight * (clip != nullptr ? clip->Length : 1.0f);
  }
  return std::max(length, kMinLength);
}

// The heaviest clip decides for the whole state, the earlier one in a tie, so the answer can
// change with the blend parameter.
bool AnimatorPlayback::MotionLoops(CompiledState& state) {
  UpdateBlendWeights(state);
  const CompiledMotion* heaviest = nullptr;
  for (const CompiledMotion& m : state.motions) {
    if (heaviest == nullptr || m.weight > heaviest->weight) heaviest = &m;
  }
  const AnimationClip* clip = heaviest != nullptr ? heaviest->clip.Get() : nullptr;
  return clip != nullptr && clip->Loop;
}

// ---------------------------------------------------------------- events

void AnimatorPlayback::CollectEvents(CompiledLayer& layer, StateSlot& slot) {
  if (slot.state < 0) return;
  // The window leaves out its start and includes its end, so an event on the border of two frames
  // fires once. Only the first window after entering includes the start.
  const float from = slot.eventsFrom;
  const float to = slot.normalizedTime;
  const bool inclusive = slot.eventsInclusive;
  // Moved on before any early return, so a stretch that raised nothing, such as one played
  // backwards, is not made up for later.
  slot.eventsFrom = to;
  slot.eventsInclusive = false;
  if (to < from) return;  // events fire when playing forwards

  // A blend raises the events of its heaviest clip only, or footsteps would double.
  CompiledState& state = layer.states[static_cast<std::size_t>(slot.state)];
  UpdateBlendWeights(state);
  const CompiledMotion* heaviest = nullptr;
  for (const CompiledMotion& m : state.motions) {
    if (heaviest == nullptr || m.weight > heaviest->weight) heaviest = &m;
  }
  AnimationClip* clip = heaviest != nullptr ? heaviest->clip.Get() : nullptr;
  if (clip == nullptr || clip->Events().empty() || !(clip->Length > 0)) return;

  const auto& list = clip->Events();
  const float length = clip->Length;
  auto collect = [&](float loop) {
    for (std::size_t i = 0; i < list.size(); ++i) {
      // Event times are seconds within the clip: in a 2 second clip an event at 0.5 lies at 0.25,
      // 1.25, 2.25 and so on.
      const float at = loop + list[i].time / length;
      if ((inclusive ? at >= from : at > from) && at <= to)
        events.push_back({clip, static_cast<int32_t>(i)});
    }
  };
  if (!clip->Loop) {
    collect(0);
    return;
  }
  const auto last = static_cast<int64_t>(std::floor(to));
  // A step from 1.9 to 2.1 visits loops 1 and 2, so events on both sides of the seam are found in
  // playing order.
  const int64_t first = std::max(static_cast<int64_t>(std::floor(from)), last - kMaxLoopsPerFrame);
  for (int64_t loop = first; loop <= last; ++loop) collect(static_cast<float>(loop));
}

void AnimatorPlayback::DeliverEvents() {
  SceneObject* owner = animator.GetSceneObject();
  // By index: a receiver may start a cross-fade, whose first events join the end of the list.
  for (std::size_t e = 0; e < events.size(); ++e) {
    const AnimationClip* clip = events[e].clip.Get();
    const auto index = static_cast<std::size_t>(events[e].index);
    // An earlier receiver may have shortened the clip's event list, so the stored index is checked
    // again at delivery.
    if (clip == nullptr || index >= clip->Events().size() || owner == nullptr) continue;
    // A copy: a receiver may edit the clip's events while it reads this one.
    delivering = clip->Events()[index];
    CurrentAnimationEventScope current(&delivering);
    bool handled = false;
    for (std::size_t i = 0; i < owner->Components().size(); ++i) {
      Component* c = owner->Components()[i].get();
      if (!c->IsActiveAndEnabled()) continue;
      try {
        // The call stands on the left because || would otherwise skip the remaining components
        // once one has handled the event.
        handled = c->OnAnimationEvent(delivering.method) || handled;
      } catch (const std::exception& error) {
        // A receiver that throws did take the event, so no warning about a missing handler
        // follows.
        handled = true;
        ReportCallbackException(c, error.what());
      } catch (...) {
        handled = true;
        ReportCallbackException(c, "unknown exception");
      }
    }
    if (handled) continue;
    // Each method name is warned about once, not every time its event comes round.
    if (std::find(unhandledWarned.begin(), unhandledWarned.end(), delivering.method) !=
        unhandledWarned.end())
      continue;
    unhandledWarned.push_back(delivering.method);
    Log::Warning("Animator of \"" + animator.Name() +
                 "\": no component handles the animation "
                 "event \"" +
                 delivering.method + "\" of clip \"" + clip->Name() + "\".");
  }
  events.clear();
}

// ---------------------------------------------------------------- pose

void AnimatorPlayback::SamplePose() {
  if (pose.empty()) return;
  // Last frame's marks tell a channel the animator has just taken over from one it already drives;
  // only the former is read from its bone below.
  std::copy(touched.begin(), touched.end(), touchedBefore.begin());
  std::fill(touched.begin(), touched.end(), 0);
  for (std::size_t li = 0; li < layers.size(); ++li) {
    CompiledLayer& layer = layers[li];
    if (!layer.started || layer.current.state < 0) continue;
    const float weight = li == 0 ? 1.0f : layer.weight;
    if (!(weight > 0)) continue;
    std::fill(poseSum.begin(), poseSum.end(), 0.0f);
    std::fill(poseWeight.begin(), poseWeight.end(), 0.0f);
    const float progress = layer.inTransition ? Mathf::Clamp01(layer.transitionProgress) : 0.0f;
    Accumulate(layer, layer.current, 1 - progress);
    if (layer.inTransition) Accumulate(layer, layer.next, progress);
    // Within a layer the states mix by their shares of the channels they animate; a channel
    // only one of them animates follows that one (properties not animated keep their value).
    for (std::size_t c = 0; c < pose.size(); ++c) {
      if (!(poseWeight[c] > 0)) continue;
      // Dividing by the summed shares makes up for states that lack the channel. At progress 0.25,
      // values 4 and 8 mix to 5; if only the destination animates the channel, 2 / 0.25 gives 8.
      const float value = poseSum[c] / poseWeight[c];
      if (li == 0 || weight >= 1) {
        pose[c] = value;
        held[c] = value;
      } else {
        // A property no layer below animates this frame stays where full layers last left it
        // (or where it was before the animator took it over). Blending against the bone's
        // current value instead would creep towards the layer's value frame after frame.
        if (!touched[c] && !touchedBefore[c]) held[c] = ReadChannel(static_cast<int32_t>(c));
        // For a held value of 0, a layer value of 10 and weight 0.5 this gives 5 on each frame.
        // Starting from the bone's own value it would give 5, then 7.5, then 8.75.
        const float below = touched[c] ? pose[c] : held[c];
        pose[c] = PropertyOf(c) == AnimatedProperty::LocalRotationZ
                      ? LerpAngle(below, value, weight)
                      : below + (value - below) * weight;
      }
      // Set after the blend, so that the layers above find this value as the one below them.
      touched[c] = 1;
    }
  }
}

void AnimatorPlayback::Accumulate(CompiledLayer& layer, const StateSlot& slot, float weight) {
  if (!(weight > 0) || slot.state < 0) return;
  CompiledState& state = layer.states[static_cast<std::size_t>(slot.state)];
  UpdateBlendWeights(state);
  for (const CompiledMotion& motion : state.motions) {
    const float share = weight * motion.weight;
    if (!(share > 0)) continue;
    const ClipBinding* binding = EnsureBound(motion.binding);
    const AnimationClip* clip = binding != nullptr ? binding->clip.Get() : nullptr;
    if (clip == nullptr) continue;
    const float n = slot.normalizedTime;
    // A looping clip uses the fraction: 2.25 in a 4 second clip samples second 1, and floor makes
    // -0.25 wrap to 0.75. Other clips hold their first or last pose outside 0..1.
    const float time = (clip->Loop ? n - std::floor(n) : Mathf::Clamp01(n)) * clip->Length;
    const auto& curves = clip->Curves();
    const std::size_t count = std::min(curves.size(), binding->channels.size());
    for (std::size_t i = 0; i < count; ++i) {
      const int32_t channel = binding->channels[i];
      if (channel < 0) continue;
      poseSum[static_cast<std::size_t>(channel)] += share * curves[i].curve.Evaluate(time);
      poseWeight[static_cast<std::size_t>(channel)] += share;
    }
  }
}

float AnimatorPlayback::ReadChannel(int32_t channel) const {
  const Transform* t =
      bones[static_cast<std::size_t>(channel / kAnimatedPropertyCount)].transform.Get();
  if (t == nullptr) return 0;
  switch (PropertyOf(static_cast<std::size_t>(channel))) {
    case AnimatedProperty::LocalPositionX:
      return t->LocalPosition().x;
    case AnimatedProperty::LocalPositionY:
      return t->LocalPosition().y;
    case AnimatedProperty::LocalPositionZ:
      return t->LocalPosition().z;
    case AnimatedProperty::LocalRotationZ:
      return t->LocalEulerAngles().z;
    case AnimatedProperty::LocalScaleX:
      return t->LocalScale().x;
    case AnimatedProperty::LocalScaleY:
      return t->LocalScale().y;
    case AnimatedProperty::LocalScaleZ:
      return t->LocalScale().z;
    case AnimatedProperty::Active:
      return t->GetSceneObject()->ActiveSelf() ? 1.0f : 0.0f;
    case AnimatedProperty::CanvasGroupAlpha: {
      const CanvasGroup* group = t->GetSceneObject()->GetComponent<CanvasGroup>();
      // An object without a canvas group reads as fully opaque.
      return group != nullptr ? group->Alpha() : 1.0f;
    }
  }
  return 0;
}

void AnimatorPlayback::WritePose() {
  constexpr auto kCount = static_cast<std::size_t>(kAnimatedPropertyCount);
  for (std::size_t b = 0; b < bones.size(); ++b) {
    // The indices 0 to 8 used below are AnimatedProperty values, since that is how channels are
    // laid out; the enum's order and these numbers have to change together.
    const uint8_t* mark = touched.data() + b * kCount;
    const float* value = pose.data() + b * kCount;
    if (std::none_of(mark, mark + kCount, [](uint8_t m) { return m != 0; })) continue;
    Transform* t = bones[b].transform.Get();
    if (t == nullptr) continue;
    if (mark[0] || mark[1] || mark[2]) {
      // The bone's vector is read first and only the animated components are replaced, so the
      // others keep what was set elsewhere.
      Vector3 p = t->LocalPosition();
      if (mark[0]) p.x = value[0];
      if (mark[1]) p.y = value[1];
      if (mark[2]) p.z = value[2];
      t->SetLocalPosition(p);
    }
    if (mark[3]) {
      const Vector3 e = t->LocalEulerAngles();
      t->SetLocalRotation(Quaternion::Euler(e.x, e.y, value[3]));
    }
    if (mark[4] || mark[5] || mark[6]) {
      Vector3 s = t->LocalScale();
      if (mark[4]) s.x = value[4];
      if (mark[5]) s.y = value[5];
      if (mark[6]) s.z = value[6];
      t->SetLocalScale(s);
    }
    if (mark[7]) {
      SceneObject* object = t->GetSceneObject();
      // Blending can leave a fraction here, so half or more counts as on. SetActive is called only
      // when the state differs.
      const bool on = value[7] >= 0.5f;
      if (object != nullptr && object->ActiveSelf() != on)
        GuardedCall(&animator, [&] { object->SetActive(on); });
    }
    if (mark[8]) {
      SceneObject* object = t->GetSceneObject();
      if (auto* group = object != nullptr ? object->GetComponent<CanvasGroup>() : nullptr)
        group->SetAlpha(value[8]);
    }
  }
}

// ---------------------------------------------------------------- IK

void AnimatorPlayback::RestoreIK() {
  // Goes backwards because two goals may share a bone: the later entry's `before` is then the
  // earlier one's `after`, and only this order leads back to the animated rotation. A bone whose
  // rotation has changed since the pass is left alone.
  for (auto it = overlays.rbegin(); it != overlays.rend(); ++it) {
    Transform* bone = it->bone.Get();
    if (bone != nullptr && bone->LocalRotation() == it->after) bone->SetLocalRotation(it->before);
  }
  overlays.clear();
}

void AnimatorPlayback::RunIKPass() {
  SceneObject* owner = animator.GetSceneObject();
  for (std::size_t li = 0; li < layers.size() && owner != nullptr; ++li) {
    if (!layers[li].ikPass) continue;
    for (std::size_t i = 0; i < owner->Components().size(); ++i) {
      Component* c = owner->Components()[i].get();
      if (!c->IsActiveAndEnabled()) continue;
      GuardedCall(c, [&] { c->OnAnimatorIK(static_cast<int>(li)); });
    }
  }
  // The callbacks above run without an avatar as well. They come before the goals are solved, so
  // goals set in them take effect in this frame.
  if (!animator.avatar_) return;
  if (!limbsBound) BindLimbs();
  for (int32_t g = 0; g < kAvatarIKGoalCount; ++g) {
    const Animator::IKGoal& goal = animator.ikGoals_[g];
    if (goal.positionWeight > 0 || goal.rotationWeight > 0) SolveGoal(g);
  }
}

void AnimatorPlayback::BindLimbs() {
  // Set even if bones turn out to be missing, so the search is not repeated every frame; clearing
  // the warning flags allows one new warning per goal.
  limbsBound = true;
  std::fill(std::begin(limbWarned), std::end(limbWarned), false);
  const Avatar* avatar = animator.avatar_.Get();
  Transform* root = animator.GetTransform();
  auto find = [&](const std::string& path) -> Transform* {
    // FindBelow takes an empty path for the root itself. An unset limb bone has to be null
    // instead, or the animator's own object would be turned.
    return path.empty() ? nullptr : FindBelow(root, path);
  };
  for (int32_t g = 0; g < kAvatarIKGoalCount; ++g) {
    const AvatarLimb& limb = avatar->Limb(static_cast<AvatarIKGoal>(g));
    limbs[g] = {find(limb.upper), find(limb.lower), find(limb.end)};
  }
}

void AnimatorPlayback::SolveGoal(int32_t g) {
  Transform* upper = limbs[g].upper.Get();
  Transform* lower = limbs[g].lower.Get();
  Transform* end = limbs[g].end.Get();
  if (upper == nullptr || lower == nullptr || end == nullptr) {
    if (!limbWarned[g]) {
      limbWarned[g] = true;
      static constexpr const char* kGoalNames[] = {"LeftFoot", "RightFoot", "LeftHand",
                                                   "RightHand"};
      Log::Warning("Animator of \"" + animator.Name() + "\": avatar \"" + animator.avatar_->Name() +
                   "\" names no three bones below it for the IK goal " + kGoalNames[g] +
                   "; the goal is ignored.");
    }
    return;
  }
  const Animator::IKGoal& goal = animator.ikGoals_[g];
  Transform* chain[3] = {upper, lower, end};
  // An index and not a pointer, since adding entries may move the list.
  const std::size_t first = overlays.size();
  // All three rotations are saved before any bone turns, which is what RestoreIK needs to undo the
  // pass.
  for (Transform* bone : chain) overlays.push_back({bone, bone->LocalRotation(), {}});

  if (goal.positionWeight > 0) {
    const Vector3 root = upper->Position();
    const Vector3 mid = lower->Position();
    const Vector3 tip = end->Position();
    const Vector3 target = Vector3::Lerp(tip, goal.position, goal.positionWeight);
    const TwoBoneIKSolution solution = SolveTwoBoneIK(root.XY(), mid.XY(), tip.XY(), target.XY());
    // The upper bone goes first. Its turn moves the two below it, so the second call reads their
    // positions again instead of using those taken before.
    TurnSegment(upper, root, mid, solution.mid);
    TurnSegment(lower, lower->Position(), end->Position(), solution.end);
  }
  // Comes last because turning the upper and lower bones also turns the end bone in world space.
  if (goal.rotationWeight > 0)
    end->SetRotation(Quaternion::Slerp(end->Rotation(), goal.rotation, goal.rotationWeight));
  // RestoreIK compares against these values, so they are read once no further turn of this goal
  // follows.
  for (std::size_t i = 0; i < 3; ++i) overlays[first + i].after = chain[i]->LocalRotation();
}

}  // namespace Engine::internal
