// Rendering in headless runs: off for logic tests, at the asked resolution when on.

#include <gtest/gtest.h>

#include "engine/backend/headless_runner.h"
#include "engine/graphics/graphics.h"
#include "engine/graphics/screen.h"

namespace {

TEST(HeadlessRunnerRendering, RendersAtTheAskedResolutionWhenAsked) {
  {
    Engine::HeadlessRunner runner(
        Engine::HeadlessOptions{.render = true, .width = 320, .height = 200});
    runner.CreateScene();
    runner.Step();
    EXPECT_EQ(Engine::Screen::Width(), 320);
    EXPECT_EQ(Engine::Graphics::LastFrame().Width(), 320);
    EXPECT_EQ(Engine::Graphics::LastFrame().Height(), 200);
  }
  // The next run starts without the last run's frame, and without rendering.
  Engine::HeadlessRunner runner;
  EXPECT_EQ(Engine::Graphics::LastFrame().Width(), 0);
  EXPECT_FALSE(Engine::Graphics::RenderingEnabled());
  EXPECT_EQ(Engine::Screen::Width(), 1280);
}

TEST(HeadlessRunnerRendering, ARefusedResolutionFallsBackToTheDefault) {
  { Engine::HeadlessRunner small(Engine::HeadlessOptions{.width = 64, .height = 64}); }
  Engine::HeadlessRunner runner(Engine::HeadlessOptions{.width = 0, .height = -3});
  EXPECT_EQ(Engine::Screen::Width(), 1280);
  EXPECT_EQ(Engine::Screen::Height(), 720);
  EXPECT_TRUE(runner.Log().Contains(Engine::LogLevel::Error, "0x-3 has no pixels"));
}

}  // namespace
