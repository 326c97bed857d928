#include "engine/physics/internal/physics_world.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include "engine/core/guarded_call.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/joint2d.h"
#include "engine/physics/rigidbody2d.h"

namespace Engine::internal {
namespace {

constexpr int32_t kVelocityIterations = 8;
constexpr int32_t kPositionIterations = 3;
constexpr float kFriction = 0.4f;
/// Shapes never shrink below this, so a zero scale still makes a valid Box2D shape.
constexpr float kMinExtent = 0.001f;

b2Vec2 ToB2(Vector2 v) { return {v.x, v.y}; }
Vector2 FromB2(const b2Vec2& v) { return {v.x, v.y}; }

b2BodyType ToB2(RigidbodyType2D type) {
  switch (type) {
    case RigidbodyType2D::Kinematic:
      return b2_kinematicBody;
    case RigidbodyType2D::Static:
      return b2_staticBody;
    case RigidbodyType2D::Dynamic:
      break;
  }
  return b2_dynamicBody;
}

/// Into (-180, 180].
float WrapDegrees(float degrees) {
  degrees = std::fmod(degrees, 360.0f);
  if (degrees > 180.0f) degrees -= 360.0f;
  if (degrees <= -180.0f) degrees += 360.0f;
  return degrees;
}

/// The radian angle for `degrees` closest to `current`: bodies keep turning past a full turn,
/// and a joint between two of them must not see a jump of 360 degrees.
float NearestAngle(float current, float degrees) {
  return current + WrapDegrees(degrees - current * Mathf::kRad2Deg) * Mathf::kDeg2Rad;
}

Pose2D ReadPose(const Transform* t) {
  const Vector3 p = t->Position();
  return {{p.x, p.y}, t->Rotation().EulerAngles().z};
}

void WritePose(Transform* t, Vector2 position, float degrees) {
  const Vector3 p = t->Position();
  t->SetPosition({position.x, position.y, p.z});
  const Vector3 e = t->Rotation().EulerAngles();
  t->SetRotation(Quaternion::Euler(e.x, e.y, degrees));
}

bool SamePose(const Pose2D& a, const Pose2D& b) {
  constexpr float kPosition = 1e-5f, kAngle = 1e-3f;
  return std::fabs(a.position.x - b.position.x) <= kPosition &&
         std::fabs(a.position.y - b.position.y) <= kPosition &&
         std::fabs(WrapDegrees(a.angle - b.angle)) <= kAngle;
}

b2Transform ToXf(const Pose2D& pose) {
  return b2Transform(ToB2(pose.position), b2Rot(pose.angle * Mathf::kDeg2Rad));
}

int32_t Depth(const SceneObject* object) {
  int32_t depth = 0;
  for (const SceneObject* o = object->Parent(); o != nullptr; o = o->Parent()) ++depth;
  return depth;
}

/// Enabled, and neither its object nor any ancestor is being switched off right now (while an
/// object deactivates, its children still read active until their turn comes).
bool Live(const Component* component) {
  if (!component->IsActiveAndEnabled()) return false;
  for (const SceneObject* o = component->GetSceneObject(); o != nullptr; o = o->Parent()) {
    if (!o->ActiveInHierarchy()) return false;
  }
  return true;
}

void WakeTouching(b2Body* body, const ColliderState* only = nullptr) {
  for (b2ContactEdge* e = body->GetContactList(); e != nullptr; e = e->next) {
    if (!e->contact->IsTouching()) continue;
    if (only != nullptr && PhysicsWorld2D::StateOf(e->contact->GetFixtureA()) != only &&
        PhysicsWorld2D::StateOf(e->contact->GetFixtureB()) != only)
      continue;
    e->other->SetAwake(true);
  }
}

/// Tells every enabled component on `self`'s object that `other` came or went.
void Send(Collider2D* self, Collider2D* other, bool enter) {
  if (ObjectTable::Resolve(self->GetHandle()) != self) return;
  SceneObject* object = self->GetSceneObject();
  if (object == nullptr || !object->ActiveInHierarchy()) return;
  // A callback may add or remove components: walk a copy, skipping the ones that went.
  std::vector<Ref<Component>> targets;
  targets.reserve(object->Components().size());
  for (const auto& c : object->Components()) targets.emplace_back(c.get());
  for (const Ref<Component>& ref : targets) {
    Component* c = ref.Get();
    if (c == nullptr || !c->IsActiveAndEnabled()) continue;
    GuardedCall(c, [&] {
      if (enter)
        c->OnTriggerEnter2D(other);
      else
        c->OnTriggerExit2D(other);
    });
  }
}

void SendPair(Collider2D* a, Collider2D* b, bool enter) {
  Send(a, b, enter);
  Send(b, a, enter);
}

template <class F>
class QueryCallback final : public b2QueryCallback {
 public:
  explicit QueryCallback(F f) : f_(std::move(f)) {}
  bool ReportFixture(b2Fixture* fixture) override {
    f_(fixture);
    return true;
  }

