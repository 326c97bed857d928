/*
 * Decides whether a reference value stands in the stored relation to the rule's value, with the
 * reference always on the left. The float and int rules work out equality themselves and hand it
 * to one shared template, which does the orderings; the bool rule has its own switch. In all
 * three, a condition number outside the enumeration ends in the same exception.
 */
#include "Corvane/comparison_rule.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "engine/core/field_visitor.h"

namespace Corvane {
namespace {

using Condition = ComparisonRuleBase::ComparisonCondition;

[[noreturn]] void ThrowNoCondition(Condition condition) {
  throw std::out_of_range("Condition " + std::to_string(static_cast<int32_t>(condition)) +
                          " is no comparison condition.");
}

template <class T>
bool Compare(Condition condition, T reference, T value, bool equal) {
  // There is no default label, so a number outside the enumeration, such as 9, leaves the switch
  // and reaches the throw.
  switch (condition) {
    case Condition::Equals:
      return equal;
    case Condition::NotEqual:
      return !equal;
    case Condition::Less:
      return reference < value;
    case Condition::LessOrEqual:
      // Uses the plain operator, not `equal`: with NaN on both sides Equals is true, but this is
      // false.
      return reference <= value;
    case Condition::More:
      return reference > value;
    case Condition::MoreOrEqual:
      return reference >= value;
  }
  ThrowNoCondition(condition);
}

}  // namespace

void ComparisonRuleBase::Serialize(Engine::FieldVisitor& v) {
  Engine::Field(v, "Condition", Condition);
}

bool ComparisonRuleFloat::Evaluate(float reference) const {
  // NaN never equals itself under ==, so the second half is needed for two NaNs to match. No
  // tolerance is applied.
  const bool equal = reference == Value || (std::isnan(reference) && std::isnan(Value));
  return Compare(Condition, reference, Value, equal);
}

void ComparisonRuleFloat::Serialize(Engine::FieldVisitor& v) {
  ComparisonRuleBase::Serialize(v);
  Engine::Field(v, "Value", Value);
}

bool ComparisonRuleInt::Evaluate(int32_t reference) const {
  return Compare(Condition, reference, Value, reference == Value);
}

void ComparisonRuleInt::Serialize(Engine::FieldVisitor& v) {
  ComparisonRuleBase::Serialize(v);
  Engine::Field(v, "Value", Value);
}

bool ComparisonRuleBool::Evaluate(bool reference) const {
  switch (Condition) {
    case Condition::Equals:
      return reference == Value;
    case Condition::NotEqual:
      return reference != Value;
    // The orderings are listed instead of covered by a default, so that unknown numbers still
    // throw.
    case Condition::Less:
    case Condition::LessOrEqual:
    case Condition::More:
    case Condition::MoreOrEqual:
      return false;
  }
  ThrowNoCondition(Condition);
}

void ComparisonRuleBool::Serialize(Engine::FieldVisitor& v) {
  ComparisonRuleBase::Serialize(v);
  Engine::Field(v, "Value", Value);
}

}  // namespace Corvane
