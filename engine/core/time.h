#pragma once
/// The engine clock. Every reading is fixed for the whole frame.

#include <cstdint>

namespace Engine {

class Time {
 public:
  /// Scaled game seconds since start, at the start of this frame.
  [[nodiscard]] static float Scaled();
  /// Real seconds since start, unaffected by the time scale.
  [[nodiscard]] static float Unscaled();
  /// Scaled seconds of this frame.
  [[nodiscard]] static float Delta();
  [[nodiscard]] static float UnscaledDelta();
  [[nodiscard]] static float TimeScale();
  /// 0 pauses the game clock; negative values are clamped to 0.
  static void SetTimeScale(float scale);
  /// Frames begun since start (the first frame is 1).
  [[nodiscard]] static int64_t FrameCount();

  /// Called by the frame loop at the start of each frame.
  static void BeginFrame(float unscaledDelta);
};

}  // namespace Engine
