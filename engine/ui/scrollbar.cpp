/*
 * Keeps a value from 0 to 1 in step with a handle that is placed by its anchors along the track.
 * Setters, drags and steps all pass through Store, which cleans the value, moves the handle and
 * raises the event only on a real change.
 */
#include "engine/ui/scrollbar.h"

#include <cmath>

#include "engine/core/field_visitor.h"
#include "engine/ui/rect_transform.h"

namespace Engine {

void Scrollbar::SetValue(float value) { Store(value, true); }
void Scrollbar::SetValueWithoutNotify(float value) { Store(value, false); }

void Scrollbar::Store(float value, bool notify) {
  float v = std::isnan(value) ? 0.0f : Mathf::Clamp01(value);
  // With 5 steps, 0.6 becomes round(2.4) / 4 = 0.5. Counts of 0 and 1 skip this, which also avoids
  // dividing by zero.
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
  // Puts the current value on the new grid, raising the event if that moves it.
  Store(value_, true);
}

void Scrollbar::SetHandleRect(RectTransform* rect) {
  handleRect_ = rect;
  UpdateVisuals();
}

// The handle travels only the track it does not cover: value 0.5 with size 0.2 starts at 0.4 and
// ends at 0.6.
float Scrollbar::HandleStart() const { return (Reversed() ? 1 - value_ : value_) * (1 - size_); }

void Scrollbar::UpdateVisuals() {
  RectTransform* handle = handleRect_.Get();
  if (handle == nullptr) return;
  const float start = HandleStart();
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

void Scrollbar::OnBeginDrag(PointerEventData& eventData) {
  // Grabbing the handle off its centre keeps that spot under the pointer.
  const std::optional<float> at = TrackPosition(eventData.pressPosition, handleRect_.Get());
  const float start = HandleStart();
  // A press outside the handle leaves no offset, so dragging centres the handle on the pointer.
  grabOffset_ = at && *at >= start && *at <= start + size_ ? *at - (start + size_ / 2) : 0;
}

void Scrollbar::OnDrag(PointerEventData& eventData) {
  if (!IsInteractable()) return;
  const std::optional<float> at = TrackPosition(eventData.position, handleRect_.Get());
  const float room = 1 - size_;
  if (!at || room <= 0) return;
  // Undoes HandleStart. With size 0.2 and the handle grabbed 0.05 past its centre, a pointer at
  // 0.65 gives (0.65 - 0.05 - 0.1) / 0.8 = 0.625, or 0.375 when reversed.
  const float t = Mathf::Clamp01((*at - grabOffset_ - size_ / 2) / room);
  SetValue(Reversed() ? 1 - t : t);
}

void Scrollbar::Step(bool up) {
  const float step = steps_ > 1 ? 1.0f / static_cast<float>(steps_ - 1) : 0.1f;
  // Stepping past either end is harmless, since Store clamps.
  SetValue(value_ + (up ? step : -step));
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
