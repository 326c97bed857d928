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
    std::vector<T> result;
    SelectRandomValues(result);
    return result;
  }
  [[nodiscard]] std::vector<T> SelectRandomValues(const Generator& random) const {
    std::vector<T> result;
    SelectRandomValues(result, random);
    return result;
  }
  /// The same into `result` (cleared first), which keeps its room from call to call.
  void SelectRandomValues(std::vector<T>& result) const {
    SelectRandomValues(result,
                       [](float min, float max) { return Engine::Random::Range(min, max); });
  }
  void SelectRandomValues(std::vector<T>& result, const Generator& random) const {
    result.clear();
    if (SelectionMode == RandomValueSelectionMode::Every) {
      for (const auto& entry : Values)
        if (!IsNull(entry.Value)) result.push_back(entry.Value);
      return;
    }
    // The entries that may be drawn, by index; kept between calls so that a draw allocates
    // nothing once it has grown.
    thread_local std::vector<std::size_t> candidates;
    candidates.clear();
    for (std::size_t i = 0; i < Values.size(); ++i) {
      if (Values[i].Always)
        result.push_back(Values[i].Value);
      else
        candidates.push_back(i);
    }
    if (candidates.empty()) return;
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
      const auto drawn = SelectSingle(candidates, random);
      const RandomisedSetEntry<T>& entry = Values[candidates[drawn]];
      if (!IsNull(entry.Value)) result.push_back(entry.Value);
      if (SelectionMode == RandomValueSelectionMode::SeveralWithNoRepeats) {
        // The first candidate equal to the drawn one goes, as an equal twin may come first.
        for (auto it = candidates.begin(); it != candidates.end(); ++it) {
          if (Values[*it] == entry) {
            candidates.erase(it);
            break;
          }
        }
      }
    }
  }

  void Serialize(Engine::FieldVisitor& v) {
    Engine::Field(v, "SelectionMode", SelectionMode);
    Engine::Field(v, "SelectionRounds", SelectionRounds);
    Engine::Field(v, "Values", Values);
  }

 private:
  static bool IsNull(const T& value) { return value == nullptr; }

  /// A weighted walk over the entries `from` names, drawing over the closed range 0..total
  /// weight; the position in `from` of the one drawn.
  std::size_t SelectSingle(const std::vector<std::size_t>& from, const Generator& random) const {
    float total = 0;
    for (const std::size_t index : from) total += Values[index].Weight;
    float r = random(0.0f, total);
    for (std::size_t i = 0; i < from.size(); ++i) {
      r -= Values[from[i]].Weight;
      if (r <= 0) return i;
    }
    throw Engine::Exception(Exceptions::UnexpectedBehaviourWhileRandomSelection);
  }
};

}  // namespace Corvane
