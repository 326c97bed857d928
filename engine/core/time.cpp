/*
 * BeginFrame advances a clock held by the runtime, and the getters return what it stored, so
 * elapsed times and deltas change once per frame. A new time scale affects them from the next
 * BeginFrame.
 */
#include "engine/core/time.h"

#include "engine/core/runtime.h"

namespace Engine {
namespace {
// Sums in double so that long runs keep sub-millisecond precision; readings are floats.
struct Clock final : Subsystem {
  double scaled = 0;
  double unscaled = 0;
  float delta = 0;
  float unscaledDelta = 0;
  float scale = 1;
  int64_t frames = 0;
};
Clock& C() { return Runtime::Get<Clock>(); }
}  // namespace

float Time::Scaled() { return static_cast<float>(C().scaled); }
float Time::Unscaled() { return static_cast<float>(C().unscaled); }
float Time::Delta() { return C().delta; }
float Time::UnscaledDelta() { return C().unscaledDelta; }
float Time::TimeScale() { return C().scale; }
// NaN fails the comparison too and becomes 0.
void Time::SetTimeScale(float scale) { C().scale = scale > 0 ? scale : 0; }
int64_t Time::FrameCount() { return C().frames; }

void Time::BeginFrame(float unscaledDelta) {
  // Written as a negation to catch NaN, which would otherwise stay in both sums for good.
  if (!(unscaledDelta > 0)) unscaledDelta = 0;
  Clock& clock = C();
  clock.unscaledDelta = unscaledDelta;
  clock.delta = unscaledDelta * clock.scale;
  clock.unscaled += unscaledDelta;
  clock.scaled += clock.delta;
  ++clock.frames;
}

}  // namespace Engine
