/*
 * Keeps the run-wide record of which groups are enabled, which one is active and in what order
 * they were activated, and switches handlers to match. ActivateGroup turns its own handlers on and
 * those of the other available groups off, then pushes itself on the stack; DeactivateGroup pops
 * and may hand control to the group below. Handlers join through RegisterHandler and stay off
 * until a group switches them.
 */
#include "Corvane/Inputs/input_handlers_group.h"

#include <algorithm>

#include "Corvane/Inputs/input_handler_base.h"
#include "engine/core/field_visitor.h"

namespace Corvane::Inputs {
namespace {

// Run-wide, never reset by a scene load. Never destroyed: groups leave the set from their
// destructors, which may run at exit.
struct Shared {
  // Raw pointers: a group must take itself off when it is disabled or destroyed.
  std::vector<InputHandlersGroup*> available;
  Engine::Ref<InputHandlersGroup> active;
  // The same group can occur more than once, as after activating A, B and A again.
  std::vector<Engine::Ref<InputHandlersGroup>> stack;
};

Shared& State() {
  static auto* shared = new Shared();
  return *shared;
}

bool IsAvailable(const InputHandlersGroup* group) {
  const auto& list = State().available;
  return std::find(list.begin(), list.end(), group) != list.end();
}

}  // namespace

const std::vector<InputHandlersGroup*>& InputHandlersGroup::AvailableHandlersGroups() {
  return State().available;
}

InputHandlersGroup* InputHandlersGroup::ActiveGroup() { return State().active.Get(); }

std::vector<InputHandlersGroup*> InputHandlersGroup::ActivationStack() {
  std::vector<InputHandlersGroup*> out;
  for (const auto& group : State().stack) out.push_back(group.Get());
  return out;
}

void InputHandlersGroup::SetActiveGroup(InputHandlersGroup* group) { State().active = group; }

void InputHandlersGroup::ClearActivationStack() {
  State().stack.clear();
  State().active = nullptr;
}

void InputHandlersGroup::ActivateGroup() {
  // Keeps the active group from being pushed twice in a row.
  if (ActiveGroup() == this) return;
  // Switching a handler may enable or disable groups' objects: walk a copy.
  const std::vector<InputHandlersGroup*> available = State().available;
  for (InputHandlersGroup* group : available) {
    // An earlier switch may have removed this group; the pointer is only compared until it is
    // known to be listed.
    if (IsAvailable(group)) group->UpdateHandlers(group == this);
  }
  State().stack.emplace_back(this);
  SetActiveGroup(this);
}

void InputHandlersGroup::DeactivateGroup() {
  if (ActiveGroup() != this) return;
  UpdateHandlers(false);
  Shared& shared = State();
  // With A and then B activated the stack is A, B; deactivating B leaves A on top as the candidate
  // to reactivate.
  if (!shared.stack.empty()) shared.stack.pop_back();
  // Cleared before the early returns below, so each of them leaves no group active.
  SetActiveGroup(nullptr);
  if (!ReactivatePrevious || shared.stack.empty()) return;
  InputHandlersGroup* previous = shared.stack.back().Get();
  // A destroyed or disabled predecessor is not skipped in favour of one further down; no group is
  // active then.
  if (previous == nullptr || !IsAvailable(previous)) return;
  previous->UpdateHandlers(true);
  // Not pushed again, since it is already the top of the stack.
  SetActiveGroup(previous);
}

void InputHandlersGroup::RegisterHandler(InputHandlerBase* handler) {
  if (handler == nullptr) return;
  for (const auto& known : _handlers) {
    if (known.Get() == handler) return;
  }
  // Adding a handler is also the moment to drop entries whose handlers have been destroyed.
  std::erase_if(_handlers, [](const auto& h) { return !h; });
  _handlers.emplace_back(handler);
  handler->SetEnabled(false);
}

void InputHandlersGroup::UnregisterHandler(InputHandlerBase* handler) {
  std::erase_if(_handlers, [&](const auto& h) { return !h || h.Get() == handler; });
}

std::vector<InputHandlerBase*> InputHandlersGroup::Handlers() const {
  std::vector<InputHandlerBase*> out;
  for (const auto& h : _handlers) {
    if (InputHandlerBase* handler = h.Get()) out.push_back(handler);
  }
  return out;
}

void InputHandlersGroup::UpdateHandlers(bool activate) {
  const auto handlers = Handlers();  // enabling a handler may register others
  for (InputHandlerBase* handler : handlers) handler->SetEnabled(activate);
}

void InputHandlersGroup::OnEnable() {
  if (!IsAvailable(this)) State().available.push_back(this);
}

void InputHandlersGroup::Start() {
  if (ActivateOnStart) ActivateGroup();
}

void InputHandlersGroup::OnDisable() {
  std::erase(State().available, this);
  UpdateHandlers(false);
}

void InputHandlersGroup::OnDestroy() { std::erase(State().available, this); }

void InputHandlersGroup::Serialize(Engine::FieldVisitor& v) {
  Engine::Field(v, "ActivateOnStart", ActivateOnStart);
  Engine::Field(v, "ReactivatePrevious", ReactivatePrevious);
}

}  // namespace Corvane::Inputs
