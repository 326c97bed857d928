/*
 * Moves a value back and forth over a bar and maps its position to a list of zones. `StartRoller`
 * lets `Update` sweep until a tap or a caller stops it; the value then stays put, and a separate
 * `ProcessRollerResult` call raises the event of the zone it lies in.
 */
#include "TheGame/roller.h"

#include <stdexcept>
#include <string>

#include "TheGame/player_tap.h"
#include "engine/core/field_visitor.h"
#include "engine/core/math.h"
#include "engine/core/time.h"

namespace TheGame {

void Roller::RollerZone::Serialize(Engine::FieldVisitor& v) {
  Engine::Field(v, "Value", Value);
  Engine::Field(v, "Event", Event);
}

Roller::RollerZone Roller::CurrentZone() const { return Zones[CurrentZoneIndex()]; }

// Scans in list order: where two zones share the end 0.4, the earlier one gets it.
std::size_t Roller::CurrentZoneIndex() const {
  for (std::size_t i = 0; i < Zones.size(); ++i) {
    if (Zones[i].Value.Contains(_value)) return i;
  }
  throw std::out_of_range("Roller: no zone contains the value " + std::to_string(_value) + ".");
}

void Roller::StartRoller() {
  _started = true;
  FailingTimer.Start();
  OnStarted.Invoke();
}

void Roller::StopRoller() {
  _started = false;
  FailingTimer.Stop();
  OnStopped.Invoke();
}

void Roller::ProcessRollerResult() {
  // The zone's own event, not a copy's, so that its listeners may unsubscribe while raised.
  Zones[CurrentZoneIndex()].Event.Invoke();
}

void Roller::Update() {
  // Comes before the `_started` check, so a listener that stops the roller during this call also
  // ends this frame's sweep.
  FailingTimer.Update();
  if (!_started) return;
  if (PlayerTapDown()) {
    StopRoller();  // the value stays where the player saw it
    return;
  }
  SetValue(_value + _sign * Speed * Engine::Time::Delta());
}

// From 0.98, a step of 0.05 gives 1.03: stored as 1, with the next step going down.
void Roller::SetValue(float value) {
  if (value >= 1.0f)
    _sign = -1.0f;
  else if (value <= 0.0f)
    _sign = 1.0f;
  _value = Engine::Mathf::Clamp01(value);
}

void Roller::Serialize(Engine::FieldVisitor& v) {
  Engine::Field(v, "OnStarted", OnStarted);
  Engine::Field(v, "OnStopped", OnStopped);
  Engine::Field(v, "Speed", Speed);
  Engine::Field(v, "FailingTimer", FailingTimer);
  Engine::Field(v, "Zones", Zones);
  Engine::Field(v, "_value", _value);
}

}  // namespace TheGame
