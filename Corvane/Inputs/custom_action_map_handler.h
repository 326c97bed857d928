#pragma once
/// `CustomActionMapHandler`: an action-map handler that carries its own map.

#include "Corvane/Inputs/action_map_handler_base.h"

namespace Corvane::Inputs {

class CustomActionMapHandler : public ActionMapHandlerBase {
 public:
  Engine::InputActionMap* ActionMap() override { return &_actionMap; }
  void Serialize(Engine::FieldVisitor& v) override;

 private:
  Engine::InputActionMap _actionMap;
};

}  // namespace Corvane::Inputs
