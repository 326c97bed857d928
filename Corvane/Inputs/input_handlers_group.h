#pragma once
/// `InputHandlersGroup`: a set of input handlers switched on and off together. At most one group
/// is active at a time; menus and other UI activate and deactivate groups through their events,
/// and a run-wide activation stack lets a closing group hand control back to the one before it.

#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace Corvane::Inputs {

class InputHandlerBase;

class InputHandlersGroup : public Engine::Component {
 public:
  /// Activate this group on its first frame.
  bool ActivateOnStart = false;
  /// On deactivation, hand control back to the group below on the activation stack.
  bool ReactivatePrevious = false;

  /// The groups that are enabled, in the order they were enabled. Lives for the whole run.
  [[nodiscard]] static const std::vector<InputHandlersGroup*>& AvailableHandlersGroups();
  /// The group whose handlers are enabled; empty when none is (or it was destroyed).
  [[nodiscard]] static InputHandlersGroup* ActiveGroup();
  /// The activation history, bottom first (destroyed groups read as nullptr).
  [[nodiscard]] static std::vector<InputHandlersGroup*> ActivationStack();
  /// Empties the stack and leaves no group active; no handler is switched.
  static void ClearActivationStack();

  /// Enables this group's handlers and disables those of every other available group.
  void ActivateGroup();
  /// Disables this group's handlers if it is the active one; see `ReactivatePrevious`.
  void DeactivateGroup();

  /// Adds `handler` and disables it at once (also in the active group); a second call or an
  /// empty handler changes nothing.
  void RegisterHandler(InputHandlerBase* handler);
  /// Removes `handler`, leaving its enabled flag as it is.
  void UnregisterHandler(InputHandlerBase* handler);
  /// The registered handlers that are still alive, in registration order.
  [[nodiscard]] std::vector<InputHandlerBase*> Handlers() const;

  void OnEnable() override;
  void Start() override;
  void OnDisable() override;
  void OnDestroy() override;
  void Serialize(Engine::FieldVisitor& v) override;

 protected:
  static void SetActiveGroup(InputHandlersGroup* group);

 private:
  void UpdateHandlers(bool activate);

  // Handlers register themselves; one destroyed without unregistering reads as empty.
  std::vector<Engine::Ref<InputHandlerBase>> _handlers;
};

}  // namespace Corvane::Inputs
