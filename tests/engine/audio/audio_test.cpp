/*
 * Checks the two ends of the audio output: the WAV file written from a capture, and mixing without
 * a sound device. The WAV test plays known samples, then reads the bytes back at their fixed
 * offsets in the header and data. The device test makes opening fail on purpose and shows that the
 * mix still reaches memory.
 */
#include "engine/audio/audio.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/backend/headless_runner.h"
#include "engine/backend/sdl_audio.h"
#include "engine/core/scene_object.h"

namespace {

class Audio : public ::testing::Test {
 protected:
  Engine::HeadlessRunner runner;
};

// Puts the bytes together in little-endian order, as WAV stores them, whatever the host's own
// order. The top byte is widened to unsigned first, because shifting it as an int could run into
// the sign bit.
uint32_t Read32(const std::vector<unsigned char>& b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
int16_t Read16(const std::vector<unsigned char>& b, std::size_t at) {
  return static_cast<int16_t>(b[at] | (b[at + 1] << 8));
}

TEST_F(Audio, WritesTheCaptureAsSixteenBitPcm) {
  runner.CreateScene();
  Engine::Audio::StartCapture();
  // Two interleaved stereo frames: (0.5, -0.5) and then (1, -1).
  const std::vector<float> samples = {0.5f, -0.5f, 1.0f, -1.0f};
  auto* source = Engine::SceneObject::Create("S")->AddComponent<Engine::AudioSource>();
  source->PlayOneShot(Engine::AudioClip::Create("Two", samples, 2, Engine::Audio::kSampleRate));
  runner.Step(2);
  const auto path = runner.DataFolder() / "out.wav";
  ASSERT_TRUE(Engine::Audio::WriteCapturedWav(path));
  std::ifstream file(path, std::ios::binary);
  const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)), {});
  // A 44-byte header, then 2 steps of 800 frames, 2 channels and 2 bytes per sample: 44 + 6400 =
  // 6444.
  ASSERT_EQ(bytes.size(), 44u + 2 * 800 * 2 * 2);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
  EXPECT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 16), "WAVEfmt ");
  // In a 44-byte WAV header the sample rate is at byte 24 and the size of the sample data at byte
  // 40.
  EXPECT_EQ(Read32(bytes, 24), 48000u);
  EXPECT_EQ(Read32(bytes, 40), 2u * 800 * 2 * 2);
  EXPECT_EQ(Read16(bytes, 44), 16384);   // 0.5
  EXPECT_EQ(Read16(bytes, 46), -16384);  // -0.5
  EXPECT_LT(Read16(bytes, 48), 32767);   // the soft knee keeps a full-scale sample below the top
  // Each frame takes 4 bytes, so byte 52 is the left sample of the third frame, just after the
  // two-frame clip has ended.
  EXPECT_EQ(Read16(bytes, 52), 0);
}

TEST_F(Audio, AnUnwritableFileIsAnError) {
  EXPECT_FALSE(Engine::Audio::WriteCapturedWav(runner.DataFolder() / "no" / "such" / "a.wav"));
  EXPECT_EQ(runner.Log().Errors().size(), 1u);
}

TEST_F(Audio, WithoutASoundDeviceTheMixGoesToMemoryWithOneWarning) {
  const char* previous = std::getenv("SDL_AUDIODRIVER");
  // Copied because the pointer from getenv may stop being valid once setenv changes the variable.
  // Afterwards the pointer serves only to tell whether the variable was set.
  const std::string saved = previous ? previous : "";
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  EXPECT_FALSE(Engine::OpenSdlAudioDevice());
  // Put back before the remaining checks so that later tests in the same process see the
  // environment they started with; a variable that was not set is removed, not left empty.
  if (previous)
    setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
  else
    unsetenv("SDL_AUDIODRIVER");
  EXPECT_EQ(runner.Log().Warnings().size(), 1u);
  EXPECT_FALSE(Engine::Audio::HasDevice());
  runner.CreateScene();
  Engine::Audio::StartCapture();
  auto* source = Engine::SceneObject::Create("S")->AddComponent<Engine::AudioSource>();
  const std::vector<float> samples(4800, 0.25f);
  source->PlayOneShot(Engine::AudioClip::Create("Tone", samples, 1, Engine::Audio::kSampleRate));
  runner.Step();
  // One step gives 800 stereo frames, so 1600 values.
  ASSERT_EQ(Engine::Audio::Captured().size(), 1600u);
  EXPECT_FLOAT_EQ(Engine::Audio::Captured()[0], 0.25f);
  // Still one: the warning belongs to the failed opening and is not repeated as frames are mixed.
  EXPECT_EQ(runner.Log().Warnings().size(), 1u);
}

}  // namespace
