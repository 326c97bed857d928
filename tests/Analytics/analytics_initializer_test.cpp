/*
 * Checks when the initializer component asks the analytics and social services to start, and which
 * copy of it stays as the shared instance. SetUp installs counting fakes and registers a scene
 * whose builder adds the component. Each test then loads that scene once or twice and compares the
 * tallies, the static instance and the fate of the scene objects.
 */
#include "Analytics/analytics_initializer.h"

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "Analytics/analytics_services.h"
#include "engine/backend/headless_runner.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"

namespace {

// The tallies live outside the fakes, because SetUp gives the fakes away to Analytics::Services
// and keeps no pointer to them.
struct Requests {
  int analytics = 0;
  int social = 0;
  bool socialGotCallbacks = false;
};

class CountingAnalytics final : public Analytics::IAnalyticsService {
 public:
  explicit CountingAnalytics(Requests& requests) : requests_(requests) {}
  void Initialize() override { ++requests_.analytics; }
  [[nodiscard]] bool IsInitialized() const override { return requests_.analytics > 0; }
  void Record(std::string_view, const Engine::Json&) override {}

 private:
  Requests& requests_;
};

class CountingSocial final : public Analytics::ISocialService {
 public:
  explicit CountingSocial(Requests& requests) : requests_(requests) {}
  void Initialize(Callback onComplete, Callback onVisibility) override {
    ++requests_.social;
    // The |= makes the flag stick: one call with either callback set is remembered even if a later
    // call passes none.
    requests_.socialGotCallbacks |=
        static_cast<bool>(onComplete) || static_cast<bool>(onVisibility);
  }
  [[nodiscard]] bool IsInitialized() const override { return requests_.social > 0; }
  bool UnlockAchievement(std::string_view) override { return false; }
  [[nodiscard]] bool IsUnlocked(std::string_view) const override { return false; }

 private:
  Requests& requests_;
};

class AnalyticsInitializer : public ::testing::Test {
 protected:
  void SetUp() override {
    Analytics::Services::Use(std::make_unique<CountingAnalytics>(requests));
    Analytics::Services::Use(std::make_unique<CountingSocial>(requests));
    Engine::SceneManager::RegisterScene("First", [](Engine::Scene&) {
      // The leading :: picks the component under test; without it the name means the fixture of
      // this namespace.
      Engine::SceneObject::Create("Analytics")->AddComponent<::AnalyticsInitializer>();
    });
  }

  Requests requests;
  Engine::HeadlessRunner runner;
};

// The plain use: the first scene starts each service once, with no callbacks.
TEST_F(AnalyticsInitializer, TheFirstSceneAsksEachServiceOnce) {
  Engine::SceneManager::LoadSceneNow("First");
  runner.Step();
  EXPECT_EQ(requests.analytics, 1);
  EXPECT_EQ(requests.social, 1);
  EXPECT_FALSE(requests.socialGotCallbacks);
  ASSERT_TRUE(::AnalyticsInitializer::instance);
  EXPECT_EQ(::AnalyticsInitializer::instance->GetSceneObject()->Name(), "Analytics");
}

// A copy loaded beside the first asks the services again, then its object goes.
TEST_F(AnalyticsInitializer, ADuplicateAsksAgainThenIsDestroyed) {
  Engine::SceneManager::LoadSceneNow("First");
  ::AnalyticsInitializer* first = ::AnalyticsInitializer::instance.Get();
  ASSERT_NE(first, nullptr);

  // Additive loading keeps the first scene, so the first instance is still alive when the copy
  // appears.
  Engine::Scene* second =
      Engine::SceneManager::LoadSceneNow("First", Engine::LoadSceneMode::Additive);
  ASSERT_EQ(second->RootCount(), 1u);
  // A Ref turns false once its object is destroyed, so the check after the Step can be made
  // without touching a dead object.
  const Engine::Ref<Engine::SceneObject> copy(second->GetRootObjects()[0]);
  // The count is 2 before any Step, so the copy asks during the load itself.
  EXPECT_EQ(requests.analytics, 2);
  EXPECT_EQ(requests.social, 2);
  EXPECT_EQ(::AnalyticsInitializer::instance.Get(), first);
  // Still there until the end of the frame, marked for destruction.
  ASSERT_TRUE(copy);
  EXPECT_TRUE(copy->IsBeingDestroyed());
  EXPECT_FALSE(first->GetSceneObject()->IsBeingDestroyed());
  runner.Step();
  EXPECT_FALSE(copy);
  EXPECT_EQ(::AnalyticsInitializer::instance.Get(), first);
  EXPECT_EQ(requests.analytics, 2);
}

// The scene loaded again in place of the first: the old instance is gone, so the new copy
// takes its place and stays.
TEST_F(AnalyticsInitializer, AReloadedSceneCopyBecomesTheInstance) {
  Engine::SceneManager::LoadSceneNow("First");
  runner.Step();
  // This Ref follows the old component, not the static slot, so it can read false while the slot
  // already holds the new copy.
  const Engine::Ref<::AnalyticsInitializer> first = ::AnalyticsInitializer::instance;
  Engine::SceneManager::LoadSceneNow("First");
  runner.Step();
  EXPECT_FALSE(first);
  EXPECT_EQ(requests.analytics, 2);
  EXPECT_EQ(requests.social, 2);
  ASSERT_TRUE(::AnalyticsInitializer::instance);
  EXPECT_FALSE(::AnalyticsInitializer::instance->GetSceneObject()->IsBeingDestroyed());
}

}  // namespace
