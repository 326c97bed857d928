/*
 * Samples colour and alpha from two independent key lists through one shared lookup. That lookup
 * relies on keys sorted by time, so both ways of replacing them, setting and reading, end in the
 * same normalizing step. They differ on too many keys: setting throws, while reading logs a
 * warning and trims.
 */
#include "engine/graphics/gradient.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "engine/core/field_visitor.h"
#include "engine/core/log.h"

namespace Engine {
namespace {

template <class Key>
void PutInOrder(std::vector<Key>& keys, const char* kind) {
  // Trimming comes before sorting, so the keys dropped are the last ones given, not the latest in
  // time.
  if (keys.size() > Gradient::kMaxKeys) {
    Log::Warning(std::string("A gradient holds at most 8 ") + kind + " keys; the " +
                 std::to_string(keys.size() - Gradient::kMaxKeys) +
                 " past the eighth are dropped.");
    keys.resize(Gradient::kMaxKeys);
  }
  // Clamping must precede the sort: keys given at 1.5 and then 1.2 both become 1 and keep that
  // order.
  for (Key& key : keys) key.time = Mathf::Clamp01(key.time);
  // Stable: keys sharing a time keep the order they were given in, so a hard edge stays hard.
  std::stable_sort(keys.begin(), keys.end(),
                   [](const Key& a, const Key& b) { return a.time < b.time; });
}

template <class Key>
void CheckCount(std::span<const Key> keys, const char* kind) {
  if (keys.size() > Gradient::kMaxKeys)
    throw std::out_of_range(std::string("A gradient holds at most 8 ") + kind + " keys, not " +
                            std::to_string(keys.size()) + "; merge some of them.");
}

/// Where `time` falls among sorted keys: the two keys around it and the blend between them.
template <class Key, class Value, class Get, class Mix>
Value Sample(const std::vector<Key>& keys, float time, Gradient::Mode mode, Value empty, Get get,
             Mix mix) {
  if (keys.empty()) return empty;
  if (!(time > keys.front().time)) return get(keys.front());  // NaN reads as the start
  if (time >= keys.back().time) return get(keys.back());
  // First key strictly after `time`; there is one, and one at or before it.
  const auto next = std::upper_bound(keys.begin(), keys.end(), time,
                                     [](float t, const Key& k) { return t < k.time; });
  const auto previous = next - 1;
  // With keys at 0, 0.5 and 1, a time of 0.3 takes the key at 0.5, and so does 0.5 itself; just
  // past 0.5 the key at 1 takes over.
  if (mode == Gradient::Mode::Fixed) return get(previous->time == time ? *previous : *next);
  // Cannot be zero, even where keys share a time, because previous->time <= time < next->time.
  // Keys at 0.2 and 0.6 sampled at 0.3 blend with a weight of 0.1 / 0.4 = 0.25.
  const float span = next->time - previous->time;
  return mix(get(*previous), get(*next), (time - previous->time) / span);
}

}  // namespace

void GradientColorKey::Serialize(FieldVisitor& v) {
  Field(v, "color", color);
  Field(v, "time", time);
}

void GradientAlphaKey::Serialize(FieldVisitor& v) {
  Field(v, "alpha", alpha);
  Field(v, "time", time);
}

Gradient::Gradient()
    : colorKeys_{{Color::White(), 0}, {Color::White(), 1}}, alphaKeys_{{1, 0}, {1, 1}} {}

void Gradient::SetKeys(std::span<const GradientColorKey> colorKeys,
                       std::span<const GradientAlphaKey> alphaKeys) {
  // Both counts are checked before either list is touched, so a throw here leaves the old keys in
  // place.
  CheckCount(colorKeys, "colour");
  CheckCount(alphaKeys, "alpha");
  colorKeys_.assign(colorKeys.begin(), colorKeys.end());
  alphaKeys_.assign(alphaKeys.begin(), alphaKeys.end());
  Normalize();
}

void Gradient::Normalize() {
  PutInOrder(colorKeys_, "colour");
  PutInOrder(alphaKeys_, "alpha");
}

Color Gradient::Evaluate(float time) const {
  Color color = Sample(
      colorKeys_, time, mode_, Color::White(), [](const GradientColorKey& k) { return k.color; },
      [](Color a, Color b, float t) { return Color::Lerp(a, b, t); });
  // Replaces the alpha that came along with the colour keys.
  color.a = Sample(
      alphaKeys_, time, mode_, 1.0f, [](const GradientAlphaKey& k) { return k.alpha; },
      [](float a, float b, float t) { return Mathf::Lerp(a, b, t); });
  return color;
}

void Gradient::Serialize(FieldVisitor& v) {
  Field(v, "colorKeys", colorKeys_);
  Field(v, "alphaKeys", alphaKeys_);
  Field(v, "mode", mode_);
  if (v.IsReading()) Normalize();
}

}  // namespace Engine
