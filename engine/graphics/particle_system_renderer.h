#pragma once
/// Particle system renderers: draw the live particles of the particle system on their object,
/// each a square of the particle's size in world units, centred on it, in the particle's
/// colour. A particle system adds one to its object when it wakes, unless it already has one.

#include "engine/graphics/renderer.h"
#include "engine/graphics/sprite.h"

namespace Engine {

class ParticleSystemRenderer : public Renderer {
 public:
  /// Drawn on every particle (its texture, or its flat tint) times the particle's colour;
  /// without one, plain squares.
  [[nodiscard]] Engine::Sprite* Sprite() const { return sprite_.Get(); }
  void SetSprite(Engine::Sprite* sprite) { sprite_ = sprite; }

  void Draw(DrawContext& context) override;
  void Serialize(FieldVisitor& v) override;

 private:
  Ref<Engine::Sprite> sprite_;
};

}  // namespace Engine
