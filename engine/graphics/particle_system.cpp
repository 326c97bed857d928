#include "engine/graphics/particle_system.h"

#include <algorithm>
#include <cmath>

#include "engine/core/field_visitor.h"
#include "engine/core/guarded_call.h"
#include "engine/core/random.h"
#include "engine/core/runtime.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/graphics/particle_system_renderer.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/physics2d.h"

namespace Engine {
namespace {

/// Clock readings are float sums: 60 steps of 1/60 s must make a whole second (and a whole
/// particle at 1 per second), as the tweens and routines count it.
constexpr float kSlack = 1e-5f;
constexpr float kMinDuration = 0.05f;
/// A bounced particle rests this far off the surface, so its next path starts outside the
/// collider rather than on (or, by rounding, inside) its edge.
constexpr float kSkin = 1e-3f;

/// Calls `hook` on every enabled component of `object`. Callbacks may add or remove
/// components, so the list is walked by index and re-read each time.
template <class Hook>
void Broadcast(SceneObject* object, Hook hook) {
  for (std::size_t i = 0; i < object->Components().size(); ++i) {
    Component* c = object->Components()[i].get();
    if (c->IsActiveAndEnabled()) GuardedCall(c, [&] { hook(c); });
  }
}

SceneObject* ResolveObject(Handle handle) {
  return dynamic_cast<SceneObject*>(ObjectTable::Resolve(handle));
}

}  // namespace

namespace internal {

/// What one system's step needs again and again, worked out once per step.
struct ParticleStep {
  bool local = true;
  Matrix4x4 toWorld;
  Matrix4x4 toLocal;
  Quaternion rotation;
  Vector3 gravity;  // in the simulation space
  bool collide = false;
  bool record = false;
  float delta = 0;
};

/// Steps every enabled particle system in the animation phase, then sends the messages of the
/// step. Destroyed with the other subsystems at shutdown.
class ParticleSimulation final : public Subsystem {
 public:
  ParticleSimulation() { Runtime::Subscribe(FramePhase::Animation, this); }
  ParticleSimulation(const ParticleSimulation&) = delete;
  ParticleSimulation& operator=(const ParticleSimulation&) = delete;

  /// The running engine's simulation, or nullptr: disabling never creates one.
  static ParticleSimulation* Instance() { return Runtime::Find<ParticleSimulation>(); }

  void Add(ParticleSystem* system) { systems_.push_back(system); }

  void Remove(const ParticleSystem* system) {
    auto it = std::find(systems_.begin(), systems_.end(), system);
    if (it == systems_.end()) return;
    *it = nullptr;  // closed up after the walk, which may be running right now
    holes_ = true;
    Compact();
  }

  void Run(FramePhase /*phase*/) override {
    if (walking_) return;  // a message receiver ran a frame: the outer walk finishes this one
    walking_ = true;
    const float delta = Time::Delta();
    // Systems enabled by a message receiver wait for the next frame.
    const std::size_t count = systems_.size();
    for (std::size_t i = 0; i < count; ++i) {
      if (ParticleSystem* system = systems_[i])
        GuardedCall(system, [&] { system->Simulate(delta); });
    }
    for (std::size_t i = 0; i < count; ++i) {
      if (ParticleSystem* system = systems_[i]) system->DeliverMessages();
    }
    walking_ = false;
    Compact();
  }

 private:
  void Compact() {
    if (!holes_ || walking_) return;
    std::erase(systems_, nullptr);
    holes_ = false;
  }

