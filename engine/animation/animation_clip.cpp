/*
 * Evaluates keyframe curves, and edits and serializes the clips built from them. Evaluation finds
 * its segment by binary search, so the constructor, AddKey and reading each leave the keys ordered
 * by time; a clip's events are kept in order the same way. SetCurve and reading also bump the
 * clip's revision, which changes to the events alone leave as it is.
 */
#include "engine/animation/animation_clip.h"

#include <algorithm>
#include <utility>

#include "engine/core/field_visitor.h"

namespace Engine {
namespace {

bool EarlierKey(const Keyframe& a, const Keyframe& b) { return a.time < b.time; }

/// Cubic Hermite segment between two keys, with slopes scaled to the segment's length.
float Hermite(const Keyframe& a, const Keyframe& b, float time) {
  // Must be above zero, as it is divided by. Evaluate ensures it: `b` is later than `time` and `a`
  // is not.
  const float span = b.time - a.time;
  const float s = (time - a.time) / span;
  const float s2 = s * s;
  const float s3 = s2 * s;
  const float h00 = 2 * s3 - 3 * s2 + 1;
  const float h10 = s3 - 2 * s2 + s;
  const float h01 = -2 * s3 + 3 * s2;
  const float h11 = s3 - s2;
  // Tangents are slopes per second, so `span` converts them to slopes over s = 0..1. From (0, 0)
  // to (2, 10) with flat tangents, time 1 gives s = 0.5 and h01 = 0.5, so 5; an outTangent of 4 on
  // `a` adds 0.125 * 2 * 4 = 1.
  return h00 * a.value + h10 * span * a.outTangent + h01 * b.value + h11 * span * b.inTangent;
}

}  // namespace

void Keyframe::Serialize(FieldVisitor& v) {
  Field(v, "time", time);
  Field(v, "value", value);
  Field(v, "inTangent", inTangent);
  Field(v, "outTangent", outTangent);
}

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys, CurveInterpolation interpolation)
    : keys_(std::move(keys)), interpolation_(interpolation) {
  // Stable, so keys sharing a time keep the order given; between the outer keys such a pair makes
  // the value jump at that time.
  std::stable_sort(keys_.begin(), keys_.end(), EarlierKey);
}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
  return AnimationCurve({{t0, v0, 0, 0}, {t1, v1, 0, 0}}, CurveInterpolation::Linear);
}

AnimationCurve AnimationCurve::Constant(float value) {
  // With a single key the two range checks in Evaluate answer every time, so no segment is ever
  // looked up.
  return AnimationCurve({{0, value, 0, 0}}, CurveInterpolation::Constant);
}

void AnimationCurve::AddKey(Keyframe key) {
  keys_.insert(std::upper_bound(keys_.begin(), keys_.end(), key, EarlierKey), key);
}

float AnimationCurve::Evaluate(float time) const {
  if (keys_.empty()) return 0;
  if (!(time > keys_.front().time)) return keys_.front().value;  // also NaN
  if (time >= keys_.back().time) return keys_.back().value;
  // The first key after `time`; it has a predecessor since time > the first key's time.
  const auto next =
      std::upper_bound(keys_.begin(), keys_.end(), Keyframe{time, 0, 0, 0}, EarlierKey);
  const Keyframe& b = *next;
  const Keyframe& a = *(next - 1);
  switch (interpolation_) {
    case CurveInterpolation::Constant:
      // upper_bound passes over a key exactly at `time`, so the new value starts at the key
      // itself.
      return a.value;
    case CurveInterpolation::Hermite:
      return Hermite(a, b, time);
    case CurveInterpolation::Linear:
      break;
  }
  // Between (1, 10) and (3, 20), time 1.5 is a quarter of the way and gives 12.5.
  return a.value + (b.value - a.value) * ((time - a.time) / (b.time - a.time));
}

void AnimationCurve::Serialize(FieldVisitor& v) {
  Field(v, "interpolation", interpolation_);
  Field(v, "keys", keys_);
  // Stored keys may come in any order, and the binary search in Evaluate would pick wrong segments
  // from unsorted ones.
  if (v.IsReading()) std::stable_sort(keys_.begin(), keys_.end(), EarlierKey);
}

void AnimationClipCurve::Serialize(FieldVisitor& v) {
  Field(v, "path", path);
  Field(v, "property", property);
  Field(v, "curve", curve);
}

void AnimationClip::SetCurve(std::string path, AnimatedProperty property, AnimationCurve curve) {
  // Counts before the search, so replacing a curve and adding one both register.
  ++revision_;
  for (AnimationClipCurve& existing : curves_) {
    if (existing.path == path && existing.property == property) {
      existing.curve = std::move(curve);
      return;
    }
  }
  curves_.push_back({std::move(path), property, std::move(curve)});
}

void AnimationClip::AddEvent(AnimationEvent event) {
  const auto at = std::upper_bound(
      events_.begin(), events_.end(), event,
      [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
  events_.insert(at, std::move(event));
}

void AnimationClip::ClearEvents() { events_.clear(); }

void AnimationClip::Serialize(FieldVisitor& v) {
  Field(v, "Length", Length);
  Field(v, "Loop", Loop);
  Field(v, "Curves", curves_);
  Field(v, "Events", events_);
  if (v.IsReading()) {
    // Reading replaces the curves without going through SetCurve, so the revision has to move here
    // as well.
    ++revision_;
    std::stable_sort(
        events_.begin(), events_.end(),
        [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
  }
}

}  // namespace Engine
