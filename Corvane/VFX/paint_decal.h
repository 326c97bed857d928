#pragma once
/// `PaintDecal`: an editor-configured painter that draws decal textures from a weighted set,
/// scatters each around a world position and queues them on a canvas; `PaintDecalComponent`
/// holds one on a scene object of its own.

#include "Corvane/VFX/decals_canvas.h"
#include "Corvane/randomised_set.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/graphics/texture2d.h"

namespace Corvane::VFX {

struct PaintDecal {
  bool DoPaint = true;
  /// Largest scatter of a decal from the painted position, in world units, per axis.
  Engine::Vector2 SpreadRadius;
  /// The decal images, and how many are drawn per paint.
  RandomisedSet<Engine::Ref<Engine::Texture2D>> Textures;

  /// Draws textures and queues each on `host`, scattered inside the ellipse of `SpreadRadius`
  /// around `worldPosition` (its z is ignored).
  void Paint(DecalsCanvas& host, Engine::Vector3 worldPosition) const;

  void Serialize(Engine::FieldVisitor& v);
};

class PaintDecalComponent final : public Engine::Component {
 public:
  PaintDecal Painter;
  void Serialize(Engine::FieldVisitor& v) override;
};

}  // namespace Corvane::VFX
