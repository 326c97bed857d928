#pragma once
/// A slider: a value between a minimum and a maximum, set by dragging, by the keyboard or by
/// code. Its fill stretches from the start to the value and its handle sits at the value.

#include "engine/core/event.h"
#include "engine/core/field_visitor.h"
#include "engine/core/object.h"
#include "engine/ui/track_control.h"

namespace Engine {

class RectTransform;

class Slider : public TrackControl {
 public:
  /// Raised with the new value when it changes through `SetValue` or the player.
  Event<float> OnValueChanged;

  [[nodiscard]] float MinValue() const { return min_; }
  /// Setting a bound clamps the value into the new range (announcing a change).
  void SetMinValue(float min);
  [[nodiscard]] float MaxValue() const { return max_; }
  void SetMaxValue(float max);
  /// Only whole numbers: values are rounded.
  [[nodiscard]] bool WholeNumbers() const { return wholeNumbers_; }
  void SetWholeNumbers(bool whole);

  [[nodiscard]] float Value() const { return value_; }
  /// Clamps (and rounds for whole numbers), stores, and raises `OnValueChanged` if it changed.
  void SetValue(float value);
  /// As `SetValue` without raising the event.
  void SetValueWithoutNotify(float value);
  /// The value as 0 to 1 over the range.
  [[nodiscard]] float NormalizedValue() const;
  void SetNormalizedValue(float normalized);

  /// Stretched from the start to the value (its anchors are set).
  [[nodiscard]] RectTransform* FillRect() const { return fillRect_.Get(); }
  void SetFillRect(RectTransform* rect);
  /// Placed at the value (its anchors are set).
  [[nodiscard]] RectTransform* HandleRect() const { return handleRect_.Get(); }
  void SetHandleRect(RectTransform* rect);

  void OnPointerDown(PointerEventData& eventData) override;
  void OnDrag(PointerEventData& eventData) override;
  void OnEnable() override;
  void Serialize(FieldVisitor& v) override;

 private:
  [[nodiscard]] float Constrain(float value) const;
  void Store(float value, bool notify);
  void UpdateVisuals() override;
  void Step(bool up) override;
  void FollowPointer(const PointerEventData& eventData);

  float min_ = 0;
  float max_ = 1;
  bool wholeNumbers_ = false;
  float value_ = 0;
  Ref<RectTransform> fillRect_;
  Ref<RectTransform> handleRect_;
};

}  // namespace Engine
