/*
 * Forwards the static physics calls to the one shared world. Queries and getters go through
 * `Instance()`, which can be null, and then give a neutral answer: no hit, no collider, a count of
 * zero, or default gravity. Setters go through `Get()`, whose reference leaves no null case to
 * handle here.
 */
#include "engine/physics/physics2d.h"

#include "engine/physics/internal/physics_world.h"

namespace Engine {

using internal::PhysicsWorld2D;

RaycastHit2D Physics2D::Linecast(Vector2 from, Vector2 to, LayerMask mask, bool hitTriggers) {
  const PhysicsWorld2D* world = PhysicsWorld2D::Instance();
  return world != nullptr ? world->Linecast(from, to, mask, hitTriggers) : RaycastHit2D{};
}

Collider2D* Physics2D::OverlapPoint(Vector2 point, LayerMask mask, bool hitTriggers) {
  const PhysicsWorld2D* world = PhysicsWorld2D::Instance();
  if (world == nullptr) return nullptr;
  b2CircleShape probe;  // radius 0: a point, tested exactly against each shape
  probe.m_radius = 0;
  // The point travels in the transform; the probe's own centre stays at the origin, so the
  // position is not added twice.
  return world->Overlap(probe, b2Transform(b2Vec2(point.x, point.y), b2Rot(0)), mask, hitTriggers);
}

Collider2D* Physics2D::OverlapCircle(Vector2 center, float radius, LayerMask mask,
                                     bool hitTriggers) {
  // A zero or negative radius becomes a point test, so Box2D is not given a negative radius.
  if (radius <= 0) return OverlapPoint(center, mask, hitTriggers);
  const PhysicsWorld2D* world = PhysicsWorld2D::Instance();
  if (world == nullptr) return nullptr;
  b2CircleShape circle;
  circle.m_radius = radius;
  return world->Overlap(circle, b2Transform(b2Vec2(center.x, center.y), b2Rot(0)), mask,
                        hitTriggers);
}

Vector2 Physics2D::Gravity() {
  const PhysicsWorld2D* world = PhysicsWorld2D::Instance();
  return world != nullptr ? world->Gravity() : Vector2{0, -9.81f};
}

void Physics2D::SetGravity(Vector2 gravity) { PhysicsWorld2D::Get().SetGravity(gravity); }

void Physics2D::IgnoreLayerCollision(int32_t layerA, int32_t layerB, bool ignore) {
  PhysicsWorld2D::Get().IgnoreLayerCollision(layerA, layerB, ignore);
}

bool Physics2D::GetIgnoreLayerCollision(int32_t layerA, int32_t layerB) {
  const PhysicsWorld2D* world = PhysicsWorld2D::Instance();
  // The world stores the opposite sense, hence the negation. Without a world the answer is false:
  // no pair is ignored.
  return world != nullptr && !world->LayersCollide(layerA, layerB);
}

int32_t Physics2D::BodyCount() {
  const PhysicsWorld2D* world = PhysicsWorld2D::Instance();
  return world != nullptr ? world->BodyCount() : 0;
}

int32_t Physics2D::JointCount() {
  const PhysicsWorld2D* world = PhysicsWorld2D::Instance();
  return world != nullptr ? world->JointCount() : 0;
}

}  // namespace Engine
