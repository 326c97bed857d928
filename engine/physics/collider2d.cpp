/*
 * Keeps the collider settings and hands the Box2D work to PhysicsWorld2D. Enabling registers the
 * collider, which gives it a state_; the world then calls back into DescribeShapes and turns the
 * described shapes into fixtures, applying the transform's scale itself. Setters store the new
 * value and go through Rebuild, so the fixtures are replaced rather than edited. Touch and point
 * queries read the live fixtures through state_, which is null while the collider is not
 * registered.
 */
#include "engine/physics/collider2d.h"

#include <algorithm>
#include <cmath>

#include "engine/core/field_visitor.h"
#include "engine/physics/internal/physics_world.h"
#include "engine/physics/rigidbody2d.h"

namespace Engine {

using internal::PhysicsWorld2D;
using internal::ShapeDesc;

// ---------------------------------------------------------------- Collider2D

Collider2D::Collider2D() = default;

Collider2D::Collider2D(bool isTrigger, Vector2 offset) : isTrigger_(isTrigger), offset_(offset) {}

// state_ is left null: the world's state names one owner and its fixtures point back to it, so two
// colliders cannot share it.
Collider2D::Collider2D(const Collider2D& other)
    : Component(other), isTrigger_(other.isTrigger_), offset_(other.offset_) {}

Collider2D::~Collider2D() {
  // Only when the component goes without being disabled first (never in a scene).
  if (state_ != nullptr) {
    // Passing false sends no exit messages, since by now the derived part of this object is
    // already destroyed.
    if (PhysicsWorld2D* world = PhysicsWorld2D::Instance()) world->RemoveCollider(this, false);
  }
}

void Collider2D::OnEnable() { PhysicsWorld2D::Get().AddCollider(this); }

void Collider2D::OnDisable() {
  if (PhysicsWorld2D* world = PhysicsWorld2D::Instance()) world->RemoveCollider(this, true);
  state_.reset();
}

void Collider2D::Rebuild() {
  PhysicsWorld2D* world = PhysicsWorld2D::Instance();
  // Without a state there are no fixtures to replace; the stored setting is picked up when
  // AddCollider builds the shapes.
  if (world != nullptr && state_ != nullptr) world->Rebuild(*state_);
}

void Collider2D::SetIsTrigger(bool trigger) {
  // An unchanged value returns early because a rebuild destroys the fixtures and their contacts.
  if (trigger == isTrigger_) return;
  isTrigger_ = trigger;
  Rebuild();
}

void Collider2D::SetOffset(Vector2 offset) {
  offset_ = offset;
  Rebuild();
}

Rigidbody2D* Collider2D::AttachedRigidbody() const {
  // A collider with no rigid body above it is attached to its own static body, which has no
  // rigidbody, so that case gives nullptr too.
  return state_ != nullptr && state_->attached != nullptr ? state_->attached->rigidbody : nullptr;
}

bool Collider2D::IsTouching(const Collider2D* other) const {
  if (other == nullptr || other->state_ == nullptr) return false;
  bool touching = false;
  PhysicsWorld2D::ForEachTouching(state_.get(),
                                  [&](const Collider2D* c) { touching = touching || c == other; });
  return touching;
}

int32_t Collider2D::GetContacts(std::vector<Collider2D*>& results) const {
  results.clear();
  PhysicsWorld2D::ForEachTouching(state_.get(), [&](Collider2D* c) {
    // One collider can own several fixtures, as a capsule does, so the same neighbour may turn up
    // more than once.
    if (std::find(results.begin(), results.end(), c) == results.end()) results.push_back(c);
  });
  return static_cast<int32_t>(results.size());
}

bool Collider2D::OverlapPoint(Vector2 point) const {
  if (state_ == nullptr) return false;
  for (const b2Fixture* f : state_->fixtures) {
    // A body that is not simulated keeps its fixtures, and TestPoint looks only at geometry, so
    // the enabled check is what excludes it.
    if (f->GetBody()->IsEnabled() && f->TestPoint({point.x, point.y})) return true;
  }
  return false;
}

void Collider2D::Serialize(FieldVisitor& v) {
  // Fields are visited directly, not through the setters, so nothing here rebuilds existing
  // fixtures.
  Field(v, "isTrigger", isTrigger_);
  Field(v, "offset", offset_);
}

// ---------------------------------------------------------------- shapes

BoxCollider2D::BoxCollider2D(const BoxCollider2DSettings& settings)
    : Collider2D(settings.isTrigger, settings.offset), size_(settings.size) {}

void BoxCollider2D::SetSize(Vector2 size) {
  size_ = size;
  Rebuild();
}

void BoxCollider2D::Serialize(FieldVisitor& v) {
  Collider2D::Serialize(v);
  Field(v, "size", size_);
}

void BoxCollider2D::DescribeShapes(std::vector<ShapeDesc>& shapes) const {
  // Box2D takes half extents: size {2, 1} becomes {1, 0.5}. CreateFixtures scales these and raises
  // anything below kMinExtent.
  shapes.push_back({ShapeDesc::Kind::Box, Offset(), {size_.x * 0.5f, size_.y * 0.5f}, 0});
}

CircleCollider2D::CircleCollider2D(const CircleCollider2DSettings& settings)
    : Collider2D(settings.isTrigger, settings.offset), radius_(settings.radius) {}

void CircleCollider2D::SetRadius(float radius) {
  radius_ = radius;
  Rebuild();
}

void CircleCollider2D::Serialize(FieldVisitor& v) {
  Collider2D::Serialize(v);
  Field(v, "radius", radius_);
}

void CircleCollider2D::DescribeShapes(std::vector<ShapeDesc>& shapes) const {
  // The radius is later multiplied by the larger of the x and y scales, so 0.5 under scale (2, 1)
  // becomes a circle of radius 1, not an ellipse.
  shapes.push_back({ShapeDesc::Kind::Circle, Offset(), {}, radius_});
}

CapsuleCollider2D::CapsuleCollider2D(const CapsuleCollider2DSettings& settings)
    : Collider2D(settings.isTrigger, settings.offset),
      size_(settings.size),
      direction_(settings.direction) {}

void CapsuleCollider2D::SetSize(Vector2 size) {
  size_ = size;
  Rebuild();
}

void CapsuleCollider2D::SetDirection(CapsuleDirection2D direction) {
  direction_ = direction;
  Rebuild();
}

void CapsuleCollider2D::Serialize(FieldVisitor& v) {
  Collider2D::Serialize(v);
  Field(v, "size", size_);
  Field(v, "direction", direction_);
}

void CapsuleCollider2D::DescribeShapes(std::vector<ShapeDesc>& shapes) const {
  // Box2D has no capsule: a box between two circles makes one.
  const bool vertical = direction_ == CapsuleDirection2D::Vertical;
  const float width = std::fabs(vertical ? size_.x : size_.y);
  const float length = std::fabs(vertical ? size_.y : size_.x);
  const float radius = width * 0.5f;
  const float reach = std::max(0.0f, length - width) * 0.5f;  // centre to each circle's centre
  const Vector2 axis = vertical ? Vector2{0, 1} : Vector2{1, 0};
  // A length no greater than the width leaves no straight part: vertical {2, 1} gives reach 0 and
  // a single circle of radius 1, taller than the requested height.
  if (reach <= 0) {
    shapes.push_back({ShapeDesc::Kind::Circle, Offset(), {}, radius});
    return;
  }
  // For vertical {0.5, 1}, radius and reach are both 0.25: the box spans y -0.25 to 0.25 and the
  // circles carry the ends to -0.5 and 0.5.
  const Vector2 half = vertical ? Vector2{radius, reach} : Vector2{reach, radius};
  shapes.push_back({ShapeDesc::Kind::Box, Offset(), half, 0});
  shapes.push_back({ShapeDesc::Kind::Circle, Offset() + axis * reach, {}, radius});
  shapes.push_back({ShapeDesc::Kind::Circle, Offset() - axis * reach, {}, radius});
}

}  // namespace Engine
