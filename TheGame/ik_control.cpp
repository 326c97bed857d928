/*
 * Fades an IK weight with a tween and hands it to the animator for both hands. The tween writes
 * `_weight`, and the IK pass reads it together with `IkIsActive`, so these two fields link the
 * fades to the pass. Enabling raises the flag at once, while disabling lowers it when the fade-out
 * completes, so the hands are still driven as the weight falls.
 */
#include "TheGame/ik_control.h"

#include "engine/core/field_visitor.h"

namespace TheGame {

void IKControl::IKEnable() {
  // Ends the old fade first, so that two tweens do not write `_weight` at the same time.
  if (_applyTween.IsActive()) _applyTween.Complete();
  _weight = 0;
  _applyTween = Engine::Tween::To([this] { return _weight; }, [this](float w) { _weight = w; }, 1,
                                  EnableDuration)
                    .SetOwner(this);
  IkIsActive = true;
}

void IKControl::IKDisable() {
  if (_applyTween.IsActive()) _applyTween.Complete();
  _weight = 1;
  _applyTween = Engine::Tween::To([this] { return _weight; }, [this](float w) { _weight = w; }, 0,
                                  DisableDuration)
                    .SetOwner(this)
                    .OnComplete([this] { IkIsActive = false; });
}

void IKControl::Awake() {
  if (!CachedAnimator) CachedAnimator = GetComponent<Engine::Animator>();
}

void IKControl::Reset() { CachedAnimator = GetComponent<Engine::Animator>(); }

void IKControl::SetHand(Engine::AvatarIKGoal goal, const Engine::Transform* target, float weight) {
  Engine::Animator& animator = CachedAnimator.Required("IKControl.CachedAnimator");
  animator.SetIKPositionWeight(goal, weight);
  animator.SetIKRotationWeight(goal, weight);
  // Without a target the weights are still set, which is how the inactive branch of `OnAnimatorIK`
  // releases a hand with weight 0.
  if (target == nullptr) return;
  animator.SetIKPosition(goal, target->Position());
  animator.SetIKRotation(goal, target->Rotation());
}

void IKControl::OnAnimatorIK(int /*layerIndex*/) {
  if (!IkIsActive) {
    SetHand(Engine::AvatarIKGoal::LeftHand, nullptr, 0);
    SetHand(Engine::AvatarIKGoal::RightHand, nullptr, 0);
    return;
  }
  // Each hand is handled on its own: one without a goal is skipped and the other is still placed.
  if (const Engine::Transform* goal = RightHandGoal.Get())
    SetHand(Engine::AvatarIKGoal::RightHand, goal, _weight);
  if (const Engine::Transform* goal = LeftHandGoal.Get())
    SetHand(Engine::AvatarIKGoal::LeftHand, goal, _weight);
}

void IKControl::Serialize(Engine::FieldVisitor& v) {
  Engine::Field(v, "IkIsActive", IkIsActive);
  Engine::Field(v, "EnableDuration", EnableDuration);
  Engine::Field(v, "DisableDuration", DisableDuration);
  Engine::Field(v, "LeftHandGoal", LeftHandGoal);
  Engine::Field(v, "RightHandGoal", RightHandGoal);
  Engine::Field(v, "CachedAnimator", CachedAnimator);
  Engine::Field(v, "_weight", _weight);
}

}  // namespace TheGame
