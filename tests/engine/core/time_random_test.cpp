/*
 * Tests of the frame clocks and the random generator, run inside a headless engine that each
 * fixture owns. The clock test advances frames by hand and reads the static getters, so its
 * expected values build up from one step to the next. The random tests seed the generator first,
 * which makes any failure repeatable.
 */
#include <gtest/gtest.h>

#include "engine/backend/headless_runner.h"
#include "engine/core/random.h"
#include "engine/core/time.h"

namespace {

class Time : public ::testing::Test {
 protected:
  Engine::HeadlessRunner runner;
};

TEST_F(Time, ClocksAdvanceByTheFrameDeltaAndTheScale) {
  runner.Step(2, 0.5f);
  EXPECT_EQ(Engine::Time::FrameCount(), 2);
  EXPECT_FLOAT_EQ(Engine::Time::Scaled(), 1.0f);
  EXPECT_FLOAT_EQ(Engine::Time::Unscaled(), 1.0f);
  Engine::Time::SetTimeScale(0.5f);
  runner.Step(1, 0.5f);
  EXPECT_FLOAT_EQ(Engine::Time::Delta(), 0.25f);
  EXPECT_FLOAT_EQ(Engine::Time::UnscaledDelta(), 0.5f);
  // Two steps of 0.5 at scale 1 gave 1.0; this one adds 0.5 × 0.5 = 0.25 here but the full 0.5 to
  // the unscaled clock.
  EXPECT_FLOAT_EQ(Engine::Time::Scaled(), 1.25f);
  EXPECT_FLOAT_EQ(Engine::Time::Unscaled(), 1.5f);
  Engine::Time::SetTimeScale(-3);
  EXPECT_EQ(Engine::Time::TimeScale(), 0.0f);
}

class Random : public ::testing::Test {
 protected:
  Engine::HeadlessRunner runner;
};

TEST_F(Random, TheSameSeedGivesTheSameSequence) {
  Engine::Random::InitState(42);
  const float a = Engine::Random::Value();
  const int32_t b = Engine::Random::Range(0, 1000);
  Engine::Random::InitState(42);
  EXPECT_EQ(Engine::Random::Value(), a);
  EXPECT_EQ(Engine::Random::Range(0, 1000), b);
}

TEST_F(Random, RangesKeepToTheirBounds) {
  Engine::Random::InitState(7);
  bool sawLow = false, sawHigh = false;
  for (int i = 0; i < 20000; ++i) {
    const int32_t n = Engine::Random::Range(-2, 3);  // half open: -2..2
    ASSERT_GE(n, -2);
    ASSERT_LT(n, 3);
    sawLow |= n == -2;
    sawHigh |= n == 2;
    const float f = Engine::Random::Range(1.5f, 2.5f);  // closed
    ASSERT_GE(f, 1.5f);
    ASSERT_LE(f, 2.5f);
    const Engine::Vector2 p = Engine::Random::InsideUnitCircle();
    ASSERT_LE(p.SqrMagnitude(), 1.0f + 1e-6f);
  }
  EXPECT_TRUE(sawLow && sawHigh);
  // An empty or reversed range returns its first argument.
  EXPECT_EQ(Engine::Random::Range(5, 5), 5);
  EXPECT_EQ(Engine::Random::Range(5, 1), 5);
  EXPECT_EQ(Engine::Random::Range(3.0f, 3.0f), 3.0f);
}

}  // namespace
