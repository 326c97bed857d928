/*
 * Advances a day clock by frame time, counts finished days and tints the global light to match.
 */
#include "TheGame/day_time_system.h"

#include "engine/core/field_visitor.h"
#include "engine/core/time.h"

namespace TheGame {

void DayTimeSystem::Update() {
  _currentTime += Engine::Time::Delta() / SecondsPerDay;
  if (_currentTime > 1) {
    // Day and clock change before the event, so listeners read the new day at time 0. The
    // overshoot is dropped, so one update passes at most one day.
    ++_currentDay;
    _currentTime = 0;
    OnDayPassed.Invoke();
  }
  GlobalLightSource.Required("DayTimeSystem.GlobalLightSource")
      .SetColor(GlobalLightColors.Evaluate(_currentTime));
}

void DayTimeSystem::Serialize(Engine::FieldVisitor& v) {
  Engine::Field(v, "OnDayPassed", OnDayPassed);
  Engine::Field(v, "SecondsPerDay", SecondsPerDay);
  Engine::Field(v, "GlobalLightColors", GlobalLightColors);
  Engine::Field(v, "GlobalLightSource", GlobalLightSource);
  Engine::Field(v, "_currentDay", _currentDay);
  Engine::Field(v, "_currentTime", _currentTime);
}

}  // namespace TheGame
