/*
 * Checks that the volumes in ApplicationSettings arrive in an audio mixer as decibels, on the
 * component's first frame and again on later changes. The settings and the mixer are created with
 * the fixture, before SetUp adds the component that connects them. After the first step, a changed
 * setting is expected in the mixer at once, without another frame.
 */
#include "TheGame/setup_audio_mixer.h"

#include <gtest/gtest.h>

#include <cmath>

#include "TheGame/application_settings.h"
#include "engine/assets/asset_database.h"
#include "engine/backend/headless_runner.h"
#include "engine/core/lifetime.h"
#include "engine/core/scene_object.h"

namespace {

using TheGame::ApplicationSettings;

class SetupAudioMixer : public ::testing::Test {
 protected:
  void SetUp() override {
    runner.CreateScene();
    setup = Engine::SceneObject::Create("Mixer")->AddComponent<TheGame::SetupAudioMixer>();
    setup->Mixer = mixer;
  }
  [[nodiscard]] float Level(const char* name) const {
    // Starts at a level no test expects, so a parameter that was not found cannot pass for a real
    // one.
    float level = 99;
    EXPECT_TRUE(mixer->GetFloat(name, level));
    return level;
  }

  Engine::HeadlessRunner runner;
  ApplicationSettings* settings = Engine::AssetDatabase::Create<ApplicationSettings>("Settings");
  Engine::AudioMixer* mixer = Engine::AssetDatabase::Create<Engine::AudioMixer>("Mixer");
  TheGame::SetupAudioMixer* setup = nullptr;
};

TEST_F(SetupAudioMixer, GivesTheMixerAllFourLevelsOnItsFirstFrame) {
  settings->SetMasterVolume(1);
  settings->SetVoiceVolume(0.1f);
  // A leftover level that the first frame has to overwrite: volume 1 is 0 dB.
  mixer->SetFloat("MasterVolume", 3);
  runner.Step();
  EXPECT_EQ(Level("MasterVolume"), 0.0f);
  // Music and effects keep their default volume, about 0.55, as 20 * log10(0.55) is -5.19.
  EXPECT_NEAR(Level("MusicVolume"), -5.19f, 0.01f);
  EXPECT_NEAR(Level("SFXVolume"), -5.19f, 0.01f);
  EXPECT_NEAR(Level("VoiceVolume"), -20.0f, 1e-4f);
}

TEST_F(SetupAudioMixer, FollowsEveryVolumeChange) {
  runner.Step();
  settings->SetMusicVolume(0);  // clamped to AudioMin
  EXPECT_FLOAT_EQ(Level("MusicVolume"), -80.0f);
  settings->SetSfxVolume(0.5f);
  EXPECT_NEAR(Level("SFXVolume"), -6.0206f, 1e-4f);
}

TEST_F(SetupAudioMixer, ConvertsVolumesToDecibels) {
  const struct {
    float volume;
    float decibels;
  } cases[] = {{1, 0}, {0.5f, -6.0206f}, {0.0001f, -80}, {0, -80}, {-2, -80}, {std::nanf(""), -80}};
  // Decibels are 20 * log10(volume), so 0.5 gives -6.0206 and 0.0001 gives -80. Zero, negative
  // volumes and NaN end at that same floor, which keeps the result finite.
  for (const auto& c : cases) {
    const float db = TheGame::SetupAudioMixer::ToDecibels(c.volume);
    EXPECT_TRUE(std::isfinite(db)) << c.volume;
    EXPECT_NEAR(db, c.decibels, 1e-3f) << c.volume;
  }
}

TEST_F(SetupAudioMixer, WithoutAMixerChangesAreIgnored) {
  setup->Mixer = nullptr;
  runner.Step();
  settings->SetMasterVolume(0.3f);
  EXPECT_EQ(Level("MasterVolume"), 0.0f);
  EXPECT_TRUE(runner.Log().Errors().empty());
}

TEST_F(SetupAudioMixer, StopsFollowingWhenDestroyed) {
  runner.Step();
  Engine::DestroyImmediate(setup->GetSceneObject());
  settings->SetMasterVolume(0.1f);
  // Still the level from the first frame; following the change to 0.1 would have given -20.
  EXPECT_NEAR(Level("MasterVolume"), -5.19f, 0.01f);
}

}  // namespace
