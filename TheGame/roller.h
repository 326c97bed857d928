#pragma once
/// `Roller`: the timing bar of the lift. A value sweeps between 0 and 1 until the player taps;
/// the zone it stops in decides what follows.

#include <cstddef>
#include <vector>

#include "Corvane/ranges.h"
#include "Corvane/super_timer.h"
#include "engine/core/component.h"
#include "engine/core/event.h"

namespace Engine {
class FieldVisitor;
}

namespace TheGame {

class Roller : public Engine::Component {
 public:
  /// A stretch of the bar and what happens when the result falls into it.
  struct RollerZone {
    /// The covered stretch, within 0 to 1, both ends included.
    Corvane::FloatRange Value;
    /// Raised by `ProcessRollerResult` when the value is in this zone.
    Engine::Event<> Event;

    void Serialize(Engine::FieldVisitor& v);
  };

  Engine::Event<> OnStarted;  ///< raised by `StartRoller`
  Engine::Event<> OnStopped;  ///< raised by `StopRoller`
  /// Sweep speed in bar lengths per second.
  float Speed = 1.0f;
  /// Runs while the bar sweeps; its completion event is the time-out of a player who never taps.
  Corvane::SuperTimer FailingTimer;
  /// In priority order: the first zone containing the value wins.
  std::vector<RollerZone> Zones;

  /// The position on the bar, 0 to 1.
  [[nodiscard]] float Value() const { return _value; }
  /// A copy of the first zone that contains the value. Throws `std::out_of_range` when none does.
  [[nodiscard]] RollerZone CurrentZone() const;

  /// Starts sweeping from the present position and direction, (re)starts `FailingTimer` and
  /// raises `OnStarted`.
  void StartRoller();
  /// Stops sweeping, stops `FailingTimer` and raises `OnStopped`; a tap calls it too.
  void StopRoller();
  /// Raises the `Event` of the zone that contains the value; throws like `CurrentZone`, raising
  /// nothing.
  void ProcessRollerResult();

  /// Updates `FailingTimer`; while sweeping, a tap (`PlayerTapDown`: a press off the UI
  /// controls, or a tap key) stops the roller where it is, otherwise the value moves by `Speed`
  /// times the scaled delta.
  void Update() override;

  void Serialize(Engine::FieldVisitor& v) override;

 private:
  [[nodiscard]] std::size_t CurrentZoneIndex() const;
  /// Reaching or passing an end turns the sweep round; the overshoot is cut off.
  void SetValue(float value);

  float _value = 0.5f;
  float _sign = 1.0f;
  bool _started = false;
};

}  // namespace TheGame
