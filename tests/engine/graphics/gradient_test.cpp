#include "engine/graphics/gradient.h"

#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/serialization/json_serializer.h"

namespace {

using Engine::Color;
using Engine::GradientAlphaKey;
using Engine::GradientColorKey;
using Mode = Engine::Gradient::Mode;

void ExpectColorNear(Color actual, Color expected) {
  EXPECT_NEAR(actual.r, expected.r, 1e-5f);
  EXPECT_NEAR(actual.g, expected.g, 1e-5f);
  EXPECT_NEAR(actual.b, expected.b, 1e-5f);
  EXPECT_NEAR(actual.a, expected.a, 1e-5f);
}

/// Fixture for `Gradient`: red, green and blue at 0, 0.5 and 1; alpha rising from 0 at 0.2 to
/// 1 at 0.8, so colour and alpha change at different times.
class Gradient : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::vector<GradientColorKey> colors{
        {{1, 0, 0}, 0.0f}, {{0, 1, 0}, 0.5f}, {{0, 0, 1}, 1.0f}};
    const std::vector<GradientAlphaKey> alphas{{0.0f, 0.2f}, {1.0f, 0.8f}};
    rgb.SetKeys(colors, alphas);
  }

  Engine::Gradient rgb;
};

TEST_F(Gradient, FadeFromWhiteToTransparentBlack) {
  Engine::Gradient fade;
  ExpectColorNear(fade.Evaluate(0.3f), Color::White());  // the default: white, opaque

  const std::vector<GradientColorKey> colors{{Color::White(), 0}, {Color::Black(), 1}};
  const std::vector<GradientAlphaKey> alphas{{1, 0}, {0, 1}};
  fade.SetKeys(colors, alphas);
  ExpectColorNear(fade.Evaluate(0.0f), Color::White());
  ExpectColorNear(fade.Evaluate(0.5f), {0.5f, 0.5f, 0.5f, 0.5f});
  ExpectColorNear(fade.Evaluate(1.0f), Color::Clear());
}

TEST_F(Gradient, EvaluatesBetweenAtAndOutsideTheKeysInBothModes) {
  struct Case {
    Mode mode;
    float time;
    Color expected;
  };
  const Case cases[] = {
      // Blend: linear between neighbours, held beyond the first and last keys.
      {Mode::Blend, -1.0f, {1, 0, 0, 0}},
      {Mode::Blend, 0.0f, {1, 0, 0, 0}},
      {Mode::Blend, 0.1f, {0.8f, 0.2f, 0, 0}},
      {Mode::Blend, 0.25f, {0.5f, 0.5f, 0, 0.0833333f}},
      {Mode::Blend, 0.5f, {0, 1, 0, 0.5f}},
      {Mode::Blend, 0.75f, {0, 0.5f, 0.5f, 0.9166667f}},
      {Mode::Blend, 0.9f, {0, 0.2f, 0.8f, 1}},
      {Mode::Blend, 1.0f, {0, 0, 1, 1}},
      {Mode::Blend, 3.0f, {0, 0, 1, 1}},
      // Fixed: no blending; each key holds over the stretch leading up to it.
      {Mode::Fixed, -1.0f, {1, 0, 0, 0}},
      {Mode::Fixed, 0.0f, {1, 0, 0, 0}},
      {Mode::Fixed, 0.1f, {0, 1, 0, 0}},
      {Mode::Fixed, 0.2f, {0, 1, 0, 0}},
      {Mode::Fixed, 0.25f, {0, 1, 0, 1}},
      {Mode::Fixed, 0.5f, {0, 1, 0, 1}},
      {Mode::Fixed, 0.6f, {0, 0, 1, 1}},
      {Mode::Fixed, 3.0f, {0, 0, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(static_cast<int>(c.mode)) + ", time " +
                 std::to_string(c.time));
    rgb.SetMode(c.mode);
    ExpectColorNear(rgb.Evaluate(c.time), c.expected);
  }
}

TEST_F(Gradient, KeysAreSortedClampedAndLimitedToEight) {
  const std::vector<GradientColorKey> shuffled{
      {{0, 0, 1}, 2.0f}, {{1, 0, 0}, -0.5f}, {{0, 1, 0}, 0.5f}, {{1, 1, 1}, 0.5f}};
  rgb.SetKeys(shuffled, {});
  ASSERT_EQ(rgb.ColorKeys().size(), 4u);
  EXPECT_EQ(rgb.ColorKeys().front().time, 0.0f);
  EXPECT_EQ(rgb.ColorKeys().back().time, 1.0f);
  ExpectColorNear(rgb.Evaluate(0.25f), {0.5f, 0.5f, 0, 1});  // no alpha keys: opaque
  // Two keys at one time make a hard edge: the later one applies from that time on.
  ExpectColorNear(rgb.Evaluate(0.5f), {1, 1, 1, 1});

  const std::vector<GradientColorKey> nine(9);
  EXPECT_THROW(rgb.SetKeys(nine, {}), std::out_of_range);
  EXPECT_EQ(rgb.ColorKeys().size(), 4u) << "a refused change keeps the keys";
}

TEST_F(Gradient, SurvivesAJsonRoundTrip) {
  rgb.SetMode(Mode::Fixed);
  const std::string json = Engine::JsonSerializer::ToJson(rgb);

  Engine::Gradient copy;
  ASSERT_EQ(Engine::JsonSerializer::FromJsonOverwrite(json, copy), std::nullopt);
  EXPECT_EQ(copy.GetMode(), Mode::Fixed);
  ASSERT_EQ(copy.ColorKeys().size(), 3u);
  ASSERT_EQ(copy.AlphaKeys().size(), 2u);
  for (float t : {0.0f, 0.3f, 0.5f, 0.7f, 1.0f}) ExpectColorNear(copy.Evaluate(t), rgb.Evaluate(t));
}

}  // namespace
