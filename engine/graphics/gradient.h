#pragma once
/// Gradients: a colour that changes over a time of 0 to 1, such as a particle's colour over its
/// life. Colour and alpha have keys of their own, blended or held from key to key.

#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/math.h"

namespace Engine {

class FieldVisitor;

/// A colour at a time of the gradient; the colour's own alpha is not used.
struct GradientColorKey {
  Color color = Color::White();
  float time = 0;
  void Serialize(FieldVisitor& v);
};

/// An alpha at a time of the gradient.
struct GradientAlphaKey {
  float alpha = 1;
  float time = 0;
  void Serialize(FieldVisitor& v);
};

class Gradient {
 public:
  enum class Mode : int32_t {
    /// Linear blending between neighbouring keys.
    Blend = 0,
    /// No blending: each key's value holds over the stretch leading up to its time.
    Fixed = 1,
  };

  /// Most keys of each kind.
  static constexpr std::size_t kMaxKeys = 8;

  /// White and opaque from 0 to 1.
  Gradient();

  /// Replaces the keys; they are sorted by time and times are clamped to 0..1. An empty list
  /// reads as white (colours) or opaque (alpha). More than `kMaxKeys` of either kind throws
  /// std::out_of_range.
  void SetKeys(std::span<const GradientColorKey> colorKeys,
               std::span<const GradientAlphaKey> alphaKeys);
  /// Sorted by time.
  [[nodiscard]] const std::vector<GradientColorKey>& ColorKeys() const { return colorKeys_; }
  [[nodiscard]] const std::vector<GradientAlphaKey>& AlphaKeys() const { return alphaKeys_; }

  [[nodiscard]] Mode GetMode() const { return mode_; }
  void SetMode(Mode mode) { mode_ = mode; }

  /// The colour at `time`; before the first key and after the last, that key's value.
  [[nodiscard]] Color Evaluate(float time) const;

  /// Keys read from data are put in order and trimmed to `kMaxKeys`, as `SetKeys` would.
  void Serialize(FieldVisitor& v);

 private:
  void Normalize();

  std::vector<GradientColorKey> colorKeys_;
  std::vector<GradientAlphaKey> alphaKeys_;
  Mode mode_ = Mode::Blend;
};

}  // namespace Engine
