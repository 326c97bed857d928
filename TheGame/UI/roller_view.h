#pragma once
/// `RollerView`: the roller's marker on the bar and its remaining time.

#include <string>

#include "TheGame/roller.h"
#include "engine/core/component.h"
#include "engine/core/number_format.h"
#include "engine/core/object.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/rich_text_label.h"

namespace Engine {
class FieldVisitor;
}

namespace TheGame::UI {

class RollerView : public Engine::Component {
 public:
  /// The formatting is ordinary except for ":" between seconds and their fraction.
  RollerView();

  /// Marker anchored x for the value 0, in UI units.
  float StartXOffset = 0.0f;
  /// Marker anchored x for the value 1.
  float FinishXOffset = 0.0f;
  /// Number pattern of the remaining time, see `Engine::NumberFormat`.
  std::string Format = "0.00";
  Engine::Ref<Roller> PlayerRoller;
  Engine::Ref<Engine::RectTransform> MarkerTransform;
  Engine::Ref<Engine::RichTextLabel> TimerText;

  /// Moves the marker along x by the roller's value, keeping its y, and shows the failing
  /// timer's remaining seconds (2.5 s reads "2:50"). Throws `Engine::NullReferenceException`
  /// when a reference is not set.
  void Update() override;

  void Serialize(Engine::FieldVisitor& v) override;

 private:
  Engine::NumberFormat _formatInfo;
};

}  // namespace TheGame::UI
