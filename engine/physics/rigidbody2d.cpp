/*
 * Holds a body's configuration in `settings_` and reaches the live Box2D body through `state_`,
 * which the world manages between `OnEnable()` and `OnDisable()`. Most setters store the value
 * first and then pass it on if there is a body, so a setting made while disabled waits for the
 * next one. Velocities differ: once a body exists they are read from and written to it alone, and
 * `settings_` keeps the starting values.
 */
#include "engine/physics/rigidbody2d.h"

#include <algorithm>

#include "engine/core/field_visitor.h"
#include "engine/core/transform.h"
#include "engine/physics/internal/physics_world.h"

namespace Engine {

using internal::PhysicsWorld2D;

Rigidbody2D::Rigidbody2D() = default;

Rigidbody2D::Rigidbody2D(const Rigidbody2DSettings& settings) : settings_(settings) {}

// `state_` stays null, so two components never own the same Box2D body. The velocities copied are
// the stored ones, not those of the other's live body.
Rigidbody2D::Rigidbody2D(const Rigidbody2D& other) : Component(other), settings_(other.settings_) {}

Rigidbody2D::~Rigidbody2D() {
  // Only when the component goes without being disabled first (never in a scene).
  if (state_ != nullptr) {
    if (PhysicsWorld2D* world = PhysicsWorld2D::Instance()) world->RemoveBody(this, false);
  }
}

void Rigidbody2D::OnEnable() { PhysicsWorld2D::Get().AddBody(this); }

void Rigidbody2D::OnDisable() {
  if (PhysicsWorld2D* world = PhysicsWorld2D::Instance()) world->RemoveBody(this, true);
  // Comes after `RemoveBody()`, which is called while the state is still there. It also runs when
  // the world has already gone.
  state_.reset();
}

void Rigidbody2D::SetBodyType(RigidbodyType2D type) {
  if (type == settings_.bodyType) return;
  settings_.bodyType = type;
  PhysicsWorld2D* world = PhysicsWorld2D::Instance();
  if (world != nullptr && state_ != nullptr) world->ChangeType(*state_, type);
}

void Rigidbody2D::SetIsKinematic(bool kinematic) {
  SetBodyType(kinematic ? RigidbodyType2D::Kinematic : RigidbodyType2D::Dynamic);
}

void Rigidbody2D::SetMass(float mass) {
  settings_.mass = mass;
  PhysicsWorld2D* world = PhysicsWorld2D::Instance();
  if (world != nullptr && state_ != nullptr) world->ApplyMass(*state_);
}

void Rigidbody2D::SetGravityScale(float scale) {
  settings_.gravityScale = scale;
  if (state_ != nullptr && state_->body != nullptr) {
    state_->body->SetGravityScale(scale);
    // Box2D does not integrate sleeping bodies, so a resting one would ignore the new scale until
    // something touched it.
    state_->body->SetAwake(true);
  }
}

void Rigidbody2D::SetLinearDrag(float drag) {
  settings_.linearDrag = drag;
  // Only the body sees the clamped value. After a drag of -1 the getter returns -1 while the body
  // is damped by 0.
  if (state_ != nullptr && state_->body != nullptr)
    state_->body->SetLinearDamping(std::max(0.0f, drag));
}

void Rigidbody2D::SetAngularDrag(float drag) {
  settings_.angularDrag = drag;
  if (state_ != nullptr && state_->body != nullptr)
    state_->body->SetAngularDamping(std::max(0.0f, drag));
}

void Rigidbody2D::SetFreezeRotation(bool freeze) {
  settings_.freezeRotation = freeze;
  if (state_ == nullptr || state_->body == nullptr) return;
  state_->body->SetFixedRotation(freeze);  // resets the mass: give it ours back
  if (PhysicsWorld2D* world = PhysicsWorld2D::Instance()) world->ApplyMass(*state_);
}

void Rigidbody2D::SetSimulated(bool simulated) {
  if (simulated == settings_.simulated) return;
  settings_.simulated = simulated;
  if (state_ == nullptr || state_->body == nullptr) return;
  if (simulated) {
    // The pose is taken before enabling, because Box2D enters the fixtures into its broad phase at
    // the body's current position when it is enabled.
    if (PhysicsWorld2D* world = PhysicsWorld2D::Instance()) world->TakePose(*state_);
  }
  // Switching off keeps the body and only disables it, so the other setters still reach it
  // although `HasBody()` is false.
  state_->body->SetEnabled(simulated);
}

Vector2 Rigidbody2D::LinearVelocity() const {
  if (state_ == nullptr || state_->body == nullptr) return settings_.linearVelocity;
  const b2Vec2& v = state_->body->GetLinearVelocity();
  return {v.x, v.y};
}

void Rigidbody2D::SetLinearVelocity(Vector2 velocity) {
  if (state_ == nullptr || state_->body == nullptr) {
    settings_.linearVelocity = velocity;
    return;
  }
  state_->body->SetLinearVelocity({velocity.x, velocity.y});
}

float Rigidbody2D::AngularVelocity() const {
  if (state_ == nullptr || state_->body == nullptr) return settings_.angularVelocity;
  // Box2D works in radians: about 3.1416 per second reads as 180 here, and `SetAngularVelocity()`
  // converts the other way.
  return state_->body->GetAngularVelocity() * Mathf::kRad2Deg;
}

void Rigidbody2D::SetAngularVelocity(float degreesPerSecond) {
  if (state_ == nullptr || state_->body == nullptr) {
    settings_.angularVelocity = degreesPerSecond;
    return;
  }
  state_->body->SetAngularVelocity(degreesPerSecond * Mathf::kDeg2Rad);
}

void Rigidbody2D::AddForce(Vector2 force, ForceMode2D mode) {
  // Without a body the push is dropped, not stored for later.
  if (state_ == nullptr || state_->body == nullptr) return;
  // Both calls wake the body. With a mass of 20 and a step of 0.02 s, a force of 100 adds 100 / 20
  // * 0.02 = 0.1 units per second, while an impulse of 100 adds 5.
  if (mode == ForceMode2D::Impulse)
    state_->body->ApplyLinearImpulseToCenter({force.x, force.y}, true);
  else
    state_->body->ApplyForceToCenter({force.x, force.y}, true);
}

Vector2 Rigidbody2D::Position() const {
  if (state_ == nullptr || state_->body == nullptr) {
    const Transform* t = GetTransform();
    return t != nullptr ? t->Position().XY() : Vector2{};
  }
  const b2Vec2& p = state_->body->GetPosition();
  return {p.x, p.y};
}

float Rigidbody2D::Rotation() const {
  if (state_ == nullptr || state_->body == nullptr) {
    const Transform* t = GetTransform();
    return t != nullptr ? t->Rotation().EulerAngles().z : 0.0f;
  }
  return state_->body->GetAngle() * Mathf::kRad2Deg;
}

bool Rigidbody2D::HasBody() const {
  return state_ != nullptr && state_->body != nullptr && state_->body->IsEnabled();
}

// `HasBody()` has to come first, since the second half dereferences `state_`.
bool Rigidbody2D::IsAwake() const { return HasBody() && state_->body->IsAwake(); }

// Visits `settings_` and not the body, so the velocities written are the stored ones. The names
// serve as keys in the JSON form: after a rename, the old key is ignored on reading and the field
// keeps its value.
void Rigidbody2D::Serialize(FieldVisitor& v) {
  Field(v, "bodyType", settings_.bodyType);
  Field(v, "mass", settings_.mass);
  Field(v, "gravityScale", settings_.gravityScale);
  Field(v, "linearDrag", settings_.linearDrag);
  Field(v, "angularDrag", settings_.angularDrag);
  Field(v, "freezeRotation", settings_.freezeRotation);
  Field(v, "simulated", settings_.simulated);
  Field(v, "linearVelocity", settings_.linearVelocity);
  Field(v, "angularVelocity", settings_.angularVelocity);
}

}  // namespace Engine
