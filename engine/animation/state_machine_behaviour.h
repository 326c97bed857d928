#pragma once
/// What an animator tells about a state it plays, and the behaviours that run code as states
/// are entered, played and left.

#include <cstdint>
#include <memory>
#include <string_view>

namespace Engine {

class Animator;
class AnimatorController;

/// The controller an animator plays, as its behaviours' long-form notifications are told of it.
struct AnimatorControllerHandle {
  /// Empty when the animator plays no controller.
  const AnimatorController* controller = nullptr;
};

/// A snapshot of a state an animator layer is playing.
struct AnimatorStateInfo {
  /// `Animator::StringToHash` of the state's name ("Idle").
  int32_t shortNameHash = 0;
  /// Hash of the layer's name, a dot and the state's name ("Base Layer.Idle").
  int32_t fullPathHash = 0;
  /// Plays through so far: the whole part counts loops, the fraction is the place in the clip.
  float normalizedTime = 0;
  /// Seconds of one play through of the state's motion.
  float length = 0;
  float speed = 1;
  /// The value of the state's speed parameter (1 without one).
  float speedMultiplier = 1;
  bool loop = false;

  /// Whether `name` is the state's name or its full path.
  [[nodiscard]] bool IsName(std::string_view name) const;
};

/// Code attached to a state of a controller. The controller holds a prototype; each animator
/// playing the controller gets its own copy (made with the class's copy constructor), so a
/// behaviour may keep per-animator data.
///
/// Order: a state is entered when a transition to it starts (or the layer starts in it), updated
/// every frame it plays (both states while a transition runs), and exited when the transition
/// away from it ends. Each notification calls the short form, then the long form that is also
/// given the controller, on the same behaviour before the next one.
class StateMachineBehaviour {
 public:
  StateMachineBehaviour() = default;
  StateMachineBehaviour(const StateMachineBehaviour&) = default;
  StateMachineBehaviour& operator=(const StateMachineBehaviour&) = default;
  virtual ~StateMachineBehaviour() = default;

  virtual void OnStateEnter(Animator* /*animator*/, const AnimatorStateInfo& /*state*/,
                            int /*layerIndex*/) {}
  virtual void OnStateUpdate(Animator* /*animator*/, const AnimatorStateInfo& /*state*/,
                             int /*layerIndex*/) {}
  virtual void OnStateExit(Animator* /*animator*/, const AnimatorStateInfo& /*state*/,
                           int /*layerIndex*/) {}
  virtual void OnStateEnter(Animator* /*animator*/, const AnimatorStateInfo& /*state*/,
                            int /*layerIndex*/, AnimatorControllerHandle /*controller*/) {}
  virtual void OnStateUpdate(Animator* /*animator*/, const AnimatorStateInfo& /*state*/,
                             int /*layerIndex*/, AnimatorControllerHandle /*controller*/) {}
  virtual void OnStateExit(Animator* /*animator*/, const AnimatorStateInfo& /*state*/,
                           int /*layerIndex*/, AnimatorControllerHandle /*controller*/) {}

  /// A copy of this behaviour, of its own class (nullptr unless added with `AddBehaviour`).
  [[nodiscard]] std::unique_ptr<StateMachineBehaviour> Clone() const {
    return clone_ != nullptr ? clone_(*this) : nullptr;
  }

 private:
  friend struct AnimatorState;
  std::unique_ptr<StateMachineBehaviour> (*clone_)(const StateMachineBehaviour&) = nullptr;
};

}  // namespace Engine
