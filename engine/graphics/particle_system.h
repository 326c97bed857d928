#pragma once
/// Particle systems: many small short-lived points emitted from a shape, moved by their speed
/// and the world's gravity, optionally bouncing off 2D colliders. The engine simulates every
/// enabled system once per frame in the animation phase, on the scaled clock; its object's
/// ParticleSystemRenderer (added when the system wakes, if the object has none) draws the live
/// particles.
///
///   ParticleSystem::Settings sparks;
///   sparks.main.startLifetime = 0.5f;
///   sparks.emission.rateOverTime = 0;
///   sparks.emission.bursts = {{0.0f, 20}};
///   object->AddComponent<ParticleSystem>(sparks);  // plays on its own (play on awake)
///
/// Collision messages: after the frame's simulation, for each collider object its particles
/// hit, `OnParticleCollision(other)` goes to every enabled component of the system's object
/// (`other`: the collider's object) and of the collider's object (`other`: the system's
/// object), once per pair and frame. `GetCollisionEvents` then lists the hits.
/// `OnParticleSystemStopped` goes to the system's object once, when the last particle of a
/// stopped or finished system has died.

#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/layer_mask.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace Engine {

namespace internal {
class ParticleSimulation;
struct ParticleStep;
}  // namespace internal

/// One particle hitting a collider, in world space.
struct ParticleCollisionEvent {
  Vector3 intersection;
  /// The collider's surface normal at the hit, pointing out of the collider.
  Vector3 normal;
  /// The particle's velocity as it arrived, before bouncing.
  Vector3 velocity;
};

class ParticleSystem : public Component {
 public:
  /// The space particles move in: the system's own (they follow its transform) or the world's
  /// (they stay where they were emitted).
  enum class SimulationSpace : int32_t { Local = 0, World = 1 };
  enum class ShapeType : int32_t {
    /// From the system's origin, in any direction of the plane.
    Point = 0,
    /// From anywhere inside a circle of `radius`, away from its centre.
    Circle = 1,
    /// From a base of half-width `radius` across the x axis, within `angle` degrees of +y,
    /// tilting outwards towards the edges.
    Cone = 2,
  };

  struct MainModule {
    /// Seconds of one emission cycle; at least 0.05.
    float duration = 5;
    /// Starts the cycle again when it ends; otherwise emission stops after one cycle.
    bool looping = true;
    /// Seconds a particle lives.
    float startLifetime = 5;
    /// Units per second along the shape's emission direction.
    float startSpeed = 5;
    float startSize = 1;
    /// Width over height of each particle's rectangle (1: a square).
    float startAspect = 1;
    Color startColor = Color::White();
    /// When not empty, each particle takes one of these at random instead of `startColor`.
    std::vector<Color> startColors;
    /// 0 to 1: each particle's start speed is `startSpeed` less up to this share of it, at random.
    float startSpeedSpread = 0;
    /// Each particle starts at a random angle and spins at up to this many degrees per second,
    /// either way.
    float maxSpin = 0;
    /// Share of its speed a particle loses per second to the air (0: none); with gravity it
    /// settles into a steady fall.
    float drag = 0;
    /// Scale of `Physics2D::Gravity()` acting on the particles.
    float gravityModifier = 0;
    /// Emission stops while this many particles are alive.
    int32_t maxParticles = 1000;
    SimulationSpace simulationSpace = SimulationSpace::Local;
    /// Plays when the component is created.
    bool playOnAwake = true;
    void Serialize(FieldVisitor& v);
  };

  /// `count` particles at once, `time` seconds into each cycle.
  struct Burst {
    float time = 0;
    int32_t count = 30;
    void Serialize(FieldVisitor& v);
  };

  struct EmissionModule {
    /// Particles per second, spread evenly over the cycle.
    float rateOverTime = 10;
    std::vector<Burst> bursts;
    void Serialize(FieldVisitor& v);
  };

  struct ShapeModule {
    ShapeType shapeType = ShapeType::Cone;
    float radius = 1;
    /// Half-angle of the cone in degrees, 0 to 90.
    float angle = 25;
    void Serialize(FieldVisitor& v);
  };

