#include "engine/ui/scrollbar.h"

#include <cmath>

#include "engine/core/field_visitor.h"
#include "engine/ui/rect_transform.h"

namespace Engine {

void Scrollbar::SetValue(float value) { Store(value, true); }
void Scrollbar::SetValueWithoutNotify(float value) { Store(value, false); }

void Scrollbar::Store(float value, bool notify) {
  float v = std::isnan(value) ? 0.0f : Mathf::Clamp01(value);
  if (steps_ > 1)
    v = std::round(v * static_cast<float>(steps_ - 1)) / static_cast<float>(steps_ - 1);
  if (v == value_) return;
  value_ = v;
  UpdateVisuals();
  if (notify) OnValueChanged.Invoke(value_);
}

void Scrollbar::SetSize(float size) {
  size_ = std::isnan(size) ? 0.0f : Mathf::Clamp01(size);
  UpdateVisuals();
}

void Scrollbar::SetNumberOfSteps(int32_t steps) {
  steps_ = steps < 0 ? 0 : steps;
  Store(value_, true);
}

void Scrollbar::SetDirection(Direction direction) {
  direction_ = direction;
  UpdateVisuals();
}

void Scrollbar::SetHandleRect(RectTransform* rect) {
  handleRect_ = rect;
  UpdateVisuals();
}

void Scrollbar::UpdateVisuals() {
  RectTransform* handle = handleRect_.Get();
  if (handle == nullptr) return;
  const float start = (Reversed() ? 1 - value_ : value_) * (1 - size_);
  Vector2 lo = handle->AnchorMin(), hi = handle->AnchorMax();
  if (Horizontal()) {
    lo.x = start;
    hi.x = start + size_;
  } else {
    lo.y = start;
    hi.y = start + size_;
  }
  handle->SetAnchorMin(lo);
  handle->SetAnchorMax(hi);
}

float Scrollbar::TrackPosition(Vector2 screen) const {
  const RectTransform* track = nullptr;
  if (const RectTransform* handle = handleRect_.Get()) track = RectTransform::Of(handle->Parent());
  if (track == nullptr) track = RectTransform::Of(GetTransform());
  Vector2 local;
  if (track == nullptr || !track->ScreenPointToLocal(screen, local)) return -1;
  const LayoutRect r = track->Rect();
  const float span = Horizontal() ? r.width : r.height;
  if (span <= 0) return -1;
  return Horizontal() ? (local.x - r.x) / span : (local.y - r.y) / span;
}

void Scrollbar::OnBeginDrag(PointerEventData& eventData) {
  // Grabbing the handle off its centre keeps that spot under the pointer.
  const float at = TrackPosition(eventData.pressPosition);
  const float start = (Reversed() ? 1 - value_ : value_) * (1 - size_);
  grabOffset_ = at >= start && at <= start + size_ ? at - (start + size_ / 2) : 0;
}

void Scrollbar::OnDrag(PointerEventData& eventData) {
  if (!IsInteractable()) return;
  const float at = TrackPosition(eventData.position);
  if (at == -1) return;
  const float room = 1 - size_;
  if (room <= 0) return;
  float t = (at - grabOffset_ - size_ / 2) / room;
  t = Mathf::Clamp01(t);
  SetValue(Reversed() ? 1 - t : t);
}

void Scrollbar::OnInitializePotentialDrag(PointerEventData& eventData) {
  eventData.useDragThreshold = false;
}

void Scrollbar::OnMove(AxisEventData& eventData) {
  const bool alongX =
      eventData.moveDir == MoveDirection::Left || eventData.moveDir == MoveDirection::Right;
  if (!IsInteractable() || alongX != Horizontal()) {
    Selectable::OnMove(eventData);
    return;
  }
  const bool forward =
      eventData.moveDir == MoveDirection::Right || eventData.moveDir == MoveDirection::Up;
  const float step = steps_ > 1 ? 1.0f / static_cast<float>(steps_ - 1) : 0.1f;
  SetValue(value_ + ((forward != Reversed()) ? step : -step));
}

void Scrollbar::OnEnable() {
  Selectable::OnEnable();
  UpdateVisuals();
}

void Scrollbar::Serialize(FieldVisitor& v) {
  Selectable::Serialize(v);
  Field(v, "value", value_);
  Field(v, "size", size_);
  Field(v, "numberOfSteps", steps_);
  Field(v, "direction", direction_);
  Field(v, "handleRect", handleRect_);
  Field(v, "OnValueChanged", OnValueChanged);
}

}  // namespace Engine
