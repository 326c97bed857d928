#pragma once
/// The placement of a UI element: a rectangle anchored to its parent's rectangle.

#include "engine/core/transform.h"

namespace Engine {

class RectTransform : public Transform {
 public:
  /// Anchors in the parent's rectangle, from (0, 0) bottom left to (1, 1) top right.
  [[nodiscard]] Vector2 AnchorMin() const { return anchorMin_; }
  void SetAnchorMin(Vector2 anchor);
  [[nodiscard]] Vector2 AnchorMax() const { return anchorMax_; }
  void SetAnchorMax(Vector2 anchor);
  /// The point of the rectangle that its anchored position places, in its own 0-1 units.
  [[nodiscard]] Vector2 Pivot() const { return pivot_; }
  void SetPivot(Vector2 pivot);
  /// Position of the pivot relative to the anchors' reference point, in UI units.
  [[nodiscard]] Vector2 AnchoredPosition() const { return anchoredPosition_; }
  void SetAnchoredPosition(Vector2 position);
  /// Size beyond the span of the anchors, in UI units.
  [[nodiscard]] Vector2 SizeDelta() const { return sizeDelta_; }
  void SetSizeDelta(Vector2 size);

  void Serialize(FieldVisitor& visitor) override;

 private:
  Vector2 anchorMin_{0.5f, 0.5f};
  Vector2 anchorMax_{0.5f, 0.5f};
  Vector2 pivot_{0.5f, 0.5f};
  Vector2 anchoredPosition_;
  Vector2 sizeDelta_{100, 100};
};

}  // namespace Engine
