#pragma once
/// `LevelNumberView`: the overall number of the level being played, counted across locations.

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/rich_text_label.h"

namespace TheGame::UI {

class LevelNumberView : public Engine::Component {
 public:
  /// Receives the number, as plain decimal digits.
  Engine::Ref<Engine::RichTextLabel> TargetText;

  /// Writes 1 + the levels of every location before the current one + the current level.
  void Refresh();
  void OnEnable() override { Refresh(); }
  void Serialize(Engine::FieldVisitor& v) override;
};

}  // namespace TheGame::UI
