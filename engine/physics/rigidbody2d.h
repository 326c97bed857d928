#pragma once
/// A rigid body in the 2D physics world. The body takes its pose from the transform (world
/// position and rotation about z) when it is created and whenever it is handed to physics.
/// A dynamic body is moved by physics, which writes the transform after every fixed step; a
/// kinematic body follows its transform every step, pushing dynamic bodies on its way; a static
/// body stays put unless the transform is moved. Moving the transform of a dynamic body
/// teleports it, keeping its velocity.
///
///   auto* body = crate->AddComponent<Rigidbody2D>(Rigidbody2DSettings{.mass = 20});
///   crate->AddComponent<BoxCollider2D>();
///
/// The body exists while the component is enabled and active; its colliders are those of its
/// own object and of descendants that have no nearer rigid body.

#include <cstdint>
#include <memory>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace Engine {

namespace internal {
class PhysicsWorld2D;
struct BodyState;
}  // namespace internal

enum class RigidbodyType2D : int32_t { Dynamic = 0, Kinematic = 1, Static = 2 };

enum class ForceMode2D : int32_t {
  /// Newtons, applied over the next step.
  Force = 0,
  /// Newton-seconds, changing the velocity at once.
  Impulse = 1,
};

/// Creation parameters of a rigid body.
struct Rigidbody2DSettings {
  RigidbodyType2D bodyType = RigidbodyType2D::Dynamic;
  /// Kilograms, spread over the colliders by area (dynamic bodies only).
  float mass = 1;
  /// Multiplies `Physics2D::Gravity()` for this body.
  float gravityScale = 1;
  /// Damping of the linear and angular velocity, per second.
  float linearDrag = 0;
  float angularDrag = 0.05f;
  bool freezeRotation = false;
  /// Off: the body and its colliders take no part in the simulation or in queries.
  bool simulated = true;
  Vector2 linearVelocity{};
  /// Degrees per second.
  float angularVelocity = 0;
};

class Rigidbody2D : public Component {
 public:
  Rigidbody2D();
  explicit Rigidbody2D(const Rigidbody2DSettings& settings);
  /// Copies the settings; the copy makes its own body when it is enabled.
  Rigidbody2D(const Rigidbody2D& other);
  ~Rigidbody2D() override;

  [[nodiscard]] RigidbodyType2D BodyType() const { return settings_.bodyType; }
  /// Switching to dynamic or static takes the pose from the transform first.
  void SetBodyType(RigidbodyType2D type);
  [[nodiscard]] bool IsKinematic() const {
    return settings_.bodyType == RigidbodyType2D::Kinematic;
  }
  /// Kinematic, or dynamic (handed to physics, from where the transform is now).
  void SetIsKinematic(bool kinematic);

  [[nodiscard]] float Mass() const { return settings_.mass; }
  void SetMass(float mass);
  [[nodiscard]] float GravityScale() const { return settings_.gravityScale; }
  void SetGravityScale(float scale);
  [[nodiscard]] float LinearDrag() const { return settings_.linearDrag; }
  void SetLinearDrag(float drag);
  [[nodiscard]] float AngularDrag() const { return settings_.angularDrag; }
  void SetAngularDrag(float drag);
  [[nodiscard]] bool FreezeRotation() const { return settings_.freezeRotation; }
  void SetFreezeRotation(bool freeze);
  [[nodiscard]] bool Simulated() const { return settings_.simulated; }
  /// Switching it back on hands the body to physics from where the transform is.
  void SetSimulated(bool simulated);

  /// Units per second. A kinematic body's velocity is the one that follows its transform, so
  /// setting it lasts one step at most. Without a body: the velocity it will start with.
  [[nodiscard]] Vector2 LinearVelocity() const;
  void SetLinearVelocity(Vector2 velocity);
  /// Degrees per second, counter-clockwise.
  [[nodiscard]] float AngularVelocity() const;
  void SetAngularVelocity(float degreesPerSecond);
  /// Pushes a dynamic body through its centre of mass.
  void AddForce(Vector2 force, ForceMode2D mode = ForceMode2D::Force);

  /// World position of the body (of the transform while there is no body).
  [[nodiscard]] Vector2 Position() const;
  /// Rotation about z in degrees, unwrapped: a body that turned twice reads 720.
  [[nodiscard]] float Rotation() const;
  /// Whether the body is part of the simulation now (enabled, active and simulated).
  [[nodiscard]] bool HasBody() const;
  /// Whether physics is still moving it; resting bodies fall asleep until touched.
  [[nodiscard]] bool IsAwake() const;

  void Serialize(FieldVisitor& visitor) override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class internal::PhysicsWorld2D;

  Rigidbody2DSettings settings_;
  std::unique_ptr<internal::BodyState> state_;
};

}  // namespace Engine
