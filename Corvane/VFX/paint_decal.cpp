/*
 * Draws random textures from a weighted set and queues each on a canvas at its own offset from one
 * world position, so one call may leave several decals. The component only stores and serializes a
 * painter.
 */
#include "Corvane/VFX/paint_decal.h"

#include "engine/core/field_visitor.h"
#include "engine/core/random.h"

namespace Corvane::VFX {

void PaintDecal::Paint(DecalsCanvas& host, Engine::Vector3 worldPosition) const {
  if (!DoPaint) return;
  // Kept from paint to paint: a splash paints every frame of a lift.
  thread_local std::vector<Engine::Ref<Engine::Texture2D>> drawn;
  Textures.SelectRandomValues(drawn);
  for (const Engine::Ref<Engine::Texture2D>& texture : drawn) {
    // Drawn anew for each texture, so decals of one paint spread apart. With SpreadRadius (2,
    // 0.5), a scatter of (0.5, -0.5) moves the decal by (1, -0.25).
    const Engine::Vector2 scatter = Engine::Random::InsideUnitCircle();
    host.Paint({texture,
                {worldPosition.x + scatter.x * SpreadRadius.x,
                 worldPosition.y + scatter.y * SpreadRadius.y}});
  }
}

void PaintDecal::Serialize(Engine::FieldVisitor& v) {
  Engine::Field(v, "DoPaint", DoPaint);
  Engine::Field(v, "SpreadRadius", SpreadRadius);
  Engine::Field(v, "Textures", Textures);
}

void PaintDecalComponent::Serialize(Engine::FieldVisitor& v) {
  Engine::Component::Serialize(v);
  Engine::Field(v, "Painter", Painter);
}

}  // namespace Corvane::VFX
