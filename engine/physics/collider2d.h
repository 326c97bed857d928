#pragma once
/// 2D colliders: the shapes of a rigid body, or static shapes of their own when no rigid body
/// sits on their object or above it. The layer comes from the scene object; the collision
/// matrix of `Physics2D` decides which layers meet.
///
/// A trigger stops nothing: when it starts and stops overlapping another collider, every
/// enabled component on both scene objects gets `OnTriggerEnter2D(other)` and later
/// `OnTriggerExit2D(other)`, after the physics step. Disabling or destroying a collider while
/// it overlaps sends the exits at once. Box2D only brings together pairs where at least one
/// body is dynamic: a kinematic body meets dynamic ones, never static ones.
///
///   auto* zone = goal->AddComponent<BoxCollider2D>(BoxCollider2DSettings{
///       .size = {2, 1}, .isTrigger = true});
///
/// Shapes are built when the collider is enabled, from its pose relative to its body and the
/// transform's scale; a collider moved under another body takes effect when re-enabled.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace Engine {

class Rigidbody2D;

namespace internal {
class PhysicsWorld2D;
struct ColliderState;
struct ShapeDesc;
}  // namespace internal

class Collider2D : public Component {
 public:
  ~Collider2D() override;

  [[nodiscard]] bool IsTrigger() const { return isTrigger_; }
  void SetIsTrigger(bool trigger);
  /// Centre of the shape in the object's space, before its scale.
  [[nodiscard]] Vector2 Offset() const { return offset_; }
  void SetOffset(Vector2 offset);

  /// The rigid body this collider moves with, or nullptr when its body is static and its own.
  [[nodiscard]] Rigidbody2D* AttachedRigidbody() const;
  /// Whether the two colliders touched (or overlapped, for triggers) after the last step.
  [[nodiscard]] bool IsTouching(const Collider2D* other) const;
  /// Replaces `results` with the colliders this one touched after the last step; returns
  /// their number.
  int32_t GetContacts(std::vector<Collider2D*>& results) const;
  /// Whether the world point lies inside the shape.
  [[nodiscard]] bool OverlapPoint(Vector2 point) const;

  void Serialize(FieldVisitor& visitor) override;
  void OnEnable() override;
  void OnDisable() override;

 protected:
  Collider2D();
  Collider2D(bool isTrigger, Vector2 offset);
  /// Copies the settings; the copy makes its own shapes when it is enabled.
  Collider2D(const Collider2D& other);
  /// Builds the shapes again after a setting changed.
  void Rebuild();

 private:
  friend class internal::PhysicsWorld2D;
  /// The shapes in the collider's space, offset included.
  virtual void DescribeShapes(std::vector<internal::ShapeDesc>& shapes) const = 0;

  bool isTrigger_ = false;
  Vector2 offset_;
  std::unique_ptr<internal::ColliderState> state_;
};

struct BoxCollider2DSettings {
  Vector2 size{1, 1};
  Vector2 offset{};
  bool isTrigger = false;
};

class BoxCollider2D : public Collider2D {
 public:
  BoxCollider2D() = default;
  explicit BoxCollider2D(const BoxCollider2DSettings& settings);
  BoxCollider2D(const BoxCollider2D& other) = default;

  [[nodiscard]] Vector2 Size() const { return size_; }
  void SetSize(Vector2 size);

  void Serialize(FieldVisitor& visitor) override;

 private:
  void DescribeShapes(std::vector<internal::ShapeDesc>& shapes) const override;

  Vector2 size_{1, 1};
};

struct CircleCollider2DSettings {
  float radius = 0.5f;
  Vector2 offset{};
  bool isTrigger = false;
};

class CircleCollider2D : public Collider2D {
 public:
  CircleCollider2D() = default;
  explicit CircleCollider2D(const CircleCollider2DSettings& settings);
  CircleCollider2D(const CircleCollider2D& other) = default;

  [[nodiscard]] float Radius() const { return radius_; }
  void SetRadius(float radius);

  void Serialize(FieldVisitor& visitor) override;

 private:
  void DescribeShapes(std::vector<internal::ShapeDesc>& shapes) const override;

  float radius_ = 0.5f;
};

enum class CapsuleDirection2D : int32_t { Vertical = 0, Horizontal = 1 };

struct CapsuleCollider2DSettings {
  /// Width and height of the whole capsule, rounded ends included.
  Vector2 size{0.5f, 1};
  CapsuleDirection2D direction = CapsuleDirection2D::Vertical;
  Vector2 offset{};
  bool isTrigger = false;
};

/// A box with round ends along `direction`; as short as it is wide, it is a circle.
class CapsuleCollider2D : public Collider2D {
 public:
  CapsuleCollider2D() = default;
  explicit CapsuleCollider2D(const CapsuleCollider2DSettings& settings);
  CapsuleCollider2D(const CapsuleCollider2D& other) = default;

  [[nodiscard]] Vector2 Size() const { return size_; }
  void SetSize(Vector2 size);
  [[nodiscard]] CapsuleDirection2D Direction() const { return direction_; }
  void SetDirection(CapsuleDirection2D direction);

  void Serialize(FieldVisitor& visitor) override;

 private:
  void DescribeShapes(std::vector<internal::ShapeDesc>& shapes) const override;

  Vector2 size_{0.5f, 1};
  CapsuleDirection2D direction_ = CapsuleDirection2D::Vertical;
};

}  // namespace Engine
