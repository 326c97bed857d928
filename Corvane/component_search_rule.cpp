/*
 * Tests one component against a text rule in three stages: reject what is null or destroyed,
 * accept everything if the rule's text is blank, then pick a subject text and compare it. Both
 * texts are case-folded before the comparison.
 */
#include "Corvane/component_search_rule.h"

#include <stdexcept>
#include <string_view>
#include <typeinfo>
#include <utility>

#include "Corvane/internal/text.h"
#include "Corvane/singleton.h"
#include "engine/core/field_visitor.h"
#include "engine/core/scene_object.h"

namespace Corvane {

// Members are initialised in their declared order, whatever the parameter order; `value` is moved,
// not copied.
ComponentSearchRule::ComponentSearchRule(std::string value, SearchCondition condition,
                                         SearchType type)
    : Type(type), Condition(condition), Value(std::move(value)) {}

bool ComponentSearchRule::Evaluate(const Engine::Component* component) const {
  // A destroyed component keeps its memory until the frame ends but no longer resolves.
  if (component == nullptr || Engine::ObjectTable::Resolve(component->GetHandle()) == nullptr)
    return false;
  // This comes before both switches, so a blank rule accepts a live component even if `Type` or
  // `Condition` is out of range.
  if (internal::IsNullOrWhiteSpace(Value)) return true;

  std::string subject;
  switch (Type) {
    case SearchType::ByObjectName:
      // Without a scene object the subject is empty, which no condition can match, because `Value`
      // is not blank here.
      subject = component->GetSceneObject() != nullptr ? component->GetSceneObject()->Name() : "";
      break;
    case SearchType::ByObjectTag:
      subject = component->GetSceneObject() != nullptr ? component->GetSceneObject()->Tag() : "";
      break;
    case SearchType::ByClassName:
      subject = internal::SimpleTypeName(typeid(*component));
      break;
    default:
      throw std::out_of_range("Type " + std::to_string(static_cast<int32_t>(Type)) +
                              " is no search type.");
  }

  // `Value` is folded but not trimmed: "PLAY" is found at the start of "Player", while " PLAY" is
  // not.
  const std::string text = internal::FoldCase(subject);
  const std::string value = internal::FoldCase(Value);
  switch (Condition) {
    case SearchCondition::Equals:
      return text == value;
    case SearchCondition::StartsWith:
      return std::string_view(text).starts_with(value);
    case SearchCondition::EndsWith:
      return std::string_view(text).ends_with(value);
    case SearchCondition::Contains:
      return text.find(value) != std::string::npos;
  }
  throw std::out_of_range("Condition " + std::to_string(static_cast<int32_t>(Condition)) +
                          " is no search condition.");
}

void ComponentSearchRule::Serialize(Engine::FieldVisitor& v) {
  Engine::Field(v, "Type", Type);
  Engine::Field(v, "Condition", Condition);
  Engine::Field(v, "Value", Value);
}

}  // namespace Corvane
