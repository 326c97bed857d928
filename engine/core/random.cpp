#include "engine/core/random.h"

#include <cmath>
#include <random>

#include "engine/core/runtime.h"

namespace Engine {
namespace {
// mt19937 is specified bit for bit by the standard; the distributions below are ours so that a
// seed gives the same numbers with every standard library.
struct RandomState final : Subsystem {
  std::mt19937 generator{5489u};
};
std::mt19937& Generator() { return Runtime::Get<RandomState>().generator; }

float Unit() {
  // 24 random bits over [0, 2^24 - 1], scaled so that both 0 and 1 can come out.
  return static_cast<float>(Generator()() >> 8) / 16777215.0f;
}
}  // namespace

void Random::InitState(uint32_t seed) { Generator().seed(seed); }

float Random::Value() { return Unit(); }

float Random::Range(float min, float max) { return min + (max - min) * Unit(); }

int32_t Random::Range(int32_t min, int32_t max) {
  if (max <= min) return min;
  const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
  // Rejection keeps every value equally likely.
  const uint64_t limit = (uint64_t{1} << 32) - ((uint64_t{1} << 32) % span);
  uint64_t draw;
  do {
    draw = Generator()();
  } while (draw >= limit);
  return static_cast<int32_t>(min + static_cast<int64_t>(draw % span));
}

Vector2 Random::InsideUnitCircle() {
  const float angle = Unit() * 2.0f * Mathf::kPi;
  const float radius = std::sqrt(Unit());
  return {radius * std::cos(angle), radius * std::sin(angle)};
}

}  // namespace Engine
