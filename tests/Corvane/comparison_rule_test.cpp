/*
 * Checks integer, float and bool comparison rules by running them through six conditions and
 * comparing the outcomes with truth tables. Small concrete rules hold the reference as a field and
 * pass it to the typed base class, which compares it with Value according to Condition. VerdictsOf
 * sets both operands, walks the conditions and collects one bool for each, so a table row reads in
 * the order of kConditions. The last test calls the rules through their common base with
 * conditions outside the enumeration.
 */
#include "Corvane/comparison_rule.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>

#include <gtest/gtest.h>

namespace {

using Condition = Corvane::ComparisonRuleBase::ComparisonCondition;
// This order defines the columns of the expected tables below; reordering it without the tables
// would compare verdicts of different conditions.
constexpr std::array kConditions = {Condition::Equals, Condition::NotEqual,
                                    Condition::Less,   Condition::LessOrEqual,
                                    Condition::More,   Condition::MoreOrEqual};
/// Verdicts in the order of `kConditions`.
using Verdicts = std::array<bool, 6>;

// Concrete rules as a game would write them: the reference comes from somewhere else.
class PlatesOnBar : public Corvane::ComparisonRuleInt {
 public:
  int32_t plates = 0;
  // The base class must be named: this parameterless override hides the base overload that takes a
  // reference, so an unqualified call with an argument would not compile.
  bool Evaluate() override { return ComparisonRuleInt::Evaluate(plates); }
};
class LiftHeight : public Corvane::ComparisonRuleFloat {
 public:
  float height = 0;
  bool Evaluate() override { return ComparisonRuleFloat::Evaluate(height); }
};
class IsPaused : public Corvane::ComparisonRuleBool {
 public:
  bool paused = false;
  bool Evaluate() override { return ComparisonRuleBool::Evaluate(paused); }
};

// Fills one verdict per condition for a fixed pair of operands. The rule is changed in place and
// keeps the last condition afterwards.
template <class Rule, class T>
Verdicts VerdictsOf(Rule& rule, T reference, T value) {
  rule.Value = value;
  Verdicts out{};
  for (std::size_t i = 0; i < kConditions.size(); ++i) {
    rule.Condition = kConditions[i];
    // The three fields have different names and exist in one rule class each. With if constexpr
    // the branches for other rule types are discarded at instantiation; a plain if would fail to
    // compile.
    if constexpr (std::is_same_v<Rule, PlatesOnBar>) rule.plates = reference;
    if constexpr (std::is_same_v<Rule, LiftHeight>) rule.height = reference;
    if constexpr (std::is_same_v<Rule, IsPaused>) rule.paused = reference;
    out[i] = rule.Evaluate();
  }
  return out;
}

class ComparisonRule : public ::testing::Test {};

TEST_F(ComparisonRule, ConcreteRuleComparesItsReferenceOnTheLeftWithValue) {
  PlatesOnBar rule;
  EXPECT_EQ(rule.Condition, Condition::Equals);
  EXPECT_EQ(rule.Value, 0);
  // Default state: the reference 0 equals Value 0, so an untouched rule holds.
  EXPECT_TRUE(rule.Evaluate());

  rule.Condition = Condition::Less;
  rule.Value = 4;
  rule.plates = 3;
  EXPECT_TRUE(rule.Evaluate()) << "3 < 4";
  // With 5 on the left, 5 < 4 is false; swapped operands would give 4 < 5 and wrongly pass.
  rule.plates = 5;
  EXPECT_FALSE(rule.Evaluate());
}

struct IntCase {
  int32_t reference, value;
  Verdicts expected;  // Equals, NotEqual, Less, LessOrEqual, More, MoreOrEqual
};

class ComparisonRuleIntTable : public ::testing::TestWithParam<IntCase> {};

TEST_P(ComparisonRuleIntTable, EveryCondition) {
  PlatesOnBar rule;
  EXPECT_EQ(VerdictsOf(rule, GetParam().reference, GetParam().value), GetParam().expected);
}

// The last row uses the extremes of the type: deciding the order by the sign of reference - value
// would overflow there, so the operands have to be compared directly.
INSTANTIATE_TEST_SUITE_P(Cases, ComparisonRuleIntTable,
                         ::testing::Values(IntCase{2, 2, {true, false, false, true, false, true}},
                                           IntCase{1, 2, {false, true, true, true, false, false}},
                                           IntCase{3, 2, {false, true, false, false, true, true}},
                                           IntCase{std::numeric_limits<int32_t>::min(),
                                                   std::numeric_limits<int32_t>::max(),
                                                   {false, true, true, true, false, false}}));

struct FloatCase {
  float reference, value;
  Verdicts expected;
};

class ComparisonRuleFloatTable : public ::testing::TestWithParam<FloatCase> {};

TEST_P(ComparisonRuleFloatTable, EveryCondition) {
  LiftHeight rule;
  EXPECT_EQ(VerdictsOf(rule, GetParam().reference, GetParam().value), GetParam().expected);
}

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// The first row departs from the built-in operator, for which NaN == NaN is false. Zero and
// negative zero count as equal, so LessOrEqual and MoreOrEqual hold while Less and More do not.
INSTANTIATE_TEST_SUITE_P(Cases, ComparisonRuleFloatTable,
                         ::testing::Values(
                             // NaN equals NaN, yet no ordering holds for it.
                             FloatCase{kNaN, kNaN, {true, false, false, false, false, false}},
                             FloatCase{kNaN, 1.0f, {false, true, false, false, false, false}},
                             FloatCase{1.0f, kNaN, {false, true, false, false, false, false}},
                             FloatCase{0.0f, -0.0f, {true, false, false, true, false, true}},
                             FloatCase{0.5f, 0.25f, {false, true, false, false, true, true}}));

struct BoolCase {
  bool reference, value;
  Verdicts expected;
};

class ComparisonRuleBoolTable : public ::testing::TestWithParam<BoolCase> {};

// Even LessOrEqual and MoreOrEqual are false for equal bools, so they can't stand in for Equals
// here, unlike in the integer and float rules.
TEST_P(ComparisonRuleBoolTable, OrderingsAreAlwaysFalse) {
  IsPaused rule;
  EXPECT_EQ(VerdictsOf(rule, GetParam().reference, GetParam().value), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ComparisonRuleBoolTable,
    ::testing::Values(BoolCase{true, true, {true, false, false, false, false, false}},
                      BoolCase{false, false, {true, false, false, false, false, false}},
                      BoolCase{true, false, {false, true, false, false, false, false}},
                      BoolCase{false, true, {false, true, false, false, false, false}}));

TEST_F(ComparisonRule, ConditionThatIsNoMemberThrowsOutOfRange) {
  PlatesOnBar plates;
  LiftHeight height;
  IsPaused paused;
  // Calling through the base pointer reaches each override, so one loop covers the range check of
  // the three value types.
  for (Corvane::ComparisonRuleBase* rule :
       std::array<Corvane::ComparisonRuleBase*, 3>{&plates, &height, &paused}) {
    rule->Condition = static_cast<Condition>(6);
    EXPECT_THROW((void)rule->Evaluate(), std::out_of_range);
    rule->Condition = static_cast<Condition>(-1);
    EXPECT_THROW((void)rule->Evaluate(), std::out_of_range);
  }
}

}  // namespace
