/*
 * Checks that a mixer's group levels can be read and set by parameter name, and that the named
 * value and GroupLevel agree. Levels are in decibels and start at 0, which leaves the sound
 * unchanged.
 */
#include "engine/audio/audio_mixer.h"

#include <gtest/gtest.h>

#include "engine/assets/asset_database.h"
#include "engine/backend/headless_runner.h"

namespace {

class AudioMixer : public ::testing::Test {
 protected:
  Engine::HeadlessRunner runner;
  Engine::AudioMixer* mixer = Engine::AssetDatabase::Create<Engine::AudioMixer>("Mixer");
};

TEST_F(AudioMixer, ExposesTheFourGroupLevelsByName) {
  const struct {
    const char* name;
    Engine::AudioGroup group;
  } cases[] = {{"MasterVolume", Engine::AudioGroup::Master},
               {"MusicVolume", Engine::AudioGroup::Music},
               {"SFXVolume", Engine::AudioGroup::SFX},
               {"VoiceVolume", Engine::AudioGroup::Voice}};
  // Starts at a value other than the expected 0, so the first read proves that GetFloat wrote to
  // it.
  float level = 1;
  for (const auto& c : cases) {
    EXPECT_TRUE(mixer->GetFloat(c.name, level)) << c.name;
    EXPECT_EQ(level, 0.0f) << c.name;
    EXPECT_TRUE(mixer->SetFloat(c.name, -12.5f));
    EXPECT_TRUE(mixer->GetFloat(c.name, level));
    EXPECT_EQ(level, -12.5f);
    EXPECT_EQ(mixer->GroupLevel(c.group), -12.5f);
  }
}

TEST_F(AudioMixer, AnUnknownNameChangesNothing) {
  float level = 7;
  // Differs from the real "SFXVolume" by case alone, so names must match exactly.
  EXPECT_FALSE(mixer->SetFloat("SfxVolume", -3));
  EXPECT_FALSE(mixer->GetFloat("Reverb", level));
  // A failed read leaves the caller's variable as it was.
  EXPECT_EQ(level, 7.0f);
  EXPECT_EQ(mixer->GroupLevel(Engine::AudioGroup::SFX), 0.0f);
}

}  // namespace
