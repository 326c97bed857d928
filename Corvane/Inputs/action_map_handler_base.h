#pragma once
/// `ActionMapHandlerBase`: connects an input action map to editor-configured events, one named
/// event per action and phase. Activating the handler enables the map and subscribes the
/// events; deactivating unsubscribes them and disables the map.

#include <cstddef>
#include <string>
#include <vector>

#include "Corvane/Inputs/named_event.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/input/input_action.h"

namespace Corvane::Inputs {

class ActionMapHandlerBase : public Engine::Component {
 public:
  ActionMapHandlerBase() = default;
  ActionMapHandlerBase(const ActionMapHandlerBase& other);
  ~ActionMapHandlerBase() override;

  bool ActivateOnStart = false;
  /// Stored with the handler; nothing reads them.
  bool DeactivatePreviousOnActivate = false;
  bool ActivatePreviousOnDeactivate = false;
  /// Subscribe the named events when the handler is activated.
  bool UseEvents = true;
  std::vector<NamedEvent> ActionStartedEvents;
  std::vector<NamedEvent> ActionPerformedEvents;
  std::vector<NamedEvent> ActionCanceledEvents;

  /// The handlers activated so far and not yet deactivated, in order of activation. Lives for
  /// the whole run; a destroyed handler leaves it.
  [[nodiscard]] static const std::vector<ActionMapHandlerBase*>& ActiveHandlers();
  /// Deactivates every active handler, the last activated first.
  static void DeactivateAllHandlers();

  /// The map this handler serves, or nullptr.
  [[nodiscard]] virtual Engine::InputActionMap* ActionMap() = 0;

  /// Enables the map and subscribes the events, unless the map is already enabled. Throws
  /// `Engine::NullReferenceException` when there is no map.
  void ActivateInput();
  /// Unsubscribes the events and disables the map, if it is enabled. Throws as `ActivateInput`.
  void DeactivateInput();

  void Start() override;
  /// The edit-time step: the event lists follow the map's actions.
  void OnValidate() override;
  void OnDestroy() override;
  void Serialize(Engine::FieldVisitor& v) override;

 protected:
  /// Brings the three event lists in step with the map's actions.
  void UpdateEvents();

 private:
  struct Wire {
    std::string actionId;
    int phase = 0;
    Engine::InputActionMap* map = nullptr;
    Engine::Subscription subscription;
  };

  void SubscribeEvents();
  void UnsubscribeEvents();
  void UpdateEventsList(std::vector<NamedEvent>& list, const std::string& eventTypeString);
  [[nodiscard]] std::vector<NamedEvent>& List(int phase);

  std::vector<Wire> _wires;
};

}  // namespace Corvane::Inputs
