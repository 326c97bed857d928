/*
 * Derives a rectangle from its parent's rectangle, anchors, pivot, size and offset, and writes the
 * resulting place into the plain transform. UpdateLayout places the chain of ancestors from the
 * top down, handing the root canvas's own rectangle to the canvas and the others to ApplyLayout.
 * Each placement is remembered, so a later move through the plain transform is noticed and adopted
 * instead of overwritten. The corner and screen queries update the layout before they convert
 * between spaces.
 */
#include "engine/ui/rect_transform.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/field_visitor.h"
#include "engine/core/scene_object.h"
#include "engine/ui/canvas.h"

namespace Engine {
namespace {

Vector2 Times(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }

}  // namespace

void RectTransform::SetAnchorMin(Vector2 anchor) {
  anchorMin_ = anchor;
  MarkDirty();
}
void RectTransform::SetAnchorMax(Vector2 anchor) {
  anchorMax_ = anchor;
  MarkDirty();
}
void RectTransform::SetPivot(Vector2 pivot) {
  pivot_ = pivot;
  MarkDirty();
}
void RectTransform::SetSizeDelta(Vector2 size) {
  sizeDelta_ = size;
  MarkDirty();
}

void RectTransform::StretchToParent() {
  anchorMin_ = {0, 0};
  anchorMax_ = {1, 1};
  sizeDelta_ = {0, 0};
  SetAnchoredPosition({0, 0});
}

bool RectTransform::MovedOutsideLayout() const {
  const Vector3 local = LocalPosition();
  // Exact comparison works because placedLocal_ holds the very values that were written. Depth is
  // ignored, and before the first placement nothing counts as moved.
  return placed_ && (local.x != placedLocal_.x || local.y != placedLocal_.y);
}

Vector2 RectTransform::AnchoredPosition() const {
  // A move through the plain transform counts as a move of the anchored position.
  if (MovedOutsideLayout()) return LocalPosition().XY() - placedReference_;
  return anchoredPosition_;
}

void RectTransform::SetAnchoredPosition(Vector2 position) {
  anchoredPosition_ = position;
  if (!placed_) return;  // the first layout places it
  const Vector3 local = LocalPosition();
  // Updated together with the position, so this move is not taken for an outside one.
  placedLocal_ = placedReference_ + position;
  SetLocalPosition({placedLocal_.x, placedLocal_.y, local.z});
}

LayoutRect RectTransform::ParentRect() const {
  const Transform* parent = Parent();
  if (const auto* rect = RectTransform::Of(parent)) return rect->Rect();
  // Without a rectangle for a parent the size is zero, so anchors add nothing and sizeDelta alone
  // gives the size.
  return {};
}

Vector2 RectTransform::AnchorReference() const {
  const LayoutRect parent = ParentRect();
  // The pivot picks the point between the anchors: with anchors 0 and 1 and pivot 0.5, it is the
  // parent's middle.
  const Vector2 anchor = anchorMin_ + Times(pivot_, anchorMax_ - anchorMin_);
  return parent.Min() + Times(anchor, parent.Size());
}

LayoutRect RectTransform::Rect() const {
  const LayoutRect parent = ParentRect();
  // Stretched anchors make sizeDelta a difference from the parent: 200 wide with a delta of -20
  // gives 180. At pivot 0.5 the rectangle then runs from -90 to 90, since its origin is the pivot.
  const Vector2 size = Times(anchorMax_ - anchorMin_, parent.Size()) + sizeDelta_;
  return {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
}

void RectTransform::ApplyLayout() const {
  // Must come before placedReference_ is replaced, because the outside move is measured against
  // the old reference.
  if (MovedOutsideLayout()) anchoredPosition_ = LocalPosition().XY() - placedReference_;
  const Vector2 reference = AnchorReference();
  const Vector2 target = reference + anchoredPosition_;
  const Vector3 local = LocalPosition();
  placed_ = true;
  placedLocal_ = target;
  placedReference_ = reference;
  // Skipped when nothing changed, so a settled layout leaves the transform alone.
  if (local.x != target.x || local.y != target.y)
    const_cast<RectTransform*>(this)->SetLocalPosition({target.x, target.y, local.z});
}

void RectTransform::UpdateLayout() const {
  // Only the chain from the canvas down to here matters for this element: placed from the top,
  // walked up by recursion so that no list is made.
  Canvas* canvas = GetComponentInParent<Canvas>();
  if (canvas != nullptr) canvas = canvas->RootCanvas();
  auto place = [canvas](auto& self, const RectTransform* rect) -> void {
    // Parents go first because a child's place depends on theirs; the climb ends at the first
    // ancestor without a RectTransform.
    if (const RectTransform* parent = RectTransform::Of(rect->Parent())) self(self, parent);
    SceneObject* owner = rect->GetSceneObject();
    Canvas* own = owner ? owner->GetComponent<Canvas>() : nullptr;
    if (own != nullptr && own == canvas) {
      own->PlaceRoot(*const_cast<RectTransform*>(rect));
    } else {
      rect->ApplyLayout();
    }
  };
  place(place, this);
}

std::array<Vector3, 4> RectTransform::WorldCorners() const {
  UpdateLayout();
  const LayoutRect r = Rect();
  const Matrix4x4& m = LocalToWorldMatrix();
  return {m.MultiplyPoint({r.x, r.y, 0}), m.MultiplyPoint({r.x, r.y + r.height, 0}),
          m.MultiplyPoint({r.x + r.width, r.y + r.height, 0}),
          m.MultiplyPoint({r.x + r.width, r.y, 0})};
}

LayoutRect RectTransform::ScreenRect() const {
  Canvas* canvas = GetComponentInParent<Canvas>();
  if (canvas == nullptr) return {};
  canvas = canvas->RootCanvas();
  float minX = std::numeric_limits<float>::max(), minY = minX;
  float maxX = std::numeric_limits<float>::lowest(), maxY = maxX;
  // The limits start inverted, so the first corner sets all four. One corner that cannot be
  // projected makes the whole result empty.
  for (const Vector3& corner : WorldCorners()) {
    Vector2 screen;
    if (!canvas->WorldToScreen(corner, screen)) return {};
    minX = std::min(minX, screen.x);
    minY = std::min(minY, screen.y);
    maxX = std::max(maxX, screen.x);
    maxY = std::max(maxY, screen.y);
  }
  return {minX, minY, maxX - minX, maxY - minY};
}

bool RectTransform::ScreenPointToLocal(Vector2 screenPoint, Vector2& local) const {
  Canvas* canvas = GetComponentInParent<Canvas>();
  if (canvas == nullptr) return false;
  canvas = canvas->RootCanvas();
  UpdateLayout();
  Vector3 origin, direction;
  if (!canvas->ScreenRay(screenPoint, origin, direction)) return false;
  // Meet the rectangle's plane in its own space, where the plane is z = 0.
  const Matrix4x4 toLocal = WorldToLocalMatrix();
  const Vector3 o = toLocal.MultiplyPoint(origin);
  const Vector3 d = toLocal.MultiplyVector(direction);
  // The ray runs parallel to the plane, so it meets it just when it lies within it; the ray's
  // origin then serves as the hit.
  if (std::fabs(d.z) < 1e-12f) {
    if (std::fabs(o.z) > 1e-6f) return false;
    local = o.XY();
    return true;
  }
  const float t = -o.z / d.z;
  if (t < 0) return false;  // the plane is behind the eye
  local = (o + d * t).XY();
  return true;
}

bool RectTransform::ContainsScreenPoint(Vector2 screenPoint) const {
  Vector2 local;
  return ScreenPointToLocal(screenPoint, local) && Rect().Contains(local);
}

void RectTransform::Serialize(FieldVisitor& v) {
  // Takes in a move made through the plain transform, so the saved offset matches where the
  // element stands.
  if (!v.IsReading()) anchoredPosition_ = AnchoredPosition();
  Transform::Serialize(v);
  Field(v, "anchorMin", anchorMin_);
  Field(v, "anchorMax", anchorMax_);
  Field(v, "pivot", pivot_);
  Field(v, "anchoredPosition", anchoredPosition_);
  Field(v, "sizeDelta", sizeDelta_);
  if (v.IsReading()) placed_ = false;  // the values read decide the next placement
}

}  // namespace Engine
