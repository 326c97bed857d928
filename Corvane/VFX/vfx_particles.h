#pragma once
/// `VFXParticles`: a pooled particle effect. Where its particles hit an object carrying a
/// `DecalsCanvas` it paints decals there; it goes back to its pool when its particle system
/// stops (or its object is switched off while in use), and it draws just above the object it is
/// attached to.

#include <vector>

#include "Corvane/VFX/paint_decal.h"
#include "Corvane/change_renderer_sorting.h"
#include "Corvane/poolable_object.h"
#include "engine/core/object.h"
#include "engine/graphics/particle_system.h"

namespace Corvane::VFX {

class VFXParticles : public PoolableObject<> {
 public:
  /// What to paint where the particles collide.
  PaintDecal DecalPainter;
  Engine::Ref<Engine::ParticleSystem> CachedParticleSystem;
  Engine::Ref<ChangeRendererSorting> CachedChangeRendererSorting;

  /// The pool's waking, then the particle system plays.
  void WakeUp() override;
  /// Attaches the effect to `parent`, keeping its world position, and sorts it just above the
  /// first renderer on `parent` or its ancestors.
  void Setup(Engine::SceneObject* parent);

  void Awake() override;
  void Reset() override;
  void OnDisable() override;
  void OnParticleCollision(Engine::SceneObject* other) override;
  void OnParticleSystemStopped() override;
  void Serialize(Engine::FieldVisitor& v) override;

 private:
  std::vector<Engine::ParticleCollisionEvent> _collisionEvents;
};

}  // namespace Corvane::VFX
