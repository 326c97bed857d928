/*
 * Polls the tapper on each Update and mirrors two of its numbers without keeping a copy.
 */
#include "TheGame/UI/tapper_view.h"

#include "engine/core/exceptions.h"
#include "engine/core/field_visitor.h"

namespace TheGame::UI {
void TapperView::Update() {
  const Tapper& tapper = PlayerTapper.Required("TapperView.PlayerTapper");
  // The target goes first, so a missing ValueSlider throws after this slider has already changed.
  TargetValueSlider.Required("TapperView.TargetValueSlider").SetValue(tapper.TargetValue);
  ValueSlider.Required("TapperView.ValueSlider").SetValue(tapper.Value());
}

void TapperView::Serialize(Engine::FieldVisitor& v) {
  Engine::Field(v, "PlayerTapper", PlayerTapper);
  Engine::Field(v, "ValueSlider", ValueSlider);
  Engine::Field(v, "TargetValueSlider", TargetValueSlider);
}

}  // namespace TheGame::UI
