/*
 * Checks a component that turns animation events, which arrive as method names, into separate
 * events that other code can listen to. The fixture puts it beside an animator on one object and
 * records each raised event by name in a shared journal, so a test can compare both which events
 * fired and in what order. One test drives the whole path from clip through animator to receiver;
 * the others call the receiver directly.
 */
#include "TheGame/animation_events_receiver.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/animation/animation_clip.h"
#include "engine/animation/animator.h"
#include "engine/animation/animator_controller.h"
#include "engine/assets/asset_database.h"
#include "engine/backend/headless_runner.h"
#include "engine/core/scene_object.h"

namespace {

class AnimationEventsReceiver : public ::testing::Test {
 protected:
  AnimationEventsReceiver() {
    runner.CreateScene();
    lifter = Engine::SceneObject::Create("Lifter");
    animator = lifter->AddComponent<Engine::Animator>();
    receiver = lifter->AddComponent<TheGame::AnimationEventsReceiver>();
    const auto watch = [this](Engine::Event<>& e, const char* name) {
      // The name pointer is copied into the listener, which works because the callers pass string
      // literals that live for the whole run. The journal is reached through the fixture, so the
      // fixture has to outlive any raised event.
      e.AddListener([this, name] { journal.emplace_back(name); });
    };
    watch(receiver->OnShowRoller, "ShowRoller");
    watch(receiver->OnAlignBarbell, "AlignBarbell");
    watch(receiver->OnProcessRoller, "ProcessRoller");
    watch(receiver->OnShowTapper, "ShowTapper");
    watch(receiver->OnReleaseBarbell, "ReleaseBarbell");
    watch(receiver->OnNewVictoryVariant, "NewVictoryVariant");
    watch(receiver->OnLaunchConfetti, "LaunchConfetti");
  }

  Engine::HeadlessRunner runner;
  Engine::SceneObject* lifter = nullptr;
  Engine::Animator* animator = nullptr;
  TheGame::AnimationEventsReceiver* receiver = nullptr;
  std::vector<std::string> journal;
};

// The plain use: a lift clip calls the receiver by method name at its frames, and each call
// raises its own event once, in the clip's order.
TEST_F(AnimationEventsReceiver, ClipEventsReachTheirRelayEventsInOrder) {
  auto* clip = Engine::AssetDatabase::Create<Engine::AnimationClip>("Lift");
  clip->Length = 2;
  const std::vector<std::string> order{"ShowRoller",    "AlignBarbell",   "ProcessRoller",
                                       "ShowTapper",    "ReleaseBarbell", "NewVictoryVariant",
                                       "LaunchConfetti"};
  // Event times run from 0.1 s to 1.6 s, inside the two-second clip. They lie 0.25 s apart, more
  // than seven frames at 30 per second, so no two share a frame.
  for (std::size_t i = 0; i < order.size(); ++i)
    clip->AddEvent({0.1f + 0.25f * static_cast<float>(i), order[i]});
  auto* controller = Engine::AssetDatabase::Create<Engine::AnimatorController>("Lifter");
  controller->AddLayer("Base").stateMachine.AddState("Lift", clip);
  animator->SetController(controller);

  runner.Step(60, 1.0f / 30);  // two seconds: the clip once, holding its last pose after
  EXPECT_EQ(journal, order);
}

TEST_F(AnimationEventsReceiver, LaunchConfettiPlaysEveryLiveSystemBeforeItsEvent) {
  std::vector<Engine::ParticleSystem*> systems;
  for (const char* name : {"Left", "Right"}) {
    auto* system = Engine::SceneObject::Create(name)->AddComponent<Engine::ParticleSystem>();
    // Stopped first, so that a playing system later can only be the result of LaunchConfetti.
    system->Stop();
    systems.push_back(system);
    receiver->Confetti.emplace_back(system);
  }
  receiver->Confetti.emplace_back(nullptr);  // an unset slot is skipped
  // Sampled inside the listener, because a check after the call could not tell whether the systems
  // started before or after the event.
  bool playingWhenRaised = false;
  receiver->OnLaunchConfetti.AddListener(
      [&] { playingWhenRaised = systems[0]->IsPlaying() && systems[1]->IsPlaying(); });

  receiver->LaunchConfetti();
  EXPECT_TRUE(playingWhenRaised);
  EXPECT_EQ(journal, std::vector<std::string>{"LaunchConfetti"});
}

// An empty Confetti list is a valid setup: the event still goes out exactly once.
TEST_F(AnimationEventsReceiver, LaunchConfettiWithoutSystemsOnlyRaisesItsEvent) {
  receiver->LaunchConfetti();
  EXPECT_EQ(journal, std::vector<std::string>{"LaunchConfetti"});
}

TEST_F(AnimationEventsReceiver, UnknownMethodNamesAreNotAnswered) {
  // The return value tells the caller whether the name was handled. An unknown name gives false
  // and leaves the journal untouched.
  EXPECT_FALSE(receiver->OnAnimationEvent("Footstep"));
  EXPECT_TRUE(receiver->OnAnimationEvent("ShowTapper"));
  EXPECT_EQ(journal, std::vector<std::string>{"ShowTapper"});
}

}  // namespace
