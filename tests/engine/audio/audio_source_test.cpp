/*
 * Plays flat clips through a source and checks the mixed samples the engine captured in memory. A
 * flat clip makes the output level equal amplitude times gain, so a single sample is enough to
 * judge volume, overlap or silence. Time moves only when the runner steps, and each step mixes a
 * fixed number of frames. Tests therefore note FramesMixed before an action and compute from it
 * the exact frame where sound should start or end.
 */
#include "engine/audio/audio_source.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/assets/asset_database.h"
#include "engine/audio/audio.h"
#include "engine/audio/audio_mixer.h"
#include "engine/backend/headless_runner.h"
#include "engine/core/scene_object.h"

namespace {

constexpr int kRate = Engine::Audio::kSampleRate;
// 48000 / 60 = 800 output frames per step; counted per channel, not as interleaved values.
constexpr int kFrameSamples = kRate / 60;  // one headless step of 1/60 s

/// A flat mono clip of `amplitude`, `seconds` long at the output rate.
Engine::AudioClip* FlatClip(float amplitude, float seconds) {
  // The length is cut to whole frames: 0.25 s gives 12000 samples.
  std::vector<float> samples(static_cast<std::size_t>(seconds * kRate), amplitude);
  return Engine::AudioClip::Create("Flat", samples, 1, kRate);
}

/// A headless run that keeps the mix, with one source to play.
class AudioSource : public ::testing::Test {
 protected:
  void SetUp() override {
    runner.CreateScene();
    source = Engine::SceneObject::Create("Speaker")->AddComponent<Engine::AudioSource>();
    // Capturing begins before the first step, so frame 0 of the capture is the first frame mixed
    // in the test.
    Engine::Audio::StartCapture();
    mixer = Engine::AssetDatabase::Create<Engine::AudioMixer>("Mixer");
  }
  /// The left channel of output frame `frame`.
  [[nodiscard]] static float Left(std::size_t frame) {
    // The capture is interleaved stereo, so frame n has its left sample at 2n. Asking for a frame
    // not yet mixed throws instead of reading past the end.
    return Engine::Audio::Captured().at(frame * 2);
  }
  [[nodiscard]] static std::size_t FramesMixed() { return Engine::Audio::Captured().size() / 2; }
  /// The largest magnitude among output frames [from, to).
  [[nodiscard]] static float Peak(std::size_t from, std::size_t to) {
    // Runs over both channels, so a peak of 0 means silence on the left and on the right.
    float peak = 0;
    for (std::size_t i = from * 2; i < to * 2; ++i)
      peak = std::max(peak, std::fabs(Engine::Audio::Captured()[i]));
    return peak;
  }

