#include "engine/ui/rect_transform.h"

#include "engine/serialization/field_visitor.h"

namespace Engine {

// Layout (where the rectangle lands on screen) is computed by the canvas when it draws; setting
// a value only marks the placement stale.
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
void RectTransform::SetAnchoredPosition(Vector2 position) {
  anchoredPosition_ = position;
  MarkDirty();
}
void RectTransform::SetSizeDelta(Vector2 size) {
  sizeDelta_ = size;
  MarkDirty();
}

void RectTransform::Serialize(FieldVisitor& v) {
  Transform::Serialize(v);
  Field(v, "anchorMin", anchorMin_);
  Field(v, "anchorMax", anchorMax_);
  Field(v, "pivot", pivot_);
  Field(v, "anchoredPosition", anchoredPosition_);
  Field(v, "sizeDelta", sizeDelta_);
}

}  // namespace Engine
