/*
 * Spends time on a summing loop in each update, then logs the frame delta, the measured duration
 * and the resulting rate.
 */
#include "Corvane/framerate_freezer.h"

#include <chrono>
#include <string>

#include "Corvane/utils.h"
#include "engine/core/field_visitor.h"
#include "engine/core/log.h"
#include "engine/core/time.h"

namespace Corvane {

void FramerateFreezer::Update() {
  if (NumberForSum <= 0) return;
  const auto start = std::chrono::steady_clock::now();
  // A volatile sum: the work is the point, so the optimiser must not drop it.
  volatile uint32_t sum = 0;
  // The 64-bit counter can pass the largest 32-bit limit, so the loop ends; the unsigned sum just
  // wraps.
  for (int64_t i = 0; i <= NumberForSum; ++i) sum = sum + static_cast<uint32_t>(i);

  const float delta = Engine::Time::Delta();
  Engine::Log::Info("Frame delta time ~ " + Utils::AsString(delta) + " sec.");
  const double elapsed =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  Engine::Log::Info("Time allocated for sum ~ " + Utils::AsString(elapsed) + " sec.");
  // A delta of 0.02 gives 50.
  Engine::Log::Info("Approximate FPS ~ " + Utils::AsString(1.0f / delta));
}

void FramerateFreezer::Serialize(Engine::FieldVisitor& v) {
  Engine::Field(v, "NumberForSum", NumberForSum);
}

}  // namespace Corvane
