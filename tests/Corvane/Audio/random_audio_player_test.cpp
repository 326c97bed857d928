/*
 * Tests the random audio player's queue, pitch and failure paths, and the component that starts a
 * source only when it is silent. Clips hold one constant level, so a captured sample shows how
 * many of them sound at once. The runner steps time by hand, so the waits between clips can be
 * counted in frames.
 */
#include "Corvane/Audio/random_audio_player.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Corvane/Audio/play_audio_if_not.h"
#include "engine/audio/audio.h"
#include "engine/backend/headless_runner.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"

namespace {

constexpr int kRate = Engine::Audio::kSampleRate;

// Every sample has the same level: one clip at 0.25 is captured as 0.25, while two on top of each
// other would give 0.5.
Engine::AudioClip* Clip(float amplitude, float seconds) {
  std::vector<float> samples(static_cast<std::size_t>(seconds * kRate), amplitude);
  return Engine::AudioClip::Create("Clip", samples, 1, kRate);
}

/// A player on an object of its own (its Reset adds the source), steps of 0.1 s.
class RandomAudioPlayer : public ::testing::Test {
 protected:
  void SetUp() override {
    runner.CreateScene();
    Engine::Audio::StartCapture();
    auto* object = Engine::SceneObject::Create("Crowd");
    player = object->AddComponent<Corvane::Audio::RandomAudioPlayer>();
    player->Reset();
    source = player->CachedAudioSource.Get();
  }
  void Add(Engine::AudioClip* clip, float weight = 1, bool always = false) {
    player->Clips.Values.push_back({.Value = clip, .Always = always, .Weight = weight});
  }
  /// The left channel of the output at `seconds` since the start.
  [[nodiscard]] static float At(double seconds) {
    // The captured samples alternate left and right, so the frame number is doubled to land on a
    // left one. The at() call throws if that moment has not been rendered yet.
    return Engine::Audio::Captured().at(static_cast<std::size_t>(seconds * kRate) * 2);
  }

