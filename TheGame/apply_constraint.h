#pragma once
/// `ApplyConstraintBasic<T>`: fades an animation constraint to full weight, and releases it,
/// handing an optional rigid body between animation and physics. It attaches the barbell to
/// the hands and drops it. The constraint starts active at weight 0: enabling only raises the
/// weight, and only disabling touches the active flag.

#include <string>
#include <type_traits>

#include "engine/animation/constraints.h"
#include "engine/core/component.h"
#include "engine/core/field_visitor.h"
#include "engine/core/object.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/tween/tween.h"

namespace TheGame {

template <class T>
class ApplyConstraintBasic : public Engine::Component {
  static_assert(std::is_base_of_v<Engine::Constraint, T>,
                "ApplyConstraintBasic<T> drives an animation constraint");

 public:
  [[nodiscard]] T* TargetConstraint() const { return _targetConstraint.Get(); }
  void SetTargetConstraint(T* constraint) { _targetConstraint = constraint; }

  float EnableDuration = 0.05f;
  Engine::Ref<Engine::Rigidbody2D> OptionalRigidbody;

  /// Completes a running fade, fades the weight from where it is to 1, and makes the body
  /// kinematic (moved by the constraint, not by physics).
  virtual void ConstraintEnable() {
    T& constraint = Target();
    if (_applyTween.IsActive()) _applyTween.Complete();
    Engine::Ref<T> ref(&constraint);
    _applyTween = Engine::Tween::To(
                      [ref] {
                        T* c = ref.Get();
                        return c ? c->Weight() : 0.0f;
                      },
                      [ref](float w) {
                        if (T* c = ref.Get()) c->SetWeight(w);
                      },
                      1, EnableDuration)
                      .SetOwner(this)
                      .SetTarget(&constraint);
    if (Engine::Rigidbody2D* body = OptionalRigidbody.Get()) body->SetIsKinematic(true);
  }

  /// Completes a running fade (the weight jumps to 1), switches the constraint off and hands
  /// the body to physics from where it is.
  virtual void ConstraintDisable() {
    T& constraint = Target();
    if (_applyTween.IsActive()) _applyTween.Complete();
    constraint.SetActive(false);
    if (Engine::Rigidbody2D* body = OptionalRigidbody.Get()) body->SetIsKinematic(false);
  }

  void Serialize(Engine::FieldVisitor& v) override {
    Engine::Field(v, "_targetConstraint", _targetConstraint);
    Engine::Field(v, "EnableDuration", EnableDuration);
    Engine::Field(v, "OptionalRigidbody", OptionalRigidbody);
  }

 protected:
  ApplyConstraintBasic() = default;

 private:
  // The message is built only when it is needed: the lift's every frame calls this.
  [[nodiscard]] T& Target() const {
    if (T* target = _targetConstraint.Get()) return *target;
    return _targetConstraint.Required(Name() + ": TargetConstraint");
  }

  Engine::Ref<T> _targetConstraint;
  Engine::TweenHandle _applyTween;
};

class ApplyParentConstraint : public ApplyConstraintBasic<Engine::ParentConstraint> {};
class ApplyPositionConstraint : public ApplyConstraintBasic<Engine::PositionConstraint> {};
class ApplyRotationConstraint : public ApplyConstraintBasic<Engine::RotationConstraint> {};

}  // namespace TheGame
