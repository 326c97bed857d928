/*
 * Checks curve evaluation first, then the clips that hold curves and events. Curves are evaluated
 * through a table of keys, times and expected values that runs one parameterised test per row.
 * Clips are checked for the order of their events, for replacing a curve set twice on the same
 * path and property, and for surviving a trip through JSON. Nothing is shared between tests, so
 * each builds its own curves and clips.
 */
#include "engine/animation/animation_clip.h"

#include <cctype>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/serialization/json_serializer.h"

namespace {

using Engine::AnimatedProperty;
using Engine::CurveInterpolation;
using Engine::Keyframe;

// ---------------------------------------------------------------- curves

class AnimationCurve : public ::testing::Test {};

TEST_F(AnimationCurve, LinearCurveRunsStraightBetweenItsKeysAndHoldsOutsideThem) {
  // Time 2 is half-way from 1 to 3, so the value is 10 + 0.5 * (20 - 10) = 15. Times 0 and 4 lie
  // outside the keys and take the nearest key's value.
  const auto curve = Engine::AnimationCurve::Linear(1, 10, 3, 20);
  EXPECT_EQ(curve.Evaluate(2), 15);
  EXPECT_EQ(curve.Evaluate(0), 10);
  EXPECT_EQ(curve.Evaluate(4), 20);
}

struct CurveCase {
  const char* name;
  CurveInterpolation interpolation;
  std::vector<Keyframe> keys;  // deliberately not always in time order
  float time;
  float expected;
};

class AnimationCurveValues : public ::testing::TestWithParam<CurveCase> {};

TEST_P(AnimationCurveValues, EvaluatesToTheExpectedValue) {
  const CurveCase& c = GetParam();
  // The keys go in as the row lists them, so sorting is left to the curve. The first row gives
  // times 2, 0, 1 and asks for 1.5, which lies between values 2 and 4 and yields 3.
  const Engine::AnimationCurve curve(c.keys, c.interpolation);
  // For flat tangents at s = 0.25 only the end value counts: -2 * 0.015625 + 3 * 0.0625 = 0.15625.
  // With an out tangent of 4 at s = 0.5, 0.5 + 0.125 * 4 gives 1. The tolerance absorbs float
  // rounding.
  EXPECT_NEAR(curve.Evaluate(c.time), c.expected, 1e-5f) << c.name;
}

// Hermite on [0, 1] from 0 to 1: value(s) = (2s³ - 3s² + 1)·0 + (s³ - 2s² + s)·m0
// + (-2s³ + 3s²)·1 + (s³ - s²)·m1, tangents scaled by the span.
INSTANTIATE_TEST_SUITE_P(
    Table, AnimationCurveValues,
    ::testing::Values(
        CurveCase{"linear between the middle keys",
                  CurveInterpolation::Linear,
                  {{2, 4, 0, 0}, {0, 0, 0, 0}, {1, 2, 0, 0}},
                  1.5f,
                  3},
        CurveCase{"linear on a key",
                  CurveInterpolation::Linear,
                  {{0, 0, 0, 0}, {1, 2, 0, 0}, {2, 4, 0, 0}},
                  1,
                  2},
        CurveCase{"before the first key",
                  CurveInterpolation::Hermite,
                  {{1, 5, 3, 3}, {2, 9, 3, 3}},
                  -10,
                  5},
        CurveCase{
            "after the last key", CurveInterpolation::Hermite, {{1, 5, 3, 3}, {2, 9, 3, 3}}, 10, 9},
        CurveCase{"single key", CurveInterpolation::Linear, {{1, 7, 0, 0}}, 0.5f, 7},
        CurveCase{"no keys", CurveInterpolation::Linear, {}, 1, 0},
        CurveCase{"hermite with flat tangents eases",
                  CurveInterpolation::Hermite,
                  {{0, 0, 0, 0}, {1, 1, 0, 0}},
                  0.25f,
                  0.15625f},
        CurveCase{"hermite with unit tangents is the line",
                  CurveInterpolation::Hermite,
                  {{0, 0, 1, 1}, {1, 1, 1, 1}},
                  0.25f,
                  0.25f},
        CurveCase{"hermite uses the out tangent of the first key",
                  CurveInterpolation::Hermite,
                  {{0, 0, 0, 4}, {1, 1, 0, 0}},
                  0.5f,
                  1.0f},
        CurveCase{"hermite uses the in tangent of the second key",
                  CurveInterpolation::Hermite,
                  {{0, 0, -4, 0}, {1, 1, 4, 0}},
                  0.5f,
                  0.0f},
        CurveCase{"hermite tangents are slopes per second",
                  CurveInterpolation::Hermite,
                  {{0, 0, 1, 1}, {2, 2, 1, 1}},
                  0.5f,
                  0.5f},
        CurveCase{"constant holds the earlier key",
                  CurveInterpolation::Constant,
                  {{0, 0, 0, 0}, {1, 1, 0, 0}},
                  0.99f,
                  0},
        CurveCase{"constant switches on the key",
                  CurveInterpolation::Constant,
                  {{0, 0, 0, 0}, {1, 1, 0, 0}, {2, 0, 0, 0}},
                  1,
                  1}),
    [](const auto& info) {
      // GoogleTest accepts only letters, digits and underscores in a parameter name and needs each
      // to be unique, so "single key" becomes "single_key". New rows need names that still differ
      // after this replacement.
      std::string name = info.param.name;
      for (char& ch : name) {
        // The cast matters because isalnum is undefined for negative values, which a plain char
        // may hold.
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      }
      return name;
    });

// ---------------------------------------------------------------- clips

class AnimationClip : public ::testing::Test {};

TEST_F(AnimationClip, EventsStaySortedByTimeAndSettingACurveAgainReplacesIt) {
  Engine::AnimationClip clip;
  clip.AddEvent({0.5f, "Second"});
  clip.AddEvent({0.1f, "First"});
  // Shares its time with "Second" and must land behind it: equal times keep the order of
  // insertion.
  clip.AddEvent({0.5f, "Third"});
  ASSERT_EQ(clip.Events().size(), 3u);
  EXPECT_EQ(clip.Events()[0].method, "First");
  EXPECT_EQ(clip.Events()[1].method, "Second");
  EXPECT_EQ(clip.Events()[2].method, "Third");

  // Read after the events are added, so a difference later on can only come from the SetCurve
  // calls.
  const uint32_t revision = clip.Revision();
  clip.SetCurve("Hips/Spine", AnimatedProperty::LocalRotationZ,
                Engine::AnimationCurve::Constant(10));
  clip.SetCurve("Hips/Spine", AnimatedProperty::LocalRotationZ,
                Engine::AnimationCurve::Constant(20));
  ASSERT_EQ(clip.Curves().size(), 1u);
  EXPECT_EQ(clip.Curves()[0].curve.Evaluate(0), 20);
  EXPECT_NE(clip.Revision(), revision) << "animators rebind on a new revision";
}

TEST_F(AnimationClip, JsonRoundTripKeepsCurvesEventsAndSortsReadEvents) {
  Engine::AnimationClip clip;
  clip.Length = 2;
  clip.Loop = true;
  clip.SetCurve(
      "Hips", AnimatedProperty::LocalPositionY,
      Engine::AnimationCurve({{0, 1, 0, 0.5f}, {2, 3, 0.5f, 0}}, CurveInterpolation::Hermite));
  clip.AddEvent({1.5f, "Say", "hup", 2.5f, 7});
  const std::string json = Engine::JsonSerializer::ToJson(clip);

  Engine::AnimationClip read;
  // An empty optional means the read succeeded, and a failure stops the test before the fields are
  // looked at.
  ASSERT_EQ(Engine::JsonSerializer::FromJsonOverwrite(json, read), std::nullopt);
  EXPECT_EQ(read.Length, 2);
  EXPECT_TRUE(read.Loop);
  ASSERT_EQ(read.Curves().size(), 1u);
  EXPECT_EQ(read.Curves()[0].path, "Hips");
  EXPECT_EQ(read.Curves()[0].property, AnimatedProperty::LocalPositionY);
  // Compared by itself because the midpoint cannot tell: Hermite gives 2 at time 1, as the two
  // tangent terms cancel, and a straight line from 1 to 3 gives 2 as well.
  EXPECT_EQ(read.Curves()[0].curve.Interpolation(), CurveInterpolation::Hermite);
  EXPECT_EQ(read.Curves()[0].curve.Evaluate(1), clip.Curves()[0].curve.Evaluate(1));
  ASSERT_EQ(read.Events().size(), 1u);
  EXPECT_EQ(read.Events()[0].stringParameter, "hup");
  EXPECT_EQ(read.Events()[0].floatParameter, 2.5f);
  EXPECT_EQ(read.Events()[0].intParameter, 7);

  Engine::AnimationClip unsorted;
  // The JSON lists 0.9 before 0.1, bypassing AddEvent, so the order has to be restored by the
  // read.
  ASSERT_EQ(
      Engine::JsonSerializer::FromJsonOverwrite(
          R"({"Events":[{"time":0.9,"method":"Late"},{"time":0.1,"method":"Early"}]})", unsorted),
      std::nullopt);
  ASSERT_EQ(unsorted.Events().size(), 2u);
  EXPECT_EQ(unsorted.Events()[0].method, "Early");
}

}  // namespace
