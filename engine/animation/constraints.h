#pragma once
/// Animation constraints: components that pull their own transform towards a weighted blend of
/// source transforms, every frame after the animation has posed the rig.
///
///   auto* grip = barbell->AddComponent<Engine::ParentConstraint>();
///   grip->AddSource({leftHand, 1});
///   grip->AddSource({rightHand, 1});
///   grip->SetWeight(0);
///   grip->SetActive(true);  // then fade the weight up to attach, switch it off to let go
///
/// An active constraint sets its transform's world pose to
/// lerp(own pose, constrained pose, weight), where the own pose is what the animation or the
/// game left in the transform this frame (the at-rest pose). An inactive constraint, or one at
/// weight 0, leaves the transform alone: switching off keeps the pose where it is, so physics or
/// the animation carries on from there. Constraints on parents run before those on their
/// descendants.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/field_visitor.h"
#include "engine/core/math.h"
#include "engine/core/transform.h"

namespace Engine {

namespace internal {
class ConstraintSystem;
}

/// One transform a constraint follows, and how much it counts against the others.
struct ConstraintSource {
  Ref<Transform> sourceTransform;
  /// Relative to the other sources' weights; 0 leaves the source out.
  float weight = 1;

  void Serialize(FieldVisitor& v) {
    Field(v, "sourceTransform", sourceTransform);
    Field(v, "weight", weight);
  }
};

/// Base of the constraints: weight, active flag, sources, at-rest pose and offsets.
class Constraint : public Component {
 public:
  /// How far the transform is pulled from its own pose to the constrained pose, 0 to 1.
  [[nodiscard]] float Weight() const { return weight_; }
  /// Clamped to 0..1 (NaN reads as 0).
  void SetWeight(float weight);

  /// The constraint's own switch, independent of the component's enabled flag; both must be on.
  /// Starts off, so sources can be set up first.
  [[nodiscard]] bool IsActive() const { return active_; }
  /// Switching on with `MaintainOffset` captures the offsets that keep the present placement.
  void SetActive(bool active);

  /// Whether activation captures offsets, so the transform keeps its placement relative to the
  /// sources instead of snapping onto them.
  [[nodiscard]] bool MaintainOffset() const { return maintainOffset_; }
  void SetMaintainOffset(bool maintain) { maintainOffset_ = maintain; }

  [[nodiscard]] int32_t SourceCount() const { return static_cast<int32_t>(sources_.size()); }
  [[nodiscard]] const std::vector<ConstraintSource>& Sources() const { return sources_; }
  /// Throws std::out_of_range.
  [[nodiscard]] ConstraintSource GetSource(int32_t index) const;
  /// Throws std::out_of_range.
  void SetSource(int32_t index, ConstraintSource source);
  /// Returns the new source's index.
  int32_t AddSource(ConstraintSource source);
  /// Throws std::out_of_range; later sources move down by one, with their offsets.
  void RemoveSource(int32_t index);
  /// Replaces every source; offsets start again from zero.
  void SetSources(std::vector<ConstraintSource> sources);

  /// The transform's own local pose that the constraint blends from: the pose the animation or
  /// the game gave it, not the one the constraint wrote.
  [[nodiscard]] Vector3 AtRestPosition() const;
  [[nodiscard]] Quaternion AtRestRotation() const;

  void OnEnable() override;
  void OnDisable() override;
  void Serialize(FieldVisitor& v) override;

 protected:
  /// A world placement without scale.
  struct Pose {
    Vector3 position;
    Quaternion rotation;
  };

  /// Which parts of the pose this kind of constraint writes.
  [[nodiscard]] virtual bool DrivesPosition() const = 0;
  [[nodiscard]] virtual bool DrivesRotation() const = 0;
  /// The fully constrained world pose for a transform whose own pose is `own`; false when no
  /// live source carries weight.
  [[nodiscard]] virtual bool Evaluate(const Pose& own, Pose& constrained) const = 0;
  /// Stores the offsets that make `Evaluate` return `own` for the present sources.
  virtual void CaptureOffsets(const Pose& own) = 0;
  /// Keep per-source data aligned with the source list.
  virtual void OnSourceInserted(std::size_t /*index*/) {}
  virtual void OnSourceErased(std::size_t /*index*/) {}

