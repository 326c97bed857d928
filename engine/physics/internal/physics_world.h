#pragma once
// Engine-private: the Box2D world behind the physics components. Every Box2D pointer lives in
// the states below; the public headers only name them.

#include <box2d/box2d.h>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/layer_mask.h"
#include "engine/core/math.h"
#include "engine/core/runtime.h"
#include "engine/physics/physics2d.h"
#include "engine/physics/rigidbody2d.h"

namespace Engine {
class Collider2D;
class Joint2D;
class Transform;
}  // namespace Engine

namespace Engine::internal {

/// A placement in the plane: world position and rotation about z in degrees.
struct Pose2D {
  Vector2 position;
  float angle = 0;
};

/// One shape of a collider in the collider's own space, before the transform's scale.
struct ShapeDesc {
  enum class Kind { Box, Circle };
  Kind kind = Kind::Box;
  Vector2 center;
  Vector2 halfSize;
  float radius = 0;
};

/// A Box2D body: a rigid body's, or the static one a collider without a rigid body keeps.
struct BodyState {
  b2Body* body = nullptr;
  /// Null for a collider's own static body.
  Rigidbody2D* rigidbody = nullptr;
  /// The transform's pose as physics last left it; any other pose means the game moved it.
  Pose2D written;
  /// Awake when the step began: a body that falls asleep in a step still moved in it.
  bool awake = true;
};

struct ColliderState {
  Collider2D* owner = nullptr;
  /// Creation order: keys the touching pairs, so trigger messages come in a stable order.
  uint64_t id = 0;
  std::vector<b2Fixture*> fixtures;
  /// The body holding the fixtures: a rigid body's, `&ownBody`, or none while detached.
  BodyState* attached = nullptr;
  BodyState ownBody;
  int32_t layer = 0;
};

struct JointState {
  Joint2D* owner = nullptr;
  b2Joint* joint = nullptr;
};

/// The physics world of one engine run: fixed steps in `FramePhase::Physics`, destroyed at
/// shutdown. Components register while enabled; the world drops its Box2D objects with them.
class PhysicsWorld2D final : public Subsystem,
                             b2ContactListener,
                             b2ContactFilter,
                             b2DestructionListener {
 public:
  PhysicsWorld2D();
  ~PhysicsWorld2D() override;
  PhysicsWorld2D(const PhysicsWorld2D&) = delete;
  PhysicsWorld2D& operator=(const PhysicsWorld2D&) = delete;

  /// The world of the running engine, or nullptr: teardown paths never create one.
  [[nodiscard]] static PhysicsWorld2D* Instance();
  /// The world of the running engine, created on first use.
  static PhysicsWorld2D& Get();

  void Run(FramePhase phase) override;

  [[nodiscard]] Vector2 Gravity() const;
  void SetGravity(Vector2 gravity);
  void IgnoreLayerCollision(int32_t a, int32_t b, bool ignore);
  [[nodiscard]] bool LayersCollide(int32_t a, int32_t b) const;

  void AddBody(Rigidbody2D* rigidbody);
  /// With `reattach`, its colliders move to the next body up the tree or a static one.
  void RemoveBody(Rigidbody2D* rigidbody, bool reattach);
  /// Puts the body where its transform is: whenever the body is handed (back) to physics.
  void TakePose(BodyState& state);
  /// Switching to dynamic or static hands the body to physics from the transform's pose.
  void ChangeType(BodyState& state, RigidbodyType2D type);
  /// Gives a dynamic body the rigid body's mass, spread as its colliders' areas are.
  void ApplyMass(BodyState& state);

  void AddCollider(Collider2D* collider);
  /// With `sendExits`, the colliders it was touching as a trigger are told it left.
  void RemoveCollider(Collider2D* collider, bool sendExits);
  /// Creates the shapes again (size, offset or trigger changed; body appeared or went).
  void Rebuild(ColliderState& state);

  void AddJoint(Joint2D* joint);
  void RemoveJoint(Joint2D* joint);
  /// Creates the Box2D joint again, after its settings changed.
  void RebuildJoint(JointState& state);

  [[nodiscard]] RaycastHit2D Linecast(Vector2 from, Vector2 to, LayerMask mask,
                                      bool hitTriggers) const;
  [[nodiscard]] Collider2D* Overlap(const b2Shape& shape, const b2Transform& where, LayerMask mask,
                                    bool hitTriggers) const;
  [[nodiscard]] int32_t BodyCount() const;
  [[nodiscard]] int32_t JointCount() const { return world_.GetJointCount(); }

  [[nodiscard]] static ColliderState* StateOf(const b2Fixture* fixture);
  /// A hinge's angle in degrees (0 while it has no Box2D joint).
  [[nodiscard]] static float HingeAngle(const JointState* state);
  /// Calls `visit(Collider2D*)` for each collider touching `state`'s shapes after the last step
  /// (once per touching pair of shapes).
  template <class F>
  static void ForEachTouching(const ColliderState* state, F&& visit);

 private:
  struct PairState {
    ColliderState* a = nullptr;
    ColliderState* b = nullptr;
    int32_t count = 0;      // touching fixture pairs
    bool reported = false;  // enter sent, exit not yet
    uint64_t batch = 0;
  };
  struct ContactEvent {
    ColliderState* a = nullptr;
    ColliderState* b = nullptr;
    bool begin = false;
  };
  using PairKey = std::pair<uint64_t, uint64_t>;

  void Step();
  void SyncBeforeStep();
  void WriteAfterStep();
  void DeliverTriggerMessages();
  void FollowTransform(BodyState& state);

  [[nodiscard]] BodyState* BodyFor(const Collider2D* collider) const;
  void CreateFixtures(ColliderState& state, BodyState& body);
  void DestroyFixtures(ColliderState& state);
  void DestroyOwnBody(ColliderState& state);
  void Refilter(ColliderState& state);
  void WakeOverlapping(const ColliderState& state);
  [[nodiscard]] bool TryCreateJoint(JointState& state);
  void DestroyJoint(JointState& state);
  void RetryJoints();
  [[nodiscard]] b2Body* GroundBody();

  // Box2D callbacks: they only record, nothing runs game code from inside the world.
  void BeginContact(b2Contact* contact) override;
  void EndContact(b2Contact* contact) override;
  bool ShouldCollide(b2Fixture* a, b2Fixture* b) override;
  void SayGoodbye(b2Joint* joint) override;
  void SayGoodbye(b2Fixture* fixture) override;
  void Record(b2Contact* contact, bool begin);

  b2World world_;
  b2Body* ground_ = nullptr;
  float accumulator_ = 0;
  std::array<uint32_t, 32> collides_{};
  uint64_t nextColliderId_ = 0;
  uint64_t batch_ = 0;
  std::vector<BodyState*> bodies_;
  std::vector<std::pair<int64_t, BodyState*>> moved_;  // reused by every step's write-back
  std::vector<ColliderState*> colliders_;
  std::vector<ColliderState*> detached_;  // RemoveBody's list, kept for its room
  std::vector<JointState*> joints_;
  std::vector<ContactEvent> events_;
  std::map<PairKey, PairState> pairs_;
};

template <class F>
void PhysicsWorld2D::ForEachTouching(const ColliderState* state, F&& visit) {
  if (state == nullptr || state->attached == nullptr || state->attached->body == nullptr) return;
  for (b2ContactEdge* e = state->attached->body->GetContactList(); e != nullptr; e = e->next) {
    if (!e->contact->IsTouching()) continue;
    const ColliderState* a = StateOf(e->contact->GetFixtureA());
    const ColliderState* b = StateOf(e->contact->GetFixtureB());
    if (a == nullptr || b == nullptr) continue;
    if (a == state)
      visit(b->owner);
    else if (b == state)
      visit(a->owner);
  }
}

}  // namespace Engine::internal
