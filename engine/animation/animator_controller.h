#pragma once
/// Animator controller assets: the layered state machines an animator plays, and the rig
/// description (avatar) its IK goals act on.
///
///   auto& base = controller->AddLayer("Base Layer").stateMachine;
///   base.AddState("Idle", idleClip);
///   base.AddState("Lift", liftClip);
///   base.AddTransition("Idle", "Lift").AddCondition(AnimatorConditionMode::If, "Lift");
///   base.AddTransition("Lift", "Idle").WithExitTime(1.0f);

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/animation/animation_clip.h"
#include "engine/animation/state_machine_behaviour.h"
#include "engine/assets/data_asset.h"
#include "engine/core/field_visitor.h"

namespace Engine {

enum class AnimatorControllerParameterType : int32_t { Float = 1, Int = 3, Bool = 4, Trigger = 9 };

/// A parameter the controller's transitions and blends read, with its starting value.
struct AnimatorControllerParameter {
  std::string name;
  AnimatorControllerParameterType type = AnimatorControllerParameterType::Float;
  float defaultFloat = 0;
  int32_t defaultInt = 0;
  bool defaultBool = false;

  void Serialize(FieldVisitor& v) {
    Field(v, "name", name);
    Field(v, "type", type);
    Field(v, "defaultFloat", defaultFloat);
    Field(v, "defaultInt", defaultInt);
    Field(v, "defaultBool", defaultBool);
  }
};

/// How a condition tests its parameter: If / IfNot for booleans (If also for triggers),
/// Greater / Less for floats and integers, Equals / NotEqual for integers.
enum class AnimatorConditionMode : int32_t {
  If = 1,
  IfNot = 2,
  Greater = 3,
  Less = 4,
  Equals = 6,
  NotEqual = 7,
};

struct AnimatorCondition {
  AnimatorConditionMode mode = AnimatorConditionMode::If;
  std::string parameter;
  float threshold = 0;

  void Serialize(FieldVisitor& v);
};

/// A way out of a state (or out of any state) into `destinationState` of the same layer. It is
/// taken when all its conditions hold and, with an exit time, once the source state's
/// normalized time reaches `exitTime`; a transition with neither is never taken. The triggers
/// its conditions test are reset when it is taken.
struct AnimatorStateTransition {
  std::string destinationState;
  std::vector<AnimatorCondition> conditions;
  bool hasExitTime = false;
  /// Normalized time of the source state. Below 1 on a looping state, it is reached on every loop.
  float exitTime = 0.75f;
  /// Duration in seconds when fixed, else in normalized time of the source state.
  bool hasFixedDuration = true;
  float duration = 0.25f;
  /// Normalized time the destination starts at.
  float offset = 0;
  /// For transitions from any state: whether it may restart the state it leads to.
  bool canTransitionToSelf = true;

  AnimatorStateTransition& AddCondition(AnimatorConditionMode mode, std::string parameter,
                                        float threshold = 0);
  AnimatorStateTransition& WithExitTime(float normalizedExitTime);
  /// Seconds of cross-fade (0: a cut).
  AnimatorStateTransition& WithDuration(float seconds);
  AnimatorStateTransition& WithNormalizedDuration(float normalizedDuration);

  void Serialize(FieldVisitor& v);
};

/// A clip of a blend tree and the parameter value at which it plays alone.
struct ChildMotion {
  Ref<AnimationClip> clip;
  float threshold = 0;

  void Serialize(FieldVisitor& v);
};

/// Blends clips by one float parameter: between two neighbouring thresholds the two clips mix
/// in proportion; below the first or above the last threshold its clip plays alone. The clips
/// share one normalized time.
struct BlendTree {
  std::string blendParameter;
  /// In increasing order of threshold.
  std::vector<ChildMotion> children;

