/*
 * Follows scenes from registration through loading to replacement, and checks which scene new
 * objects land in. The fixture registers builders but loads nothing, so each test starts without a
 * scene. LoadScene queues a request that the next Step carries out, while LoadSceneNow does the
 * work before it returns. Recorders placed by the builders write their hook calls to the shared
 * journal, which the tests compare entry by entry to prove the order.
 */
#include "engine/core/scene.h"

#include <gtest/gtest.h>

#include "engine/backend/headless_runner.h"
#include "engine/core/application.h"
#include "support/recorder.h"

using Engine::LoadSceneMode;
using Engine::SceneManager;
using Engine::SceneObject;

namespace {

class Scene : public ::testing::Test {
 protected:
  // Has to outlive runner, whose shutdown can still call hooks on recorders that point here;
  // members are destroyed in reverse order.
  test::Journal journal;
  Engine::HeadlessRunner runner;

  void SetUp() override {
    // The builders capture this fixture, so each test registers its own before loading.
    SceneManager::RegisterScene("Gym", [this](Engine::Scene& scene) {
      scene.CreateObject("Bench")->AddComponent<test::Recorder>(&journal);
      scene.CreateObject("Rack");
      scene.CreateObject("Mirror");
    });
    SceneManager::RegisterScene("Park", [this](Engine::Scene& scene) {
      scene.CreateObject("Tree")->AddComponent<test::Recorder>(&journal);
    });
  }

  static std::vector<std::string> RootNames(Engine::Scene* scene) {
    std::vector<std::string> names;
    for (SceneObject* root : scene->GetRootObjects()) names.push_back(root->Name());
    return names;
  }
};

TEST_F(Scene, LoadingAScenePutsItsRootsInBuildOrder) {
  SceneManager::LoadScene("Gym");
  EXPECT_EQ(SceneManager::SceneCount(), 0u) << "a load request waits for the next frame";
  runner.Step(1);
  Engine::Scene* gym = SceneManager::GetActiveScene();
  ASSERT_NE(gym, nullptr);
  EXPECT_EQ(gym->Name(), "Gym");
  EXPECT_EQ(RootNames(gym), (std::vector<std::string>{"Bench", "Rack", "Mirror"}));
}

TEST_F(Scene, SingleLoadReplacesEveryScene_AdditiveKeepsThem) {
  SceneManager::LoadSceneNow("Gym");
  SceneManager::LoadSceneNow("Park", LoadSceneMode::Additive);
  EXPECT_EQ(SceneManager::SceneCount(), 2u);
  // An additive load does not change which scene is active.
  EXPECT_EQ(SceneManager::GetActiveScene()->Name(), "Gym");
  ASSERT_NE(SceneManager::GetSceneByName("Park"), nullptr);

  // Drops the entries of the two loads above, leaving just those of the replacement.
  journal.Clear();
  SceneManager::LoadSceneNow("Park");
  EXPECT_EQ(SceneManager::SceneCount(), 1u);
  EXPECT_EQ(SceneManager::GetActiveScene()->Name(), "Park");
  // The old scenes are torn down before the new one is created, the last loaded first. The first
  // two Tree entries thus come from the old Park, the last two from the new one.
  EXPECT_EQ(journal.Entries(),
            (std::vector<std::string>{"Tree.OnDisable", "Tree.OnDestroy", "Bench.OnDisable",
                                      "Bench.OnDestroy", "Tree.Awake", "Tree.OnEnable"}));
}

TEST_F(Scene, SceneLoadedComesAfterCreationAndEnableAndBeforeFirstFrames) {
  SceneManager::SceneLoaded().AddListener([this](Engine::Scene* scene, LoadSceneMode mode) {
    journal.Add("loaded " + scene->Name() + (mode == LoadSceneMode::Single ? " single" : " add"));
  });
  SceneManager::LoadScene("Park");
  SceneManager::LoadScene("Gym", LoadSceneMode::Additive);
  runner.Step(1);
  // Both requests run in one frame, in the order they were made. Each scene is announced once its
  // own objects are enabled, and Start waits until both scenes are in.
  EXPECT_EQ(journal.Entries(),
            (std::vector<std::string>{"Tree.Awake", "Tree.OnEnable", "loaded Park single",
                                      "Bench.Awake", "Bench.OnEnable", "loaded Gym add",
                                      "Tree.Start", "Bench.Start", "Tree.Update", "Bench.Update",
                                      "Tree.LateUpdate", "Bench.LateUpdate"}));
}

TEST_F(Scene, ObjectsABuilderCreatesWithoutASceneGoIntoTheSceneBeingBuilt) {
  SceneManager::LoadSceneNow("Gym");
  // The builder ignores its scene argument, so Create has to find the scene under construction by
  // itself; Gym is still the active one.
  SceneManager::RegisterScene("Stage", [this](Engine::Scene&) {
    SceneObject::Create("Lights")->AddComponent<test::Recorder>(&journal);
    journal.Add("built");
  });
  journal.Clear();
  Engine::Scene* gym = SceneManager::GetActiveScene();
  Engine::Scene* stage = SceneManager::LoadSceneNow("Stage", LoadSceneMode::Additive);
  EXPECT_EQ(RootNames(stage), (std::vector<std::string>{"Lights"}));
  EXPECT_EQ(SceneManager::GetActiveScene(), gym) << "an additive load keeps the active scene";
  EXPECT_EQ(journal.Entries(),
            (std::vector<std::string>{"built", "Lights.Awake", "Lights.OnEnable"}))
      << "created with the rest of the scene, after its build";
  // Once the build is over, objects created without a scene go to the active scene again.
  EXPECT_EQ(SceneObject::Create("Later")->GetScene(), gym);
}

TEST_F(Scene, UnknownSceneIsReported) {
  SceneManager::LoadScene("Moon");
  // The queued form logs the unknown name at the request, with no Step needed; the immediate form
  // throws.
  EXPECT_TRUE(runner.Log().Contains(Engine::LogLevel::Error, "\"Moon\""));
  EXPECT_THROW(SceneManager::LoadSceneNow("Moon"), Engine::Exception);
}

TEST_F(Scene, CreatingAnObjectWithoutAnySceneSaysWhatToDo) {
  // The fixture has registered scenes but loaded none, so there is nowhere to put the object.
  EXPECT_THROW(SceneObject::Create("Orphan"), Engine::Exception);
}

TEST_F(Scene, StartupHooksRunOnceInStageOrder) {
  // The hooks hold references to this local, so they have to be cleared before the test returns.
  std::vector<std::string> order;
  Engine::Application::AddStartupHook(Engine::StartupStage::BeforeSceneLoad,
                                      [&] { order.push_back("scene"); });
  Engine::Application::AddStartupHook(Engine::StartupStage::AfterCodeLoaded,
                                      [&] { order.push_back("code"); });
  Engine::Application::AddStartupHook(Engine::StartupStage::BeforeSplashScreen,
                                      [&] { order.push_back("splash"); });
  // Runs in the first stage; the later stages still follow and the exception is logged.
  Engine::Application::AddStartupHook(Engine::StartupStage::AfterCodeLoaded,
                                      [] { throw Engine::Exception("asset missing"); });
  Engine::Application::RunStartupHooks();
  // The second call runs nothing, so order keeps three entries.
  Engine::Application::RunStartupHooks();
  // Hooks live as long as the program; later tests must not see these.
  Engine::Application::ClearStartupHooksForTesting();
  EXPECT_EQ(order, (std::vector<std::string>{"code", "splash", "scene"}));
  EXPECT_TRUE(runner.Log().Contains(Engine::LogLevel::Error, "asset missing"));
}

}  // namespace
