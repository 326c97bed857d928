/*
 * Checks that an object carrying an activator is switched on, switched off or left alone when its
 * scene loads, by the action set for the running platform's family. The fixture first runs the
 * activator's start-up hook, so its check is subscribed before a scene exists. LoadWith then
 * builds a scene through SceneManager, and by the time it returns the check has been made. A table
 * covers platforms and actions; two separate tests look at the hook order and at additive loading.
 */
#include "Corvane/system_dependent_object_activator.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/recorder.h"

#include "engine/backend/headless_runner.h"
#include "engine/core/application.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"

namespace {

using Action = Corvane::SystemDependentObjectActivator::Action;
using Engine::RuntimePlatform;

/// The scenes are loaded through the engine, after the framework's start-up hook subscribed the
/// check, as in the running game.
class SystemDependentObjectActivator : public ::testing::Test {
 protected:
  // The order matters: clearing first leaves the activator's hook as the one to run, and without
  // the run nothing would be subscribed when a scene loads.
  void SetUp() override {
    Engine::Application::ClearStartupHooksForTesting();
    Corvane::SystemDependentObjectActivator::RegisterStartupHooks();
    Engine::Application::RunStartupHooks();
  }
  void TearDown() override { Engine::Application::ClearStartupHooksForTesting(); }

  /// Loads a scene holding one object with an activator set to the three actions; returns it.
  Engine::SceneObject* LoadWith(Action desktop, Action android, Action ios, bool startActive,
                                Engine::LoadSceneMode mode = Engine::LoadSceneMode::Single) {
    // Filled in by the lambda below, which captures locals and parameters by reference. The load
    // therefore has to run before this function returns, as LoadSceneNow does.
    Engine::SceneObject* made = nullptr;
    Engine::SceneManager::RegisterScene("Level", [&](Engine::Scene& scene) {
      Engine::SceneObject* root = scene.CreateObject("Root");
      made = Engine::SceneObject::Create("Ads Button", root->GetTransform());
      // Set before the components are added, so on an object that starts inactive their creation
      // and enable hooks are held back.
      made->SetActive(startActive);
      made->AddComponent<test::Recorder>(&journal, "Button");
      auto* activator = made->AddComponent<Corvane::SystemDependentObjectActivator>();
      // The check runs after the scene is built, so actions set after AddComponent are still read
      // in time.
      activator->IfDesktop = desktop;
      activator->IfAndorid = android;
      activator->IfIOs = ios;
    });
    Engine::SceneManager::LoadSceneNow("Level", mode);
    return made;
  }

  test::Journal journal;  // outlives the runner, whose shutdown still notifies the recorders
  Engine::HeadlessRunner runner;
};

TEST_F(SystemDependentObjectActivator, DeactivatesOnAndroidAfterCreationAndEnable) {
  // Has to come before the load, because the check reads the platform then.
  Engine::Application::SetPlatform(RuntimePlatform::Android);
  Engine::SceneObject* button =
      LoadWith(Action::DoNothing, Action::Deactivate, Action::DoNothing, true);
  // Already off before a step is taken, so the check ran as part of the load.
  EXPECT_FALSE(button->ActiveSelf());
  runner.Step();
  EXPECT_EQ(journal.Entries(),
            (std::vector<std::string>{"Button.Awake", "Button.OnEnable", "Button.OnDisable"}))
      << "created and enabled before the check; no first frame after it";
}

// The last field is the object's own active flag expected after the load; it differs from
// startActive where the action makes a change.
struct PlatformCase {
  RuntimePlatform platform;
  Action desktop, android, ios;
  bool startActive;
  bool activeAfter;
};

// A suite of its own, because GoogleTest does not let TEST_F and TEST_P share one; the set-up is
// inherited.
class SystemDependentObjectActivatorTable : public SystemDependentObjectActivator,
                                            public ::testing::WithParamInterface<PlatformCase> {};

TEST_P(SystemDependentObjectActivatorTable, UsesTheFieldOfThePlatformFamily) {
  const PlatformCase& c = GetParam();
  Engine::Application::SetPlatform(c.platform);
  Engine::SceneObject* button = LoadWith(c.desktop, c.android, c.ios, c.startActive);
  // The platform name is printed on failure, since the generated cases are otherwise told apart by
  // index.
  EXPECT_EQ(button->ActiveSelf(), c.activeAfter) << Engine::PlatformName(c.platform);
}

constexpr Action kOn = Action::Activate;
constexpr Action kOff = Action::Deactivate;
constexpr Action kKeep = Action::DoNothing;

// In the rows that expect a change, the other two families hold the opposite action, so reading
// the wrong field fails. WindowsPlayer, for example, reads desktop, Deactivate, and goes from
// active to inactive; either other field would leave it active.
INSTANTIATE_TEST_SUITE_P(
    Cases, SystemDependentObjectActivatorTable,
    ::testing::Values(PlatformCase{RuntimePlatform::WindowsPlayer, kOff, kOn, kOn, true, false},
                      PlatformCase{RuntimePlatform::WindowsEditor, kOff, kOn, kOn, true, false},
                      PlatformCase{RuntimePlatform::OSXPlayer, kOff, kOn, kOn, true, false},
                      PlatformCase{RuntimePlatform::OSXEditor, kOff, kOn, kOn, true, false},
                      PlatformCase{RuntimePlatform::LinuxPlayer, kOff, kOn, kOn, true, false},
                      PlatformCase{RuntimePlatform::LinuxEditor, kOff, kOn, kOn, true, false},
                      PlatformCase{RuntimePlatform::IPhonePlayer, kOn, kOn, kOff, true, false},
                      PlatformCase{RuntimePlatform::Android, kOn, kOff, kOn, true, false},
                      // Found on a switched-off object, and switches it on.
                      PlatformCase{RuntimePlatform::IPhonePlayer, kOff, kOff, kOn, false, true},
                      // A platform of no family here leaves the object alone.
                      PlatformCase{RuntimePlatform::WebGLPlayer, kOff, kOff, kOff, true, true},
                      // All three DoNothing: left alone everywhere.
                      PlatformCase{RuntimePlatform::Android, kKeep, kKeep, kKeep, false, false},
                      PlatformCase{RuntimePlatform::LinuxPlayer, kKeep, kKeep, kKeep, true, true}));

TEST_F(SystemDependentObjectActivator, ChecksScenesAddedToTheLoadedOnesToo) {
  Engine::Application::SetPlatform(RuntimePlatform::LinuxPlayer);
  (void)LoadWith(kKeep, kKeep, kKeep, true);
  // Registers "Level" again with new actions and loads it beside the first scene, which makes two.
  // The one subscription from SetUp has to serve both loads.
  Engine::SceneObject* added = LoadWith(kOff, kKeep, kKeep, true, Engine::LoadSceneMode::Additive);
  EXPECT_EQ(Engine::SceneManager::SceneCount(), 2u);
  EXPECT_FALSE(added->ActiveSelf());
}

}  // namespace
