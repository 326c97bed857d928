/*
 * Invokes an event whose listener is tied to two components, first with both alive and then with
 * one destroyed, and reads the outcome from their counters.
 */
#include "content/weak_listener.h"

#include <gtest/gtest.h>

#include "engine/backend/headless_runner.h"
#include "engine/core/event.h"
#include "engine/core/lifetime.h"
#include "engine/core/scene_object.h"

namespace {

class Counter : public Engine::Component {
 public:
  int calls = 0;
  int last = 0;
};

TEST(WhileAlive, CallsWithItsTargetsAndTheArgumentsUntilATargetIsGone) {
  Engine::HeadlessRunner runner;
  runner.CreateScene();
  auto* a = Engine::SceneObject::Create("A")->AddComponent<Counter>();
  auto* b = Engine::SceneObject::Create("B")->AddComponent<Counter>();
  Engine::Event<int> changed;
  changed.AddListener(Content::WhileAlive(
      [](Counter& first, Counter& second, int value) {
        ++first.calls;
        second.last = value;
      },
      a, b));

  changed.Invoke(7);
  EXPECT_EQ(a->calls, 1);
  EXPECT_EQ(b->last, 7);

  // Only b dies. Since a still lives, its unchanged count shows that one lost target silences the
  // whole call.
  Engine::DestroyImmediate(b->GetSceneObject());
  changed.Invoke(8);  // would reach a destroyed object
  EXPECT_EQ(a->calls, 1);
}

}  // namespace