  std::vector<ParticleSystem*> systems_;
  bool walking_ = false;
  bool holes_ = false;
};

}  // namespace internal

// ---------------------------------------------------------------- settings

void ParticleSystem::MainModule::Serialize(FieldVisitor& v) {
  Field(v, "duration", duration);
  Field(v, "looping", looping);
  Field(v, "startLifetime", startLifetime);
  Field(v, "startSpeed", startSpeed);
  Field(v, "startSize", startSize);
  Field(v, "startAspect", startAspect);
  Field(v, "startColor", startColor);
  Field(v, "startColors", startColors);
  Field(v, "startSpeedSpread", startSpeedSpread);
  Field(v, "maxSpin", maxSpin);
  Field(v, "drag", drag);
  Field(v, "gravityModifier", gravityModifier);
  Field(v, "maxParticles", maxParticles);
  Field(v, "simulationSpace", simulationSpace);
  Field(v, "playOnAwake", playOnAwake);
}

void ParticleSystem::Burst::Serialize(FieldVisitor& v) {
  Field(v, "time", time);
  Field(v, "count", count);
}

void ParticleSystem::EmissionModule::Serialize(FieldVisitor& v) {
  Field(v, "rateOverTime", rateOverTime);
  Field(v, "bursts", bursts);
}

void ParticleSystem::ShapeModule::Serialize(FieldVisitor& v) {
  Field(v, "shapeType", shapeType);
  Field(v, "radius", radius);
  Field(v, "angle", angle);
}

void ParticleSystem::CollisionModule::Serialize(FieldVisitor& v) {
  Field(v, "enabled", enabled);
  Field(v, "collidesWith", collidesWith.value);
  Field(v, "bounce", bounce);
  Field(v, "lifetimeLoss", lifetimeLoss);
  Field(v, "sendCollisionMessages", sendCollisionMessages);
}

// ---------------------------------------------------------------- component

ParticleSystem::ParticleSystem() = default;

ParticleSystem::ParticleSystem(Settings settings) : settings_(std::move(settings)) { MakeRoom(); }

ParticleSystem::ParticleSystem(const ParticleSystem& other)
    : Component(other), settings_(other.settings_) {
  MakeRoom();
}

// A system is made or copied when its level is built, and wakes then: its room is made at that
// time (again on waking, for settings changed in between), not on the frame of its first burst.
void ParticleSystem::MakeRoom() {
  const std::size_t capacity = static_cast<std::size_t>(std::max(settings_.main.maxParticles, 0));
  if (particles_.capacity() < capacity) particles_.reserve(capacity);
  if (settings_.collision.enabled && settings_.collision.sendCollisionMessages) {
    if (hits_.capacity() < capacity) hits_.reserve(capacity);
    if (hitObjects_.capacity() < 8) hitObjects_.reserve(std::min<std::size_t>(capacity, 8));
  }
}

ParticleSystem::~ParticleSystem() {
  if (auto* simulation = internal::ParticleSimulation::Instance()) simulation->Remove(this);
}

void ParticleSystem::Serialize(FieldVisitor& v) {
  Field(v, "main", settings_.main);
  Field(v, "emission", settings_.emission);
  Field(v, "shape", settings_.shape);
  Field(v, "collision", settings_.collision);
}

void ParticleSystem::Awake() {
  MakeRoom();
  // The particles need something to draw them; an authored renderer is kept as it is.
  if (SceneObject* object = GetSceneObject();
      object != nullptr && object->GetComponent<ParticleSystemRenderer>() == nullptr)
    object->AddComponent<ParticleSystemRenderer>();
  if (settings_.main.playOnAwake) Play();
}

void ParticleSystem::OnEnable() { Runtime::Get<internal::ParticleSimulation>().Add(this); }

void ParticleSystem::OnDisable() {
  if (auto* simulation = internal::ParticleSimulation::Instance()) simulation->Remove(this);
  hits_.clear();  // a system that is not simulated has no hits of this frame
}

void ParticleSystem::Play() {
  if (emitting_) return;
  playing_ = true;
  emitting_ = true;
  stopPending_ = false;
  cycleTime_ = 0;
  rateCarry_ = 0;
}

void ParticleSystem::Stop() {
  if (!playing_ && !emitting_) return;
  playing_ = false;
  emitting_ = false;
  stopPending_ = true;
}

void ParticleSystem::Clear() { particles_.clear(); }

int32_t ParticleSystem::GetCollisionEvents(const SceneObject* other,
                                           std::vector<ParticleCollisionEvent>& events) const {
  events.clear();
  if (other == nullptr) return 0;
  for (const Hit& hit : hits_) {
    if (hit.other == other->GetHandle()) events.push_back(hit.event);
  }
  return static_cast<int32_t>(events.size());
}

// ---------------------------------------------------------------- simulation

void ParticleSystem::Simulate(float delta) {
  hits_.clear();
  if (!(delta > 0) || (particles_.empty() && !emitting_)) return;

  internal::ParticleStep step;
  step.delta = delta;
  step.local = settings_.main.simulationSpace == SimulationSpace::Local;
  const Transform* transform = GetTransform();
  step.toWorld = transform->LocalToWorldMatrix();
  step.toLocal = step.toWorld.InverseAffine();
  step.rotation = transform->Rotation();
  const Vector3 gravity = Vector3(Physics2D::Gravity()) * settings_.main.gravityModifier;
  step.gravity = step.local ? step.toLocal.MultiplyVector(gravity) : gravity;
  step.collide = settings_.collision.enabled;
  step.record = step.collide && settings_.collision.sendCollisionMessages;

  // Swap-and-pop keeps the storage packed without moving the rest.
  for (std::size_t i = 0; i < particles_.size();) {
    if (Advance(particles_[i], delta, step)) {
      ++i;
    } else {
      particles_[i] = particles_.back();
      particles_.pop_back();
    }
  }
  if (emitting_) Emit(step);
}

void ParticleSystem::Emit(const internal::ParticleStep& step) {
  const MainModule& main = settings_.main;
  const std::size_t capacity = static_cast<std::size_t>(std::max(main.maxParticles, 0));
  if (particles_.capacity() < capacity) particles_.reserve(capacity);  // only when it grows
  // Written so that NaN settings read as the smallest values too.
  const float duration = main.duration > kMinDuration ? main.duration : kMinDuration;
  const float rate = settings_.emission.rateOverTime > 0 ? settings_.emission.rateOverTime : 0;

  // The step may run past the end of the cycle (and into the next, when looping); each piece
  // of a cycle emits on its own. New particles are aged from their moment of birth to the end
  // of the step, so emission does not bunch up at frame boundaries.
  float left = step.delta;
  while (left > 0 && emitting_) {
    const float begin = cycleTime_;
    // Zero when the duration was shortened below the cycle time: the cycle just ends.
    const float piece = std::clamp(duration - begin, 0.0f, left);
    const float end = begin + piece;
    const float after = left - piece;  // seconds of the step after this piece

    for (const Burst& burst : settings_.emission.bursts) {
      const float at = std::max(burst.time, 0.0f);
      if (at < begin || at >= end) continue;
      const int64_t count = std::min<int64_t>(burst.count, FreeSlots());
      for (int64_t n = 0; n < count; ++n) Spawn(step, after + (end - at));
    }
    if (rate > 0) {
      rateCarry_ += rate * piece;
      const float whole = std::floor(rateCarry_ + kSlack);
      rateCarry_ -= whole;
      // Particles beyond the free room are owed no more: a full system drops them.
      const int64_t owed = static_cast<int64_t>(whole);
      const int64_t count = std::min<int64_t>(owed, FreeSlots());
      // The last of them was born when the carry passed a whole particle, `carry / rate` ago.
      for (int64_t n = count - 1; n >= 0; --n) {
        const float age = (std::max(rateCarry_, 0.0f) + static_cast<float>(n)) / rate;
        Spawn(step, after + std::min(age, piece));
      }
    }

    cycleTime_ = end;
    left = after;
    if (cycleTime_ + kSlack >= duration) {
      cycleTime_ = 0;
      if (!main.looping) {
        emitting_ = false;
        stopPending_ = true;
      }
    }
  }
}

int64_t ParticleSystem::FreeSlots() const {
  return std::max<int64_t>(int64_t{settings_.main.maxParticles} - ParticleCount(), 0);
}

void ParticleSystem::Spawn(const internal::ParticleStep& step, float age) {
  if (FreeSlots() == 0) return;
  const ShapeModule& shape = settings_.shape;
  Vector3 position;
  Vector3 direction{0, 1, 0};
  switch (shape.shapeType) {
    case ShapeType::Point: {
      const float angle = Random::Range(0.0f, 2 * Mathf::kPi);
      direction = {std::cos(angle), std::sin(angle), 0};
      break;
    }
    case ShapeType::Circle: {
      const float angle = Random::Range(0.0f, 2 * Mathf::kPi);
      const float radius = shape.radius * std::sqrt(Random::Value());  // even over the area
      direction = {std::cos(angle), std::sin(angle), 0};
      position = direction * radius;
      break;
    }
    case ShapeType::Cone: {
      const float across = Random::Range(-1.0f, 1.0f);
      const float tilt = Mathf::Clamp(shape.angle, 0, 90) * Mathf::kDeg2Rad * across;
      position = {shape.radius * across, 0, 0};
      direction = {std::sin(tilt), std::cos(tilt), 0};
      break;
    }
  }
  const MainModule& main = settings_.main;
  Particle particle;
  if (step.local) {
    particle.position = position;
    particle.velocity = direction * main.startSpeed;
  } else {
    particle.position = step.toWorld.MultiplyPoint(position);
    particle.velocity = step.rotation * direction * main.startSpeed;
  }
  if (main.startSpeedSpread > 0)
    particle.velocity =
        particle.velocity * (1 - Mathf::Clamp01(main.startSpeedSpread) * Random::Value());
  particle.size = main.startSize;
  particle.aspect = main.startAspect > 0 ? main.startAspect : 1;
  particle.color = main.startColors.empty()
                       ? main.startColor
                       : main.startColors[static_cast<std::size_t>(
                             Random::Range(0, static_cast<int32_t>(main.startColors.size())))];
  if (main.maxSpin > 0) {
    particle.rotation = Random::Range(0.0f, 360.0f);
    particle.spin = Random::Range(-main.maxSpin, main.maxSpin);
  }
  particle.startLifetime = main.startLifetime;
  particle.remainingLifetime = main.startLifetime;
  if (Advance(particle, age, step)) particles_.push_back(particle);
}

bool ParticleSystem::Advance(Particle& particle, float delta, const internal::ParticleStep& step) {
  particle.remainingLifetime -= delta;
  if (particle.remainingLifetime <= kSlack) return false;
  if (delta <= 0) return true;

  particle.rotation = std::fmod(particle.rotation + particle.spin * delta, 360.0f);
  // Exact for constant gravity (and drag), so a path does not depend on the frame rate.
  const Vector3 from = particle.position;
  Vector3 to = from + particle.velocity * delta + step.gravity * (0.5f * delta * delta);
  Vector3 velocity = particle.velocity + step.gravity * delta;
  if (const float k = settings_.main.drag; k > 0) {
    const Vector3 terminal = step.gravity * (1 / k);
    const float decay = std::exp(-k * delta);
    to = from + terminal * delta + (particle.velocity - terminal) * ((1 - decay) / k);
    velocity = terminal + (particle.velocity - terminal) * decay;
  }

  if (step.collide) {
    const Vector3 worldFrom = step.local ? step.toWorld.MultiplyPoint(from) : from;
    const Vector3 worldTo = step.local ? step.toWorld.MultiplyPoint(to) : to;
    if ((worldTo.XY() - worldFrom.XY()).SqrMagnitude() > 0) {
      const CollisionModule& collision = settings_.collision;
      const RaycastHit2D hit =
          Physics2D::Linecast(worldFrom.XY(), worldTo.XY(), collision.collidesWith);
      if (hit) {
        const Vector3 arriving = particle.velocity + step.gravity * (delta * hit.fraction);
        const Vector3 worldArriving = step.local ? step.toWorld.MultiplyVector(arriving) : arriving;
        const Vector3 normal{hit.normal.x, hit.normal.y, 0};
        const Vector3 point{hit.point.x, hit.point.y,
                            Mathf::LerpUnclamped(worldFrom.z, worldTo.z, hit.fraction)};
        const Vector3 bounced =
            (worldArriving - normal * (2 * Vector3::Dot(worldArriving, normal))) * collision.bounce;
        const Vector3 rest = point + normal * kSkin;
        to = step.local ? step.toLocal.MultiplyPoint(rest) : rest;
        velocity = step.local ? step.toLocal.MultiplyVector(bounced) : bounced;
        particle.remainingLifetime -= collision.lifetimeLoss * particle.startLifetime;
        if (step.record) {
          const SceneObject* other = hit.collider->GetSceneObject();
          hits_.push_back(
              {{point, normal, worldArriving}, other != nullptr ? other->GetHandle() : Handle{}});
        }
      }
    }
  }
  particle.position = to;
  particle.velocity = velocity;
  return particle.remainingLifetime > kSlack;
}

void ParticleSystem::DeliverMessages() {
  const Handle self = GetHandle();
  auto stillHere = [&] {
    return ObjectTable::Resolve(self) == this && GetSceneObject() != nullptr;
  };

  if (!hits_.empty() && settings_.collision.sendCollisionMessages) {
    hitObjects_.clear();
    for (const Hit& hit : hits_) {
      if (!hit.other.IsEmpty() &&
          std::find(hitObjects_.begin(), hitObjects_.end(), hit.other) == hitObjects_.end())
        hitObjects_.push_back(hit.other);
    }
    // Receivers may destroy either side: both are looked up again before every round.
    for (std::size_t i = 0; i < hitObjects_.size() && stillHere(); ++i) {
      SceneObject* other = ResolveObject(hitObjects_[i]);
      if (other == nullptr) continue;
      Broadcast(GetSceneObject(), [other](Component* c) { c->OnParticleCollision(other); });
      other = ResolveObject(hitObjects_[i]);
      if (other == nullptr || !stillHere()) continue;
      SceneObject* owner = GetSceneObject();
      Broadcast(other, [owner](Component* c) { c->OnParticleCollision(owner); });
    }
  }

  if (stopPending_ && !emitting_ && particles_.empty() && stillHere()) {
    stopPending_ = false;
    playing_ = false;
    Broadcast(GetSceneObject(), [](Component* c) { c->OnParticleSystemStopped(); });
  }
}

}  // namespace Engine