  /// Calls `visit(index, transform, normalizedWeight)` for each source that is alive and
  /// weighted, in order; returns how many there were.
  template <class F>
  int32_t ForEachLiveSource(F&& visit) const;

 private:
  friend class internal::ConstraintSystem;

  /// Moves the transform for this frame; called by the constraint pass.
  void Apply();
  [[nodiscard]] Vector3 RestLocalPosition(const Transform& t) const;
  [[nodiscard]] Quaternion RestLocalRotation(const Transform& t) const;
  [[nodiscard]] Pose OwnWorldPose(const Transform& t) const;

  float weight_ = 1;
  bool active_ = false;
  bool maintainOffset_ = false;
  std::vector<ConstraintSource> sources_;
  // What the constraint last wrote: a local pose that still equals it was not animated since.
  Vector3 restPosition_;
  Quaternion restRotation_;
  Vector3 writtenPosition_;
  Quaternion writtenRotation_;
  bool written_ = false;
};

/// Follows the sources' world position and rotation, as if it were their rigid child.
class ParentConstraint : public Constraint {
 public:
  /// Where the transform sits relative to source `index`, in the source's rotated axes
  /// (unscaled). Throws std::out_of_range.
  [[nodiscard]] Vector3 GetTranslationOffset(int32_t index) const;
  void SetTranslationOffset(int32_t index, Vector3 offset);
  /// The transform's rotation relative to source `index`. Throws std::out_of_range.
  [[nodiscard]] Quaternion GetRotationOffset(int32_t index) const;
  void SetRotationOffset(int32_t index, Quaternion offset);

  void Serialize(FieldVisitor& v) override;

 protected:
  [[nodiscard]] bool DrivesPosition() const override { return true; }
  [[nodiscard]] bool DrivesRotation() const override { return true; }
  [[nodiscard]] bool Evaluate(const Pose& own, Pose& constrained) const override;
  void CaptureOffsets(const Pose& own) override;
  void OnSourceInserted(std::size_t index) override;
  void OnSourceErased(std::size_t index) override;

 private:
  void CheckIndex(int32_t index) const;

  std::vector<Vector3> translationOffsets_;
  std::vector<Quaternion> rotationOffsets_;
};

/// Follows the weighted average of the sources' world positions; the rotation is left alone.
class PositionConstraint : public Constraint {
 public:
  /// Added to the averaged source position, in world axes.
  [[nodiscard]] Vector3 TranslationOffset() const { return translationOffset_; }
  void SetTranslationOffset(Vector3 offset) { translationOffset_ = offset; }

  void Serialize(FieldVisitor& v) override;

 protected:
  [[nodiscard]] bool DrivesPosition() const override { return true; }
  [[nodiscard]] bool DrivesRotation() const override { return false; }
  [[nodiscard]] bool Evaluate(const Pose& own, Pose& constrained) const override;
  void CaptureOffsets(const Pose& own) override;

 private:
  Vector3 translationOffset_;
};

/// Follows the sources' world rotation about z, averaged along the shortest arcs; the position
/// and any tilt out of the plane are left alone.
class RotationConstraint : public Constraint {
 public:
  /// Degrees about z added to the averaged source angle.
  [[nodiscard]] float RotationOffset() const { return rotationOffset_; }
  void SetRotationOffset(float degrees) { rotationOffset_ = degrees; }

  void Serialize(FieldVisitor& v) override;

 protected:
  [[nodiscard]] bool DrivesPosition() const override { return false; }
  [[nodiscard]] bool DrivesRotation() const override { return true; }
  [[nodiscard]] bool Evaluate(const Pose& own, Pose& constrained) const override;
  void CaptureOffsets(const Pose& own) override;

 private:
  /// The averaged source angle in degrees; false without live weighted sources.
  [[nodiscard]] bool BlendedAngle(float& degrees) const;

  float rotationOffset_ = 0;
};

}  // namespace Engine
