#pragma once
/// `IKControl`: blends the character's hands onto two goals (the barbell's grips) through the
/// animator's IK pass, fading the weight in and out.

#include "engine/animation/animator.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/tween/tween.h"

namespace TheGame {

class IKControl : public Engine::Component {
 public:
  bool IkIsActive = false;
  float EnableDuration = 1.2f;
  float DisableDuration = 0.1f;
  Engine::Ref<Engine::Transform> LeftHandGoal;
  Engine::Ref<Engine::Transform> RightHandGoal;
  /// The animator whose IK goals are set; the one on this object when not set.
  Engine::Ref<Engine::Animator> CachedAnimator;

  /// Completes a running fade, then fades the weight from 0 to 1 and switches IK on.
  void IKEnable();
  /// Completes a running fade, then fades the weight from 1 to 0; IK goes off at the end.
  void IKDisable();
  [[nodiscard]] float Weight() const { return _weight; }

  void Awake() override;
  void Reset() override;
  void OnAnimatorIK(int layerIndex) override;
  void Serialize(Engine::FieldVisitor& v) override;

 private:
  void SetHand(Engine::AvatarIKGoal goal, const Engine::Transform* target, float weight);

  Engine::TweenHandle _applyTween;
  float _weight = 0;
};

}  // namespace TheGame
