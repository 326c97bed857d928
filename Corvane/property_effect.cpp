/*
 * Computes int, float and bool values with an effect applied or taken off. Each operation returns
 * its input while the effect is not applicable, otherwise picks the arithmetic by effect type and
 * throws for a type outside the enum. The in-place forms at the end run the same operations on a
 * variable. Applying and then taking off does not always restore the starting value.
 */
#include "Corvane/property_effect.h"

#include <limits>
#include <stdexcept>
#include <string>

namespace Corvane {
namespace {

// Being noreturn lets the value-returning operations end with this call instead of a return
// statement.
[[noreturn]] void ThrowNoType(PropertyEffectTypes type) {
  throw std::out_of_range("EffectType " + std::to_string(static_cast<int32_t>(type)) +
                          " is no property effect type.");
}

// Unsigned arithmetic gives the two's complement wrap-around without overflow.
int32_t WrapAdd(int32_t a, int32_t b) {
  // For example, 2147483647 + 1 gives -2147483648.
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
int32_t WrapSubtract(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
int32_t WrapMultiply(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}
int32_t SafeDivide(int32_t a, int32_t b) {
  if (b == 0) return 0;
  // The true quotient, 2147483648, does not fit in 32 bits, and dividing would be undefined
  // behaviour.
  if (a == std::numeric_limits<int32_t>::min() && b == -1) return a;
  return a / b;
}

}  // namespace

std::string_view DisplayName(PropertyEffectTypes type) {
  switch (type) {
    case PropertyEffectTypes::Add:
      return "Add (+, or)";
    case PropertyEffectTypes::Multiply:
      return "Multiply (*, and)";
  }
  // Reached only by a value cast from outside the enum, as the switch covers both members.
  return "";
}

int32_t PropertyEffectInt::Apply(int32_t initialValue) const {
  if (!Applicable) return initialValue;
  switch (EffectType) {
    case PropertyEffectTypes::Add:
      return WrapAdd(initialValue, Value);
    case PropertyEffectTypes::Multiply:
      return WrapMultiply(initialValue, Value);
  }
  ThrowNoType(EffectType);
}

int32_t PropertyEffectInt::Unapply(int32_t initialValue) const {
  if (!Applicable) return initialValue;
  switch (EffectType) {
    case PropertyEffectTypes::Add:
      return WrapSubtract(initialValue, Value);
    case PropertyEffectTypes::Multiply:
      // A Value of 0 or a wrapped product can lose the original: 7 * 0 = 0 comes back as 0, not 7.
      return SafeDivide(initialValue, Value);
  }
  ThrowNoType(EffectType);
}

float PropertyEffectFloat::Apply(float initialValue) const {
  if (!Applicable) return initialValue;
  switch (EffectType) {
    case PropertyEffectTypes::Add:
      return Value + initialValue;
    case PropertyEffectTypes::Multiply:
      return Value * initialValue;
  }
  ThrowNoType(EffectType);
}

float PropertyEffectFloat::Unapply(float initialValue) const {
  if (!Applicable) return initialValue;
  switch (EffectType) {
    case PropertyEffectTypes::Add:
      // Rounding can lose the original: 1 plus a Value of 1e8 rounds to 1e8, so this gives 0.
      return initialValue - Value;
    case PropertyEffectTypes::Multiply:
      return initialValue / Value;
  }
  ThrowNoType(EffectType);
}

bool PropertyEffectBool::Apply(bool initialValue) const {
  if (!Applicable) return initialValue;
  switch (EffectType) {
    case PropertyEffectTypes::Add:
      return initialValue || Value;
    case PropertyEffectTypes::Multiply:
      return initialValue && Value;
  }
  ThrowNoType(EffectType);
}

bool PropertyEffectBool::Unapply(bool initialValue) const {
  if (!Applicable) return initialValue;
  switch (EffectType) {
    case PropertyEffectTypes::Add:
      // A Value of false passes the input through, since OR with false changed nothing.
      return initialValue && !Value;
    case PropertyEffectTypes::Multiply:
      return initialValue || !Value;
  }
  ThrowNoType(EffectType);
}

void PropertyEffectExtentions::ApplyEffect(int32_t& target, const PropertyEffectInt& effect) {
  target = effect.Apply(target);
}
void PropertyEffectExtentions::UnapplyEffect(int32_t& target, const PropertyEffectInt& effect) {
  target = effect.Unapply(target);
}
void PropertyEffectExtentions::ApplyEffect(float& target, const PropertyEffectFloat& effect) {
  target = effect.Apply(target);
}
void PropertyEffectExtentions::UnapplyEffect(float& target, const PropertyEffectFloat& effect) {
  target = effect.Unapply(target);
}
void PropertyEffectExtentions::ApplyEffect(bool& target, const PropertyEffectBool& effect) {
  target = effect.Apply(target);
}
void PropertyEffectExtentions::UnapplyEffect(bool& target, const PropertyEffectBool& effect) {
  // A round trip can change the variable: true with an Add of true stays true when applied, then
  // becomes false here.
  target = effect.Unapply(target);
}

}  // namespace Corvane
