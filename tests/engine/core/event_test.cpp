/*
 * Covers events on the main thread: calling listeners in order, dropping them by handle or by
 * target and member, and skipping those whose target was destroyed. Listeners write to local
 * counters or to the component's list, which the tests compare after each raise. The later tests
 * change an event from inside its own raise, where the list being walked is also the one being
 * altered.
 */
#include "engine/core/event.h"

#include <gtest/gtest.h>

#include "engine/backend/headless_runner.h"
#include "engine/core/lifetime.h"
#include "engine/core/scene.h"

namespace {

class Listener : public Engine::Component {
 public:
  std::vector<std::string> heard;
  void OnNothing() { heard.push_back("nothing"); }
  void OnScore(int score) { heard.push_back("score " + std::to_string(score)); }
  void OnPair(std::string key, float value) {
    heard.push_back(key + "=" + std::to_string(static_cast<int>(value)));
  }
};

class Event : public ::testing::Test {
 protected:
  Engine::HeadlessRunner runner;
  Engine::Scene* scene = runner.CreateScene();
  Listener* listener = Engine::SceneObject::Create("Listener")->AddComponent<Listener>();
};

TEST_F(Event, ListenersRunInOrderWithZeroOneOrTwoArguments) {
  Engine::Event<> none;
  Engine::Event<int> one;
  Engine::Event<std::string, float> two;
  std::vector<std::string> order;
  none.AddListener([&] { order.push_back("function"); });
  none.AddListener(listener, &Listener::OnNothing);
  one.AddListener(listener, &Listener::OnScore);
  two.AddListener(listener, &Listener::OnPair);
  none.Invoke();
  one.Invoke(7);
  two.Invoke("weight", 40.0f);
  EXPECT_EQ(order, (std::vector<std::string>{"function"}));
  EXPECT_EQ(listener->heard, (std::vector<std::string>{"nothing", "score 7", "weight=40"}));
}

TEST_F(Event, ListenerOfADestroyedTargetIsSkipped) {
  Engine::Event<int> scored;
  scored.AddListener(listener, &Listener::OnScore);
  int functionCalls = 0;
  scored.AddListener([&](int) { ++functionCalls; });
  // The listener is never removed by hand, so the event itself has to notice that its target is
  // gone.
  Engine::DestroyImmediate(listener->GetSceneObject());
  scored.Invoke(1);  // the component's memory is still there, but it must not be called
  EXPECT_EQ(functionCalls, 1);
  // A frame passes so that the second raise comes well after the destruction; the target must
  // still be skipped.
  runner.Step(1);
  scored.Invoke(2);
  EXPECT_EQ(functionCalls, 2);
}

TEST_F(Event, RemovingOneSubscriptionByHandleOrByTargetAndMember) {
  Engine::Event<int> scored;
  int a = 0, b = 0;
  Engine::Subscription first = scored.AddListener([&](int v) { a += v; });
  scored.AddListener([&](int v) { b += v; });
  scored.AddListener(listener, &Listener::OnScore);
  EXPECT_TRUE(scored.RemoveListener(first));
  // A handle works once: the second removal finds nothing and says so.
  EXPECT_FALSE(scored.RemoveListener(first));
  EXPECT_TRUE(scored.RemoveListener(listener, &Listener::OnScore));
  scored.Invoke(5);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 5);
  EXPECT_TRUE(listener->heard.empty());
  EXPECT_EQ(scored.ListenerCount(), 1u);
}

TEST_F(Event, ListenersChangedDuringARaiseTakeEffectSafely) {
  Engine::Event<> raised;
  std::vector<std::string> order;
  // Declared ahead of the listener that uses it, which captures it by reference and so sees the
  // value assigned further down.
  Engine::Subscription second;
  raised.AddListener([&] {
    order.push_back("first");
    raised.RemoveListener(second);                          // not called this time
    raised.AddListener([&] { order.push_back("added"); });  // waits for the next raise
  });
  second = raised.AddListener([&] { order.push_back("second"); });
  raised.Invoke();
  EXPECT_EQ(order, (std::vector<std::string>{"first"}));
  order.clear();
  raised.Invoke();
  // The first listener adds another one in this raise too, but that one waits again, so "added"
  // appears once and not twice.
  EXPECT_EQ(order, (std::vector<std::string>{"first", "added"}));
}

}  // namespace

namespace {

TEST_F(Event, ReplacingAnEventInsideItsOwnRaiseTakesEffectAfterwards) {
  Engine::Event<> raised;
  int oldCalls = 0, newCalls = 0, laterCalls = 0;
  Engine::Event<> replacement;
  replacement.AddListener([&] { ++newCalls; });
  raised.AddListener([&] {
    ++oldCalls;
    // This overwrites the event that is running this very function, so the old listeners must stay
    // valid until the call returns.
    raised = replacement;
  });
  raised.AddListener([&] { ++laterCalls; });  // dropped by the replacement before its turn
  raised.Invoke();
  // Only the copied listener is left to hear this raise, so the old one stays at one call and the
  // later one at none.
  raised.Invoke();
  EXPECT_EQ(oldCalls, 1);
  EXPECT_EQ(laterCalls, 0);
  EXPECT_EQ(newCalls, 1);
  EXPECT_EQ(raised.ListenerCount(), 1u);
}

}  // namespace
