/*
 * Runs the day cycle with frames of chosen length and checks the light's colour, the time as a
 * fraction of the day, and the count of passed days. The fixture wires a light, a night-noon-night
 * gradient and a counting listener before it activates the holder, so the first frame already sees
 * the full setup.
 */
#include "TheGame/day_time_system.h"

#include <vector>

#include <gtest/gtest.h>

#include "engine/backend/headless_runner.h"
#include "engine/core/scene_object.h"

namespace {

class DayTimeSystem : public ::testing::Test {
 protected:
  DayTimeSystem() {
    runner.CreateScene();
    light = Engine::SceneObject::Create("Light")->AddComponent<Engine::GlobalLight2D>();
    auto* holder = Engine::SceneObject::Create("Day");
    holder->SetActive(false);
    days = holder->AddComponent<TheGame::DayTimeSystem>();
    days->GlobalLightSource = light;
    // Both ends are night, so the colour does not jump when the time returns from 1 to 0.
    const std::vector<Engine::GradientColorKey> colors{{kNight, 0}, {kNoon, 0.5f}, {kNight, 1}};
    const std::vector<Engine::GradientAlphaKey> alphas{{1, 0}, {1, 1}};
    days->GlobalLightColors.SetKeys(colors, alphas);
    days->OnDayPassed.AddListener([this] { ++passed; });
    holder->SetActive(true);
  }

  static constexpr Engine::Color kNight{0.1f, 0.1f, 0.3f, 1};
  static constexpr Engine::Color kNoon{1, 1, 0.9f, 1};

  Engine::HeadlessRunner runner;
  Engine::GlobalLight2D* light = nullptr;
  TheGame::DayTimeSystem* days = nullptr;
  int passed = 0;
};

// The plain use: the light follows the gradient through the day.
TEST_F(DayTimeSystem, LightFollowsTheGradientOverTheDay) {
  EXPECT_EQ(TheGame::DayTimeSystem::Instance(), days);
  runner.Step(3600, 1.0f / 60);  // 60 s: half a 120 s day
  // The tolerance absorbs the rounding of 3600 small float additions.
  EXPECT_NEAR(days->CurrentTime(), 0.5f, 1e-3f);
  EXPECT_NEAR(light->Color().r, kNoon.r, 1e-2f);
  EXPECT_NEAR(light->Color().b, kNoon.b, 1e-2f);
  EXPECT_EQ(passed, 0);
}

TEST_F(DayTimeSystem, DayPassesInTheFrameTheTimeFirstExceedsOneAndRestartsAtZero) {
  int frames = 0;
  // The frame limit ends the loop if a day never passes; the checks below then fail instead of the
  // test hanging.
  while (passed == 0 && frames < 10000) {
    runner.Step(1, 1.0f / 60);
    ++frames;
  }
  // 7200 frames of 1/60 s sum to 1 within float error; the day ends when the sum passes it.
  EXPECT_GE(frames, 7200);
  EXPECT_LE(frames, 7201);
  EXPECT_EQ(days->CurrentDay(), 1);
  EXPECT_FLOAT_EQ(days->CurrentTime(), 0);
  EXPECT_NEAR(light->Color().r, kNight.r, 1e-4f);
}

TEST_F(DayTimeSystem, AWholeFrameOfOvershootIsDropped) {
  days->SecondsPerDay = 1;
  // 1.5 s of a 1 s day is time 1.5. The event is raised once and the time restarts at 0, not at
  // the 0.5 left over.
  runner.Step(1, 1.5f);
  EXPECT_EQ(passed, 1);
  EXPECT_FLOAT_EQ(days->CurrentTime(), 0);
  runner.Step(1, 0.25f);
  // 0.25 s adds 0.25 from zero; a carried remainder would have made this 0.75.
  EXPECT_FLOAT_EQ(days->CurrentTime(), 0.25f);
}

}  // namespace
