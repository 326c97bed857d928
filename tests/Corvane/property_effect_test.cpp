/*
 * Checks the arithmetic of property effects on integers, floats and booleans: Apply puts an effect
 * on a value, Unapply takes it off, and the ApplyEffect and UnapplyEffect forms store the result
 * in the variable they are given. Make builds effects that are switched on, and the three tables
 * feed them through one parameterised test per value type. The other tests cover the default
 * state, types outside the enumeration and a subclass that overrides Apply.
 */
#include "Corvane/property_effect.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>

#include <gtest/gtest.h>

namespace {

using Corvane::PropertyEffectBool;
using Corvane::PropertyEffectExtentions;
using Corvane::PropertyEffectFloat;
using Corvane::PropertyEffectInt;
using Corvane::PropertyEffectTypes;

// Applicable has to be set here, since a new effect starts with it off and would leave its target
// unchanged.
template <class Effect, class T>
Effect Make(PropertyEffectTypes type, T value) {
  Effect effect;
  effect.Applicable = true;
  effect.EffectType = type;
  effect.Value = value;
  return effect;
}

class PropertyEffect : public ::testing::Test {};

TEST_F(PropertyEffect, NewEffectChangesNothingUntilApplicable) {
  PropertyEffectInt bonus;
  EXPECT_FALSE(bonus.Applicable);
  EXPECT_EQ(bonus.EffectType, PropertyEffectTypes::Add);
  EXPECT_EQ(bonus.Value, 0);
  bonus.Value = 5;
  int32_t plates = 3;
  // The value is already 5, but Applicable is still off, so plates stays at 3.
  PropertyEffectExtentions::ApplyEffect(plates, bonus);
  EXPECT_EQ(plates, 3);

  bonus.Applicable = true;
  PropertyEffectExtentions::ApplyEffect(plates, bonus);
  EXPECT_EQ(plates, 8);
  PropertyEffectExtentions::UnapplyEffect(plates, bonus);
  EXPECT_EQ(plates, 3);

  EXPECT_EQ(Corvane::DisplayName(PropertyEffectTypes::Add), "Add (+, or)");
  EXPECT_EQ(Corvane::DisplayName(PropertyEffectTypes::Multiply), "Multiply (*, and)");
}

// Both results start from initial; unapplied is not the undoing of applied. With Add 3 on 7, Apply
// gives 10 and Unapply gives 4.
struct IntCase {
  PropertyEffectTypes type;
  int32_t value, initial, applied, unapplied;
};

class PropertyEffectIntTable : public ::testing::TestWithParam<IntCase> {};

TEST_P(PropertyEffectIntTable, ApplyAndUnapply) {
  const IntCase& c = GetParam();
  const auto effect = Make<PropertyEffectInt>(c.type, c.value);
  EXPECT_EQ(effect.Apply(c.initial), c.applied);
  EXPECT_EQ(effect.Unapply(c.initial), c.unapplied);
}

constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

// Overflow wraps around: kMax + 1 gives kMin, and kMax * 2 gives -2. Taking off a multiplication
// divides and drops the fraction, so 7 / 3 gives 2. Two divisions have no ordinary integer result
// and are pinned down here: by 0, where 5 gives 0, and kMin by -1, which gives kMin again.
INSTANTIATE_TEST_SUITE_P(
    Cases, PropertyEffectIntTable,
    ::testing::Values(IntCase{PropertyEffectTypes::Add, 3, 7, 10, 4},
                      IntCase{PropertyEffectTypes::Multiply, 3, 7, 21, 2},
                      IntCase{PropertyEffectTypes::Multiply, 2, -7, -14, -3},  // toward zero
                      IntCase{PropertyEffectTypes::Multiply, 0, 5, 0, 0},
                      IntCase{PropertyEffectTypes::Add, 1, kMax, kMin, kMax - 1},
                      IntCase{PropertyEffectTypes::Add, 1, kMin, kMin + 1, kMax},
                      IntCase{PropertyEffectTypes::Multiply, 2, kMax, -2, kMax / 2},
                      IntCase{PropertyEffectTypes::Multiply, -1, kMin, kMin, kMin}));

struct FloatCase {
  PropertyEffectTypes type;
  float value, initial, applied, unapplied;
};

class PropertyEffectFloatTable : public ::testing::TestWithParam<FloatCase> {};

TEST_P(PropertyEffectFloatTable, ApplyAndUnapply) {
  const FloatCase& c = GetParam();
  const auto effect = Make<PropertyEffectFloat>(c.type, c.value);
  // Exact comparison works because the finite values in the table, such as 1.5 and -0.5, have
  // exact binary forms.
  EXPECT_EQ(effect.Apply(c.initial), c.applied);
  EXPECT_EQ(effect.Unapply(c.initial), c.unapplied);
}

constexpr float kInf = std::numeric_limits<float>::infinity();

// Unlike the integer form, taking off a multiplication by 0 follows floating-point division: 2 / 0
// gives infinity and -2 / 0 gives minus infinity.
INSTANTIATE_TEST_SUITE_P(
    Cases, PropertyEffectFloatTable,
    ::testing::Values(FloatCase{PropertyEffectTypes::Add, 2, 1.5f, 3.5f, -0.5f},
                      FloatCase{PropertyEffectTypes::Multiply, 2, 3, 6, 1.5f},
                      FloatCase{PropertyEffectTypes::Multiply, 0, 2, 0, kInf},
                      FloatCase{PropertyEffectTypes::Multiply, 0, -2, -0.0f, -kInf}));

// Zero divided by zero is NaN, which is not equal even to itself, so this case needs isnan and
// cannot be a row of the table.
TEST_F(PropertyEffect, FloatUnapplyOfMultiplyByZeroOnZeroIsNaN) {
  const auto effect = Make<PropertyEffectFloat>(PropertyEffectTypes::Multiply, 0.0f);
  EXPECT_TRUE(std::isnan(effect.Unapply(0.0f)));
}

struct BoolCase {
  PropertyEffectTypes type;
  bool value, initial, applied, unapplied;
};

class PropertyEffectBoolTable : public ::testing::TestWithParam<BoolCase> {};

TEST_P(PropertyEffectBoolTable, ApplyAndUnapply) {
  const BoolCase& c = GetParam();
  const auto effect = Make<PropertyEffectBool>(c.type, c.value);
  EXPECT_EQ(effect.Apply(c.initial), c.applied);
  // Unapply cannot always restore the earlier value, because OR and AND lose it: true with an Add
  // of true stays true, and taking that Add off gives false.
  EXPECT_EQ(effect.Unapply(c.initial), c.unapplied);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PropertyEffectBoolTable,
    ::testing::Values(
        // Add is OR; taking off an Add of true forces false; false is neutral.
        BoolCase{PropertyEffectTypes::Add, true, false, true, false},
        BoolCase{PropertyEffectTypes::Add, true, true, true, false},
        BoolCase{PropertyEffectTypes::Add, false, false, false, false},
        BoolCase{PropertyEffectTypes::Add, false, true, true, true},
        // Multiply is AND; taking off a Multiply of false forces true; true is neutral.
        BoolCase{PropertyEffectTypes::Multiply, false, true, false, true},
        BoolCase{PropertyEffectTypes::Multiply, false, false, false, true},
        BoolCase{PropertyEffectTypes::Multiply, true, true, true, true},
        BoolCase{PropertyEffectTypes::Multiply, true, false, false, false}));

TEST_F(PropertyEffect, TypeThatIsNoMemberThrowsOnlyWhileApplicableAndKeepsTheTarget) {
  // The cast makes a value next to the two members, Add and Multiply, to reach the branch for
  // unknown types.
  auto effect = Make<PropertyEffectFloat>(static_cast<PropertyEffectTypes>(2), 3.0f);
  float speed = 1.5f;
  EXPECT_THROW(PropertyEffectExtentions::ApplyEffect(speed, effect), std::out_of_range);
  EXPECT_THROW(PropertyEffectExtentions::UnapplyEffect(speed, effect), std::out_of_range);
  // The exception leaves before a result is stored, so the target keeps its old value.
  EXPECT_EQ(speed, 1.5f);

  // Once the effect is off, the same unknown type does no harm: the value comes back unchanged and
  // nothing is thrown.
  effect.Applicable = false;
  EXPECT_EQ(effect.Apply(1.5f), 1.5f);
  EXPECT_EQ(effect.Unapply(1.5f), 1.5f);

  auto flag = Make<PropertyEffectBool>(static_cast<PropertyEffectTypes>(-1), true);
  bool on = false;
  EXPECT_THROW(PropertyEffectExtentions::ApplyEffect(on, flag), std::out_of_range);
  auto count = Make<PropertyEffectInt>(static_cast<PropertyEffectTypes>(9), 1);
  int32_t n = 4;
  EXPECT_THROW(PropertyEffectExtentions::UnapplyEffect(n, count), std::out_of_range);
  EXPECT_EQ(n, 4);
}

/// A further subclass: the in-place forms must go through its override.
class CappedBonus : public PropertyEffectInt {
 public:
  [[nodiscard]] int32_t Apply(int32_t initialValue) const override {
    const int32_t raised = PropertyEffectInt::Apply(initialValue);
    return raised > 10 ? 10 : raised;
  }
};

TEST_F(PropertyEffect, InPlaceFormsHonourAnOverride) {
  CappedBonus bonus;
  bonus.Applicable = true;
  bonus.Value = 8;
  int32_t plates = 5;
  // The effect is passed as its base type, and 5 + 8 = 13 is capped to 10. A result of 13 would
  // mean that the override was passed over.
  PropertyEffectExtentions::ApplyEffect(plates, bonus);
  EXPECT_EQ(plates, 10);
}

}  // namespace
