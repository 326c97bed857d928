#include "Corvane/super_timer.h"

#include "engine/core/field_visitor.h"
#include "engine/core/time.h"

namespace Corvane {

// Sub-timers are walked by index: a listener of a sub-timer's event may add sub-timers to this
// list, which would invalidate iterators (the one being called returns right after its event).

void SuperTimer::Start() {
  _timeCounter = 0.0f;
  _lastUpdate = CurrentTime();
  _numberOfCompletions = 0;
  _status = TimerStatus::Active;
  for (std::size_t i = 0; i < SubTimers.size(); ++i) SubTimers[i].Start();
  if (NeedOnStart) OnStart.Invoke();
}

void SuperTimer::Pause() {
  if (_status != TimerStatus::Active) return;
  UpdateProgress();
  _status = TimerStatus::Pause;  // also when the catch-up above completed the timer
  for (std::size_t i = 0; i < SubTimers.size(); ++i) SubTimers[i].Pause();
  if (NeedOnPause) OnPause.Invoke();
}

void SuperTimer::Resume() {
  if (_status != TimerStatus::Pause) return;
  _lastUpdate = CurrentTime();
  _status = TimerStatus::Active;
  for (std::size_t i = 0; i < SubTimers.size(); ++i) SubTimers[i].Resume();
  if (NeedOnResume) OnResume.Invoke();
}

void SuperTimer::Stop() {
  if (_status == TimerStatus::Inactive) return;
  _timeCounter = 0.0f;
  _numberOfCompletions = 0;
  _status = TimerStatus::Inactive;
  for (std::size_t i = 0; i < SubTimers.size(); ++i) SubTimers[i].Stop();
  if (NeedOnStop) OnStop.Invoke();
}

void SuperTimer::Update() {
  if (_status != TimerStatus::Active) return;
  for (std::size_t i = 0; i < SubTimers.size(); ++i) SubTimers[i].Update();
  UpdateProgress();
}

void SuperTimer::UpdateProgress() {
  const float now = CurrentTime();
  _timeCounter += now - _lastUpdate;
  _lastUpdate = now;
  if (!(_timeCounter > Duration)) return;  // equal is not yet past
  _numberOfCompletions += 1;
  if (Repeatable) {
    _timeCounter -= Duration;  // once: a long frame carries the surplus into the next cycle
  } else {
    _timeCounter = Duration;
    _status = TimerStatus::Comlete;
  }
  if (NeedOnComplete) OnComplete.Invoke();
}

float SuperTimer::CurrentTime() const {
  return UnscaledTime ? Engine::Time::Unscaled() : Engine::Time::Scaled();
}

void SuperTimer::Serialize(Engine::FieldVisitor& v) {
  Engine::Field(v, "NeedOnStart", NeedOnStart);
  Engine::Field(v, "OnStart", OnStart);
  Engine::Field(v, "NeedOnPause", NeedOnPause);
  Engine::Field(v, "OnPause", OnPause);
  Engine::Field(v, "NeedOnResume", NeedOnResume);
  Engine::Field(v, "OnResume", OnResume);
  Engine::Field(v, "NeedOnStop", NeedOnStop);
  Engine::Field(v, "OnStop", OnStop);
  Engine::Field(v, "NeedOnComplete", NeedOnComplete);
  Engine::Field(v, "OnComplete", OnComplete);
  Engine::Field(v, "Duration", Duration);
  Engine::Field(v, "Repeatable", Repeatable);
  Engine::Field(v, "UnscaledTime", UnscaledTime);
  Engine::Field(v, "SubTimers", SubTimers);
}

}  // namespace Corvane
