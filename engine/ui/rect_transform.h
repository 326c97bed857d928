#pragma once
/// The placement of a UI element: a rectangle anchored to its parent's rectangle.
///
/// The rectangle is kept in canvas units. Its anchors pick a point (or a span) of the parent's
/// rectangle; the pivot is placed `AnchoredPosition` away from that point, and the size is the
/// anchors' span plus `SizeDelta`. The local position follows the anchors whenever the layout
/// runs, and moving the transform directly moves the anchored position with it.

#include <array>

#include "engine/core/math.h"
#include "engine/core/transform.h"

namespace Engine {

class Canvas;

/// An axis-aligned rectangle: (x, y) is its bottom-left corner.
struct LayoutRect {
  float x = 0, y = 0, width = 0, height = 0;

  [[nodiscard]] Vector2 Min() const { return {x, y}; }
  [[nodiscard]] Vector2 Max() const { return {x + width, y + height}; }
  [[nodiscard]] Vector2 Center() const { return {x + width / 2, y + height / 2}; }
  [[nodiscard]] Vector2 Size() const { return {width, height}; }
  /// Edges included.
  [[nodiscard]] bool Contains(Vector2 p) const {
    return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height;
  }
  friend bool operator==(const LayoutRect&, const LayoutRect&) = default;
};

class RectTransform : public Transform {
 public:
  RectTransform() { laidOutInRect_ = true; }
  /// `transform` as a rect transform, or nullptr when it is a plain one (or null).
  [[nodiscard]] static RectTransform* Of(Transform* transform) {
    return transform != nullptr && transform->LaidOutInRect()
               ? static_cast<RectTransform*>(transform)
               : nullptr;
  }
  [[nodiscard]] static const RectTransform* Of(const Transform* transform) {
    return transform != nullptr && transform->LaidOutInRect()
               ? static_cast<const RectTransform*>(transform)
               : nullptr;
  }
  /// Anchors in the parent's rectangle, from (0, 0) bottom left to (1, 1) top right.
  [[nodiscard]] Vector2 AnchorMin() const { return anchorMin_; }
  void SetAnchorMin(Vector2 anchor);
  [[nodiscard]] Vector2 AnchorMax() const { return anchorMax_; }
  void SetAnchorMax(Vector2 anchor);
  /// The point of the rectangle that its anchored position places, in its own 0-1 units.
  [[nodiscard]] Vector2 Pivot() const { return pivot_; }
  void SetPivot(Vector2 pivot);
  /// Position of the pivot relative to the anchors' reference point, in UI units.
  [[nodiscard]] Vector2 AnchoredPosition() const;
  void SetAnchoredPosition(Vector2 position);
  /// Size beyond the span of the anchors, in UI units.
  [[nodiscard]] Vector2 SizeDelta() const { return sizeDelta_; }
  void SetSizeDelta(Vector2 size);
  /// Stretches the rectangle over its parent's: anchors (0, 0)-(1, 1), no offsets.
  void StretchToParent();

  /// The rectangle in its own local space (the pivot at the origin), in canvas units.
  [[nodiscard]] LayoutRect Rect() const;
  /// World-space corners: bottom left, top left, top right, bottom right.
  [[nodiscard]] std::array<Vector3, 4> WorldCorners() const;
  /// The rectangle's bounds on the screen, in pixels with the origin bottom left. Empty when
  /// the element is on no canvas or behind its camera.
  [[nodiscard]] LayoutRect ScreenRect() const;
  /// Where the screen point (pixels, origin bottom left) meets the rectangle's plane, in its
  /// local space; false when the plane cannot be reached from that point.
  [[nodiscard]] bool ScreenPointToLocal(Vector2 screenPoint, Vector2& local) const;
  /// The screen point falls inside the rectangle.
  [[nodiscard]] bool ContainsScreenPoint(Vector2 screenPoint) const;

  /// Brings the local position in line with the anchors of this element and its ancestors.
  /// Queries above do it themselves; canvases do it for the whole tree before drawing.
  void UpdateLayout() const;

  void Serialize(FieldVisitor& visitor) override;

 private:
  friend class Canvas;
  /// Places this element from its parent's rectangle (which must be current).
  void ApplyLayout() const;
  /// Local position of the pivot that the anchors ask for, without the anchored position.
  [[nodiscard]] Vector2 AnchorReference() const;
  [[nodiscard]] LayoutRect ParentRect() const;
  [[nodiscard]] bool MovedOutsideLayout() const;

  Vector2 anchorMin_{0.5f, 0.5f};
  Vector2 anchorMax_{0.5f, 0.5f};
  Vector2 pivot_{0.5f, 0.5f};
  mutable Vector2 anchoredPosition_;
  Vector2 sizeDelta_{100, 100};
  // The last placement written by the layout, to notice moves made through the transform.
  mutable bool placed_ = false;
  mutable Vector2 placedLocal_;
  mutable Vector2 placedReference_;
};

}  // namespace Engine
