#pragma once
/// `SuperTimer`: an editor-configured timer record that its owner updates every frame.

#include <cstdint>
#include <vector>

#include "engine/core/event.h"

namespace Engine {
class FieldVisitor;
}

namespace Corvane {

/// A timer with no clock of its own: the owner calls `Update` every frame and the timer counts
/// the engine time (scaled or unscaled) that passed since its previous reading. Sub-timers follow
/// it through `Start`, `Pause`, `Resume`, `Stop` and `Update`; each sub-timer's own status
/// decides whether the operation does anything to it. Events are raised last, after the timer
/// and its sub-timers were updated.
class SuperTimer {
 public:
  enum class TimerStatus : int32_t {
    Inactive = 0,  ///< never started, or stopped
    Active = 1,    ///< running
    Pause = 2,     ///< paused; time does not count
    Comlete = 3,   ///< a non-repeatable timer that ran its duration (spelled as designed)
  };

  SuperTimer() = default;

  bool NeedOnStart = false;  ///< whether `Start` raises `OnStart`
  Engine::Event<> OnStart;
  bool NeedOnPause = false;  ///< whether `Pause` raises `OnPause`
  Engine::Event<> OnPause;
  bool NeedOnResume = false;  ///< whether `Resume` raises `OnResume`
  Engine::Event<> OnResume;
  bool NeedOnStop = false;  ///< whether `Stop` raises `OnStop`
  Engine::Event<> OnStop;
  bool NeedOnComplete = true;  ///< whether a completion raises `OnComplete`
  Engine::Event<> OnComplete;
  float Duration = 0.0f;      ///< seconds of one cycle; 0 or less completes on every update
  bool Repeatable = false;    ///< start a new cycle after each completion instead of `Comlete`
  bool UnscaledTime = false;  ///< follow the unscaled clock instead of scaled game time
  std::vector<SuperTimer> SubTimers;  ///< timers that follow this one

  /// Restarts from zero in every status: counters reset, `Active`; then the sub-timers.
  void Start();
  /// Only while `Active`: counts the time up to now (which may complete), then `Pause`.
  void Pause();
  /// Only while `Pause`: the paused span is not counted; back to `Active`.
  void Resume();
  /// In every status but `Inactive`: counters reset, `Inactive`.
  void Stop();
  /// Only while `Active`: updates the sub-timers, then counts the time since the last reading.
  void Update();

  /// Time counted in this cycle / `Duration`, not clamped (not finite for a `Duration` of 0).
  [[nodiscard]] float Progress() const { return _timeCounter / Duration; }
  /// Completions since the last `Start` or `Stop`.
  [[nodiscard]] int32_t NumberOfCompletions() const { return _numberOfCompletions; }
  [[nodiscard]] TimerStatus Status() const { return _status; }

  /// The editor-set fields, `NeedOnStart` through `SubTimers` (events included); the run-time
  /// state is not serialized.
  void Serialize(Engine::FieldVisitor& v);

 protected:
  /// The engine's unscaled time if `UnscaledTime` is set, else scaled game time; both fixed
  /// within a frame.
  [[nodiscard]] float CurrentTime() const;

 private:
  /// Adds the time since the last reading; completes at most one cycle.
  void UpdateProgress();

  int32_t _numberOfCompletions = 0;
  TimerStatus _status = TimerStatus::Inactive;
  float _timeCounter = 0.0f;  // seconds counted in the current cycle
  float _lastUpdate = 0.0f;   // clock reading at the last start, resume or progress update
};

}  // namespace Corvane
