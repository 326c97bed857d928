#pragma once
/// A scrollbar: a value from 0 to 1 shown by a handle whose length is `Size`; dragged,
/// stepped by the keyboard or set by code.

#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/ui/track_control.h"

namespace Engine {

class RectTransform;

class Scrollbar : public TrackControl, public IBeginDragHandler {
 public:
  /// Raised with the new value when it changes.
  Event<float> OnValueChanged;

  [[nodiscard]] float Value() const { return value_; }
  /// Kept within 0 to 1 (and on a step when `NumberOfSteps` is above 1).
  void SetValue(float value);
  void SetValueWithoutNotify(float value);
  /// The handle's share of the track, 0 to 1.
  [[nodiscard]] float Size() const { return size_; }
  void SetSize(float size);
  /// 0 or 1: any value; more: that many evenly spaced values.
  [[nodiscard]] int32_t NumberOfSteps() const { return steps_; }
  void SetNumberOfSteps(int32_t steps);
  [[nodiscard]] RectTransform* HandleRect() const { return handleRect_.Get(); }
  void SetHandleRect(RectTransform* rect);

  void OnBeginDrag(PointerEventData& eventData) override;
  void OnDrag(PointerEventData& eventData) override;
  void OnEnable() override;
  void Serialize(FieldVisitor& v) override;

 private:
  void Store(float value, bool notify);
  void UpdateVisuals() override;
  void Step(bool up) override;
  /// Where the handle starts along the track, 0 to 1 - `Size`.
  [[nodiscard]] float HandleStart() const;

  float value_ = 0;
  float size_ = 0.2f;
  int32_t steps_ = 0;
  Ref<RectTransform> handleRect_;
  float grabOffset_ = 0;
};

}  // namespace Engine
