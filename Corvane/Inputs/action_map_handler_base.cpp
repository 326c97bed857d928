/*
 * Links the phases of an input map's actions to lists of named events and keeps a run-wide list of
 * active handlers. Activation enables the map, adds listeners for the phases that have an entry,
 * and joins that list; deactivation undoes this. A listener looks its entry up when it fires. On
 * validation the lists are rewritten to follow the map's actions. The subclass supplies the map,
 * and the map's own enabled state decides whether activating or deactivating has work to do.
 */
#include "Corvane/Inputs/action_map_handler_base.h"

#include <algorithm>

#include "engine/core/exceptions.h"
#include "engine/core/object.h"

namespace Corvane::Inputs {
namespace {

constexpr int kStarted = 0, kPerformed = 1, kCanceled = 2;

// Run-wide, never reset by a scene load; never destroyed, as handlers leave it at exit.
std::vector<ActionMapHandlerBase*>& ActiveList() {
  static auto* list = new std::vector<ActionMapHandlerBase*>();
  return *list;
}

Engine::InputAction::PhaseEvent& PhaseOf(Engine::InputAction& action, int phase) {
  return phase == kStarted     ? action.started
         : phase == kPerformed ? action.performed
                               : action.canceled;
}

/// The first entry for `action`: by its exact name or by its id.
NamedEvent* FirstMatch(std::vector<NamedEvent>& list, const Engine::InputAction& action) {
  // Names written by `UpdateEventsList` carry a suffix, such as "Jump Started", so those entries
  // match the action "Jump" by id; the name test serves entries named plainly "Jump".
  for (NamedEvent& entry : list) {
    if (entry.Name == action.Name() || entry.Guid == action.Id()) return &entry;
  }
  return nullptr;
}

std::string Without(std::string text, const std::string& part) {
  // An empty part is found at every position, so the loop below would never end.
  if (part.empty()) return text;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at))
    text.erase(at, part.size());
  return text;
}

Engine::InputActionMap& Required(Engine::InputActionMap* map, const char* operation) {
  if (map == nullptr)
    throw Engine::NullReferenceException(
        std::string("The action map handler has no action map to ") + operation +
        "; set its map first.");
  return *map;
}

}  // namespace

// The wires and the place in the active list are not copied: they belong to the original's
// activation.
ActionMapHandlerBase::ActionMapHandlerBase(const ActionMapHandlerBase& other)
    : Engine::Component(other),
      ActivateOnStart(other.ActivateOnStart),
      DeactivatePreviousOnActivate(other.DeactivatePreviousOnActivate),
      ActivatePreviousOnDeactivate(other.ActivatePreviousOnDeactivate),
      UseEvents(other.UseEvents),
      ActionStartedEvents(other.ActionStartedEvents),
      ActionPerformedEvents(other.ActionPerformedEvents),
      ActionCanceledEvents(other.ActionCanceledEvents) {}

// The derived part is already gone here, so `ActionMap` cannot be called to disable the map;
// `OnDestroy` has to do that earlier.
ActionMapHandlerBase::~ActionMapHandlerBase() {
  auto& list = ActiveList();
  std::erase(list, this);
}

const std::vector<ActionMapHandlerBase*>& ActionMapHandlerBase::ActiveHandlers() {
  return ActiveList();
}

void ActionMapHandlerBase::DeactivateAllHandlers() {
  auto& list = ActiveList();
  // `DeactivateInput` erases from this same list, so the walk goes by index from the back, and the
  // bound is tested again in case a call removed more than one handler.
  for (std::size_t i = list.size(); i-- > 0;) {
    if (i < list.size()) list[i]->DeactivateInput();
  }
}

std::vector<NamedEvent>& ActionMapHandlerBase::List(int phase) {
  return phase == kStarted     ? ActionStartedEvents
         : phase == kPerformed ? ActionPerformedEvents
                               : ActionCanceledEvents;
}

void ActionMapHandlerBase::ActivateInput() {
  Engine::InputActionMap& map = Required(ActionMap(), "activate");
  // The enabled state belongs to the map: if another handler has already enabled a shared map,
  // this one neither subscribes nor joins the active list.
  if (map.Enabled()) return;
  map.Enable();
  if (UseEvents) SubscribeEvents();
  ActiveList().push_back(this);
}

void ActionMapHandlerBase::DeactivateInput() {
  Engine::InputActionMap& map = Required(ActionMap(), "deactivate");
  if (!map.Enabled()) return;
  // Listeners are removed only after this, so a phase raised by disabling the map would still
  // reach them.
  map.Disable();
  if (UseEvents) UnsubscribeEvents();
  auto& list = ActiveList();
  if (auto it = std::find(list.begin(), list.end(), this); it != list.end()) list.erase(it);
}

