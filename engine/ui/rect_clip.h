#pragma once
/// A clipping rectangle: the graphics on its object and below it draw only inside the screen box
/// that its rectangle covers, and pointers outside that box do not reach them. Nested clips
/// intersect. A scrolled list or a ticker lets its items slide out of sight this way.

#include "engine/core/component.h"
#include "engine/ui/graphic.h"

namespace Engine {

/// A box of target pixels, origin top left, half-open.
struct PixelBox {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  [[nodiscard]] bool Empty() const { return x1 <= x0 || y1 <= y0; }
};

class RectClip : public Component, public IRaycastFilter {
 public:
  /// Where the enabled clips on `object` and its ancestors let it draw in a target
  /// `targetHeight` pixels high; false when no clip holds it (it draws everywhere).
  [[nodiscard]] static bool ClipOf(const SceneObject& object, int targetHeight, PixelBox& box);
  /// Whether any clip is enabled: while none is, drawing asks nothing.
  [[nodiscard]] static bool AnyEnabled();

  bool IsRaycastLocationValid(Vector2 screenPosition, Camera* eventCamera) override;
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace Engine
