/*
 * Steps a headless runner by a fixed frame time and checks the Info lines the component logs,
 * reading them back from the runner's own log.
 */
#include "Corvane/framerate_freezer.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/backend/headless_runner.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"

namespace {

class FramerateFreezer : public ::testing::Test {
 protected:
  void SetUp() override {
    freezer = runner.CreateScene()
                  ->CreateObject("Diagnostics")
                  ->AddComponent<Corvane::FramerateFreezer>();
  }

  [[nodiscard]] std::vector<std::string> InfoLines() {
    std::vector<std::string> lines;
    for (const auto& e : runner.Log().Entries())
      if (e.level == Engine::LogLevel::Info) lines.push_back(e.message);
    return lines;
  }

  Engine::HeadlessRunner runner;
  Corvane::FramerateFreezer* freezer = nullptr;
};

TEST_F(FramerateFreezer, LogsTheFrameTimingsEveryFrame) {
  EXPECT_EQ(freezer->NumberForSum, 1000000);
  freezer->NumberForSum = 1000;
  runner.Step(2, 0.25f);
  const auto lines = InfoLines();
  // Each frame logs three lines, so two steps give 6 and lines[3] opens the second frame. The FPS
  // text follows from the step length: 1 / 0.25 = 4.
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], "Frame delta time ~ 0.25 sec.");
  // The measured duration differs from run to run, so just the text around the number is compared.
  EXPECT_TRUE(lines[1].starts_with("Time allocated for sum ~ ")) << lines[1];
  EXPECT_TRUE(lines[1].ends_with(" sec.")) << lines[1];
  EXPECT_EQ(lines[2], "Approximate FPS ~ 4");
  EXPECT_EQ(lines[3], lines[0]);
}

TEST_F(FramerateFreezer, NothingToSumDoesNothing) {
  for (int32_t n : {0, -5}) {
    freezer->NumberForSum = n;
    runner.Step();
  }
  EXPECT_TRUE(InfoLines().empty());
}

}  // namespace
