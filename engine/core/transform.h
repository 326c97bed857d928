#pragma once
/// Placement of a scene object: local position, rotation and scale under its parent.

#include <string_view>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace Engine {

class Transform : public Component {
 public:
  [[nodiscard]] Vector3 LocalPosition() const { return localPosition_; }
  void SetLocalPosition(Vector3 position);
  [[nodiscard]] Quaternion LocalRotation() const { return localRotation_; }
  void SetLocalRotation(Quaternion rotation);
  [[nodiscard]] Vector3 LocalScale() const { return localScale_; }
  void SetLocalScale(Vector3 scale);
  [[nodiscard]] Vector3 LocalEulerAngles() const { return localRotation_.EulerAngles(); }
  void SetLocalEulerAngles(Vector3 degrees) { SetLocalRotation(Quaternion::Euler(degrees)); }

  [[nodiscard]] Vector3 Position() const;
  void SetPosition(Vector3 position);
  [[nodiscard]] Quaternion Rotation() const;
  void SetRotation(Quaternion rotation);
  [[nodiscard]] Vector3 EulerAngles() const { return Rotation().EulerAngles(); }
  /// World scale, ignoring any skew that rotated parents introduce.
  [[nodiscard]] Vector3 LossyScale() const;
  void SetPositionAndRotation(Vector3 position, Quaternion rotation);

  [[nodiscard]] const Matrix4x4& LocalToWorldMatrix() const;
  [[nodiscard]] Matrix4x4 WorldToLocalMatrix() const {
    return LocalToWorldMatrix().InverseAffine();
  }
  [[nodiscard]] Vector3 TransformPoint(Vector3 p) const {
    return LocalToWorldMatrix().MultiplyPoint(p);
  }
  [[nodiscard]] Vector3 InverseTransformPoint(Vector3 p) const {
    return WorldToLocalMatrix().MultiplyPoint(p);
  }

  [[nodiscard]] Transform* Parent() const;
  /// Moves under `parent` (nullptr: a root of its scene) as its last child. With
  /// `worldPositionStays`, the world placement is kept; otherwise the local one.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  [[nodiscard]] Transform* Root() const;
  [[nodiscard]] int ChildCount() const;
  /// Child by order; throws std::out_of_range.
  [[nodiscard]] Transform* GetChild(int index) const;
  /// A direct child with this name, or nullptr.
  [[nodiscard]] Transform* Find(std::string_view name) const;
  [[nodiscard]] int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling();
  /// Whether `ancestor` is this transform or one of its ancestors.
  [[nodiscard]] bool IsChildOf(const Transform* ancestor) const;

  void Serialize(FieldVisitor& visitor) override;

  /// Whether this transform is laid out in its parent's rectangle (a UI element's); layout
  /// code walks the tree every frame and tells them apart by this, without a type check.
  [[nodiscard]] bool LaidOutInRect() const { return laidOutInRect_; }

 protected:
  /// The world placement of this transform and its subtree must be computed again.
  void MarkDirty();
  bool laidOutInRect_ = false;

 private:
  friend class internal::Lifecycle;
  friend class SceneObject;

  Vector3 localPosition_;
  Quaternion localRotation_;
  Vector3 localScale_ = Vector3::One();
  mutable Matrix4x4 world_;
  mutable bool dirty_ = true;
};

}  // namespace Engine
