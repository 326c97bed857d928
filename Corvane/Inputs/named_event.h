#pragma once
/// `NamedEvent`: the editor-configured event of one phase of one input action, found by the
/// action's name (with the phase's suffix) or by its id.

#include <string>

#include "engine/core/event.h"
#include "engine/core/field_visitor.h"
#include "engine/input/input_action.h"

namespace Corvane::Inputs {

struct NamedEvent {
  using ActionEvent = Engine::Event<const Engine::InputAction::CallbackContext&>;

  NamedEvent() = default;
  NamedEvent(std::string name, std::string guid, ActionEvent e)
      : Name(std::move(name)), Guid(std::move(guid)), Event(std::move(e)) {}

  /// The action's name followed by the phase suffix (" Started", " Performed", " Canceled").
  std::string Name;
  /// The action's id as GUID text.
  std::string Guid;
  ActionEvent Event;

  void Serialize(Engine::FieldVisitor& v) {
    Engine::Field(v, "Name", Name, {.header = {}, .tooltip = "Input Action Name"});
    Engine::Field(v, "Guid", Guid, {.header = {}, .tooltip = "Input Action Id"});
    Engine::Field(v, "Event", Event);
  }
};

}  // namespace Corvane::Inputs
