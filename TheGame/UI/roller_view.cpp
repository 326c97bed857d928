#include "TheGame/UI/roller_view.h"

#include <string>

#include "engine/core/exceptions.h"
#include "engine/core/math.h"
#include "engine/serialization/field_visitor.h"

namespace TheGame::UI {
namespace {

template <class T>
T& Required(const Engine::Ref<T>& ref, const char* field) {
  T* target = ref.Get();
  if (target == nullptr)
    throw Engine::NullReferenceException(std::string("RollerView: ") + field + " is not set.");
  return *target;
}

}  // namespace

RollerView::RollerView() { _formatInfo.decimalSeparator = ':'; }

void RollerView::Update() {
  const Roller& roller = Required(PlayerRoller, "PlayerRoller");
  Engine::RectTransform& marker = Required(MarkerTransform, "MarkerTransform");
  Engine::RichTextLabel& timerText = Required(TimerText, "TimerText");

  Engine::Vector2 position = marker.AnchoredPosition();
  position.x = Engine::Mathf::Lerp(StartXOffset, FinishXOffset, roller.Value());
  marker.SetAnchoredPosition(position);

  const Corvane::SuperTimer& timer = roller.FailingTimer;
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
