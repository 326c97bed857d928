#pragma once
/// Property effects: additive or multiplicative modifiers of an int, float or bool value that a
/// designer sets up in the editor, applied to a value and taken off it again.

#include <cstdint>
#include <string_view>

#include "engine/core/field_visitor.h"

namespace Corvane {

enum class PropertyEffectTypes : int32_t {
  Add = 0,       ///< shown as "Add (+, or)"
  Multiply = 1,  ///< shown as "Multiply (*, and)"
};

/// The editor's text for `type`, or "" for a value that is no member.
[[nodiscard]] std::string_view DisplayName(PropertyEffectTypes type);

/// A modifier of a `T`. While not `Applicable` both operations return their input unchanged.
template <class T>
class PropertyEffect {
 public:
  virtual ~PropertyEffect() = default;

  bool Applicable = false;                                    ///< editor-set
  PropertyEffectTypes EffectType = PropertyEffectTypes::Add;  ///< editor-set
  T Value{};                                                  ///< editor-set

  /// `initialValue` with the effect. An `EffectType` that is no member throws
  /// `std::out_of_range` (only while applicable).
  [[nodiscard]] virtual T Apply(T initialValue) const = 0;
  /// `initialValue` with the effect taken away.
  [[nodiscard]] virtual T Unapply(T initialValue) const = 0;

  virtual void Serialize(Engine::FieldVisitor& v) {
    Engine::Field(v, "Applicable", Applicable);
    Engine::Field(v, "EffectType", EffectType);
    Engine::Field(v, "Value", Value);
  }

 protected:
  PropertyEffect() = default;
  PropertyEffect(const PropertyEffect&) = default;
  PropertyEffect& operator=(const PropertyEffect&) = default;
};

/// Integer arithmetic wraps around in 32 bits; taking off a multiplication divides, truncating
/// toward zero, with 0 for a division by 0 and the smallest integer for it divided by -1.
class PropertyEffectInt : public PropertyEffect<int32_t> {
 public:
  [[nodiscard]] int32_t Apply(int32_t initialValue) const override;
  [[nodiscard]] int32_t Unapply(int32_t initialValue) const override;
};

/// IEEE arithmetic: taking off a multiplication by 0 gives an infinity (NaN for 0).
class PropertyEffectFloat : public PropertyEffect<float> {
 public:
  [[nodiscard]] float Apply(float initialValue) const override;
  [[nodiscard]] float Unapply(float initialValue) const override;
};

/// Add is OR, Multiply is AND. Taking an effect off removes it rather than inverting it: an Add
/// of true forces false, a Multiply of false forces true.
class PropertyEffectBool : public PropertyEffect<bool> {
 public:
  [[nodiscard]] bool Apply(bool initialValue) const override;
  [[nodiscard]] bool Unapply(bool initialValue) const override;
};

/// In-place forms: read the variable, pass it through the effect's (virtual) operation and write
/// the result back. When the effect throws, the variable keeps its value.
class PropertyEffectExtentions {
 public:
  PropertyEffectExtentions() = delete;

  static void ApplyEffect(int32_t& target, const PropertyEffectInt& effect);
  static void UnapplyEffect(int32_t& target, const PropertyEffectInt& effect);
  static void ApplyEffect(float& target, const PropertyEffectFloat& effect);
  static void UnapplyEffect(float& target, const PropertyEffectFloat& effect);
  static void ApplyEffect(bool& target, const PropertyEffectBool& effect);
  static void UnapplyEffect(bool& target, const PropertyEffectBool& effect);
};

}  // namespace Corvane
