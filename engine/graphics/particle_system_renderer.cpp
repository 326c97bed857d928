/*
 * Draws each live particle of the system on the same object as one rectangle centred on its
 * position. The particles are only read: each centre is converted to pixels, and the particle's
 * colour is multiplied by the sprite's tint or white, then passed through the context's lighting.
 * An unturned square goes to the target as an upright rectangle, while any other particle becomes
 * two triangles.
 */
#include "engine/graphics/particle_system_renderer.h"

#include <cmath>

#include "engine/core/field_visitor.h"
#include "engine/core/math.h"
#include "engine/core/transform.h"
#include "engine/graphics/draw_context.h"
#include "engine/graphics/particle_system.h"

namespace Engine {

void ParticleSystemRenderer::Draw(DrawContext& context) {
  const ParticleSystem* system = GetComponent<ParticleSystem>();
  const Transform* transform = GetTransform();
  if (system == nullptr || transform == nullptr || system->ParticleCount() == 0) return;
  const bool local = system->Main().simulationSpace == ParticleSystem::SimulationSpace::Local;
  const Matrix4x4& toWorld = transform->LocalToWorldMatrix();
  const Engine::Sprite* sprite = sprite_.Get();
  const Texture2D* texture = sprite != nullptr ? sprite->Texture.Get() : nullptr;
  // The tint counts only for a sprite without a texture; a textured one shows its texture times
  // the particle's colour.
  const Color spriteColor = sprite != nullptr && texture == nullptr ? sprite->Tint : Color::White();
  PixelTarget& target = context.Target();
  for (const ParticleSystem::Particle& particle : system->Particles()) {
    // Only the centre goes through the object's matrix; size and rotation are used as stored in
    // either space.
    const Vector3 world = local ? toWorld.MultiplyPoint(particle.position) : particle.position;
    const Vector2 centre = context.ToPixels(world);
    const float side = particle.size * context.Scale();
    const Color color = context.Lit(particle.color * spriteColor);
    if (particle.rotation == 0 && particle.aspect == 1) {
      const float x = centre.x - side * 0.5f, y = centre.y - side * 0.5f;
      if (texture != nullptr)
        target.DrawTexture(x, y, side, side, *texture, color);
      else
        target.FillRect(x, y, side, side, color);
      continue;
    }
    // A turned rectangle: two triangles round the centre (pixels run y down, so angles flip).
    const float angle = -particle.rotation * Mathf::kDeg2Rad;
    // Half-axes in pixels: side 10 and aspect 2 at angle 0 give along (10, 0) and across (0, 5), a
    // 20 by 10 rectangle.
    const Vector2 along = Vector2{std::cos(angle), std::sin(angle)} * (side * particle.aspect / 2);
    const Vector2 across = Vector2{-std::sin(angle), std::cos(angle)} * (side / 2);
    const RasterVertex corners[4] = {{centre - along - across, {0, 0}, color},
                                     {centre + along - across, {1, 0}, color},
                                     {centre + along + across, {1, 1}, color},
                                     {centre - along + across, {0, 1}, color}};
    static constexpr uint32_t kQuad[6] = {0, 1, 2, 0, 2, 3};
    target.DrawTriangles(corners, kQuad, texture);
  }
}

void ParticleSystemRenderer::Serialize(FieldVisitor& v) {
  Renderer::Serialize(v);
  Field(v, "sprite", sprite_);
}

}  // namespace Engine
