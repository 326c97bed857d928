#pragma once
/// `DayTimeSystem`: runs a day cycle and colours the scene's global 2D light from a gradient.

#include <cstdint>

#include "Corvane/singleton.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/graphics/global_light2d.h"
#include "engine/graphics/gradient.h"

namespace TheGame {

class DayTimeSystem : public Corvane::Singleton<DayTimeSystem> {
 public:
  Engine::Event<> OnDayPassed;
  /// Length of a day in seconds of scaled time.
  float SecondsPerDay = 120;
  /// The light's colour over the day, from time 0 to 1.
  Engine::Gradient GlobalLightColors;
  Engine::Ref<Engine::GlobalLight2D> GlobalLightSource;

  [[nodiscard]] int32_t CurrentDay() const { return _currentDay; }
  /// Time of day, from 0 to 1.
  [[nodiscard]] float CurrentTime() const { return _currentTime; }

  void Update() override;
  void Serialize(Engine::FieldVisitor& v) override;

 private:
  int32_t _currentDay = 0;
  float _currentTime = 0;
};

}  // namespace TheGame
