/*
 * On each Update, places the roller's marker between two x offsets and writes the failing timer's
 * remaining time as text.
 */
#include "TheGame/UI/roller_view.h"

#include "engine/core/exceptions.h"
#include "engine/core/field_visitor.h"
#include "engine/core/math.h"

namespace TheGame::UI {
RollerView::RollerView() { _formatInfo.decimalSeparator = ':'; }

void RollerView::Update() {
  const Roller& roller = PlayerRoller.Required("RollerView.PlayerRoller");
  Engine::RectTransform& marker = MarkerTransform.Required("RollerView.MarkerTransform");
  Engine::RichTextLabel& timerText = TimerText.Required("RollerView.TimerText");

  Engine::Vector2 position = marker.AnchoredPosition();
  // With offsets -100 and 100, a value of 0.25 puts the marker at x = -50.
  position.x = Engine::Mathf::Lerp(StartXOffset, FinishXOffset, roller.Value());
  marker.SetAnchoredPosition(position);

  const Corvane::SuperTimer& timer = roller.FailingTimer;
  // Progress is taken as a share of Duration: 4 s at 0.375 leaves 2.5 s.
  const float remaining = timer.Duration * (1.0f - timer.Progress());
  timerText.SetText(_formatInfo.Format(remaining, Format));
}

void RollerView::Serialize(Engine::FieldVisitor& v) {
  Engine::Field(v, "StartXOffset", StartXOffset);
  Engine::Field(v, "FinishXOffset", FinishXOffset);
  Engine::Field(v, "Format", Format);
  Engine::Field(v, "PlayerRoller", PlayerRoller);
  Engine::Field(v, "MarkerTransform", MarkerTransform);
  Engine::Field(v, "TimerText", TimerText);
}

}  // namespace TheGame::UI
