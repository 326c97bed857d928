/*
 * Checks how a component in a "Menu" scene brings in another scene by name. Load() only requests
 * the change and the runner's next Step carries it out, so each test calls them in that order and
 * then reads the scene manager's state.
 */
#include "Corvane/load_scene.h"

#include <gtest/gtest.h>

#include "engine/backend/headless_runner.h"
#include "engine/core/scene.h"

namespace {

class LoadScene : public ::testing::Test {
 protected:
  void SetUp() override {
    // "Gym" has to be registered before Load can find it by name; the unregistered case uses
    // "Moon" for that reason.
    Engine::SceneManager::RegisterScene(
        "Gym", [](Engine::Scene& scene) { scene.CreateObject("Barbell"); });
    Engine::Scene* menu = runner.CreateScene("Menu");
    loader = menu->CreateObject("Play Button")->AddComponent<Corvane::LoadScene>();
  }

  Engine::HeadlessRunner runner;
  Corvane::LoadScene* loader = nullptr;
};

TEST_F(LoadScene, LoadReplacesTheLoadedScenesWithTheAssignedOneNextFrame) {
  loader->SceneToLoad.SceneName = "Gym";
  loader->Load();
  EXPECT_EQ(Engine::SceneManager::GetActiveScene()->Name(), "Menu") << "not before the next frame";
  runner.Step();
  // One scene left means "Menu" was unloaded, not merely made inactive.
  ASSERT_EQ(Engine::SceneManager::SceneCount(), 1u);
  EXPECT_EQ(Engine::SceneManager::GetActiveScene()->Name(), "Gym");
}

TEST_F(LoadScene, AdditiveModeKeepsTheLoadedScenes) {
  loader->SceneToLoad.SceneName = "Gym";
  loader->LoadingMode = Engine::LoadSceneMode::Additive;
  loader->Load();
  runner.Step();
  EXPECT_EQ(Engine::SceneManager::SceneCount(), 2u);
  EXPECT_NE(Engine::SceneManager::GetSceneByName("Gym"), nullptr);
}

TEST_F(LoadScene, WithoutAnAssignedSceneNothingHappens) {
  // SceneToLoad keeps its default here, and that must pass silently instead of being reported like
  // an unknown name.
  loader->Load();
  runner.Step();
  EXPECT_EQ(Engine::SceneManager::SceneCount(), 1u);
  EXPECT_TRUE(runner.Log().Errors().empty());
}

TEST_F(LoadScene, UnregisteredSceneIsReportedAndTheCurrentOneStays) {
  loader->SceneToLoad.SceneName = "Moon";
  loader->Load();
  runner.Step();
  EXPECT_TRUE(runner.Log().Contains(Engine::LogLevel::Error, "\"Moon\""));
  EXPECT_EQ(Engine::SceneManager::GetActiveScene()->Name(), "Menu");
}

}  // namespace
