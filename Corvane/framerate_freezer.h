#pragma once
/// `FramerateFreezer`: a diagnostics component that burns processor time every frame and logs
/// the frame's timings, to see how the game behaves on a slow device.

#include <cstdint>

#include "engine/core/component.h"

namespace Corvane {

class FramerateFreezer : public Engine::Component {
 public:
  /// The integers 0 to this are summed every frame; 0 or less does nothing and logs nothing.
  int32_t NumberForSum = 1000000;

  /// Sums, then logs the frame's delta time, the wall-clock time the work took (the first log
  /// line included) and the frame rate that delta gives.
  void Update() override;
  void Serialize(Engine::FieldVisitor& v) override;
};

}  // namespace Corvane
