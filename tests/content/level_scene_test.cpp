/*
 * Plays the level scene headless, frame by frame, and checks one won lift, the hands' hold during
 * it, a lost lift and a timeout. SetUp builds the scene on emptied progress and hooks the
 * receiver's events, whose names collect in `events` in the order they fire. A test sets the
 * status to Walking, steps until the level reaches the moment it wants, taps where it needs to and
 * reads statuses and positions. Durations are counted in frames, sixty to the second, and waits
 * have frame limits, so a stuck level fails instead of hanging.
 */
#include "content/level_scene.h"

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Corvane/extension_methods.h"
#include "TheGame/animation_events_receiver.h"
#include "TheGame/character.h"
#include "TheGame/gameplay_manager.h"
#include "TheGame/ik_control.h"
#include "TheGame/persistent_data_storage.h"
#include "TheGame/roller.h"
#include "TheGame/tapper.h"
#include "content/characters.h"
#include "content/game_content.h"
#include "engine/animation/animator.h"
#include "engine/animation/constraints.h"
#include "engine/backend/headless_runner.h"
#include "engine/core/transform.h"
#include "engine/physics/rigidbody2d.h"

namespace {

using Status = TheGame::GameplayManager::GameplayStatus;

/// The shipped level scene, played headless through injected taps.
class LevelScene : public ::testing::Test {
 protected:
  // The order matters: content is loaded before the scene is built, progress is emptied before
  // that too, and the listeners are in place before the first frame runs. A failed ASSERT here
  // makes gtest skip the test body.
  void SetUp() override {
    ASSERT_TRUE(Content::Load(Content::DefaultFolder()));
    storage = TheGame::PersistentDataStorage::Instance();
    // The expected levels, 1 after a win and 0 after a loss, count from this reset.
    storage->Reset();
    runner.CreateScene("Level");
    level = Content::BuildLevelScene(*Engine::SceneManager::GetActiveScene());
    lifter = level.character->GetSceneObject();
    auto* receiver = lifter->GetComponent<TheGame::AnimationEventsReceiver>();
    const auto watch = [this](Engine::Event<>& e, const char* name) {
      // `name` is copied into the listener, as the parameters of `watch` are gone by the time the
      // event fires.
      e.AddListener([this, name] { events.emplace_back(name); });
    };
    watch(receiver->OnAlignBarbell, "AlignBarbell");
    watch(receiver->OnShowRoller, "ShowRoller");
    watch(receiver->OnProcessRoller, "ProcessRoller");
    watch(receiver->OnShowTapper, "ShowTapper");
    watch(receiver->OnReleaseBarbell, "ReleaseBarbell");
    watch(receiver->OnNewVictoryVariant, "NewVictoryVariant");
    watch(receiver->OnLaunchConfetti, "LaunchConfetti");
    runner.Step();
  }

  /// Steps frames until `done` holds, at most `limit` frames; returns whether it held.
  bool StepUntil(const std::function<bool()>& done, int limit = 1200) {
    // `done` is asked before a frame is stepped, so a condition that already holds costs no frame.
    // With a limit of 60 it is asked up to 61 times, the last after the final step.
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      runner.Step();
    }
    return done();
  }

  // The press lasts one stepped frame. The release is injected without a step of its own, so it is
  // up to the caller to run the next frame.
  void Tap() {
    runner.PointerDown({400, 300});
    runner.Step();
    runner.PointerUp();
  }

  /// Walks up, squats and taps the timing bar once its marker is within `[from, to]`.
  void WalkAndHitTheTimingBarBetween(float from, float to) {
    level.gameplay->SetGameStatus(Status::Walking);
    ASSERT_TRUE(StepUntil([&] { return level.gameplay->GameStatus() == Status::Playing; }));
    bool started = false;
    // Must be added before the bar starts: a start fired earlier would be missed and the wait
    // below would run out.
    level.roller->OnStarted.AddListener([&] { started = true; });
    ASSERT_TRUE(StepUntil([&] { return started; }));
    auto* ik = lifter->GetComponent<TheGame::IKControl>();
    ASSERT_TRUE(StepUntil([&] { return ik->Weight() >= 1; })) << "the grip closes";
    // The value is sampled once a frame, so the window must be wider than the marker's move in one
    // frame, or the marker can jump over it. The tap follows with no frame in between.
    ASSERT_TRUE(StepUntil([&] {
      const float v = level.roller->Value();
      return v >= from && v <= to;
    }));
    Tap();
  }

