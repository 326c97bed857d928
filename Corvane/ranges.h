#pragma once
/// Min-max ranges edited in the inspector, with an inclusive range test.

#include <cstdint>

#include "engine/core/field_visitor.h"

namespace Corvane {

/// A stretch of floats from `Min` to `Max`, both ends included.
struct FloatRange {
  float Min = 0.0f;
  float Max = 0.0f;

  /// Whether `Min` <= `value` <= `Max`; an inverted range contains nothing.
  [[nodiscard]] bool Contains(float value) const { return Min <= value && value <= Max; }

  void Serialize(Engine::FieldVisitor& v) {
    Engine::Field(v, "Min", Min);
    Engine::Field(v, "Max", Max);
  }
};

/// A stretch of integers from `Min` to `Max`, both ends included.
struct IntRange {
  int32_t Min = 0;
  int32_t Max = 0;

  /// Whether `Min` <= `value` <= `Max`; an inverted range contains nothing.
  [[nodiscard]] bool Contains(int32_t value) const { return Min <= value && value <= Max; }

  void Serialize(Engine::FieldVisitor& v) {
    Engine::Field(v, "Min", Min);
    Engine::Field(v, "Max", Max);
  }
};

}  // namespace Corvane
