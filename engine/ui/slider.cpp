#include "engine/ui/slider.h"

#include <cmath>

#include "engine/core/math.h"

namespace Engine {

float Slider::Constrain(float value) const {
  // A range set upside down is read the right way round rather than pinning the value.
  const float lo = std::fmin(min_, max_);
  const float hi = std::fmax(min_, max_);
  float v = Mathf::Clamp(value, lo, hi);
  if (wholeNumbers_) v = std::round(v);
  return v;
}

void Slider::Store(float value, bool notify) {
  const float constrained = Constrain(value);
  if (constrained == value_) return;
  value_ = constrained;
  if (notify) OnValueChanged.Invoke(value_);
}

void Slider::SetValue(float value) { Store(value, true); }
void Slider::SetValueWithoutNotify(float value) { Store(value, false); }

void Slider::SetMinValue(float min) {
  if (min_ == min) return;
  min_ = min;
  Store(value_, true);
}

void Slider::SetMaxValue(float max) {
  if (max_ == max) return;
  max_ = max;
  Store(value_, true);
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

void Slider::Serialize(FieldVisitor& v) {
  Field(v, "minValue", min_);
  Field(v, "maxValue", max_);
  Field(v, "wholeNumbers", wholeNumbers_);
  Field(v, "value", value_);
  Field(v, "OnValueChanged", OnValueChanged);
}

}  // namespace Engine
