#pragma once
/// `ControllerWatcher`: sets the player's `CurrentInputType` to `Controller` when a game
/// controller is connected, and back to `FallbackType` when the controller slot is empty.

#include <cstdint>
#include <string>
#include <vector>

#include "Corvane/input_type.h"
#include "engine/core/component.h"

namespace Corvane::Inputs {

class ControllerWatcher : public Engine::Component {
 public:
  /// Seconds of real time between two looks at the connected controllers.
  float Interval = 2;
  /// The device kind set when the setting is `Controller` and a controller slot is empty.
  InputType FallbackType = InputType::MouseAndKeyboard;

  /// How many times the watcher has looked at the controllers.
  [[nodiscard]] int32_t CheckCount() const { return _checks; }

  void Start() override;
  /// A controller connected or disconnected in this frame: look again at once.
  void Update() override;
  void Serialize(Engine::FieldVisitor& v) override;

 private:
  Engine::Routine Watch();
  /// Looks at the controllers; `always` applies the list even when it has not changed.
  void Check(bool always);

  int32_t _checks = 0;
  uint32_t _seenChanges = 0;
  std::vector<std::string> _lastNames;
};

}  // namespace Corvane::Inputs