  Engine::HeadlessRunner runner;
  Engine::AudioSource* source = nullptr;
  Engine::AudioMixer* mixer = nullptr;
};

TEST_F(AudioSource, PlaysItsClipOnceThenFallsSilent) {
  source->SetClip(FlatClip(0.5f, 0.25f));
  // A step before playing puts the start at frame 800, which shows that a sound begins at the next
  // frame mixed and not at the start of the capture.
  runner.Step();
  const std::size_t start = FramesMixed();
  source->Play();
  EXPECT_TRUE(source->IsPlaying());
  runner.Step(20);
  EXPECT_FLOAT_EQ(Left(start), 0.5f);
  // The clip is 12000 frames long, so frame start + 11999 is its last and start + 12000 the first
  // silent one. The 20 steps mix 16000 frames, enough to pass the end.
  EXPECT_FLOAT_EQ(Left(start + kRate / 4 - 1), 0.5f);
  EXPECT_EQ(Left(start + kRate / 4), 0.0f);
  EXPECT_FALSE(source->IsPlaying());
  // Mixing goes on after the clip has ended: 1 + 20 steps give 16800 frames.
  EXPECT_EQ(FramesMixed(), 21u * kFrameSamples);
}

TEST_F(AudioSource, AGroupAtMinusSixDecibelsHalvesTheAmplitude) {
  runner.Step();
  // Nothing plays through the group yet, so the level applies at once, without a ramp.
  mixer->SetFloat("SFXVolume", 20.0f * std::log10(0.5f));
  source->SetOutputGroup(Engine::AudioGroup::SFX);
  source->SetClip(FlatClip(0.5f, 1));
  const std::size_t start = FramesMixed();
  source->Play();
  runner.Step();
  // 20 * log10(0.5) is about -6.02 dB, a gain of one half, so 0.5 comes out as 0.25. Checking the
  // first and last frame of the step shows there is no ramp.
  EXPECT_NEAR(Left(start), 0.25f, 1e-5f);
  EXPECT_NEAR(Left(start + kFrameSamples - 1), 0.25f, 1e-5f);
}

TEST_F(AudioSource, AGroupAtTheBottomOfTheRangeIsSilentAndTheOthersPlayOn) {
  mixer->SetFloat("MusicVolume", -80);
  runner.Step();
  auto* other = source->GetSceneObject()->AddComponent<Engine::AudioSource>();
  source->SetOutputGroup(Engine::AudioGroup::Music);
  source->SetClip(FlatClip(0.5f, 1));
  other->SetOutputGroup(Engine::AudioGroup::Voice);
  const std::size_t start = FramesMixed();
  source->Play();
  runner.Step(2);
  // Exactly zero is expected. Taken as an ordinary gain, -80 dB would be 0.0001 and leave 0.00005
  // of the signal.
  EXPECT_EQ(Peak(start, FramesMixed()), 0.0f);
  EXPECT_TRUE(source->IsPlaying());  // muted, not stopped
  other->PlayOneShot(FlatClip(0.25f, 1));
  const std::size_t voice = FramesMixed();
  runner.Step();
  EXPECT_FLOAT_EQ(Left(voice), 0.25f);
}

TEST_F(AudioSource, OneShotsOverlap) {
  Engine::AudioClip* shot = FlatClip(0.2f, 0.5f);
  runner.Step();
  const std::size_t first = FramesMixed();
  source->PlayOneShot(shot, 1);
  runner.Step(3);
  const std::size_t second = FramesMixed();
  source->PlayOneShot(shot, 0.5f);
  runner.Step();
  EXPECT_FLOAT_EQ(Left(first), 0.2f);
  // The first shot lasts 24000 frames and is still sounding 2400 frames in, so the sum is 0.2 +
  // 0.2 * 0.5 = 0.3.
  EXPECT_FLOAT_EQ(Left(second), 0.3f);
  EXPECT_TRUE(source->IsPlaying());
}

TEST_F(AudioSource, StopSilencesAtOnce) {
  source->SetClip(FlatClip(0.5f, 2));
  source->Play();
  runner.Step(5);
  // Proves that the clip was sounding right up to the stop; otherwise the silence checked below
  // would mean nothing.
  EXPECT_FLOAT_EQ(Left(FramesMixed() - 1), 0.5f);
  source->Stop();
  EXPECT_FALSE(source->IsPlaying());
  const std::size_t stopped = FramesMixed();
  runner.Step();
  EXPECT_EQ(Peak(stopped, FramesMixed()), 0.0f);
}

TEST_F(AudioSource, PitchTwoHalvesTheDuration) {
  source->SetClip(FlatClip(0.5f, 0.5f));
  source->SetPitch(2);
  runner.Step();
  const std::size_t start = FramesMixed();
  source->Play();
  runner.Step(30);
  // The clip has 24000 frames and is read at double speed, so it ends after 12000. The 30 steps
  // mix 24000 frames, so at normal pitch it would still be sounding at the frames checked.
  const std::size_t half = static_cast<std::size_t>(kRate) / 4;
  EXPECT_FLOAT_EQ(Left(start + half - 1), 0.5f);
  EXPECT_EQ(Left(start + half), 0.0f);
  EXPECT_FALSE(source->IsPlaying());
}

TEST_F(AudioSource, PlayDelayedWaitsItsSecondsOfSound) {
  source->SetClip(FlatClip(0.5f, 1));
  runner.Step();
  const std::size_t start = FramesMixed();
  source->PlayDelayed(0.1f);
  // A source counts as playing while it is still waiting out its delay.
  EXPECT_TRUE(source->IsPlaying());
  runner.Step(10);
  // The delay is 4800 frames, or six steps, and is counted in mixed frames: silence up to frame
  // start + 4799, sound from the next one.
  EXPECT_EQ(Peak(start, start + kRate / 10), 0.0f);
  EXPECT_FLOAT_EQ(Left(start + kRate / 10), 0.5f);
}

TEST_F(AudioSource, ALoopRepeatsUntilStoppedAndPauseHoldsIt) {
  source->SetClip(FlatClip(0.5f, 0.1f));
  source->SetLoop(true);
  source->Play();
  runner.Step(30);  // five times the clip's length
  EXPECT_FLOAT_EQ(Left(FramesMixed() - 1), 0.5f);
  source->Pause();
  // A paused source reports that it is not playing, though it keeps its place and UnPause carries
  // on.
  EXPECT_FALSE(source->IsPlaying());
  const std::size_t paused = FramesMixed();
  runner.Step();
  EXPECT_EQ(Peak(paused, FramesMixed()), 0.0f);
  source->UnPause();
  runner.Step();
  EXPECT_FLOAT_EQ(Left(FramesMixed() - 1), 0.5f);
}

TEST_F(AudioSource, GroupPauseHoldsEveryVoiceOfTheGroup) {
  source->SetOutputGroup(Engine::AudioGroup::SFX);
  source->SetClip(FlatClip(0.5f, 1));
  source->Play();
  // The pause acts on the group, not on the source, so the voice started above is held before a
  // single frame of it is mixed.
  Engine::Audio::SetGroupPaused(Engine::AudioGroup::SFX, true);
  const std::size_t start = FramesMixed();
  runner.Step(3);
  EXPECT_EQ(Peak(start, FramesMixed()), 0.0f);
  Engine::Audio::SetGroupPaused(Engine::AudioGroup::SFX, false);
  runner.Step();
  EXPECT_FLOAT_EQ(Left(FramesMixed() - 1), 0.5f);
}

TEST_F(AudioSource, ALevelChangeRampsWithoutAClick) {
  source->SetClip(FlatClip(0.5f, 1));
  source->Play();
  // One step at full level first: a level set before anything plays applies at once, and there
  // would be no ramp to look at.
  runner.Step();
  mixer->SetFloat("MasterVolume", -80);
  const std::size_t start = FramesMixed();
  runner.Step();
  float largestJump = 0;
  for (std::size_t i = start; i + 1 < FramesMixed(); ++i)
    largestJump = std::max(largestJump, std::fabs(Left(i + 1) - Left(i)));
  // An even fall from 0.5 over the step's 800 frames moves 0.000625 per frame, half the 0.00125
  // allowed here. An abrupt change would jump by the whole 0.5.
  EXPECT_LT(largestJump, 0.5f / 400);
  // The ramp must be over by the end of the step and land on exact silence.
  EXPECT_EQ(Left(FramesMixed() - 1), 0.0f);
}

TEST_F(AudioSource, ALoudMixStaysBelowFullScale) {
  Engine::AudioClip* loud = FlatClip(0.9f, 1);
  for (int i = 0; i < 4; ++i) source->PlayOneShot(loud);
  runner.Step();
  // The four shots add up to 3.6. The mix must be held under 1.0, yet stay louder than one shot
  // alone.
  EXPECT_GT(Left(0), 0.9f);
  EXPECT_LT(Peak(0, FramesMixed()), 1.0f);
}

TEST_F(AudioSource, ADisabledSourceIsSilentAndPlaysNothing) {
  source->SetClip(FlatClip(0.5f, 1));
  source->Play();
  // Disabled before any step, so none of the sound started above may reach the capture, which is
  // checked from frame 0.
  source->SetEnabled(false);
  EXPECT_FALSE(source->IsPlaying());
  // Play on a disabled source is ignored and not kept for later.
  source->Play();
  EXPECT_FALSE(source->IsPlaying());
  runner.Step();
  EXPECT_EQ(Peak(0, FramesMixed()), 0.0f);
}

}  // namespace
