/*
 * Tracks the pointer, selection and interactable state of a control and turns it into a tint on
 * its target graphic. Event handlers change one flag each and then call ApplyTransition, which
 * works the state out afresh from all of them. Enabled controls register in a list shared through
 * the UI state; navigation searches that list for neighbours, and RefreshAllTints walks it.
 * Selection itself belongs to the event system, and `hasSelection_` only mirrors what OnSelect and
 * OnDeselect report. Button adds a click event on top.
 */
#include "engine/ui/selectable.h"

#include <algorithm>

#include "engine/core/field_visitor.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/event_system.h"
#include "engine/ui/internal/ui_state.h"
#include "engine/ui/rect_transform.h"

namespace Engine {
namespace {

// Drops the entry for this control and, in the same sweep, those whose object no longer resolves.
// Passing a control that is not listed is fine.
void Forget(const Selectable* selectable) {
  std::erase_if(internal::Ui().selectables, [selectable](const Ref<Selectable>& ref) {
    Selectable* target = ref.Get();
    return target == nullptr || target == selectable;
  });
}

}  // namespace

void ColorBlock::Serialize(FieldVisitor& v) {
  Field(v, "normalColor", normalColor);
  Field(v, "highlightedColor", highlightedColor);
  Field(v, "pressedColor", pressedColor);
  Field(v, "selectedColor", selectedColor);
  Field(v, "disabledColor", disabledColor);
  Field(v, "colorMultiplier", colorMultiplier);
}

void Navigation::Serialize(FieldVisitor& v) {
  Field(v, "mode", mode);
  Field(v, "selectOnUp", selectOnUp);
  Field(v, "selectOnDown", selectOnDown);
  Field(v, "selectOnLeft", selectOnLeft);
  Field(v, "selectOnRight", selectOnRight);
}

// ---------------------------------------------------------------- Selectable

void Selectable::SetInteractable(bool value) {
  interactable_ = value;
  if (!value) {
    // A control switched off mid-press must not click when the pointer comes back up.
    pointerDown_ = false;
    // A control that cannot react must not keep the selection either; a selection held by another
    // object is left alone.
    if (EventSystem* system = EventSystem::Current();
        system != nullptr && system->CurrentSelectedGameObject() == GetSceneObject())
      system->SetSelectedGameObject(nullptr);
  }
  ApplyTransition();
}

bool Selectable::IsInteractable() const {
  const SceneObject* owner = GetSceneObject();
  // The groups are asked on every call and nothing is cached, so a change in a canvas group shows
  // up at the next query. A control without an owner object counts as not interactable.
  return interactable_ && owner != nullptr && CanvasGroup::GroupsAllowInteraction(*owner);
}

void Selectable::SetTargetGraphic(Graphic* graphic) {
  // The old graphic gets no more tints from here, so it would keep its last state colour unless
  // reset to white.
  if (Graphic* old = targetGraphic_.Get(); old != nullptr && old != graphic)
    old->SetTint(Color::White());
  targetGraphic_ = graphic;
  ApplyTransition();
}

void Selectable::SetTransition(Transition transition) {
  transition_ = transition;
  // ApplyTransition does nothing for None, so the tint already on the graphic has to be removed
  // here.
  if (Graphic* g = targetGraphic_.Get(); g != nullptr && transition == Transition::None)
    g->SetTint(Color::White());
  ApplyTransition();
}

void Selectable::SetColors(const ColorBlock& colors) {
  colors_ = colors;
  ApplyTransition();
}

// The order of the tests is the priority: disabled hides everything, and a selected control keeps
// its selected colour even while the pointer is over it.
Selectable::SelectionState Selectable::CurrentSelectionState() const {
  if (!IsInteractable()) return SelectionState::Disabled;
  if (pointerDown_) return SelectionState::Pressed;
  if (hasSelection_) return SelectionState::Selected;
  if (pointerInside_) return SelectionState::Highlighted;
  return SelectionState::Normal;
}

void Selectable::ApplyTransition() const {
  Graphic* graphic = targetGraphic_.Get();
  if (graphic == nullptr || transition_ != Transition::ColorTint) return;
  Color color = colors_.normalColor;
  switch (CurrentSelectionState()) {
    case SelectionState::Normal:
      break;
    case SelectionState::Highlighted:
      color = colors_.highlightedColor;
      break;
    case SelectionState::Pressed:
      color = colors_.pressedColor;
      break;
    case SelectionState::Selected:
      color = colors_.selectedColor;
      break;
    case SelectionState::Disabled:
      color = colors_.disabledColor;
      break;
  }
  // The multiplier scales alpha as well: the default disabled alpha of 0.5 becomes 1 with a
  // multiplier of 2.
  const float m = colors_.colorMultiplier;
  graphic->SetTint({color.r * m, color.g * m, color.b * m, color.a * m});
}

void Selectable::Select() {
  EventSystem* system = EventSystem::Current();
  if (system != nullptr && IsInteractable()) system->SetSelectedGameObject(GetSceneObject());
}

Vector2 Selectable::ScreenCenter() const {
  if (const auto* rect = RectTransform::Of(GetTransform())) return rect->ScreenRect().Center();
  return {};
}

Selectable* Selectable::FindSelectable(Vector2 direction) const {
  const float length = direction.Magnitude();
  // A zero direction points nowhere and could not be normalised.
  if (length <= 0) return nullptr;
  direction = direction / length;
  const Vector2 from = ScreenCenter();
  Selectable* best = nullptr;
  float bestScore = 0;
  for (Selectable* other : AllSelectables()) {
    if (other == this || !other->IsInteractable() ||
        other->navigation_.mode == Navigation::Mode::None)
      continue;
    const Vector2 offset = other->ScreenCenter() - from;
    const float along = Vector2::Dot(direction, offset);
    // Leaves out controls behind or exactly sideways, and those at the same centre, so the squared
    // distance below is never zero.
    if (along <= 0) continue;
    // Favours the near and the straight ahead: a far control in line loses to a close one.
    const float score = along / offset.SqrMagnitude();
    // The score is the cosine of the angle divided by the distance. Going right, a control at
    // (200, 0) scores 200 / 40000 = 0.005 and one at (50, 50) scores 50 / 5000 = 0.01, so the
    // second wins. On a tie the control enabled earlier stays.
    if (score > bestScore) {
      bestScore = score;
      best = other;
    }
  }
  return best;
}

Selectable* Selectable::FindSelectableOnLeft() const {
  using Mode = Navigation::Mode;
  // An explicit neighbour is returned as it is, even if null or not interactable; NavigateTo makes
  // that check. The other three directions work alike.
  if (navigation_.mode == Mode::Explicit) return navigation_.selectOnLeft.Get();
  if (navigation_.mode == Mode::Automatic || navigation_.mode == Mode::Horizontal)
    return FindSelectable({-1, 0});
  return nullptr;
}

Selectable* Selectable::FindSelectableOnRight() const {
  using Mode = Navigation::Mode;
  if (navigation_.mode == Mode::Explicit) return navigation_.selectOnRight.Get();
  if (navigation_.mode == Mode::Automatic || navigation_.mode == Mode::Horizontal)
    return FindSelectable({1, 0});
  return nullptr;
}

Selectable* Selectable::FindSelectableOnUp() const {
  using Mode = Navigation::Mode;
  if (navigation_.mode == Mode::Explicit) return navigation_.selectOnUp.Get();
  if (navigation_.mode == Mode::Automatic || navigation_.mode == Mode::Vertical)
    return FindSelectable({0, 1});
  return nullptr;
}

Selectable* Selectable::FindSelectableOnDown() const {
  using Mode = Navigation::Mode;
  if (navigation_.mode == Mode::Explicit) return navigation_.selectOnDown.Get();
  if (navigation_.mode == Mode::Automatic || navigation_.mode == Mode::Vertical)
    return FindSelectable({0, -1});
  return nullptr;
}

void Selectable::NavigateTo(Selectable* target) {
  // With no usable target the selection stays where it is.
  if (target != nullptr && target->IsInteractable()) target->Select();
}

// Returns a separate list of plain pointers, so callers can loop over it while controls are
// enabled or disabled. The pointers are meant for immediate use, as they do not follow an object's
// lifetime.
std::vector<Selectable*> Selectable::AllSelectables() {
  std::vector<Selectable*> all;
  for (const Ref<Selectable>& ref : internal::Ui().selectables) {
    Selectable* s = ref.Get();
    if (s != nullptr && s->IsActiveAndEnabled()) all.push_back(s);
  }
  return all;
}

void Selectable::RefreshAllTints() {
  // Walked in place: setting a tint changes no list.
  for (const Ref<Selectable>& ref : internal::Ui().selectables) {
    const Selectable* s = ref.Get();
    if (s != nullptr && s->IsActiveAndEnabled()) s->ApplyTransition();
  }
}

void Selectable::OnPointerDown(PointerEventData&) {
  if (!IsInteractable()) return;
  // Mode None keeps clicks from taking the selection, but the press is still recorded and shown.
  if (navigation_.mode != Navigation::Mode::None) Select();
  pointerDown_ = true;
  ApplyTransition();
}

void Selectable::OnPointerUp(PointerEventData&) {
  // Cleared without asking IsInteractable, so a control disabled during a press does not stay
  // pressed.
  pointerDown_ = false;
  ApplyTransition();
}

void Selectable::OnPointerEnter(PointerEventData&) {
  pointerInside_ = true;
  ApplyTransition();
}

void Selectable::OnPointerExit(PointerEventData&) {
  pointerInside_ = false;
  ApplyTransition();
}

void Selectable::OnSelect(BaseEventData&) {
  hasSelection_ = true;
  ApplyTransition();
}

void Selectable::OnDeselect(BaseEventData&) {
  hasSelection_ = false;
  ApplyTransition();
}

void Selectable::OnMove(AxisEventData& eventData) {
  switch (eventData.moveDir) {
    case MoveDirection::Left:
      NavigateTo(FindSelectableOnLeft());
      break;
    case MoveDirection::Right:
      NavigateTo(FindSelectableOnRight());
      break;
    case MoveDirection::Up:
      NavigateTo(FindSelectableOnUp());
      break;
    case MoveDirection::Down:
      NavigateTo(FindSelectableOnDown());
      break;
    case MoveDirection::None:
      break;
  }
}

void Selectable::Awake() {
  // Only a fallback: a target that is already set is kept.
  if (!targetGraphic_) targetGraphic_ = GetComponent<Graphic>();
}

void Selectable::OnEnable() {
  // Removing first keeps a single entry per control and puts it at the end, which gives the order
  // of enabling.
  Forget(this);
  internal::Ui().selectables.emplace_back(this);
  ApplyTransition();
}

void Selectable::OnDisable() {
  Forget(this);
  // No pointer state may survive until the control is enabled again, or it would come back looking
  // pressed or hovered.
  pointerDown_ = pointerInside_ = false;
  if (EventSystem* system = EventSystem::Current();
      system != nullptr && system->CurrentSelectedGameObject() == GetSceneObject())
    system->SetSelectedGameObject(nullptr);
  // Cleared directly as well, so the state here does not depend on a deselect event arriving. The
  // tint is applied last, once all flags are reset.
  hasSelection_ = false;
  ApplyTransition();
}

void Selectable::Serialize(FieldVisitor& v) {
  Field(v, "navigation", navigation_);
  Field(v, "transition", transition_);
  Field(v, "colors", colors_);
  Field(v, "interactable", interactable_);
  Field(v, "targetGraphic", targetGraphic_);
}

// ---------------------------------------------------------------- Button

void Button::Press() {
  // Clicks and submits both end here, so neither can raise the event on a disabled or
  // non-interactable button.
  if (IsActiveAndEnabled() && IsInteractable()) OnClick.Invoke();
}

void Button::OnPointerClick(PointerEventData&) { Press(); }
void Button::OnSubmit(BaseEventData&) { Press(); }

void Button::Serialize(FieldVisitor& v) {
  // The base fields must be visited too, or the button would lose its colours, navigation and
  // target graphic.
  Selectable::Serialize(v);
  Field(v, "OnClick", OnClick);
}

}  // namespace Engine