 private:
  F f_;
};

}  // namespace

// ---------------------------------------------------------------- life of the world

PhysicsWorld2D::PhysicsWorld2D() : world_(b2Vec2(0, -9.81f)) {
  collides_.fill(~uint32_t{0});
  world_.SetContactListener(this);
  world_.SetContactFilter(this);
  world_.SetDestructionListener(this);
  Runtime::Subscribe(FramePhase::Physics, this);
}

PhysicsWorld2D::~PhysicsWorld2D() {
  // Components normally leave first; any still here keep states that no longer point in.
  for (BodyState* b : bodies_) b->body = nullptr;
  for (ColliderState* c : colliders_) {
    c->fixtures.clear();
    c->attached = nullptr;
    c->ownBody.body = nullptr;
  }
  for (JointState* j : joints_) j->joint = nullptr;
  world_.SetContactListener(nullptr);
  world_.SetContactFilter(nullptr);
  world_.SetDestructionListener(nullptr);
}

PhysicsWorld2D* PhysicsWorld2D::Instance() { return Runtime::Find<PhysicsWorld2D>(); }

PhysicsWorld2D& PhysicsWorld2D::Get() { return Runtime::Get<PhysicsWorld2D>(); }

ColliderState* PhysicsWorld2D::StateOf(const b2Fixture* fixture) {
  // Box2D 2.4 reads user data through a non-const accessor only.
  return reinterpret_cast<ColliderState*>(const_cast<b2Fixture*>(fixture)->GetUserData().pointer);
}

float PhysicsWorld2D::HingeAngle(const JointState* state) {
  if (state == nullptr || state->joint == nullptr || state->joint->GetType() != e_revoluteJoint)
    return 0;
  return static_cast<const b2RevoluteJoint*>(state->joint)->GetJointAngle() * Mathf::kRad2Deg;
}

// ---------------------------------------------------------------- settings

Vector2 PhysicsWorld2D::Gravity() const { return FromB2(world_.GetGravity()); }

void PhysicsWorld2D::SetGravity(Vector2 gravity) {
  world_.SetGravity(ToB2(gravity));
  // Sleeping bodies would otherwise ignore the new pull until something touched them.
  for (b2Body* b = world_.GetBodyList(); b != nullptr; b = b->GetNext()) b->SetAwake(true);
}

void PhysicsWorld2D::IgnoreLayerCollision(int32_t a, int32_t b, bool ignore) {
  if (a < 0 || a > 31 || b < 0 || b > 31)
    throw std::out_of_range("Layers are 0 to 31; got " + std::to_string(a) + " and " +
                            std::to_string(b));
  const auto ua = static_cast<uint32_t>(a), ub = static_cast<uint32_t>(b);
  if (ignore) {
    collides_[ua] &= ~(uint32_t{1} << ub);
    collides_[ub] &= ~(uint32_t{1} << ua);
  } else {
    collides_[ua] |= uint32_t{1} << ub;
    collides_[ub] |= uint32_t{1} << ua;
  }
  for (ColliderState* c : colliders_) {
    if (c->layer == a || c->layer == b) Refilter(*c);
  }
}

bool PhysicsWorld2D::LayersCollide(int32_t a, int32_t b) const {
  const auto ua = static_cast<uint32_t>(a) % 32, ub = static_cast<uint32_t>(b) % 32;
  return (collides_[ua] >> ub) & 1u;
}

// ---------------------------------------------------------------- stepping

void PhysicsWorld2D::Run(FramePhase /*phase*/) {
  constexpr float dt = Physics2D::kFixedTimeStep;
  accumulator_ += Time::Delta();
  int32_t steps = 0;
  // The slack lets float sums of frame times (3 x 1/150 s) still make their step.
  while (accumulator_ >= dt * (1.0f - 1e-4f) && steps < Physics2D::kMaxStepsPerFrame) {
    accumulator_ = std::max(0.0f, accumulator_ - dt);
    Step();
    ++steps;
  }
  if (accumulator_ >= dt) accumulator_ = std::fmod(accumulator_, dt);
}

void PhysicsWorld2D::Step() {
  SyncBeforeStep();
  world_.Step(Physics2D::kFixedTimeStep, kVelocityIterations, kPositionIterations);
  // Box2D judges contacts where a step starts. A still step judges them where this one left
  // the bodies, so trigger messages and touching queries agree with the poses the game sees.
  world_.Step(0, 0, 0);
  WriteAfterStep();
  DeliverTriggerMessages();
}

void PhysicsWorld2D::SyncBeforeStep() {
  for (ColliderState* c : colliders_) {
    const int32_t layer = c->owner->GetSceneObject()->Layer();
    if (layer != c->layer) {
      c->layer = layer;
      Refilter(*c);
    }
    b2Body* own = c->ownBody.body;
    if (own == nullptr) continue;
    const Pose2D pose = ReadPose(c->owner->GetTransform());
    if (SamePose(pose, c->ownBody.written)) continue;
    own->SetTransform(ToB2(pose.position), NearestAngle(own->GetAngle(), pose.angle));
    WakeTouching(own);
    WakeOverlapping(*c);
    c->ownBody.written = pose;
  }
  for (BodyState* state : bodies_) {
    b2Body* b = state->body;
    state->awake = b->IsAwake();
    if (!b->IsEnabled()) continue;
    if (b->GetType() == b2_kinematicBody) {
      FollowTransform(*state);
      continue;
    }
    const Pose2D pose = ReadPose(state->rigidbody->GetTransform());
    if (SamePose(pose, state->written)) continue;
    // The game moved the transform: the body jumps there, keeping its velocity.
    b->SetTransform(ToB2(pose.position), NearestAngle(b->GetAngle(), pose.angle));
    b->SetAwake(true);
    WakeTouching(b);
    state->written = pose;
  }
  RetryJoints();
}

void PhysicsWorld2D::FollowTransform(BodyState& state) {
  b2Body* b = state.body;
  const Pose2D target = ReadPose(state.rigidbody->GetTransform());
  const float angle = NearestAngle(b->GetAngle(), target.angle);
  const b2Vec2 move = ToB2(target.position) - b->GetPosition();
  const float turn = angle - b->GetAngle();
  // Box2D clamps what a body may travel in one step; a farther jump is a teleport.
  if (move.LengthSquared() > 0.81f * b2_maxTranslationSquared ||
      std::fabs(turn) > 0.9f * b2_maxRotation) {
    b->SetTransform(ToB2(target.position), angle);
    b->SetLinearVelocity(b2Vec2_zero);
    b->SetAngularVelocity(0);
    WakeTouching(b);
    return;
  }
  constexpr float inverse = 1.0f / Physics2D::kFixedTimeStep;
  b->SetLinearVelocity(inverse * move);
  b->SetAngularVelocity(turn * inverse);
}

void PhysicsWorld2D::WriteAfterStep() {
  std::vector<std::pair<int64_t, BodyState*>>& moved = moved_;
  moved.clear();
  for (std::size_t i = 0; i < bodies_.size(); ++i) {
    BodyState* state = bodies_[i];
    b2Body* b = state->body;
    if (b->GetType() != b2_dynamicBody || !b->IsEnabled()) continue;
    // A body that fell asleep in this step still moved in it. One under a parent is written
    // even asleep: its parent's body may have moved it in the transform tree.
    const int32_t depth = Depth(state->rigidbody->GetSceneObject());
    if (depth == 0 && !b->IsAwake() && !state->awake) continue;
    // Depth, then the body's place in the list: an order as stable as a stable sort's,
    // without the buffer one allocates.
    moved.emplace_back((static_cast<int64_t>(depth) << 32) | static_cast<int64_t>(i), state);
  }
  // Parents first: a child's local pose is worked out under its parent's new pose.
  std::sort(moved.begin(), moved.end(),
            [](const auto& x, const auto& y) { return x.first < y.first; });
  for (const auto& [depth, state] : moved) {
    WritePose(state->rigidbody->GetTransform(), FromB2(state->body->GetPosition()),
              state->body->GetAngle() * Mathf::kRad2Deg);
  }
  for (const auto& [depth, state] : moved)
    state->written = ReadPose(state->rigidbody->GetTransform());
}

void PhysicsWorld2D::DeliverTriggerMessages() {
  if (events_.empty()) return;
  std::vector<ContactEvent> batch;
  batch.swap(events_);
  const uint64_t stamp = ++batch_;
  std::vector<PairKey> changed;
  for (const ContactEvent& e : batch) {
    ColliderState* lo = e.a->id < e.b->id ? e.a : e.b;
    ColliderState* hi = lo == e.a ? e.b : e.a;
    const PairKey key{lo->id, hi->id};
    PairState& pair = pairs_[key];
    pair.a = lo;
    pair.b = hi;
    pair.count = std::max(0, pair.count + (e.begin ? 1 : -1));
    if (pair.batch != stamp) {
      pair.batch = stamp;
      changed.push_back(key);
    }
  }
  // Only the net change of the step counts: a body switching type loses its contacts and
  // finds them again, which is no exit and enter. Messages go out once the world is settled;
  // a receiver that disables a collider takes that collider's pairs with it, so look each up.
  for (const PairKey& key : changed) {
    auto it = pairs_.find(key);
    if (it == pairs_.end()) continue;
    PairState& pair = it->second;
    const bool touching = pair.count > 0;
    Collider2D* a = pair.a->owner;
    Collider2D* b = pair.b->owner;
    const bool report = touching != pair.reported;
    pair.reported = touching;
    if (!touching) pairs_.erase(it);
    if (report) SendPair(a, b, touching);
  }
}

// ---------------------------------------------------------------- bodies

void PhysicsWorld2D::AddBody(Rigidbody2D* rigidbody) {
  if (rigidbody->state_ != nullptr) return;
  const Rigidbody2DSettings& s = rigidbody->settings_;
  auto state = std::make_unique<BodyState>();
  state->rigidbody = rigidbody;
  state->written = ReadPose(rigidbody->GetTransform());
  b2BodyDef def;
  def.type = ToB2(s.bodyType);
  def.position = ToB2(state->written.position);
  def.angle = state->written.angle * Mathf::kDeg2Rad;
  def.linearVelocity = ToB2(s.linearVelocity);
  def.angularVelocity = s.angularVelocity * Mathf::kDeg2Rad;
  def.linearDamping = std::max(0.0f, s.linearDrag);
  def.angularDamping = std::max(0.0f, s.angularDrag);
  def.fixedRotation = s.freezeRotation;
  def.gravityScale = s.gravityScale;
  def.enabled = s.simulated;
  def.userData.pointer = reinterpret_cast<uintptr_t>(state.get());
  state->body = world_.CreateBody(&def);
  BodyState* raw = state.get();
  rigidbody->state_ = std::move(state);
  bodies_.push_back(raw);
  // Colliders already enabled below it (or beside it) move over from their static bodies.
  for (Collider2D* c : rigidbody->GetSceneObject()->GetComponentsInChildren<Collider2D>()) {
    if (c->state_ != nullptr && c->state_->attached != BodyFor(c)) Rebuild(*c->state_);
  }
  ApplyMass(*raw);
  RetryJoints();
}

void PhysicsWorld2D::RemoveBody(Rigidbody2D* rigidbody, bool reattach) {
  BodyState* state = rigidbody->state_.get();
  if (state == nullptr) return;
  // The kept list's room is borrowed for this call (a rebuild might come back here).
  std::vector<ColliderState*> detached = std::move(detached_);
  detached.clear();
  if (b2Body* b = state->body) {
    // Joints go before their bodies, so Box2D never destroys one behind the component's back.
    for (JointState* j : joints_) {
      if (j->joint != nullptr && (j->joint->GetBodyA() == b || j->joint->GetBodyB() == b))
        DestroyJoint(*j);
    }
    for (ColliderState* c : colliders_) {
      if (c->attached != state) continue;
      DestroyFixtures(*c);
      detached.push_back(c);
    }
    world_.DestroyBody(b);
    state->body = nullptr;
  }
  std::erase(bodies_, state);
  rigidbody->state_.reset();
  if (reattach) {
    for (ColliderState* c : detached) Rebuild(*c);
  }
  detached.clear();
  detached_ = std::move(detached);
}

void PhysicsWorld2D::TakePose(BodyState& state) {
  b2Body* b = state.body;
  if (b == nullptr) return;
  const Pose2D pose = ReadPose(state.rigidbody->GetTransform());
  b->SetTransform(ToB2(pose.position), NearestAngle(b->GetAngle(), pose.angle));
  b->SetAwake(true);
  state.written = pose;
}

void PhysicsWorld2D::ChangeType(BodyState& state, RigidbodyType2D type) {
  if (state.body == nullptr) return;
  // E.g. a ragdoll bone takes over from the animation where the animation left it.
  if (type != RigidbodyType2D::Kinematic) TakePose(state);
  state.body->SetType(ToB2(type));
  ApplyMass(state);
}

void PhysicsWorld2D::ApplyMass(BodyState& state) {
  b2Body* b = state.body;
  if (b == nullptr || state.rigidbody == nullptr || b->GetType() != b2_dynamicBody) return;
  b->ResetMassData();
  b2MassData data;
  b->GetMassData(&data);
  const float mass = std::max(state.rigidbody->settings_.mass, 1e-4f);
  if (data.mass > 0) {
    data.I *= mass / data.mass;  // about the body origin, as Box2D reads it back
    data.mass = mass;
  } else {
    data.mass = mass;
    data.center.SetZero();
    data.I = 0;
  }
  b->SetMassData(&data);
}

// ---------------------------------------------------------------- colliders

BodyState* PhysicsWorld2D::BodyFor(const Collider2D* collider) const {
  for (const SceneObject* o = collider->GetSceneObject(); o != nullptr; o = o->Parent()) {
    if (auto* rigidbody = o->GetComponent<Rigidbody2D>();
        rigidbody != nullptr && rigidbody->state_ != nullptr && rigidbody->state_->body != nullptr)
      return rigidbody->state_.get();
  }
  return nullptr;
}

void PhysicsWorld2D::AddCollider(Collider2D* collider) {
  if (collider->state_ != nullptr) return;
  auto state = std::make_unique<ColliderState>();
  state->owner = collider;
  state->id = ++nextColliderId_;
  state->layer = collider->GetSceneObject()->Layer();
  ColliderState* raw = state.get();
  collider->state_ = std::move(state);
  colliders_.push_back(raw);
  Rebuild(*raw);
}

void PhysicsWorld2D::RemoveCollider(Collider2D* collider, bool sendExits) {
  ColliderState* state = collider->state_.get();
  if (state == nullptr) return;
  BodyState* previous = state->attached;
  DestroyFixtures(*state);
  DestroyOwnBody(*state);
  if (previous != nullptr && previous != &state->ownBody) ApplyMass(*previous);
  std::vector<Collider2D*> left;
  for (auto it = pairs_.begin(); it != pairs_.end();) {
    PairState& pair = it->second;
    if (pair.a != state && pair.b != state) {
      ++it;
      continue;
    }
    if (pair.reported) left.push_back(pair.a == state ? pair.b->owner : pair.a->owner);
    it = pairs_.erase(it);
  }
  std::erase_if(events_, [&](const ContactEvent& e) { return e.a == state || e.b == state; });
  std::erase(colliders_, state);
  collider->state_.reset();
  // Last, once the world holds nothing of it: a receiver may do anything, even enable it again.
  if (sendExits) {
    for (Collider2D* other : left) SendPair(collider, other, false);
  }
}

void PhysicsWorld2D::Rebuild(ColliderState& state) {
  BodyState* previous = state.attached;
  DestroyFixtures(state);
  if (previous != nullptr && previous != &state.ownBody) ApplyMass(*previous);
  // Part of an object being switched off: its own OnDisable follows, build nothing for it.
  if (!Live(state.owner)) {
    DestroyOwnBody(state);
    return;
  }
  BodyState* target = BodyFor(state.owner);
  if (target != nullptr) {
    DestroyOwnBody(state);
  } else {
    if (state.ownBody.body == nullptr) {
      state.ownBody.written = ReadPose(state.owner->GetTransform());
      b2BodyDef def;
      def.type = b2_staticBody;
      def.position = ToB2(state.ownBody.written.position);
      def.angle = state.ownBody.written.angle * Mathf::kDeg2Rad;
      def.userData.pointer = reinterpret_cast<uintptr_t>(&state.ownBody);
      state.ownBody.body = world_.CreateBody(&def);
    }
    target = &state.ownBody;
  }
  CreateFixtures(state, *target);
  ApplyMass(*target);
}

void PhysicsWorld2D::CreateFixtures(ColliderState& state, BodyState& body) {
  Collider2D* collider = state.owner;
  std::vector<ShapeDesc> shapes;
  collider->DescribeShapes(shapes);
  const Transform* t = collider->GetTransform();
  const Vector3 scale = t->LossyScale();
  const float sx = std::fabs(scale.x), sy = std::fabs(scale.y);
  // Shapes sit where the collider is relative to the body; on the body's own object that is
  // nowhere else, whatever the body's pose lags behind a kinematic transform.
  b2Transform relative;
  relative.SetIdentity();
  if (body.rigidbody != nullptr && body.rigidbody->GetSceneObject() != collider->GetSceneObject())
    relative = b2MulT(ToXf(ReadPose(body.rigidbody->GetTransform())), ToXf(ReadPose(t)));
  const bool trigger = collider->IsTrigger();
  for (const ShapeDesc& shape : shapes) {
    const b2Vec2 center =
        b2Mul(relative, b2Vec2(shape.center.x * scale.x, shape.center.y * scale.y));
    b2PolygonShape box;
    b2CircleShape circle;
    b2FixtureDef def;
    if (shape.kind == ShapeDesc::Kind::Box) {
      box.SetAsBox(std::max(shape.halfSize.x * sx, kMinExtent),
                   std::max(shape.halfSize.y * sy, kMinExtent), center, relative.q.GetAngle());
      def.shape = &box;
    } else {
      circle.m_radius = std::max(shape.radius * std::max(sx, sy), kMinExtent);
      circle.m_p = center;
      def.shape = &circle;
    }
    def.isSensor = trigger;
    // Triggers weigh nothing; a body's mass is spread over its solid shapes.
    def.density = body.rigidbody != nullptr && !trigger ? 1.0f : 0.0f;
    def.friction = kFriction;
    def.userData.pointer = reinterpret_cast<uintptr_t>(&state);
    state.fixtures.push_back(body.body->CreateFixture(&def));
  }
  state.attached = &body;
  state.layer = collider->GetSceneObject()->Layer();
  WakeOverlapping(state);
}

void PhysicsWorld2D::DestroyFixtures(ColliderState& state) {
  if (state.attached != nullptr && state.attached->body != nullptr) {
    b2Body* b = state.attached->body;
    WakeTouching(b, &state);  // what rested on it falls
    for (b2Fixture* f : state.fixtures) b->DestroyFixture(f);
  }
  state.fixtures.clear();
  state.attached = nullptr;
}

void PhysicsWorld2D::DestroyOwnBody(ColliderState& state) {
  if (state.ownBody.body == nullptr) return;
  if (state.attached == &state.ownBody) DestroyFixtures(state);
  world_.DestroyBody(state.ownBody.body);
  state.ownBody.body = nullptr;
}

void PhysicsWorld2D::Refilter(ColliderState& state) {
  for (b2Fixture* f : state.fixtures) f->Refilter();
  WakeOverlapping(state);
}

void PhysicsWorld2D::WakeOverlapping(const ColliderState& state) {
  // Box2D only updates contacts of awake bodies: a sleeper under a new or moved shape must
  // wake to notice it.
  auto wake = [](b2Fixture* f) { f->GetBody()->SetAwake(true); };
  QueryCallback<decltype(wake)> query(wake);
  for (b2Fixture* f : state.fixtures) {
    if (!f->GetBody()->IsEnabled()) continue;  // no broad-phase proxy to read
    world_.QueryAABB(&query, f->GetAABB(0));
  }
}

// ---------------------------------------------------------------- joints

void PhysicsWorld2D::AddJoint(Joint2D* joint) {
  if (joint->state_ != nullptr) return;
  auto state = std::make_unique<JointState>();
  state->owner = joint;
  JointState* raw = state.get();
  joint->state_ = std::move(state);
  joints_.push_back(raw);
  (void)TryCreateJoint(*raw);
}

void PhysicsWorld2D::RemoveJoint(Joint2D* joint) {
  JointState* state = joint->state_.get();
  if (state == nullptr) return;
  DestroyJoint(*state);
  std::erase(joints_, state);
  joint->state_.reset();
}

void PhysicsWorld2D::RebuildJoint(JointState& state) {
  DestroyJoint(state);
  (void)TryCreateJoint(state);
}

void PhysicsWorld2D::RetryJoints() {
  for (JointState* j : joints_) {
    if (j->joint == nullptr) (void)TryCreateJoint(*j);
  }
}

bool PhysicsWorld2D::TryCreateJoint(JointState& state) {
  Joint2D* joint = state.owner;
  if (state.joint != nullptr) return true;
  const Rigidbody2D* own = joint->GetComponent<Rigidbody2D>();
  if (own == nullptr || own->state_ == nullptr || own->state_->body == nullptr) return false;
  b2Body* bodyB = own->state_->body;
  b2Body* bodyA = nullptr;
  if (joint->connectedBody_.GetHandle().IsEmpty()) {
    bodyA = GroundBody();
  } else {
    const Rigidbody2D* other = joint->connectedBody_.Get();
    if (other == nullptr || other == own || other->state_ == nullptr ||
        other->state_->body == nullptr)
      return false;
    bodyA = other->state_->body;
  }
  if (!joint->configured_) {
    // From the transforms: a body lags a transform moved since the last step until the next.
    const Pose2D ownPose = ReadPose(own->GetTransform());
    const Rigidbody2D* other = joint->connectedBody_.Get();
    const Pose2D otherPose = other != nullptr ? ReadPose(other->GetTransform()) : Pose2D{};
    if (joint->autoConfigure_) {
      const b2Vec2 world = b2Mul(ToXf(ownPose), ToB2(joint->anchor_));
      joint->connectedAnchor_ = FromB2(b2MulT(ToXf(otherPose), world));
    }
    joint->referenceAngle_ = WrapDegrees(ownPose.angle - otherPose.angle);
    joint->configured_ = true;
  }
  const b2Vec2 anchorA = ToB2(joint->connectedAnchor_), anchorB = ToB2(joint->anchor_);
  // Bodies keep turning past full turns and one made again starts within one: take the rest
  // angle nearest to how the bodies stand now, or the limits would see a 360-degree twist.
  const float standing = (bodyB->GetAngle() - bodyA->GetAngle()) * Mathf::kRad2Deg;
  const float reference =
      (standing + WrapDegrees(joint->referenceAngle_ - standing)) * Mathf::kDeg2Rad;
  const auto userData = reinterpret_cast<uintptr_t>(&state);
  if (const auto* hinge = dynamic_cast<const HingeJoint2D*>(joint)) {
    b2RevoluteJointDef def;
    def.bodyA = bodyA;
    def.bodyB = bodyB;
    def.localAnchorA = anchorA;
    def.localAnchorB = anchorB;
    def.referenceAngle = reference;
    def.collideConnected = joint->enableCollision_;
    def.enableLimit = hinge->UseLimits();
    const JointAngleLimits2D limits = hinge->Limits();
    def.lowerAngle = std::min(limits.min, limits.max) * Mathf::kDeg2Rad;
    def.upperAngle = std::max(limits.min, limits.max) * Mathf::kDeg2Rad;
    def.userData.pointer = userData;
    state.joint = world_.CreateJoint(&def);
  } else {
    b2WeldJointDef def;  // stiffness 0: rigid
    def.bodyA = bodyA;
    def.bodyB = bodyB;
    def.localAnchorA = anchorA;
    def.localAnchorB = anchorB;
    def.referenceAngle = reference;
    def.collideConnected = joint->enableCollision_;
    def.userData.pointer = userData;
    state.joint = world_.CreateJoint(&def);
  }
  return true;
}

void PhysicsWorld2D::DestroyJoint(JointState& state) {
  if (state.joint == nullptr) return;
  world_.DestroyJoint(state.joint);
  state.joint = nullptr;
}

b2Body* PhysicsWorld2D::GroundBody() {
  if (ground_ == nullptr) {
    b2BodyDef def;
    ground_ = world_.CreateBody(&def);
  }
  return ground_;
}

int32_t PhysicsWorld2D::BodyCount() const {
  return world_.GetBodyCount() - (ground_ != nullptr ? 1 : 0);
}

// ---------------------------------------------------------------- queries

RaycastHit2D PhysicsWorld2D::Linecast(Vector2 from, Vector2 to, LayerMask mask,
                                      bool hitTriggers) const {
  class Closest final : public b2RayCastCallback {
   public:
    Closest(LayerMask mask, bool hitTriggers) : mask_(mask), hitTriggers_(hitTriggers) {}
    float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal,
                        float fraction) override {
      ColliderState* state = StateOf(fixture);
      if (state == nullptr || (fixture->IsSensor() && !hitTriggers_) ||
          !mask_.Includes(state->owner->GetSceneObject()->Layer()))
        return -1;  // not this one: go on as if it were not there
      hit = {state->owner, FromB2(point), FromB2(normal), fraction};
      return fraction;  // only nearer ones from now on
    }
    RaycastHit2D hit;

   private:
    LayerMask mask_;
    bool hitTriggers_;
  };
  if ((to - from).SqrMagnitude() <= 0) return {};
  Closest closest(mask, hitTriggers);
  world_.RayCast(&closest, ToB2(from), ToB2(to));
  return closest.hit;
}