  [[nodiscard]] Engine::Vector3 Bone(const char* name) const {
    Engine::Transform* bone =
        Corvane::ExtensionMethods::FindInChildren(lifter->GetTransform(), name);
    // Throws because gtest's ASSERT macros need a function returning void; gtest reports the
    // exception as a failure.
    if (bone == nullptr) throw std::runtime_error(std::string("no bone ") + name);
    return bone->Position();
  }

  Engine::HeadlessRunner runner;
  TheGame::PersistentDataStorage* storage = nullptr;
  Content::LevelSceneObjects level;
  Engine::SceneObject* lifter = nullptr;
  std::vector<std::string> events;
};

// The road of one won level: walk, grip, timing bar, tapping bar, release, celebrate.
TEST_F(LevelScene, AWonLiftRunsItsEventsInOrderAndAdvancesTheProgress) {
  // The message after `<<` is evaluated when the check fails, so `front()` is not called on an
  // empty list.
  EXPECT_TRUE(runner.Log().Errors().empty()) << runner.Log().Errors().front();
  EXPECT_EQ(level.gameplay->GameStatus(), Status::WaitingForStart);
  const float startX = lifter->GetTransform()->Position().x;
  EXPECT_LT(startX, -1);

  WalkAndHitTheTimingBarBetween(0.46f, 0.52f);
  EXPECT_NEAR(lifter->GetTransform()->Position().x, 0, 1e-3f) << "walked to the barbell";
  auto* grip = level.barbell->GetTransform()->Find("Grip.L");
  EXPECT_LT(Engine::Vector3::Distance(Bone("Hand.L"), grip->Position()), 0.05f)
      << "the hand holds the grip by IK";

  bool tapping = false;
  level.tapper->OnStarted.AddListener([&] { tapping = true; });
  ASSERT_TRUE(StepUntil([&] { return tapping; }));
  EXPECT_EQ(level.gameplay->GameStatus(), Status::Playing);
  const float chestHeight = level.barbell->GetTransform()->Position().y;
  EXPECT_GT(chestHeight, 1.2f) << "cleaned to the chest, carried by the constraint";
  float highest = chestHeight;
  // One round is six frames: one in Tap, four in Step and one in StepUntil. The limit of 1200
  // therefore counts rounds, about 7200 frames or two minutes.
  ASSERT_TRUE(StepUntil([&] {
    Tap();  // ten taps a second
    runner.Step(4);
    // The peak is kept while the lift runs, because the bar ends up on the stage again.
    highest = std::max(highest, level.barbell->GetTransform()->Position().y);
    return level.gameplay->GameStatus() != Status::Playing;
  }));
  EXPECT_EQ(level.gameplay->GameStatus(), Status::Victory);
  EXPECT_GT(highest, 1.9f) << "pressed overhead as the tapping bar rose";
  EXPECT_EQ(storage->CurrentLevel(), 1);

  ASSERT_TRUE(StepUntil([&] { return events.size() == 7; }, 300));
  EXPECT_EQ(events,
            (std::vector<std::string>{"AlignBarbell", "ShowRoller", "ProcessRoller", "ShowTapper",
                                      "ReleaseBarbell", "NewVictoryVariant", "LaunchConfetti"}));
  runner.Step(120);
  EXPECT_LT(level.barbell->GetTransform()->Position().y, 0.5f) << "dropped onto the stage";
  // The lower bound tells a bar resting on the stage from one that fell through it.
  EXPECT_GT(level.barbell->GetTransform()->Position().y, 0.1f);
  EXPECT_TRUE(runner.Log().Errors().empty()) << runner.Log().Errors().front();
}

