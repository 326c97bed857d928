/*
 * Visits the base handler's fields first, then the handler's own action map under the key
 * `_actionMap`.
 */
#include "Corvane/Inputs/custom_action_map_handler.h"

#include "engine/core/field_visitor.h"

namespace Corvane::Inputs {

void CustomActionMapHandler::Serialize(Engine::FieldVisitor& v) {
  ActionMapHandlerBase::Serialize(v);
  Engine::Field(v, "_actionMap", _actionMap);
}

}  // namespace Corvane::Inputs
