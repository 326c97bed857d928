#pragma once
/// A weighted set of values drawn at random: one, several (with or without repeats) or all
/// per call, plus the entries marked to be taken every time.
///
///   Corvane::RandomisedSet<Engine::Ref<Engine::AudioClip>> cheers;
///   cheers.Values.push_back({.Value = cheerA, .Weight = 3});
///   cheers.Values.push_back({.Value = cheerB, .Weight = 1});
///   for (auto& clip : cheers.SelectRandomValues()) source->PlayOneShot(clip.Get());

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

#include "Corvane/exceptions.h"
#include "engine/core/exceptions.h"
#include "engine/core/field_visitor.h"
#include "engine/core/random.h"

namespace Corvane {

enum class RandomValueSelectionMode : int32_t {
  Single = 0,
  Every = 1,
  SeveralWithRepeats = 2,
  SeveralWithNoRepeats = 3,
};

template <class T>
struct RandomisedSetEntry {
  T Value{};
  /// Taken on every call instead of being drawn.
  bool Always = false;
  /// Relative chance of being drawn.
  float Weight = 0;

  friend bool operator==(const RandomisedSetEntry& a, const RandomisedSetEntry& b) {
    return a.Value == b.Value && a.Always == b.Always && a.Weight == b.Weight;
  }
  void Serialize(Engine::FieldVisitor& v) {
    Engine::Field(v, "Value", Value);
    Engine::Field(v, "Always", Always);
    Engine::Field(v, "Weight", Weight);
  }
};

template <class T>
class RandomisedSet {
 public:
  /// Draws a float over the closed range [min, max]; the engine's shared generator by default.
  using Generator = std::function<float(float min, float max)>;

  RandomValueSelectionMode SelectionMode = RandomValueSelectionMode::Single;
  int32_t SelectionRounds = 0;
  std::vector<RandomisedSetEntry<T>> Values;

  /// A fresh list: the always-values in list order, then the drawn values in draw order.
  /// Throws `Engine::Exception` when a draw finds no entry or the mode is unknown.
  [[nodiscard]] std::vector<T> SelectRandomValues() const {
    return SelectRandomValues([](float min, float max) { return Engine::Random::Range(min, max); });
  }
  [[nodiscard]] std::vector<T> SelectRandomValues(const Generator& random) const {
    std::vector<T> result;
    if (SelectionMode == RandomValueSelectionMode::Every) {
      for (const auto& entry : Values)
        if (!IsNull(entry.Value)) result.push_back(entry.Value);
      return result;
    }
    std::vector<RandomisedSetEntry<T>> candidates;
    for (const auto& entry : Values) {
      if (entry.Always)
        result.push_back(entry.Value);
      else
        candidates.push_back(entry);
    }
    if (candidates.empty()) return result;
    int32_t draws = 0;
    switch (SelectionMode) {
      case RandomValueSelectionMode::Single:
        draws = 1;
        break;
      case RandomValueSelectionMode::SeveralWithRepeats:
        draws = SelectionRounds;
        break;
      case RandomValueSelectionMode::SeveralWithNoRepeats:
        draws = std::min(SelectionRounds, static_cast<int32_t>(candidates.size()));
        break;
      default:
        throw Engine::Exception(Exceptions::UnexpectedBehaviourWhileRandomSelection);
    }
    for (int32_t i = 0; i < draws; ++i) {
      const RandomisedSetEntry<T> drawn = SelectSingle(candidates, random);
      if (!IsNull(drawn.Value)) result.push_back(drawn.Value);
      if (SelectionMode == RandomValueSelectionMode::SeveralWithNoRepeats) {
        for (auto it = candidates.begin(); it != candidates.end(); ++it) {
          if (*it == drawn) {
            candidates.erase(it);
            break;
          }
        }
      }
    }
    return result;
  }

  void Serialize(Engine::FieldVisitor& v) {
    Engine::Field(v, "SelectionMode", SelectionMode);
    Engine::Field(v, "SelectionRounds", SelectionRounds);
    Engine::Field(v, "Values", Values);
  }

 private:
  static bool IsNull(const T& value) { return value == nullptr; }

  /// A weighted walk over `from`, drawing over the closed range 0..total weight.
  static RandomisedSetEntry<T> SelectSingle(const std::vector<RandomisedSetEntry<T>>& from,
                                            const Generator& random) {
    float total = 0;
    for (const auto& entry : from) total += entry.Weight;
    float r = random(0.0f, total);
    for (const auto& entry : from) {
      r -= entry.Weight;
      if (r <= 0) return entry;
    }
    throw Engine::Exception(Exceptions::UnexpectedBehaviourWhileRandomSelection);
  }
};

}  // namespace Corvane
