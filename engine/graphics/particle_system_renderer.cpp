#include "engine/graphics/particle_system_renderer.h"

#include "engine/core/transform.h"
#include "engine/graphics/draw_context.h"
#include "engine/graphics/particle_system.h"
#include "engine/serialization/field_visitor.h"

namespace Engine {

void ParticleSystemRenderer::Draw(DrawContext& context) {
  const ParticleSystem* system = GetComponent<ParticleSystem>();
  const Transform* transform = GetTransform();
  if (system == nullptr || transform == nullptr || system->ParticleCount() == 0) return;
  const bool local = system->Main().simulationSpace == ParticleSystem::SimulationSpace::Local;
  const Matrix4x4& toWorld = transform->LocalToWorldMatrix();
  const Engine::Sprite* sprite = sprite_.Get();
  const Texture2D* texture = sprite != nullptr ? sprite->Texture.Get() : nullptr;
  const Color spriteColor = sprite != nullptr && texture == nullptr ? sprite->Tint : Color::White();
  PixelTarget& target = context.Target();
  for (const ParticleSystem::Particle& particle : system->Particles()) {
    const Vector3 world = local ? toWorld.MultiplyPoint(particle.position) : particle.position;
    const Vector2 centre = context.ToPixels(world);
    const float side = particle.size * context.Scale();
    const Color color = context.Lit(particle.color * spriteColor);
    const float x = centre.x - side * 0.5f, y = centre.y - side * 0.5f;
    if (texture != nullptr)
      target.DrawTexture(x, y, side, side, *texture, color);
    else
      target.FillRect(x, y, side, side, color);
  }
}

void ParticleSystemRenderer::Serialize(FieldVisitor& v) {
  Renderer::Serialize(v);
  Field(v, "sprite", sprite_);
}

}  // namespace Engine
