#pragma once
/// `ComponentSearchRule`: decides whether a component matches, by the name or tag of its scene
/// object or by its class name, ignoring letter case.

#include <cstdint>
#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace Engine {
class FieldVisitor;
}

namespace Corvane {

/// A rule stored inline in the editor data of the component that owns it.
class ComponentSearchRule {
 public:
  /// Which text of the component is examined.
  enum class SearchType : int32_t { ByObjectName = 0, ByObjectTag = 1, ByClassName = 2 };
  /// How that text is compared with `Value`.
  enum class SearchCondition : int32_t { Equals = 0, StartsWith = 1, EndsWith = 2, Contains = 3 };

  SearchType Type = SearchType::ByObjectName;           ///< editor-set
  SearchCondition Condition = SearchCondition::Equals;  ///< editor-set
  std::string Value;                                    ///< editor-set; the text to look for

  ComponentSearchRule() = default;
  /// Note the order: the reverse of the fields'.
  ComponentSearchRule(std::string value, SearchCondition condition, SearchType type);

  /// False for nullptr or a destroyed component; true for every other one while `Value` is
  /// empty or white space. Otherwise compares the chosen text with `Value`, ignoring case; the
  /// class name is the run-time class without its namespace. A `Type` or `Condition` that is no
  /// member throws `std::out_of_range`.
  [[nodiscard]] bool Evaluate(const Engine::Component* component) const;
  [[nodiscard]] bool Evaluate(const Engine::Ref<Engine::Component>& component) const {
    return Evaluate(component.Get());
  }

  void Serialize(Engine::FieldVisitor& v);
};

}  // namespace Corvane
