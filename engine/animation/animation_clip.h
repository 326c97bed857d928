#pragma once
/// Animation clips: curves of keyframes that move the bones of a rig over time, and the events
/// the clip raises as it plays.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/animation/animation_event.h"
#include "engine/assets/data_asset.h"

namespace Engine {

/// A key of a curve; the tangents are slopes (value per second) used by Hermite curves.
struct Keyframe {
  Keyframe() = default;
  Keyframe(float time_, float value_, float inTangent_ = 0, float outTangent_ = 0)
      : time(time_), value(value_), inTangent(inTangent_), outTangent(outTangent_) {}

  float time = 0;
  float value = 0;
  float inTangent = 0;
  float outTangent = 0;

  void Serialize(FieldVisitor& v);
};

/// How a curve moves from one key to the next.
enum class CurveInterpolation : int32_t {
  /// Straight lines between keys.
  Linear = 0,
  /// Cubic Hermite segments through the keys, shaped by their out and in tangents.
  Hermite = 1,
  /// Holds each key's value until the next key (switches and steps).
  Constant = 2,
};

/// A value over time. Before the first key it holds the first value, after the last the last.
class AnimationCurve {
 public:
  AnimationCurve() = default;
  /// Keys in any order; they are kept sorted by time.
  AnimationCurve(std::vector<Keyframe> keys, CurveInterpolation interpolation);

  /// A straight line from (t0, v0) to (t1, v1).
  [[nodiscard]] static AnimationCurve Linear(float t0, float v0, float t1, float v1);
  /// One value forever.
  [[nodiscard]] static AnimationCurve Constant(float value);

  [[nodiscard]] float Evaluate(float time) const;

  [[nodiscard]] const std::vector<Keyframe>& Keys() const { return keys_; }
  [[nodiscard]] CurveInterpolation Interpolation() const { return interpolation_; }
  /// Adds a key, keeping the keys sorted (a key at the same time as another comes after it).
  void AddKey(Keyframe key);

  void Serialize(FieldVisitor& v);

 private:
  std::vector<Keyframe> keys_;
  CurveInterpolation interpolation_ = CurveInterpolation::Linear;
};

/// The property of a bone a curve drives. Rotation is about z, in degrees: the game is 2D.
/// `Active` switches the bone's scene object on (value >= 0.5) or off. `CanvasGroupAlpha` sets
/// the alpha of the canvas group on the bone's object (a bone without one is left alone).
enum class AnimatedProperty : int32_t {
  LocalPositionX = 0,
  LocalPositionY = 1,
  LocalPositionZ = 2,
  LocalRotationZ = 3,
  LocalScaleX = 4,
  LocalScaleY = 5,
  LocalScaleZ = 6,
  Active = 7,
  CanvasGroupAlpha = 8,
};
inline constexpr int32_t kAnimatedPropertyCount = 9;

/// One curve of a clip and what it drives: `path` names the bone below the animator's object
/// ("Hips/Spine/Chest"; empty for the animator's object itself).
struct AnimationClipCurve {
  std::string path;
  AnimatedProperty property = AnimatedProperty::LocalPositionX;
  AnimationCurve curve;

  void Serialize(FieldVisitor& v);
};

class AnimationClip : public DataAsset {
 public:
  using DataAsset::DataAsset;

  /// Seconds of one play through.
  float Length = 1;
  /// Plays again from the start after its end; otherwise it holds its last pose.
  bool Loop = false;

  /// Sets the curve driving `property` of the bone at `path`, replacing any previous one.
  void SetCurve(std::string path, AnimatedProperty property, AnimationCurve curve);
  [[nodiscard]] const std::vector<AnimationClipCurve>& Curves() const { return curves_; }
  /// Adds an event, keeping the events sorted by time (equal times keep the order added).
  void AddEvent(AnimationEvent event);
  [[nodiscard]] const std::vector<AnimationEvent>& Events() const { return events_; }
  void ClearEvents();
  /// Bumped by every change to the curves, so animators know to bind them again.
  [[nodiscard]] uint32_t Revision() const { return revision_; }

  void Serialize(FieldVisitor& v) override;

 private:
  std::vector<AnimationClipCurve> curves_;
  std::vector<AnimationEvent> events_;
  uint32_t revision_ = 0;
};

}  // namespace Engine