  BlendTree& AddChild(AnimationClip* clip, float threshold);
  void Serialize(FieldVisitor& v);
};

/// A state of a layer: what it plays and the ways out of it. Properties its clips do not
/// animate keep whatever value they had.
struct AnimatorState {
  std::string name;
  /// The clip played, unless the blend tree has children.
  Ref<AnimationClip> motion;
  BlendTree blendTree;
  float speed = 1;
  /// Optional float parameter multiplying the speed.
  std::string speedParameter;
  std::vector<AnimatorStateTransition> transitions;
  /// Prototypes; every animator plays its own copies.
  std::vector<std::shared_ptr<StateMachineBehaviour>> behaviours;

  /// Adds a behaviour prototype of class `T` (copy-constructible).
  template <class T, class... Args>
  T* AddBehaviour(Args&&... args) {
    static_assert(std::is_base_of_v<StateMachineBehaviour, T>);
    static_assert(std::is_copy_constructible_v<T>,
                  "Every animator plays its own copy of a state behaviour: make it copyable");
    auto behaviour = std::make_shared<T>(std::forward<Args>(args)...);
    behaviour->clone_ =
        [](const StateMachineBehaviour& b) -> std::unique_ptr<StateMachineBehaviour> {
      return std::make_unique<T>(static_cast<const T&>(b));
    };
    behaviours.push_back(behaviour);
    return behaviour.get();
  }

  void Serialize(FieldVisitor& v);
};

/// The states of a layer. References returned by the builders stay valid until the list they
/// point into changes.
struct AnimatorStateMachine {
  std::vector<AnimatorState> states;
  /// Where the layer starts; empty: the first state.
  std::string defaultState;
  std::vector<AnimatorStateTransition> anyStateTransitions;

  AnimatorState& AddState(std::string name, AnimationClip* motion = nullptr);
  [[nodiscard]] AnimatorState* FindState(std::string_view name);
  /// Throws Engine::Exception when there is no state named `from`.
  AnimatorStateTransition& AddTransition(std::string_view from, std::string to);
  AnimatorStateTransition& AddAnyStateTransition(std::string to);

  void Serialize(FieldVisitor& v);
};

enum class AnimatorLayerBlendingMode : int32_t {
  /// The layer's pose replaces the layers above it in the list, in proportion to its weight,
  /// on the properties it animates.
  Override = 0,
};

struct AnimatorControllerLayer {
  std::string name;
  /// The first layer always plays at weight 1.
  float defaultWeight = 1;
  AnimatorLayerBlendingMode blendingMode = AnimatorLayerBlendingMode::Override;
  /// Whether the IK pass calls `OnAnimatorIK` for this layer.
  bool ikPass = true;
  AnimatorStateMachine stateMachine;

  void Serialize(FieldVisitor& v);
};

/// The layers and parameters of an animator, shared by every animator using it. An animator
/// takes its own copy when it first plays it after `SetController`; edits made later reach it
/// through `SetController` again.
class AnimatorController : public DataAsset {
 public:
  using DataAsset::DataAsset;

  std::vector<AnimatorControllerParameter> Parameters;
  std::vector<AnimatorControllerLayer> Layers;

  /// Adds a layer at weight 1 with an empty state machine.
  AnimatorControllerLayer& AddLayer(std::string name);
  void AddParameter(std::string name, AnimatorControllerParameterType type);

  void Serialize(FieldVisitor& v) override;
};

/// The goals of the IK pass, one per hand and foot.
enum class AvatarIKGoal : int32_t { LeftFoot = 0, RightFoot = 1, LeftHand = 2, RightHand = 3 };
inline constexpr int32_t kAvatarIKGoalCount = 4;

/// The three bones an IK goal moves, by path below the animator's object: upper arm, lower arm
/// and hand, or upper leg, lower leg and foot.
struct AvatarLimb {
  std::string upper;
  std::string lower;
  std::string end;

  void Serialize(FieldVisitor& v);
};

/// The rig description an animator maps its IK goals onto.
class Avatar : public DataAsset {
 public:
  using DataAsset::DataAsset;

  AvatarLimb LeftFoot;
  AvatarLimb RightFoot;
  AvatarLimb LeftHand;
  AvatarLimb RightHand;

  [[nodiscard]] const AvatarLimb& Limb(AvatarIKGoal goal) const;

  void Serialize(FieldVisitor& v) override;
};

}  // namespace Engine
