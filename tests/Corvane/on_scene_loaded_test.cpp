/*
 * Follows a component that raises three events at successive points of its life, each recorded by
 * name in a shared list. Activating the object raises the first, and stepping the runner raises
 * the other two.
 */
#include "Corvane/on_scene_loaded.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/backend/headless_runner.h"
#include "engine/core/scene.h"

namespace {

using Entries = std::vector<std::string>;

class OnSceneLoaded : public ::testing::Test {
 protected:
  void SetUp() override {
    runner.CreateScene();
    object = Engine::SceneObject::Create("Level Start");
    // Adding the component to an active object would raise PreAwake before any listener was
    // attached.
    object->SetActive(false);  // wire the events before creation, as the editor does
    hooks = object->AddComponent<Corvane::OnSceneLoaded>();
    hooks->PreAwake.AddListener([this] { calls.push_back("PreAwake"); });
    hooks->PreStart.AddListener([this] { calls.push_back("PreStart"); });
    hooks->PreFirstUpdate.AddListener([this] { calls.push_back("PreFirstUpdate"); });
  }

  Engine::HeadlessRunner runner;
  Engine::SceneObject* object = nullptr;
  Corvane::OnSceneLoaded* hooks = nullptr;
  Entries calls;
};

TEST_F(OnSceneLoaded, RaisesEachEventOnceAtCreationFirstFrameAndFirstUpdate) {
  object->SetActive(true);
  // PreAwake comes from the activation itself, before any frame has run.
  EXPECT_EQ(calls, Entries{"PreAwake"});
  runner.Step(3);
  EXPECT_EQ(calls, (Entries{"PreAwake", "PreStart", "PreFirstUpdate"}));
  EXPECT_FALSE(hooks->Enabled()) << "switched off after its first update";
}

TEST_F(OnSceneLoaded, EnabledAgainItRaisesOnlyTheUpdateEventAgain) {
  object->SetActive(true);
  runner.Step();
  calls.clear();
  // The first two events belong to creation and are not repeated. Two steps still give one update
  // event, because the component switches itself off again after the first.
  hooks->SetEnabled(true);
  runner.Step(2);
  EXPECT_EQ(calls, Entries{"PreFirstUpdate"});
}

}  // namespace
