#pragma once
/// Joints between two rigid bodies, for ragdolls and hinged props. A joint sits on an object
/// with a `Rigidbody2D` and holds it to `connectedBody`, or to a point of the world when there
/// is none. It exists while it is enabled and both bodies exist, is created as soon as they do,
/// and goes before either body does. A joint whose connected body was destroyed holds nothing.
///
///   auto* elbow = forearm->AddComponent<HingeJoint2D>(HingeJoint2DSettings{
///       .connectedBody = upperArm, .anchor = {0, 0.5f}, .useLimits = true,
///       .limits = {-120, 0}});
///
/// Anchors are in the space of each body (position and rotation, no scale). With
/// `autoConfigureConnectedAnchor`, the connected anchor is placed where the anchor is when the
/// joint is first made, so the joint keeps the bodies as they were then.

#include <cstdint>
#include <memory>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace Engine {

class Rigidbody2D;

namespace internal {
class PhysicsWorld2D;
struct JointState;
}  // namespace internal

class Joint2D : public Component {
 public:
  ~Joint2D() override;

  [[nodiscard]] Rigidbody2D* ConnectedBody() const;
  /// nullptr ties the body to the world.
  void SetConnectedBody(Rigidbody2D* body);
  /// In this body's space.
  [[nodiscard]] Vector2 Anchor() const { return anchor_; }
  void SetAnchor(Vector2 anchor);
  /// In the connected body's space, or in the world without one.
  [[nodiscard]] Vector2 ConnectedAnchor() const { return connectedAnchor_; }
  /// Also switches `autoConfigureConnectedAnchor` off.
  void SetConnectedAnchor(Vector2 anchor);
  [[nodiscard]] bool AutoConfigureConnectedAnchor() const { return autoConfigure_; }
  void SetAutoConfigureConnectedAnchor(bool autoConfigure);
  /// Whether the two joined bodies still collide with each other.
  [[nodiscard]] bool EnableCollision() const { return enableCollision_; }
  void SetEnableCollision(bool enable);

  /// Whether the Box2D joint exists now.
  [[nodiscard]] bool IsConnected() const;

  void Serialize(FieldVisitor& visitor) override;
  void OnEnable() override;
  void OnDisable() override;

 protected:
  Joint2D();
  Joint2D(Rigidbody2D* connectedBody, Vector2 anchor, Vector2 connectedAnchor, bool autoConfigure,
          bool enableCollision);
  /// Copies the settings; the copy makes its own joint when it is enabled.
  Joint2D(const Joint2D& other);
  /// Makes the joint again after a setting changed.
  void Rebuild();
  /// The physics side of the joint while it is enabled, or nullptr.
  [[nodiscard]] const internal::JointState* State() const { return state_.get(); }

 private:
  friend class internal::PhysicsWorld2D;

  Ref<Rigidbody2D> connectedBody_;
  Vector2 anchor_;
  Vector2 connectedAnchor_;
  bool autoConfigure_ = true;
  bool enableCollision_ = false;
  /// The first joint fixed the connected anchor and the rest angle; later ones reuse them.
  bool configured_ = false;
  float referenceAngle_ = 0;
  std::unique_ptr<internal::JointState> state_;
};

/// Degrees of this body's rotation relative to the connected body, from its rest angle.
struct JointAngleLimits2D {
  float min = 0;
  float max = 0;
  void Serialize(FieldVisitor& v);
};

struct HingeJoint2DSettings {
  Rigidbody2D* connectedBody = nullptr;
  Vector2 anchor{};
  Vector2 connectedAnchor{};
  bool autoConfigureConnectedAnchor = true;
  bool enableCollision = false;
  bool useLimits = false;
  JointAngleLimits2D limits{};
};

/// Lets the bodies turn about a shared point, optionally within angle limits.
class HingeJoint2D : public Joint2D {
 public:
  HingeJoint2D() = default;
  explicit HingeJoint2D(const HingeJoint2DSettings& settings);
  HingeJoint2D(const HingeJoint2D& other) = default;

  [[nodiscard]] bool UseLimits() const { return useLimits_; }
  void SetUseLimits(bool useLimits);
  [[nodiscard]] JointAngleLimits2D Limits() const { return limits_; }
  void SetLimits(JointAngleLimits2D limits);
  /// This body's rotation relative to the connected body, from the rest angle, in degrees.
  [[nodiscard]] float JointAngle() const;

  void Serialize(FieldVisitor& visitor) override;

 private:
  bool useLimits_ = false;
  JointAngleLimits2D limits_;
};

struct FixedJoint2DSettings {
  Rigidbody2D* connectedBody = nullptr;
  Vector2 anchor{};
  Vector2 connectedAnchor{};
  bool autoConfigureConnectedAnchor = true;
  bool enableCollision = false;
};

/// Holds the bodies rigidly together, as they were when the joint was first made.
class FixedJoint2D : public Joint2D {
 public:
  FixedJoint2D() = default;
  explicit FixedJoint2D(const FixedJoint2DSettings& settings);
  FixedJoint2D(const FixedJoint2D& other) = default;
};

}  // namespace Engine
