#include "engine/core/time.h"

namespace Engine {
namespace {
// Sums in double so that long runs keep sub-millisecond precision; readings are floats.
struct Clock {
  double scaled = 0;
  double unscaled = 0;
  float delta = 0;
  float unscaledDelta = 0;
  float scale = 1;
  int64_t frames = 0;
};
Clock gClock;
}  // namespace

float Time::Scaled() { return static_cast<float>(gClock.scaled); }
float Time::Unscaled() { return static_cast<float>(gClock.unscaled); }
float Time::Delta() { return gClock.delta; }
float Time::UnscaledDelta() { return gClock.unscaledDelta; }
float Time::TimeScale() { return gClock.scale; }
void Time::SetTimeScale(float scale) { gClock.scale = scale > 0 ? scale : 0; }
int64_t Time::FrameCount() { return gClock.frames; }

void Time::BeginFrame(float unscaledDelta) {
  if (!(unscaledDelta > 0)) unscaledDelta = 0;
  gClock.unscaledDelta = unscaledDelta;
  gClock.delta = unscaledDelta * gClock.scale;
  gClock.unscaled += unscaledDelta;
  gClock.scaled += gClock.delta;
  ++gClock.frames;
}

void Time::Reset() { gClock = Clock{}; }

}  // namespace Engine
