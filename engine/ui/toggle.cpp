/*
 * Keeps an on/off state, shows it by enabling a graphic, and lets a group hold its toggles to one
 * choice. A toggle's own changes go through Store, which asks the group whether it may switch off
 * and tells it when it switches on. The group then writes the other toggles' state directly,
 * bypassing Store.
 */
#include "engine/ui/toggle.h"

#include <algorithm>

#include "engine/core/field_visitor.h"

namespace Engine {

void Toggle::SetIsOn(bool on) { Store(on, true); }
void Toggle::SetIsOnWithoutNotify(bool on) { Store(on, false); }

void Toggle::Store(bool on, bool notify) {
  if (on == isOn_) return;
  ToggleGroup* group = group_.Get();
  // Refused only for the sole active toggle that is on, in an active group. If two are on, either
  // may go off.
  if (!on && group != nullptr && !group->AllowSwitchOff && group->IsActiveAndEnabled()) {
    const std::vector<Toggle*> active = group->ActiveToggles();
    if (active.size() == 1 && active.front() == this) return;  // someone must stay on
  }
  // Set before the group is told, so listeners of the toggles being switched off already see this
  // one on. Their events come before this toggle's own.
  isOn_ = on;
  ShowState();
  if (on && group != nullptr) group->NotifyOn(this, notify);
  if (notify) OnValueChanged.Invoke(isOn_);
}

void Toggle::ShowState() {
  if (Graphic* check = graphic_.Get()) check->SetEnabled(isOn_);
}

void Toggle::SetCheckGraphic(Graphic* graphic) {
  graphic_ = graphic;
  ShowState();
}

void Toggle::SetGroup(ToggleGroup* group) {
  if (ToggleGroup* old = group_.Get()) old->Unregister(this);
  group_ = group;
  if (group != nullptr) {
    group->Register(this);
    // A toggle that joins while on wins: the members already on go off, with events.
    if (isOn_) group->NotifyOn(this, true);
  }
}

void Toggle::OnPointerClick(PointerEventData&) {
  if (IsActiveAndEnabled() && IsInteractable()) SetIsOn(!isOn_);
}

void Toggle::OnSubmit(BaseEventData&) {
  if (IsActiveAndEnabled() && IsInteractable()) SetIsOn(!isOn_);
}

void Toggle::OnEnable() {
  Selectable::OnEnable();
  if (ToggleGroup* group = group_.Get()) group->Register(this);
  ShowState();
}

void Toggle::Serialize(FieldVisitor& v) {
  Selectable::Serialize(v);
  Field(v, "isOn", isOn_);
  Field(v, "graphic", graphic_);
  Field(v, "group", group_);
  Field(v, "OnValueChanged", OnValueChanged);
}

// ---------------------------------------------------------------- ToggleGroup

std::vector<Toggle*> ToggleGroup::Members() const {
  std::vector<Toggle*> members;
  for (const Ref<Toggle>& ref : toggles_) {
    Toggle* t = ref.Get();
    // The list alone doesn't decide membership; the toggle must also point back to this group.
    if (t != nullptr && t->group_.Get() == this) members.push_back(t);
  }
  return members;
}

void ToggleGroup::Register(Toggle* toggle) {
  if (std::none_of(toggles_.begin(), toggles_.end(),
                   [toggle](const Ref<Toggle>& r) { return r.Get() == toggle; }))
    toggles_.emplace_back(toggle);
}

void ToggleGroup::Unregister(Toggle* toggle) {
  // Dead references are swept out on the same pass.
  std::erase_if(toggles_, [toggle](const Ref<Toggle>& r) { return r.Get() == toggle || !r; });
}

void ToggleGroup::NotifyOn(Toggle* toggle, bool notify) {
  // Members returns a separate list, so a listener that registers or unregisters toggles doesn't
  // disturb this loop.
  for (Toggle* other : Members()) {
    if (other == toggle || !other->isOn_) continue;
    other->isOn_ = false;
    other->ShowState();
    if (notify) other->OnValueChanged.Invoke(false);
  }
}

bool ToggleGroup::AnyTogglesOn() const { return !ActiveToggles().empty(); }

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
  std::vector<Toggle*> on;
  for (Toggle* t : Members()) {
    if (t->isOn_ && t->IsActiveAndEnabled()) on.push_back(t);
  }
  return on;
}

void ToggleGroup::SetAllTogglesOff(bool notify) {
  for (Toggle* t : Members()) {
    if (!t->isOn_) continue;
    // Going through Store would leave the last active toggle on when AllowSwitchOff is false.
    t->isOn_ = false;
    t->ShowState();
    if (notify) t->OnValueChanged.Invoke(false);
  }
}

// The member list isn't visited; toggles register themselves again in OnEnable.
void ToggleGroup::Serialize(FieldVisitor& v) { Field(v, "allowSwitchOff", AllowSwitchOff); }

}  // namespace Engine
