#pragma once
/// Comparison rules: a designer-set condition and value that a concrete rule compares its own
/// reference value (read from game state) against.
///
///   class EnoughPlates : public Corvane::ComparisonRuleInt {
///    public:
///     bool Evaluate() override { return ComparisonRuleInt::Evaluate(PlatesOnTheBar()); }
///   };

#include <cstdint>

namespace Engine {
class FieldVisitor;
}

namespace Corvane {

/// The condition every rule carries; concrete rules supply the verdict.
class ComparisonRuleBase {
 public:
  enum class ComparisonCondition : int32_t {
    Equals = 0,
    NotEqual = 1,
    Less = 2,
    LessOrEqual = 3,
    More = 4,
    MoreOrEqual = 5,
  };

  virtual ~ComparisonRuleBase() = default;

  ComparisonCondition Condition = ComparisonCondition::Equals;  ///< editor-set

  /// The rule's verdict.
  [[nodiscard]] virtual bool Evaluate() = 0;
  /// `Condition`, then the typed rule's `Value`.
  virtual void Serialize(Engine::FieldVisitor& v);

 protected:
  ComparisonRuleBase() = default;
  ComparisonRuleBase(const ComparisonRuleBase&) = default;
  ComparisonRuleBase& operator=(const ComparisonRuleBase&) = default;
};

/// Compares a float reference with `Value`. Equality is the float's value equality, under which
/// NaN equals NaN; the orderings are plain comparisons, false whenever a side is NaN.
class ComparisonRuleFloat : public ComparisonRuleBase {
 public:
  using ComparisonRuleBase::Evaluate;

  float Value = 0;  ///< editor-set; the right-hand side

  void Serialize(Engine::FieldVisitor& v) override;

 protected:
  ComparisonRuleFloat() = default;
  /// `reference` (left) against `Value` (right) under `Condition`; a condition that is no member
  /// throws `std::out_of_range`.
  [[nodiscard]] bool Evaluate(float reference) const;
};

/// Compares an integer reference with `Value`.
class ComparisonRuleInt : public ComparisonRuleBase {
 public:
  using ComparisonRuleBase::Evaluate;

  int32_t Value = 0;  ///< editor-set; the right-hand side

  void Serialize(Engine::FieldVisitor& v) override;

 protected:
  ComparisonRuleInt() = default;
  /// As the float rule's comparison.
  [[nodiscard]] bool Evaluate(int32_t reference) const;
};

/// Compares a boolean reference with `Value`; the four orderings are always false.
class ComparisonRuleBool : public ComparisonRuleBase {
 public:
  using ComparisonRuleBase::Evaluate;

  bool Value = false;  ///< editor-set; the right-hand side

  void Serialize(Engine::FieldVisitor& v) override;

 protected:
  ComparisonRuleBool() = default;
  /// As the float rule's comparison, with false for every ordering.
  [[nodiscard]] bool Evaluate(bool reference) const;
};

}  // namespace Corvane
