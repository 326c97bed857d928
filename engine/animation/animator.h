#pragma once
/// The animator: plays a controller on its scene object's rig and holds the controller's
/// parameters for this object.
///
/// Every frame, in the animation phase (after updates, routines and tweens), each enabled
/// animator on an active object, in scene order: advances its layers' states by the frame's
/// time, takes the transitions whose conditions hold, cross-fades, writes the blended pose onto
/// the bones (found by path below its object), delivers the animation events the playing time
/// passed to the components of its object, then runs the IK pass: `OnAnimatorIK(layer)` on
/// those components, and the hand and foot goals.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/animator_controller.h"
#include "engine/animation/state_machine_behaviour.h"
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace Engine {

namespace internal {
class AnimatorSystem;
struct AnimatorPlayback;
}  // namespace internal

/// Which clock drives an animator.
enum class AnimatorUpdateMode : int32_t {
  /// Scaled time: stops while the game is paused.
  Normal = 0,
  /// Real time: menus keep animating at time scale 0.
  UnscaledTime = 2,
};

class Animator : public Component {
 public:
  Animator();
  /// Copies the settings (controller, avatar, parameters, modes, speed, IK goals); the copy
  /// starts playing afresh.
  Animator(const Animator& other);
  ~Animator() override;

  [[nodiscard]] AnimatorController* Controller() const { return controller_.Get(); }
  /// Swaps the controller; the parameters start again from the new controller's defaults and
  /// every layer restarts from its default state.
  void SetController(AnimatorController* controller);
  [[nodiscard]] Avatar* GetAvatar() const { return avatar_.Get(); }
  void SetAvatar(Avatar* avatar);

  /// Parameters by name. An unknown name or a parameter of another type is logged as a warning
  /// and ignored (reads give 0 / false).
  void SetFloat(std::string_view name, float value);
  [[nodiscard]] float GetFloat(std::string_view name) const;
  void SetInteger(std::string_view name, int32_t value);
  [[nodiscard]] int32_t GetInteger(std::string_view name) const;
  void SetBool(std::string_view name, bool value);
  [[nodiscard]] bool GetBool(std::string_view name) const;
  /// A trigger stays set until a transition consumes it or it is reset.
  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  [[nodiscard]] bool IsTriggerSet(std::string_view name) const;
  [[nodiscard]] bool HasParameter(std::string_view name) const;

  /// Multiplies the time every layer advances by.
  [[nodiscard]] float Speed() const { return speed_; }
  void SetSpeed(float speed) { speed_ = speed; }
  [[nodiscard]] AnimatorUpdateMode UpdateMode() const { return updateMode_; }
  void SetUpdateMode(AnimatorUpdateMode mode) { updateMode_ = mode; }
  /// Off (the default): deactivating the object and activating it again restarts every layer
  /// from its default state. On: the states and their times carry on where they were.
  [[nodiscard]] bool KeepStateOnDisable() const { return keepStateOnDisable_; }
  void SetKeepStateOnDisable(bool keep) { keepStateOnDisable_ = keep; }

  // Layers and states. Layer indices outside 0..GetLayerCount()-1 throw std::out_of_range.
  [[nodiscard]] int GetLayerCount() const;
  [[nodiscard]] std::string GetLayerName(int layer) const;
  /// The index of the layer with this name, or -1.
  [[nodiscard]] int GetLayerIndex(std::string_view name) const;
  [[nodiscard]] float GetLayerWeight(int layer) const;
  /// Clamped to 0..1; the first layer always plays at weight 1.
  void SetLayerWeight(int layer, float weight);
  /// The state the layer plays (the default state at time 0 before the layer has started).
  [[nodiscard]] AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
  /// The state a running transition leads to; an empty info (hashes 0) outside transitions.
  [[nodiscard]] AnimatorStateInfo GetNextAnimatorStateInfo(int layer) const;
  [[nodiscard]] bool IsInTransition(int layer) const;
  /// Puts a layer straight into a state (by name or full path) at a normalized time, ending any
  /// transition. Layer -1: the first layer that has such a state. Unknown states are warned
  /// about and ignored.
  void Play(std::string_view stateName, int layer = -1, float normalizedTime = 0);
  /// Starts a transition from the current state to `stateName` lasting `normalizedDuration` of
  /// the current state's length; a running transition is completed first.
  void CrossFade(std::string_view stateName, float normalizedDuration, int layer = -1,
                 float normalizedTimeOffset = 0);
  /// As `CrossFade`, lasting `seconds`.
  void CrossFadeInFixedTime(std::string_view stateName, float seconds, int layer = -1,
                            float normalizedTimeOffset = 0);
  /// Looks the bones up again by path (after the rig below the animator changed); states and
  /// times are kept.
  void Rebind();
  /// A stable 32-bit hash of a state or layer name (FNV-1a of its UTF-8 bytes).
  [[nodiscard]] static int32_t StringToHash(std::string_view name);

  // IK goals, solved after OnAnimatorIK while a weight is above 0. They stay as set until
  // changed; the IK result is undone before the next frame's pose, so it never accumulates.
  /// World position the hand or foot reaches for (with the position weight).
  void SetIKPosition(AvatarIKGoal goal, Vector3 position);
  [[nodiscard]] Vector3 GetIKPosition(AvatarIKGoal goal) const;
  /// World rotation the hand or foot takes (with the rotation weight).
  void SetIKRotation(AvatarIKGoal goal, Quaternion rotation);
  [[nodiscard]] Quaternion GetIKRotation(AvatarIKGoal goal) const;
  /// 0: the animated pose; 1: the goal; in between, the end reaches the blended point.
  void SetIKPositionWeight(AvatarIKGoal goal, float weight);
  [[nodiscard]] float GetIKPositionWeight(AvatarIKGoal goal) const;
  void SetIKRotationWeight(AvatarIKGoal goal, float weight);
  [[nodiscard]] float GetIKRotationWeight(AvatarIKGoal goal) const;

  /// This animator's copies of the controller's state behaviours, layer by layer.
  [[nodiscard]] std::vector<StateMachineBehaviour*> GetAllBehaviours() const;
  template <class T>
  [[nodiscard]] T* GetBehaviour() const {
    for (StateMachineBehaviour* b : GetAllBehaviours()) {
      if (auto* t = dynamic_cast<T*>(b)) return t;
    }
    return nullptr;
  }
  template <class T>
  [[nodiscard]] std::vector<T*> GetBehaviours() const {
    std::vector<T*> found;
    for (StateMachineBehaviour* b : GetAllBehaviours()) {
      if (auto* t = dynamic_cast<T*>(b)) found.push_back(t);
    }
    return found;
  }

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Serialize(FieldVisitor& v) override;

 private:
  friend class internal::AnimatorSystem;
  friend struct internal::AnimatorPlayback;

  struct Parameter {
    std::string name;
    AnimatorControllerParameterType type;
    float number = 0;  // floats, integers and booleans alike
  };
  struct IKGoal {
    Vector3 position;
    Quaternion rotation;
    float positionWeight = 0;
    float rotationWeight = 0;
  };
  Parameter* Find(std::string_view name, AnimatorControllerParameterType type) const;
  void ResetParameters();
  /// The playback, compiled from the controller when it changed (not while it is ticking).
  internal::AnimatorPlayback& Playback() const;
  /// `layer`, or throws std::out_of_range.
  int CheckedLayer(int layer) const;
  void Tick();

  Ref<AnimatorController> controller_;
  Ref<Avatar> avatar_;
  mutable std::vector<Parameter> parameters_;
  bool parametersReady_ = false;
  float speed_ = 1;
  AnimatorUpdateMode updateMode_ = AnimatorUpdateMode::Normal;
  bool keepStateOnDisable_ = false;
  bool registered_ = false;
  bool awaitingPrepare_ = false;  // made, not yet compiled in a loaded scene
  IKGoal ikGoals_[kAvatarIKGoalCount];
  mutable std::unique_ptr<internal::AnimatorPlayback> playback_;
};

}  // namespace Engine
