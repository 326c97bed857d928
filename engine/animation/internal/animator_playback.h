#pragma once
// Engine-private: an animator's own copy of its controller, compiled to indices, and the
// running state of its layers, pose buffers and IK bookkeeping.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/animation_clip.h"
#include "engine/animation/animator.h"
#include "engine/animation/animator_controller.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"

namespace Engine::internal {

struct CompiledCondition {
  AnimatorConditionMode mode = AnimatorConditionMode::If;
  int32_t parameter = -1;  // -1: names no parameter, never holds
  float threshold = 0;
};

struct CompiledTransition {
  int32_t destination = -1;
  std::vector<CompiledCondition> conditions;
  bool hasExitTime = false;
  float exitTime = 0;
  bool fixedDuration = true;
  float duration = 0;
  float offset = 0;
  bool canTransitionToSelf = true;
};

struct CompiledMotion {
  Ref<AnimationClip> clip;
  float threshold = 0;
  int32_t binding = -1;  // into AnimatorPlayback::clips
  float weight = 0;      // this frame's share of the blend
};

struct CompiledState {
  std::string name;
  int32_t shortHash = 0;
  int32_t fullHash = 0;
  float speed = 1;
  int32_t speedParameter = -1;
  int32_t blendParameter = -1;
  std::vector<CompiledMotion> motions;  // one clip, or a blend tree's children by threshold
  std::vector<CompiledTransition> transitions;
  std::vector<std::unique_ptr<StateMachineBehaviour>> behaviours;
};

/// A state being played and the part of its time whose events were already collected.
struct StateSlot {
  int32_t state = -1;
  float normalizedTime = 0;
  float previousTime = 0;  // before this frame's advance
  float eventsFrom = 0;
  bool eventsInclusive = true;
};

struct CompiledLayer {
  std::string name;
  float weight = 1;
  bool ikPass = true;
  std::vector<CompiledState> states;
  std::vector<CompiledTransition> anyStateTransitions;
  int32_t defaultState = 0;

  bool started = false;
  StateSlot current;
  StateSlot next;
  bool inTransition = false;
  bool transitionFixed = true;
  float transitionDuration = 0;
  float transitionProgress = 0;
};

/// Which bone channel each curve of a clip drives (-1: its bone is missing).
struct ClipBinding {
  Ref<AnimationClip> clip;
  uint32_t revision = 0;
  bool bound = false;
  std::vector<int32_t> channels;
};

struct Bone {
  std::string path;
  Ref<Transform> transform;
};

struct PendingEvent {
  Ref<AnimationClip> clip;
  int32_t index = 0;
};

/// A rotation the IK pass wrote, undone before the next pose unless something else moved it.
struct IKOverlay {
  Ref<Transform> bone;
  Quaternion before;
  Quaternion after;
};

struct LimbBones {
  Ref<Transform> upper, lower, end;
};

struct AnimatorPlayback {
  explicit AnimatorPlayback(Animator& owner) : animator(owner) {}

  Animator& animator;
  bool compiled = false;
  bool ticking = false;
  std::vector<CompiledLayer> layers;
  std::vector<ClipBinding> clips;
  std::vector<Bone> bones;
  bool limbsBound = false;
  LimbBones limbs[kAvatarIKGoalCount];
  bool limbWarned[kAvatarIKGoalCount] = {};

  // Scratch, sized once per rig.
  std::vector<float> pose, poseSum, poseWeight;
  std::vector<uint8_t> touched, touchedBefore;  // channels written this frame, and the last
  std::vector<float> held;                      // where full-weight layers last left a channel
  std::vector<PendingEvent> events;
  AnimationEvent delivering;
  std::vector<std::string> unhandledWarned;
  std::vector<IKOverlay> overlays;

  void Compile();
  /// Every layer back to "not started": it enters its default state on the next tick.
  void Restart();
  void Rebind();
  void Tick(float delta);

  /// Reads the blend parameter, hence not const.
  [[nodiscard]] AnimatorStateInfo Info(CompiledLayer& layer, const StateSlot& slot);
  [[nodiscard]] int32_t FindState(const CompiledLayer& layer, int32_t hash) const;
  void Play(int32_t layer, int32_t state, float normalizedTime);
  void CrossFade(int32_t layer, int32_t state, float duration, bool fixed, float offset);

 private:
  void StepLayer(int32_t layer, float delta);
  float Advance(CompiledLayer& layer, StateSlot& slot, float delta);
  bool TryTransitions(int32_t layer);
  bool Holds(const CompiledTransition& transition, CompiledLayer& layer, bool fromAnyState);
  void StartTransition(int32_t layer, int32_t destination, float duration, bool fixed,
                       float offset);
  void FinishTransition(int32_t layer);
  enum class BehaviourHook { Enter, Update, Exit };
  void Notify(int32_t layer, const StateSlot& slot, BehaviourHook hook);
  void Enter(int32_t layer, const StateSlot& slot);
  void Exit(int32_t layer, const StateSlot& slot);
  void UpdateBehaviours(int32_t layer, const StateSlot& slot);

  [[nodiscard]] float Parameter(int32_t index) const;
  void UpdateBlendWeights(CompiledState& state);
  [[nodiscard]] float MotionLength(CompiledState& state);
  [[nodiscard]] bool MotionLoops(CompiledState& state);

  int32_t BindingFor(AnimationClip* clip);
  ClipBinding* EnsureBound(int32_t binding);
  int32_t BoneFor(const std::string& path);
  void SizePose();

  void CollectEvents(CompiledLayer& layer, StateSlot& slot);
  void DeliverEvents();
  void SamplePose();
  void Accumulate(CompiledLayer& layer, const StateSlot& slot, float weight);
  [[nodiscard]] float ReadChannel(int32_t channel) const;
  void WritePose();

  void RestoreIK();
  void RunIKPass();
  void BindLimbs();
  void SolveGoal(int32_t goal);
};

}  // namespace Engine::internal
