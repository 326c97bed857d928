/*
 * Keeps the settings of a joint and passes changes on to the physics world, which makes and
 * destroys the Box2D joint. Enabling registers the component with the world and disabling takes it
 * out again. In between, most setters store their value and then call Rebuild, so a change takes
 * effect by replacing the Box2D joint. While the component is disabled the values are just kept
 * for the next enable.
 */
#include "engine/physics/joint2d.h"

#include "engine/core/field_visitor.h"
#include "engine/physics/internal/physics_world.h"
#include "engine/physics/rigidbody2d.h"

namespace Engine {

using internal::PhysicsWorld2D;

// ---------------------------------------------------------------- Joint2D

Joint2D::Joint2D() = default;

Joint2D::Joint2D(Rigidbody2D* connectedBody, Vector2 anchor, Vector2 connectedAnchor,
                 bool autoConfigure, bool enableCollision)
    : connectedBody_(connectedBody),
      anchor_(anchor),
      connectedAnchor_(connectedAnchor),
      autoConfigure_(autoConfigure),
      enableCollision_(enableCollision) {}

// state_ is left out, so the copy starts unregistered. The rest angle and configured_ do come
// along, so the copy's joint keeps the original's rest pose.
Joint2D::Joint2D(const Joint2D& other)
    : Component(other),
      connectedBody_(other.connectedBody_),
      anchor_(other.anchor_),
      connectedAnchor_(other.connectedAnchor_),
      autoConfigure_(other.autoConfigure_),
      enableCollision_(other.enableCollision_),
      configured_(other.configured_),
      referenceAngle_(other.referenceAngle_) {}

Joint2D::~Joint2D() {
  if (state_ != nullptr) {
    // Instance rather than Get, so that teardown after the world is gone doesn't create a new one.
    if (PhysicsWorld2D* world = PhysicsWorld2D::Instance()) world->RemoveJoint(this);
  }
}

void Joint2D::OnEnable() { PhysicsWorld2D::Get().AddJoint(this); }

void Joint2D::OnDisable() {
  if (PhysicsWorld2D* world = PhysicsWorld2D::Instance()) world->RemoveJoint(this);
  // Only after RemoveJoint, because the world keeps raw JointState pointers.
  state_.reset();
}

void Joint2D::Rebuild() {
  PhysicsWorld2D* world = PhysicsWorld2D::Instance();
  if (world != nullptr && state_ != nullptr) world->RebuildJoint(*state_);
}

Rigidbody2D* Joint2D::ConnectedBody() const { return connectedBody_.Get(); }

void Joint2D::SetConnectedBody(Rigidbody2D* body) {
  connectedBody_ = body;
  // The old connected anchor and rest angle were relative to the previous body, so the next joint
  // has to work them out again.
  configured_ = false;
  Rebuild();
}

void Joint2D::SetAnchor(Vector2 anchor) {
  anchor_ = anchor;
  if (autoConfigure_) configured_ = false;
  Rebuild();
}

void Joint2D::SetConnectedAnchor(Vector2 anchor) {
  connectedAnchor_ = anchor;
  // configured_ stays as it is, so moving the connected anchor by hand doesn't reset a rest angle
  // already taken.
  autoConfigure_ = false;
  Rebuild();
}

void Joint2D::SetAutoConfigureConnectedAnchor(bool autoConfigure) {
  autoConfigure_ = autoConfigure;
  // Switching off needs no rebuild: the connected anchor already worked out stays in use.
  if (autoConfigure) {
    configured_ = false;
    Rebuild();
  }
}

void Joint2D::SetEnableCollision(bool enable) {
  enableCollision_ = enable;
  Rebuild();
}

// An enabled joint can have a state but no Box2D joint, as when one of its bodies is missing.
bool Joint2D::IsConnected() const { return state_ != nullptr && state_->joint != nullptr; }

void Joint2D::Serialize(FieldVisitor& v) {
  Field(v, "connectedBody", connectedBody_);
  Field(v, "anchor", anchor_);
  Field(v, "connectedAnchor", connectedAnchor_);
  Field(v, "autoConfigureConnectedAnchor", autoConfigure_);
  Field(v, "enableCollision", enableCollision_);
}

// ---------------------------------------------------------------- HingeJoint2D

void JointAngleLimits2D::Serialize(FieldVisitor& v) {
  Field(v, "min", min);
  Field(v, "max", max);
}

HingeJoint2D::HingeJoint2D(const HingeJoint2DSettings& settings)
    : Joint2D(settings.connectedBody, settings.anchor, settings.connectedAnchor,
              settings.autoConfigureConnectedAnchor, settings.enableCollision),
      useLimits_(settings.useLimits),
      limits_(settings.limits) {}

void HingeJoint2D::SetUseLimits(bool useLimits) {
  useLimits_ = useLimits;
  Rebuild();
}

void HingeJoint2D::SetLimits(JointAngleLimits2D limits) {
  limits_ = limits;
  Rebuild();
}

float HingeJoint2D::JointAngle() const { return PhysicsWorld2D::HingeAngle(State()); }

void HingeJoint2D::Serialize(FieldVisitor& v) {
  Joint2D::Serialize(v);
  Field(v, "useLimits", useLimits_);
  Field(v, "limits", limits_);
}

// ---------------------------------------------------------------- FixedJoint2D

FixedJoint2D::FixedJoint2D(const FixedJoint2DSettings& settings)
    : Joint2D(settings.connectedBody, settings.anchor, settings.connectedAnchor,
              settings.autoConfigureConnectedAnchor, settings.enableCollision) {}

}  // namespace Engine