// The player watches the hands from the squat to the release: both hold the bar's grips on
// every frame of the timing bar, the clean and the press, not only once the grip has closed.
TEST_F(LevelScene, BothHandsHoldTheGripsFromTheTimingBarToTheRelease) {
  Engine::Transform* barbell = level.barbell->GetTransform();
  int frames = 0;
  float worst = 0;
  int worstFrame = -1;
  // Measures first and steps afterwards, so `worstFrame` 0 is the frame on which the bar was seen
  // to start. The largest gap of either hand is kept and judged once at the end.
  const auto watchTheHands = [&] {
    for (const auto& [hand, grip] : {std::pair{"Hand.L", "Grip.L"}, std::pair{"Hand.R", "Grip.R"}})
      if (const float off = Engine::Vector3::Distance(Bone(hand), barbell->Find(grip)->Position());
          off > worst) {
        worst = off;
        worstFrame = frames;
      }
    ++frames;
    runner.Step();
  };
  level.gameplay->SetGameStatus(Status::Walking);
  bool running = false;
  level.roller->OnStarted.AddListener([&] { running = true; });
  // Ends the loop below if the bar stops before its marker comes into the window.
  level.roller->OnStopped.AddListener([&] { running = false; });
  ASSERT_TRUE(StepUntil([&] { return running; }));
  while (running && !(level.roller->Value() >= 0.46f && level.roller->Value() <= 0.52f))
    watchTheHands();
  Tap();
  const auto released = [&] {
    return std::find(events.begin(), events.end(), "ReleaseBarbell") != events.end();
  };
  while (!released() && frames < 2000) {
    // Ten taps a second, a press held for one frame; each frame is watched before it is stepped.
    if (frames % 6 == 0) runner.PointerDown({400, 300});
    // With `frames` at 120 the pointer goes down, at 121 it is lifted and at 126 it goes down
    // again.
    if (frames % 6 == 1) runner.PointerUp();
    watchTheHands();
  }
  ASSERT_TRUE(released());
  // Without this, a lift that ended at once would pass with `worst` still at 0.
  EXPECT_GT(frames, 60) << "the hands were watched through the lift";
  EXPECT_LT(worst, 0.05f) << "a hand was off its grip at frame " << worstFrame
                          << " after the timing bar started";
}

TEST_F(LevelScene, AnEdgeHitLosesTheCrowdIsUpsetAndTheLifterFallsAsARagdoll) {
  WalkAndHitTheTimingBarBetween(0.0f, 0.2f);
  ASSERT_TRUE(StepUntil([&] { return level.gameplay->GameStatus() == Status::Defeat; }, 60));
  // Half a second for the handover to the ragdoll: the animator is then off and the hips' body is
  // no longer kinematic, so physics moves it.
  runner.Step(30);
  EXPECT_FALSE(lifter->GetComponent<Engine::Animator>()->Enabled());
  auto* hips = lifter->GetTransform()->Find("Hips")->GetSceneObject();
  EXPECT_FALSE(hips->GetComponent<Engine::Rigidbody2D>()->IsKinematic());
  runner.Step(120);
  EXPECT_LT(Bone("Hips").y, 0.6f) << "collapsed onto the stage";
  EXPECT_GT(Bone("Head").y, -0.2f) << "and lies on it";
  EXPECT_EQ(storage->CurrentLevel(), 0) << "a lost level does not advance";

  Engine::Transform* crowd = nullptr;
  for (Engine::SceneObject* root : Engine::SceneManager::GetActiveScene()->GetRootObjects())
    if (root->Name() == "Crowd") crowd = root->GetTransform();
  ASSERT_NE(crowd, nullptr);
  // An empty crowd would let the loop below pass without a check.
  ASSERT_GT(crowd->ChildCount(), 0);
  for (int i = 0; i < crowd->ChildCount(); ++i) {
    Engine::SceneObject* spectator = crowd->GetChild(i)->GetSceneObject();
    const Engine::AnimatorStateInfo state =
        spectator->GetComponent<Engine::Animator>()->GetCurrentAnimatorStateInfo(0);
    EXPECT_TRUE(state.IsName("Upset 0") || state.IsName("Upset 1") || state.IsName("Upset 2"))
        << spectator->Name();
  }
  EXPECT_TRUE(runner.Log().Errors().empty()) << runner.Log().Errors().front();
}

TEST_F(LevelScene, NotTappingTheTimingBarTimesOut) {
  level.gameplay->SetGameStatus(Status::Walking);
  // At most 15 seconds at sixty frames. The exact list that follows shows that without a tap the
  // events stop before ProcessRoller.
  ASSERT_TRUE(StepUntil([&] { return level.gameplay->GameStatus() == Status::Defeat; }, 900));
  EXPECT_EQ(events, (std::vector<std::string>{"AlignBarbell", "ShowRoller"}));
}

}  // namespace
