/*
 * Checks how raw samples become a clip: interleaved input of one or two channels is turned into
 * stereo at the output rate. A format the engine cannot use still gives a clip object, but one
 * with no frames and an error in the log.
 */
#include "engine/audio/audio_clip.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/audio/audio.h"
#include "engine/backend/headless_runner.h"

namespace {

class AudioClip : public ::testing::Test {
 protected:
  Engine::HeadlessRunner runner;
};

TEST_F(AudioClip, ReportsItsLengthAtTheOutputRate) {
  const std::vector<float> stereo(2 * 4800, 0.1f);
  auto* clip = Engine::AudioClip::Create("Tenth", stereo, 2, Engine::Audio::kSampleRate);
  // A frame is one sample per channel, so 9600 interleaved samples make 4800 frames, which at
  // 48000 per second last 0.1 s.
  EXPECT_EQ(clip->Frames(), 4800u);
  EXPECT_FLOAT_EQ(clip->Length(), 0.1f);
}

TEST_F(AudioClip, AMonoClipAtAnotherRateIsResampledToStereo) {
  std::vector<float> mono(22050, 0.5f);  // one second
  auto* clip = Engine::AudioClip::Create("Mono", mono, 1, 22050);
  EXPECT_NEAR(clip->Length(), 1.0f, 0.01f);
  const std::vector<float>& samples = *clip->Samples();
  ASSERT_GT(samples.size(), 2000u);
  // Samples are interleaved, so indexes 2000 and 2001 are the left and right of frame 1000; both
  // must carry the mono value.
  EXPECT_NEAR(samples[2000], 0.5f, 0.01f);
  EXPECT_NEAR(samples[2001], 0.5f, 0.01f);
}

TEST_F(AudioClip, ABadFormatMakesASilentClipAndSaysWhy) {
  const std::vector<float> samples(300, 0.5f);
  for (auto [channels, rate] : {std::pair{3, 48000}, std::pair{1, 10}, std::pair{2, 0}}) {
    auto* clip = Engine::AudioClip::Create("Bad", samples, channels, rate);
    EXPECT_EQ(clip->Frames(), 0u) << channels << " channels at " << rate;
  }
  // Three samples cannot be split into whole stereo frames.
  const std::vector<float> odd(3, 0.5f);
  EXPECT_EQ(Engine::AudioClip::Create("Odd", odd, 2, 48000)->Frames(), 0u);
  // One error for each of the three bad formats above and one for the odd sample count.
  EXPECT_EQ(runner.Log().Errors().size(), 4u);
}

}  // namespace