Collider2D* PhysicsWorld2D::Overlap(const b2Shape& shape, const b2Transform& where, LayerMask mask,
                                    bool hitTriggers) const {
  b2AABB box;
  shape.ComputeAABB(&box, where, 0);
  ColliderState* found = nullptr;
  auto visit = [&](b2Fixture* fixture) {
    ColliderState* state = StateOf(fixture);
    if (state == nullptr || (fixture->IsSensor() && !hitTriggers) ||
        !mask.Includes(state->owner->GetSceneObject()->Layer()))
      return;
    if (found != nullptr && found->id < state->id) return;  // the oldest, whatever the tree
    const bool inside = shape.GetType() == b2Shape::e_circle &&
                                static_cast<const b2CircleShape&>(shape).m_radius <= 0
                            ? fixture->TestPoint(where.p)
                            : b2TestOverlap(&shape, 0, fixture->GetShape(), 0, where,
                                            fixture->GetBody()->GetTransform());
    if (inside) found = state;
  };
  QueryCallback<decltype(visit)> query(visit);
  world_.QueryAABB(&query, box);
  return found != nullptr ? found->owner : nullptr;
}

// ---------------------------------------------------------------- Box2D callbacks

void PhysicsWorld2D::BeginContact(b2Contact* contact) { Record(contact, true); }
void PhysicsWorld2D::EndContact(b2Contact* contact) { Record(contact, false); }

void PhysicsWorld2D::Record(b2Contact* contact, bool begin) {
  b2Fixture* fa = contact->GetFixtureA();
  b2Fixture* fb = contact->GetFixtureB();
  if (!fa->IsSensor() && !fb->IsSensor()) return;
  ColliderState* a = StateOf(fa);
  ColliderState* b = StateOf(fb);
  if (a == nullptr || b == nullptr || a == b) return;
  events_.push_back({a, b, begin});
}

bool PhysicsWorld2D::ShouldCollide(b2Fixture* fa, b2Fixture* fb) {
  // Box2D's own filter bits hold 16 layers; the matrix holds all 32.
  const ColliderState* a = StateOf(fa);
  const ColliderState* b = StateOf(fb);
  if (a == nullptr || b == nullptr) return true;
  return LayersCollide(a->layer, b->layer);
}

void PhysicsWorld2D::SayGoodbye(b2Joint* joint) {
  if (auto* state = reinterpret_cast<JointState*>(joint->GetUserData().pointer))
    state->joint = nullptr;
}

void PhysicsWorld2D::SayGoodbye(b2Fixture* fixture) {
  if (ColliderState* state = StateOf(fixture)) std::erase(state->fixtures, fixture);
}

}  // namespace Engine::internal
