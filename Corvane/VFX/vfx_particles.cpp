/*
 * Runs a pooled particle effect from waking to its return to the pool. WakeUp starts the
 * particles, Setup ties the effect to a parent and its draw order, and collisions are turned into
 * decals on the canvas of the object hit. Both the end of the particle system and a disable while
 * awakened lead to ReturnToPool.
 */
#include "Corvane/VFX/vfx_particles.h"

#include <algorithm>

#include "engine/core/field_visitor.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/graphics/renderer.h"

namespace Corvane::VFX {

void VFXParticles::Awake() {
  if (!CachedParticleSystem) CachedParticleSystem = GetComponent<Engine::ParticleSystem>();
  // Every particle may hit in one step: the list of a step's hits never grows mid-level.
  if (const Engine::ParticleSystem* system = CachedParticleSystem.Get())
    _collisionEvents.reserve(static_cast<std::size_t>(std::max(system->Main().maxParticles, 0)));
  // A reference set beforehand is kept; Reset, in contrast, looks both components up again and
  // replaces them.
  if (!CachedChangeRendererSorting)
    CachedChangeRendererSorting = GetComponent<ChangeRendererSorting>();
}

void VFXParticles::Reset() {
  CachedParticleSystem = GetComponent<Engine::ParticleSystem>();
  CachedChangeRendererSorting = GetComponent<ChangeRendererSorting>();
}

void VFXParticles::WakeUp() {
  PoolableObject<>::WakeUp();
  if (Engine::ParticleSystem* system = CachedParticleSystem.Get()) system->Play();
}

void VFXParticles::Setup(Engine::SceneObject* parent) {
  if (parent == nullptr) return;
  GetTransform()->SetParent(parent->GetTransform(), true);
  Engine::Renderer* target = parent->GetComponentInParent<Engine::Renderer>();
  ChangeRendererSorting* sorting = CachedChangeRendererSorting.Get();
  // The effect is already attached by now, so a missing renderer or sorting component costs only
  // the draw order.
  if (target == nullptr || sorting == nullptr) return;
  sorting->TargetRenderer = target;
  // Sorts at once, whatever AutoUpdate says, instead of waiting for a later refresh.
  sorting->UpdateSorting();
}

void VFXParticles::OnDisable() {
  // The check keeps an effect that is not awakened from being returned when its object is
  // disabled.
  if (IsAwakened()) ReturnToPool();
}

void VFXParticles::OnParticleCollision(Engine::SceneObject* other) {
  if (!DecalPainter.DoPaint || other == nullptr) return;
  // Only the hit object itself is searched, so a canvas on its parent receives nothing.
  DecalsCanvas* canvas = other->GetComponent<DecalsCanvas>();
  if (canvas == nullptr) return;
  const Engine::ParticleSystem* system = CachedParticleSystem.Get();
  if (system == nullptr) return;
  system->GetCollisionEvents(other, _collisionEvents);
  // Each hit is a separate paint with its own random draw: three hits make three Paint calls.
  for (const Engine::ParticleCollisionEvent& hit : _collisionEvents)
    DecalPainter.Paint(*canvas, hit.intersection);
}

void VFXParticles::OnParticleSystemStopped() { ReturnToPool(); }

void VFXParticles::Serialize(Engine::FieldVisitor& v) {
  PoolableObject<>::Serialize(v);
  Engine::Field(v, "DecalPainter", DecalPainter);
  Engine::Field(v, "CachedParticleSystem", CachedParticleSystem);
  Engine::Field(v, "CachedChangeRendererSorting", CachedChangeRendererSorting);
}

}  // namespace Corvane::VFX
