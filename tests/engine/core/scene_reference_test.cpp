// Loading scenes through references set in authored data.

#include <gtest/gtest.h>

#include "engine/backend/headless_runner.h"
#include "engine/core/scene.h"
#include "engine/serialization/json_serializer.h"

namespace {

using Engine::SceneManager;

class SceneReference : public ::testing::Test {
 protected:
  void SetUp() override {
    // Gym is only registered here; its builder runs when a load is carried out. Menu is the one
    // scene open at the start of each test.
    SceneManager::RegisterScene("Gym", [](Engine::Scene& scene) { scene.CreateObject("Barbell"); });
    runner.CreateScene("Menu");
  }

  Engine::HeadlessRunner runner;
};

TEST_F(SceneReference, AssignedReferenceLoadsItsSceneNextFrame) {
  Engine::SceneReference gym;
  EXPECT_FALSE(gym.IsAssigned());
  gym.SceneName = "Gym";
  EXPECT_TRUE(gym.IsAssigned());
  SceneManager::LoadScene(gym, Engine::LoadSceneMode::Additive);
  // Still only Menu: the request waits until the next Step.
  EXPECT_EQ(SceneManager::SceneCount(), 1u);
  runner.Step();
  EXPECT_EQ(SceneManager::SceneCount(), 2u);
  EXPECT_NE(SceneManager::GetSceneByName("Gym"), nullptr);
}

TEST_F(SceneReference, UnassignedReferenceIsReportedAndLoadsNothing) {
  SceneManager::LoadScene(Engine::SceneReference{});
  runner.Step();
  EXPECT_TRUE(runner.Log().Contains(Engine::LogLevel::Error, "unassigned scene reference"));
  // The error leaves the open scene in place.
  EXPECT_EQ(SceneManager::GetActiveScene()->Name(), "Menu");
}

TEST_F(SceneReference, IsStoredByTheSceneName) {
  Engine::SceneReference gym{"Gym"};
  const std::string json = Engine::JsonSerializer::ToJson(gym, false);
  EXPECT_EQ(json, R"({"SceneName":"Gym"})");
  Engine::SceneReference read;
  // The returned optional holds a value only on failure, so an empty one means that the JSON was
  // read.
  ASSERT_FALSE(Engine::JsonSerializer::FromJsonOverwrite(json, read).has_value());
  EXPECT_EQ(read.SceneName, "Gym");
}

}  // namespace
