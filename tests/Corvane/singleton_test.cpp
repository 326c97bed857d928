/*
 * Exercises Corvane::Singleton through real scene objects: a component takes its class's slot when
 * its hooks run, Instance() hands it back, and disabling, deactivating or destroying it empties
 * the slot. The fixture gives each test its own headless runner with one scene, while Instance()
 * is static, so a test that begins with an empty slot relies on earlier components having let go
 * of theirs. A duplicate surfaces as an Engine::Exception when test code triggers the hook, and as
 * an error log entry when the frame loop does. The last test checks the type-name helper without a
 * scene.
 */
#include "Corvane/singleton.h"

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/backend/headless_runner.h"
#include "engine/core/lifetime.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"

namespace TheGameTest {
/// Stands in for the game's singleton components; namespaced to check the class name.
class GameplayManager : public Corvane::Singleton<GameplayManager> {};
}  // namespace TheGameTest

namespace {

using ::testing::HasSubstr;
using TheGameTest::GameplayManager;

/// Overrides the creation and enable hooks and keeps the registration through the base hooks.
class MassSpawner : public Corvane::Singleton<MassSpawner> {
 public:
  // Filled after each base hook returns, so an entry also shows that the base hook did not throw.
  std::vector<std::string> calls;
  void Awake() override {
    Singleton::Awake();
    calls.push_back("Awake");
  }
  void OnEnable() override {
    // Enabling again does not run Awake a second time, so the registration after a disable depends
    // on this base call.
    Singleton::OnEnable();
    calls.push_back("OnEnable");
  }
  void OnDisable() override {
    Singleton::OnDisable();
    calls.push_back("OnDisable");
  }
};

/// A second singleton class: registrations are per class.
class DayTimeSystem : public Corvane::Singleton<DayTimeSystem> {};

/// Adds a duplicate singleton from inside the frame loop.
class LateAdder : public Engine::Component {
 public:
  void Update() override {
    if (!added) {
      // Set before the add because AddComponent throws here; set afterwards, the flag would stay
      // false and the attempt would repeat every frame.
      added = true;
      GetSceneObject()->AddComponent<GameplayManager>();
    }
  }
  bool added = false;
};

class Singleton : public ::testing::Test {
 protected:
  Engine::HeadlessRunner runner;
  // Must stay below runner: members are initialized in declaration order, and this initializer
  // calls it.
  Engine::Scene* scene = runner.CreateScene();
};

// The plain use: the one component of its class is reachable through Instance().
TEST_F(Singleton, EnabledComponentIsTheInstance) {
  // Asking for the instance does not create one; the slot is empty until a component registers.
  EXPECT_EQ(GameplayManager::Instance(), nullptr);
  auto* manager = scene->CreateObject("Gameplay")->AddComponent<GameplayManager>();
  EXPECT_EQ(GameplayManager::Instance(), manager);
}

TEST_F(Singleton, SecondInstanceThrowsNamingTheClassAndBothObjects) {
  auto* first = scene->CreateObject("First")->AddComponent<GameplayManager>();
  Engine::SceneObject* second = scene->CreateObject("Second");
  try {
    second->AddComponent<GameplayManager>();
    FAIL() << "the second singleton was accepted";
  } catch (const Engine::Exception& e) {
    // The whole text is compared, which EXPECT_THROW could not do. The registered object is named
    // first and the newcomer second.
    EXPECT_STREQ(e.what(),
                 "There cannot be more than one GameplayManager script in scene. The instances "
                 "First and Second were found.");
  }
  EXPECT_EQ(GameplayManager::Instance(), first);  // the first one stays registered
}

TEST_F(Singleton, SecondInstanceOnTheSameObjectThrowsToo) {
  Engine::SceneObject* object = scene->CreateObject("Manager");
  auto* first = object->AddComponent<GameplayManager>();
  // Duplicates are judged by component, not by object, so sharing one object does not excuse the
  // second.
  EXPECT_THROW(object->AddComponent<GameplayManager>(), Engine::Exception);
  EXPECT_EQ(GameplayManager::Instance(), first);
}

TEST_F(Singleton, SecondInstanceInsideTheFrameLoopIsLoggedWithItsObjectName) {
  auto* first = scene->CreateObject("First")->AddComponent<GameplayManager>();
  scene->CreateObject("Adder")->AddComponent<LateAdder>();
  // Update runs inside this step. The exception it lets out does not reach the test; the loop
  // turns it into the log entry checked below, which names Adder because LateAdder adds to its own
  // object.
  runner.Step(1);
  EXPECT_TRUE(runner.Log().Contains(
      Engine::LogLevel::Error,
      "There cannot be more than one GameplayManager script in scene. The instances First and "
      "Adder were found."));
  EXPECT_EQ(GameplayManager::Instance(), first);
}

TEST_F(Singleton, DuplicateOnAnInactiveObjectThrowsWhenActivated) {
  auto* first = scene->CreateObject("First")->AddComponent<GameplayManager>();
  Engine::SceneObject* later = scene->CreateObject("Later");
  later->SetActive(false);
  EXPECT_NO_THROW(later->AddComponent<GameplayManager>());  // no creation hook yet
  // Activation runs the hooks that were held back while the object was inactive, and their
  // exception passes out through SetActive.
  EXPECT_THROW(later->SetActive(true), Engine::Exception);
  EXPECT_EQ(GameplayManager::Instance(), first);
}

TEST_F(Singleton, DisablingEmptiesTheInstanceAndEnablingRegistersAgain) {
  auto* manager = scene->CreateObject("Gameplay")->AddComponent<GameplayManager>();
  // The component's enabled flag and the object's active flag are tried in turn, since either one
  // alone must release and retake the slot.
  manager->SetEnabled(false);
  EXPECT_EQ(GameplayManager::Instance(), nullptr);
  manager->SetEnabled(true);
  EXPECT_EQ(GameplayManager::Instance(), manager);

  manager->GetSceneObject()->SetActive(false);
  EXPECT_EQ(GameplayManager::Instance(), nullptr);
  manager->GetSceneObject()->SetActive(true);
  EXPECT_EQ(GameplayManager::Instance(), manager);
}

TEST_F(Singleton, AnotherInstanceMayRegisterWhileTheFirstIsDisabled) {
  auto* first = scene->CreateObject("First")->AddComponent<GameplayManager>();
  first->SetEnabled(false);
  // The slot is empty at this point, so nothing throws although First still exists: what counts is
  // registration, not existence.
  auto* second = scene->CreateObject("Second")->AddComponent<GameplayManager>();
  EXPECT_EQ(GameplayManager::Instance(), second);

  // Re-enabling the first now meets a registered second: it throws from its enable hook.
  try {
    first->SetEnabled(true);
    FAIL() << "re-enabling a duplicate was accepted";
  } catch (const Engine::Exception& e) {
    // The registered component is named first, so Second leads even though First was created
    // earlier.
    EXPECT_THAT(e.what(), HasSubstr("The instances Second and First were found."));
  }
  EXPECT_EQ(GameplayManager::Instance(), second);

  // Disabling the duplicate that never registered leaves the instance alone.
  first->SetEnabled(false);
  // A disable that cleared the slot without checking who holds it would leave null here.
  EXPECT_EQ(GameplayManager::Instance(), second);
}

TEST_F(Singleton, DestroyedInstanceReadsAsEmptyAndFreesTheSlot) {
  Engine::SceneObject* object = scene->CreateObject("Doomed");
  object->AddComponent<GameplayManager>();
  Engine::Destroy(object);
  EXPECT_NE(GameplayManager::Instance(), nullptr);  // deferred to the end of the frame
  runner.Step(1);
  // The step ends the frame, which carries out the destruction and empties the slot.
  EXPECT_EQ(GameplayManager::Instance(), nullptr);

  auto* next = scene->CreateObject("Next")->AddComponent<GameplayManager>();
  EXPECT_EQ(GameplayManager::Instance(), next);
}

TEST_F(Singleton, ImmediatelyDestroyedComponentFreesTheSlot) {
  auto* doomed = scene->CreateObject("Doomed")->AddComponent<GameplayManager>();
  // Takes effect at once and on the component alone, so no step is needed before the slot reads
  // empty.
  Engine::DestroyImmediate(doomed);
  EXPECT_EQ(GameplayManager::Instance(), nullptr);
  EXPECT_NO_THROW(scene->CreateObject("Next")->AddComponent<GameplayManager>());
}

TEST_F(Singleton, ObjectThatStartsInactiveRegistersWhenFirstActivated) {
  Engine::SceneObject* object = scene->CreateObject("Sleeper");
  object->SetActive(false);
  auto* manager = object->AddComponent<GameplayManager>();
  // An inactive object runs no hooks for a component added to it, so nothing has registered yet.
  EXPECT_EQ(GameplayManager::Instance(), nullptr);
  object->SetActive(true);
  EXPECT_EQ(GameplayManager::Instance(), manager);
}

TEST_F(Singleton, DerivedHooksThatCallTheBaseKeepTheRegistration) {
  auto* spawner = scene->CreateObject("Spawner")->AddComponent<MassSpawner>();
  EXPECT_EQ(MassSpawner::Instance(), spawner);
  spawner->SetEnabled(false);
  EXPECT_EQ(MassSpawner::Instance(), nullptr);
  spawner->SetEnabled(true);
  EXPECT_EQ(MassSpawner::Instance(), spawner);
  // Awake appears once and OnEnable twice, because switching the component off and on repeats just
  // the enable hook.
  EXPECT_THAT(spawner->calls, ::testing::ElementsAre("Awake", "OnEnable", "OnDisable", "OnEnable"));
}

TEST_F(Singleton, RegistrationsArePerClass) {
  auto* manager = scene->CreateObject("Gameplay")->AddComponent<GameplayManager>();
  auto* day = scene->CreateObject("Day")->AddComponent<DayTimeSystem>();
  EXPECT_EQ(GameplayManager::Instance(), manager);
  EXPECT_EQ(DayTimeSystem::Instance(), day);
}

TEST_F(Singleton, MessageUsesTheSimpleClassNameWithoutNamespaces) {
  scene->CreateObject("A")->AddComponent<DayTimeSystem>();  // in an anonymous namespace
  try {
    scene->CreateObject("B")->AddComponent<DayTimeSystem>();
    FAIL() << "the second singleton was accepted";
  } catch (const Engine::Exception& e) {
    EXPECT_STREQ(e.what(),
                 "There cannot be more than one DayTimeSystem script in scene. The instances A "
                 "and B were found.");
  }
}

TEST_F(Singleton, InstantiatedCopyOfASingletonIsADuplicate) {
  Engine::SceneObject* original = scene->CreateObject("Original");
  auto* manager = original->AddComponent<GameplayManager>();
  // The copy carries its own GameplayManager, whose hooks run while the original still holds the
  // slot.
  EXPECT_THROW(Engine::Instantiate(*original), Engine::Exception);
  EXPECT_EQ(GameplayManager::Instance(), manager);
}

TEST(SingletonSimpleTypeName, StripsNamespacesAndEnclosingClassesOnly) {
  EXPECT_EQ(Corvane::internal::SimpleTypeName(typeid(TheGameTest::GameplayManager)),
            "GameplayManager");
  EXPECT_EQ(Corvane::internal::SimpleTypeName(typeid(DayTimeSystem)), "DayTimeSystem");
  EXPECT_EQ(Corvane::internal::SimpleTypeName(typeid(Engine::LogCapture)), "LogCapture");
  EXPECT_EQ(Corvane::internal::SimpleTypeName(typeid(int)), "int");
  // Qualifiers are cut in front of the template's own name, while the argument keeps its own.
  // Cutting at the last "::" would wrongly leave "DayTimeSystem>".
  EXPECT_EQ(Corvane::internal::SimpleTypeName(typeid(Corvane::Singleton<DayTimeSystem>)),
            "Singleton<(anonymous namespace)::DayTimeSystem>");
}

}  // namespace
