/*
 * Holds a number between two bounds and shows it by moving the anchors of a fill and a handle.
 * Value changes from code, pointer and steps meet in Store, which constrains the value, refreshes
 * the visuals and then raises the event. Pointer input first becomes a 0 to 1 position on the
 * track, then a value in the range.
 */
#include "engine/ui/slider.h"

#include <cmath>

#include "engine/core/math.h"
#include "engine/ui/rect_transform.h"

namespace Engine {

float Slider::Constrain(float value) const {
  // A range set upside down is read the right way round rather than pinning the value.
  const float lo = std::fmin(min_, max_);
  const float hi = std::fmax(min_, max_);
  float v = Mathf::Clamp(value, lo, hi);
  // Halves round away from zero, so 2.5 becomes 3.
  if (wholeNumbers_) v = std::round(v);
  return v;
}

void Slider::Store(float value, bool notify) {
  const float constrained = Constrain(value);
  // Compared after constraining: with the value already at a maximum of 10, setting 15 raises no
  // event.
  if (constrained == value_) return;
  value_ = constrained;
  UpdateVisuals();
  if (notify) OnValueChanged.Invoke(value_);
}

void Slider::SetValue(float value) { Store(value, true); }
void Slider::SetValueWithoutNotify(float value) { Store(value, false); }

void Slider::SetMinValue(float min) {
  if (min_ == min) return;
  min_ = min;
  Store(value_, true);
  // Needed even when Store returns early: a value of 5 stays 5 as the range goes from 0–10 to
  // 4–10, but its place on the track moves.
  UpdateVisuals();
}

void Slider::SetMaxValue(float max) {
  if (max_ == max) return;
  max_ = max;
  Store(value_, true);
  UpdateVisuals();
}

void Slider::SetWholeNumbers(bool whole) {
  if (wholeNumbers_ == whole) return;
  wholeNumbers_ = whole;
  Store(value_, true);
}

float Slider::NormalizedValue() const { return Mathf::InverseLerp(min_, max_, value_); }

void Slider::SetNormalizedValue(float normalized) {
  SetValue(Mathf::LerpUnclamped(min_, max_, Mathf::Clamp01(normalized)));
}

void Slider::SetFillRect(RectTransform* rect) {
  fillRect_ = rect;
  UpdateVisuals();
}

void Slider::SetHandleRect(RectTransform* rect) {
  handleRect_ = rect;
  UpdateVisuals();
}

void Slider::UpdateVisuals() {
  const float t = NormalizedValue();
  const int axis = Horizontal() ? 0 : 1;
  auto set = [axis](Vector2 v, float value) {
    (axis == 0 ? v.x : v.y) = value;
    return v;
  };
  if (RectTransform* fill = fillRect_.Get()) {
    Vector2 lo = fill->AnchorMin(), hi = fill->AnchorMax();
    // Only the slider's axis is written; the other keeps its anchors. With t = 0.3 the fill covers
    // 0 to 0.3, or 0.7 to 1 when reversed, and the handle sits at 0.3 or 0.7.
    fill->SetAnchorMin(set(lo, Reversed() ? 1 - t : 0));
    fill->SetAnchorMax(set(hi, Reversed() ? 1 : t));
  }
  if (RectTransform* handle = handleRect_.Get()) {
    const float at = Reversed() ? 1 - t : t;
    handle->SetAnchorMin(set(handle->AnchorMin(), at));
    handle->SetAnchorMax(set(handle->AnchorMax(), at));
  }
}

void Slider::FollowPointer(const PointerEventData& eventData) {
  // The fill's parent spans the track; without a fill the slider's own rectangle does.
  const std::optional<float> at = TrackPosition(eventData.position, fillRect_.Get());
  if (!at) return;
  const float t = Mathf::Clamp01(*at);
  // Undoes the mirroring in UpdateVisuals, so the handle lands under the pointer: 0.7 along a
  // reversed track means 0.3.
  SetNormalizedValue(Reversed() ? 1 - t : t);
}

void Slider::OnPointerDown(PointerEventData& eventData) {
  Selectable::OnPointerDown(eventData);
  if (IsInteractable()) FollowPointer(eventData);
}

void Slider::OnDrag(PointerEventData& eventData) {
  if (IsInteractable()) FollowPointer(eventData);
}

void Slider::Step(bool up) {
  // A tenth of the range, or one whole number; a range set upside down steps the other way.
  const float step = wholeNumbers_ ? 1.0f : std::fabs(max_ - min_) * 0.1f;
  const float sign = up ? 1.0f : -1.0f;
  // For bounds 0 and 5 a step up adds 0.5; for 5 and 0 it subtracts 0.5, still heading for max_.
  // Constrain stops it at the ends.
  SetValue(value_ + sign * step * (max_ >= min_ ? 1.0f : -1.0f));
}

void Slider::OnEnable() {
  Selectable::OnEnable();
  UpdateVisuals();
}

void Slider::Serialize(FieldVisitor& v) {
  Selectable::Serialize(v);
  Field(v, "minValue", min_);
  Field(v, "maxValue", max_);
  Field(v, "wholeNumbers", wholeNumbers_);
  Field(v, "value", value_);
  Field(v, "direction", direction_);
  Field(v, "fillRect", fillRect_);
  Field(v, "handleRect", handleRect_);
  Field(v, "OnValueChanged", OnValueChanged);
}

}  // namespace Engine
