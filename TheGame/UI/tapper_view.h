#pragma once
/// `TapperView`: the tapper's value and target on two sliders.

#include "TheGame/tapper.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/slider.h"

namespace Engine {
class FieldVisitor;
}

namespace TheGame::UI {

class TapperView : public Engine::Component {
 public:
  Engine::Ref<Tapper> PlayerTapper;
  Engine::Ref<Engine::Slider> ValueSlider;
  /// Shows the target within the slider's own range (a target above 1 reads as full).
  Engine::Ref<Engine::Slider> TargetValueSlider;

  /// Copies `TargetValue` and then `Value` into the sliders. Throws
  /// `Engine::NullReferenceException` when a reference is not set.
  void Update() override;

  void Serialize(Engine::FieldVisitor& v) override;
};

}  // namespace TheGame::UI