  /// Each particle's path over a frame is tested against the 2D colliders (not triggers).
  struct CollisionModule {
    bool enabled = false;
    LayerMask collidesWith{-1};
    /// Share of the speed kept by the reflected velocity.
    float bounce = 1;
    /// Share of its start lifetime a particle loses per collision.
    float lifetimeLoss = 0;
    /// Sends `OnParticleCollision` and keeps the frame's hits for `GetCollisionEvents`.
    bool sendCollisionMessages = false;
    void Serialize(FieldVisitor& v);
  };

  struct Settings {
    MainModule main;
    EmissionModule emission;
    ShapeModule shape;
    CollisionModule collision;
  };

  /// A live particle. Position and velocity are in the simulation space.
  struct Particle {
    Vector3 position;
    Vector3 velocity;
    float size = 1;
    float aspect = 1;
    Color color = Color::White();
    /// Degrees, and degrees per second.
    float rotation = 0;
    float spin = 0;
    /// Seconds left to live.
    float remainingLifetime = 0;
    float startLifetime = 0;
  };

  ParticleSystem();
  explicit ParticleSystem(Settings settings);
  /// Copies the settings only: the copy starts without particles, and plays once it wakes if
  /// it plays on awake.
  ParticleSystem(const ParticleSystem& other);
  ParticleSystem& operator=(const ParticleSystem&) = delete;
  ~ParticleSystem() override;

  /// Changes apply from the next simulation step.
  [[nodiscard]] MainModule& Main() { return settings_.main; }
  [[nodiscard]] const MainModule& Main() const { return settings_.main; }
  [[nodiscard]] EmissionModule& Emission() { return settings_.emission; }
  [[nodiscard]] const EmissionModule& Emission() const { return settings_.emission; }
  [[nodiscard]] ShapeModule& Shape() { return settings_.shape; }
  [[nodiscard]] const ShapeModule& Shape() const { return settings_.shape; }
  [[nodiscard]] CollisionModule& Collision() { return settings_.collision; }
  [[nodiscard]] const CollisionModule& Collision() const { return settings_.collision; }

  /// Starts emitting from the beginning of the cycle; does nothing while already emitting.
  void Play();
  /// Stops emitting; the live particles go on until their lifetime ends.
  void Stop();
  /// Removes every live particle at once.
  void Clear();

  /// Between `Play` and `Stop`, or, for a system that does not loop, until its last particle
  /// dies after the cycle.
  [[nodiscard]] bool IsPlaying() const { return playing_; }
  /// Creating particles now.
  [[nodiscard]] bool IsEmitting() const { return emitting_; }
  /// Emitting, or some particle is still alive.
  [[nodiscard]] bool IsAlive() const { return emitting_ || !particles_.empty(); }
  [[nodiscard]] int32_t ParticleCount() const { return static_cast<int32_t>(particles_.size()); }
  /// The live particles, in no particular order; valid until the next simulation step.
  [[nodiscard]] std::span<const Particle> Particles() const { return particles_; }

  /// Fills `events` with the last simulation step's hits on the colliders of `other`; returns
  /// how many. Hits are kept only while collision messages are on.
  int32_t GetCollisionEvents(const SceneObject* other,
                             std::vector<ParticleCollisionEvent>& events) const;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Serialize(FieldVisitor& v) override;

 private:
  friend class internal::ParticleSimulation;

  struct Hit {
    ParticleCollisionEvent event;
    Handle other;  // the collider's scene object
  };

  void Simulate(float delta);
  void Emit(const internal::ParticleStep& step);
  void Spawn(const internal::ParticleStep& step, float age);
  [[nodiscard]] int64_t FreeSlots() const;
  /// Moves a particle by `delta` seconds; false once it has died.
  bool Advance(Particle& particle, float delta, const internal::ParticleStep& step);
  void DeliverMessages();

  void MakeRoom();
  Settings settings_;
  std::vector<Particle> particles_;
  std::vector<Hit> hits_;
  std::vector<Handle> hitObjects_;  // distinct objects of `hits_`, in order of first hit
  float cycleTime_ = 0;             // seconds into the current cycle
  float rateCarry_ = 0;             // fraction of a particle owed to the next step
  bool playing_ = false;
  bool emitting_ = false;
  bool stopPending_ = false;  // OnParticleSystemStopped goes out once the last particle dies
};

}  // namespace Engine