void ActionMapHandlerBase::SubscribeEvents() {
  Engine::InputActionMap* map = ActionMap();
  if (map == nullptr) return;
  // The listener holds this reference instead of `this`, so one that outlives the handler finds
  // null and returns.
  const Engine::Ref<ActionMapHandlerBase> self(this);
  for (const auto& action : map->Actions()) {
    for (int phase : {kStarted, kPerformed, kCanceled}) {
      // A phase without an entry gets no listener, so an entry added for it later has no effect
      // until the events are subscribed again.
      if (FirstMatch(List(phase), *action) == nullptr) continue;
      // The entry is found again when the phase comes: the lists may have grown meanwhile.
      const Engine::Subscription subscription =
          PhaseOf(*action, phase)
              .AddListener([self, phase](const Engine::InputAction::CallbackContext& context) {
                ActionMapHandlerBase* handler = self.Get();
                if (handler == nullptr || context.action == nullptr) return;
                if (NamedEvent* entry = FirstMatch(handler->List(phase), *context.action))
                  entry->Event.Invoke(context);
              });
      _wires.push_back({action->Id(), phase, map, subscription});
    }
  }
}

void ActionMapHandlerBase::UnsubscribeEvents() {
  Engine::InputActionMap* map = ActionMap();
  for (const Wire& wire : _wires) {
    // Wires made for another map stay stored. The saved map pointer is only compared, never
    // followed.
    if (wire.map != map || map == nullptr) continue;
    if (Engine::InputAction* action = map->FindAction(wire.actionId))
      PhaseOf(*action, wire.phase).RemoveListener(wire.subscription);
  }
  std::erase_if(_wires, [&](const Wire& w) { return w.map == map || map == nullptr; });
}

void ActionMapHandlerBase::UpdateEvents() {
  UpdateEventsList(ActionStartedEvents, " Started");
  UpdateEventsList(ActionPerformedEvents, " Performed");
  UpdateEventsList(ActionCanceledEvents, " Canceled");
}

// Example for " Started": the list holds "Jump Started" (id 1) and "Fire Started" (id 2), and the
// map now has "Leap" (id 1) and "Dash" (id 3). The first entry matches by id and becomes "Leap
// Started" with its event kept, "Dash Started" is appended with an empty event, and "Fire Started"
// is removed. Of two entries for one action, only the first is claimed.
void ActionMapHandlerBase::UpdateEventsList(std::vector<NamedEvent>& list,
                                            const std::string& eventTypeString) {
  Engine::InputActionMap* map = ActionMap();
  if (map == nullptr) return;
  // Positions of the entries no action claimed; they go at the end.
  std::vector<bool> claimed(list.size(), false);
  for (const auto& action : map->Actions()) {
    bool found = false;
    for (std::size_t i = 0; i < list.size(); ++i) {
      NamedEvent& entry = list[i];
      if (Without(entry.Name, eventTypeString) != action->Name() && entry.Guid != action->Id())
        continue;
      // Entries appended during this pass lie beyond `claimed` and need no mark, as the removal
      // below covers only the original positions.
      if (i < claimed.size()) claimed[i] = true;
      entry.Name = action->Name() + eventTypeString;
      entry.Guid = action->Id();
      found = true;
      break;
    }
    if (!found)
      list.emplace_back(action->Name() + eventTypeString, action->Id(), NamedEvent::ActionEvent{});
  }
  // Goes from the back so that an erase does not shift the positions still to be tested.
  for (std::size_t i = claimed.size(); i-- > 0;) {
    if (!claimed[i]) list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

void ActionMapHandlerBase::Start() {
  if (ActivateOnStart) ActivateInput();
}

void ActionMapHandlerBase::OnValidate() { UpdateEvents(); }

void ActionMapHandlerBase::OnDestroy() {
  // Left enabled, a shared map would keep calling into a handler that is gone, and the next
  // handler of that map would find it enabled and never subscribe.
  auto& list = ActiveList();
  // A handler that is not active must not disable a shared map that another handler enabled.
  if (std::find(list.begin(), list.end(), this) == list.end()) return;
  if (Engine::InputActionMap* map = ActionMap(); map != nullptr && map->Enabled()) {
    DeactivateInput();
  } else {
    // With no map `DeactivateInput` would throw, and with a disabled one it would return before
    // leaving the list.
    std::erase(list, this);
  }
}

void ActionMapHandlerBase::Serialize(Engine::FieldVisitor& v) {
  Engine::Field(v, "ActivateOnStart", ActivateOnStart);
  Engine::Field(v, "DeactivatePreviousOnActivate", DeactivatePreviousOnActivate);
  Engine::Field(v, "ActivatePreviousOnDeactivate", ActivatePreviousOnDeactivate);
  Engine::Field(v, "UseEvents", UseEvents);
  Engine::Field(v, "ActionStartedEvents", ActionStartedEvents);
  Engine::Field(v, "ActionPerformedEvents", ActionPerformedEvents);
  Engine::Field(v, "ActionCanceledEvents", ActionCanceledEvents);
}

}  // namespace Corvane::Inputs
