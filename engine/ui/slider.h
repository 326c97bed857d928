#pragma once
/// A slider: a value between a minimum and a maximum, set by dragging or by code.

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/serialization/field_visitor.h"

namespace Engine {

class Slider : public Component {
 public:
  /// Raised with the new value when it changes through `SetValue`.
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

  void Serialize(FieldVisitor& v) override;

 private:
  [[nodiscard]] float Constrain(float value) const;
  void Store(float value, bool notify);

  float min_ = 0;
  float max_ = 1;
  bool wholeNumbers_ = false;
  float value_ = 0;
};

}  // namespace Engine