  Engine::HeadlessRunner runner{{.delta = 0.1f}};
  Corvane::Audio::RandomAudioPlayer* player = nullptr;
  Engine::AudioSource* source = nullptr;
};

// The first clip starts without waiting, so the second call leaves one in the queue. It is due at
// 0.3 s and gone from the queue by 0.4 s; two clips of 0.3 s are over before the eighth step at
// 0.8 s.
TEST_F(RandomAudioPlayer, PlaysTheFirstClipAtOnceAndTheNextAfterItsLength) {
  ASSERT_NE(source, nullptr);
  Add(Clip(0.25f, 0.3f));
  player->PlayAdditive();
  EXPECT_TRUE(source->IsPlaying());  // before PlayAdditive returned
  player->PlayAdditive();
  EXPECT_EQ(player->Queued(), 1u);
  runner.Step(2);
  EXPECT_EQ(player->Queued(), 1u);  // 0.2 s of a 0.3 s clip
  runner.Step(2);
  EXPECT_EQ(player->Queued(), 0u);
  runner.Step(4);
  EXPECT_FALSE(player->IsRunning());
  EXPECT_FLOAT_EQ(At(0.05), 0.25f);
}

TEST_F(RandomAudioPlayer, PlayDropsTheQueueAndStartsAfresh) {
  Add(Clip(0.25f, 1.0f));
  player->Clips.SelectionMode = Corvane::RandomValueSelectionMode::SeveralWithRepeats;
  // Four rounds over a one-clip list pick four clips: one plays at once and three wait. If Play
  // kept the old queue, the second count would be above 3.
  player->Clips.SelectionRounds = 4;
  player->PlayAdditive();
  EXPECT_EQ(player->Queued(), 3u);
  runner.Step();
  player->Play();
  EXPECT_EQ(player->Queued(), 3u);
  EXPECT_TRUE(player->IsRunning());
  runner.Step();
  // The first clip was cut off: one clip sounds, not two.
  EXPECT_FLOAT_EQ(At(0.15), 0.25f);
  player->Stop();
  EXPECT_EQ(player->Queued(), 0u);
  EXPECT_FALSE(player->IsRunning());
  EXPECT_FALSE(source->IsPlaying());
}

TEST_F(RandomAudioPlayer, ARandomPitchStaysInRangeAndScalesTheWait) {
  Add(Clip(0.1f, 3.0f));
  player->RandomizePitch = true;
  player->PitchRange = 0.5f;
  // A fixed seed makes the fifty draws the same on each run. A range of 0.5 around 1 allows
  // pitches from 0.5 to 1.5.
  Engine::Random::InitState(3);
  for (int i = 0; i < 50; ++i) {
    player->Play();
    EXPECT_GE(source->Pitch(), 0.5f);
    EXPECT_LE(source->Pitch(), 1.5f);
  }
  // With a range of 0 the pitch must return to exactly 1, although randomizing is still on.
  player->PitchRange = 0;
  player->Play();
  EXPECT_EQ(source->Pitch(), 1.0f);
}

TEST_F(RandomAudioPlayer, TheNextClipWaitsTheLengthDividedByThePitch) {
  Add(Clip(0.1f, 3.0f));
  player->RandomizePitch = true;
  player->PitchRange = 0.5f;
  Engine::Random::InitState(8);
  player->PlayAdditive();
  // Read the pitch while the first clip is the current one, since the next clip draws its own. A
  // pitch of 1.5 would make the 3 s clip last 2 s, or 20 steps.
  const float wait = 3.0f / source->Pitch();
  player->PlayAdditive();
  int steps = 0;
  while (player->Queued() > 0 && steps < 100) {
    runner.Step();
    ++steps;
  }
  // The queue moves on whole steps of 0.1 s, so the start may come up to one step late; the extra
  // 0.01 covers rounding.
  EXPECT_NEAR(steps * 0.1f, wait, 0.11f);
  // At a pitch near 1 the test would pass even if the wait ignored the pitch.
  EXPECT_GT(std::fabs(wait - 3.0f), 0.1f) << "the seed should move the pitch off 1";
}

TEST_F(RandomAudioPlayer, StandingTimeHoldsTheQueue) {
  Add(Clip(0.1f, 0.2f));
  player->PlayAdditive();
  player->PlayAdditive();
  Engine::Time::SetTimeScale(0);
  // Ten steps would be 1 s at normal speed, five times the clip's length, yet the queue must not
  // move.
  runner.Step(10);
  EXPECT_EQ(player->Queued(), 1u);
  Engine::Time::SetTimeScale(1);
  runner.Step(3);
  EXPECT_EQ(player->Queued(), 0u);
}

TEST_F(RandomAudioPlayer, AnEmptyOrNullSelectionStartsNothing) {
  player->PlayAdditive();
  EXPECT_FALSE(player->IsRunning());
  // A clip marked Always is picked in spite of its weight of 0, so the selection is not empty but
  // holds a null clip.
  Add(nullptr, 0, true);
  player->PlayAdditive();
  EXPECT_FALSE(player->IsRunning());
  EXPECT_FALSE(source->IsPlaying());
}

TEST_F(RandomAudioPlayer, ASelectionFailureReachesTheCallerWithTheQueueCleared) {
  Add(Clip(0.1f, 1.0f));
  player->PlayAdditive();
  // The value 5 makes the selection throw. By the time the exception leaves Play, the clip started
  // above must have been stopped.
  player->Clips.SelectionMode = static_cast<Corvane::RandomValueSelectionMode>(5);
  EXPECT_THROW(player->Play(), Engine::Exception);
  EXPECT_EQ(player->Queued(), 0u);
  EXPECT_FALSE(source->IsPlaying());
}

TEST(PlayAudioIfNot, StartsTheSourceOnlyWhenItIsSilent) {
  Engine::HeadlessRunner runner;
  runner.CreateScene();
  Engine::Audio::StartCapture();
  auto* player =
      Engine::SceneObject::Create("Door")->AddComponent<Corvane::Audio::PlayAudioIfNot>();
  player->Reset();
  Engine::AudioSource* source = player->CachedAudioSource.Get();
  ASSERT_NE(source, nullptr);
  source->SetClip(Clip(0.2f, 0.5f));
  player->Play();
  player->Play();
  player->PlayOneShot(source->Clip(), 1);
  player->PlayDelayed(0);
  runner.Step();
  // Four starts were asked for; if each had sounded, the sample would be 0.8.
  EXPECT_FLOAT_EQ(Engine::Audio::Captured()[0], 0.2f);  // once, not piled up
  runner.Step(40);
  EXPECT_FALSE(source->IsPlaying());
  player->PlayDelayed(0.1f);
  // A delayed start counts as playing straight away, before its 0.1 s have passed.
  EXPECT_TRUE(source->IsPlaying());
}

}  // namespace
