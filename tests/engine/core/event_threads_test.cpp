// Events used from other threads. This file needs only the event, the object table and the
// log, so scripts/check-event-threads.sh also builds it alone under ThreadSanitizer.

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/log.h"
#include "engine/core/main_thread.h"
#include "engine/core/object.h"

namespace {

// Derives straight from Object, which is enough for a target and member listener and needs neither
// a scene nor a runner.
class Hearer : public Engine::Object {
 public:
  void Hear(int value) { heard.push_back(value); }
  std::vector<int> heard;
};

/// Runs `work` on a thread of its own and waits for it.
template <class Work>
void OnAnotherThread(Work work) {
  // Joining before returning keeps the caller's captured locals alive for the thread and makes
  // everything it wrote visible afterwards.
  std::thread(work).join();
}

TEST(EventThreads, ListenersAddedAndRemovedFromAnotherThreadDuringRaisesAreSafe) {
  constexpr int kListeners = 200;
  Engine::Event<int> raised;
  std::vector<int> order;  // written by the listeners, which run on this thread
  std::atomic<bool> raising{false}, done{false};
  std::thread other([&] {
    // The additions start only after the first raise, so that they overlap with the raises of the
    // loop below.
    while (!raising.load(std::memory_order_acquire)) {
    }
    for (int i = 0; i < kListeners; ++i) {
      const Engine::Subscription subscription =
          raised.AddListener([&order, i](int) { order.push_back(i); });
      // The even ones go right after they were added, perhaps before the main thread has taken the
      // addition in. The handle must work in both cases.
      if (i % 2 == 0) raised.RemoveListener(subscription);
    }
    done.store(true, std::memory_order_release);
  });
  int raises = 0;
  // The event is raised at least once before the other thread is let go, and then until that
  // thread reports it is finished.
  do {
    raised.Invoke(raises++);
    raising.store(true, std::memory_order_release);
  } while (!done.load(std::memory_order_acquire));
  other.join();

  // What was heard during the overlap depends on timing and is thrown away. With the thread
  // joined, one more raise gives a fixed result: 1, 3, 5 up to 199, a hundred values.
  order.clear();
  raised.Invoke(raises);
  std::vector<int> kept;
  for (int i = 1; i < kListeners; i += 2) kept.push_back(i);
  EXPECT_EQ(order, kept);  // the odd ones, in the order that thread added them
  EXPECT_EQ(raised.ListenerCount(), kept.size());
}

TEST(EventThreads, EveryWayOfRemovingFromAnotherThreadTakesEffectAtTheNextRaise) {
  struct Case {
    const char* name;
    bool member;  // a (target, member) listener rather than a function
    enum { BySubscription, ByTargetAndMember, All } removal;
  };
  const Case cases[] = {
      {"function, by subscription", false, Case::BySubscription},
      {"member, by subscription", true, Case::BySubscription},
      {"member, by target and member", true, Case::ByTargetAndMember},
      {"function, all listeners", false, Case::All},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine::Event<int> raised;
    Hearer hearer;
    std::vector<int> heardByFunction;
    Engine::Subscription subscription;
    OnAnotherThread([&] {
      subscription = c.member ? raised.AddListener(&hearer, &Hearer::Hear)
                              : raised.AddListener([&](int v) { heardByFunction.push_back(v); });
    });
    EXPECT_TRUE(subscription);
    raised.Invoke(1);
    // On another thread the result says that the request was handed over; the listener itself
    // leaves when the event is next used on the main thread.
    bool handed = false;
    OnAnotherThread([&] {
      switch (c.removal) {
        case Case::BySubscription:
          handed = raised.RemoveListener(subscription);
          break;
        case Case::ByTargetAndMember:
          handed = raised.RemoveListener(&hearer, &Hearer::Hear);
          break;
        case Case::All:
          raised.RemoveAllListeners();
          // Removing all returns nothing, so the flag is set by hand to share the check below.
          handed = true;
          break;
      }
    });
    EXPECT_TRUE(handed);
    raised.Invoke(2);
    // The 1 came before the removal and the 2 after it, so only the 1 may have been heard,
    // whichever kind of listener the case uses.
    EXPECT_EQ(c.member ? hearer.heard : heardByFunction, std::vector<int>{1});
    EXPECT_EQ(raised.ListenerCount(), 0u);
    EXPECT_FALSE(raised.RemoveListener(subscription));  // already gone, on this thread
  }
}

TEST(EventThreads, RemovingNothingFromAnotherThreadSaysSo) {
  Engine::Event<> raised;
  // Starts as true so that the false below can only come from the call.
  bool handed = true;
  OnAnotherThread([&] { handed = raised.RemoveListener(Engine::Subscription{}); });
  EXPECT_FALSE(handed);
}

TEST(EventThreads, ARemovalHandedOverDuringARaiseHoldsFromTheEventsNextUse) {
  Engine::Event<> raised;
  std::vector<std::string> order;
  Engine::Subscription second;
  raised.AddListener([&] {
    order.push_back("first");
    // The listener runs in both raises but hands over its requests only in the first, when the
    // list holds a single entry.
    if (order.size() > 1) return;
    OnAnotherThread([&] {
      raised.RemoveListener(second);
      raised.AddListener([&] { order.push_back("added"); });
    });
    // Two listeners, less the removed one, plus the added one, make 2.
    EXPECT_EQ(raised.ListenerCount(), 2u);  // a use of the event: the requests apply here
  });
  second = raised.AddListener([&] { order.push_back("second"); });
  raised.Invoke();
  EXPECT_EQ(order, (std::vector<std::string>{"first"}));  // the removal held for this raise
  raised.Invoke();
  EXPECT_EQ(order, (std::vector<std::string>{"first", "first", "added"}));
}

TEST(EventThreads, ARaiseFromAnotherThreadCallsNoOneAndIsLoggedOnTheMainThread) {
  struct Case {
    const char* name;
    bool destroyFirst;  // the event goes before it is used again
  };
  for (const Case& c : {Case{"at the next raise", false}, Case{"when it is destroyed", true}}) {
    SCOPED_TRACE(c.name);
    // A fresh capture for each case keeps one case's error out of the other's comparison.
    Engine::LogCapture log;
    int calls = 0;
    // Held by pointer so that the test can destroy the event at a chosen moment.
    auto raised = std::make_unique<Engine::Event<int>>();
    raised->AddListener([&](int) { ++calls; });
    bool otherIsMain = true;
    OnAnotherThread([&] {
      otherIsMain = Engine::IsMainThread();
      // Both raises are only counted, and they end up in one message that gives the number.
      raised->Invoke(1);
      raised->Invoke(2);
    });
    EXPECT_FALSE(otherIsMain);
    EXPECT_TRUE(Engine::IsMainThread());
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(log.Errors().empty());  // the log belongs to the main thread: nothing yet
    if (c.destroyFirst) {
      raised.reset();
    } else {
      raised->Invoke(3);
      // Only the raise from the main thread reached the listener; the two earlier ones are not
      // replayed.
      EXPECT_EQ(calls, 1);
    }
    EXPECT_EQ(log.Errors(), std::vector<std::string>{
                                "An event was raised 2 times on a thread other than the main "
                                "thread and called no listener; raise events on the main thread."});
  }
}

TEST(EventThreads, ACopyTakesTheListenersAddedFromAnotherThread) {
  Engine::Event<int> original;
  int calls = 0;
  OnAnotherThread([&] { original.AddListener([&](int) { ++calls; }); });
  // Nothing has used the original on this thread yet, so the copy has to take in the addition
  // still waiting there.
  Engine::Event<int> copied(original);
  Engine::Event<int> assigned;
  assigned = original;
  copied.Invoke(1);
  assigned.Invoke(2);
  // Both copies call a function that refers to the same counter, once each.
  EXPECT_EQ(calls, 2);
}

}  // namespace
