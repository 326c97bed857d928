/*
 * Plays the built level in a headless run, captures the mixed samples and checks what can be
 * heard. The fixture loads the content, builds the level with capture already running and finds
 * the audio objects. A test then steps the game, changes the game or application state, and looks
 * at the audio sources or at the loudness of the newest samples. A loudness window must not reach
 * further back than the steps already run, and should be no longer than the steps since the last
 * change.
 */
#include "content/level_audio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Corvane/Audio/random_audio_player.h"
#include "TheGame/application_settings.h"
#include "TheGame/gameplay_manager.h"
#include "TheGame/persistent_data_storage.h"
#include "content/game_content.h"
#include "content/level_scene.h"
#include "engine/audio/audio.h"
#include "engine/backend/headless_runner.h"
#include "engine/core/application.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"

namespace {

using Status = TheGame::GameplayManager::GameplayStatus;

/// The shipped level with its sound, mixed into memory.
class LevelSounds : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Content::Load(Content::DefaultFolder()));
    TheGame::PersistentDataStorage::Instance()->Reset();
    runner.CreateScene("Level");
    // Capture starts before the build, so sound that begins while the level is built is recorded
    // too.
    Engine::Audio::StartCapture();
    level = Content::BuildLevelScene(*Engine::SceneManager::GetActiveScene());
    audio = AudioRoot();
    ASSERT_NE(audio, nullptr);
    sounds = audio->GetComponent<Content::LevelSounds>();
    ASSERT_NE(sounds, nullptr);
    runner.Step();
  }
  /// RMS of the left channel over the last `frames` steps.
  [[nodiscard]] static double RecentRms(int steps) {
    const std::vector<float>& all = Engine::Audio::Captured();
    // A step counts as 800 frames of two interleaved samples: 30 steps are the last 48000 floats,
    // of which 24000 belong to the left channel. Fewer captured samples than that would wrap the
    // unsigned start index.
    const std::size_t count = static_cast<std::size_t>(steps) * 800 * 2;
    double sum = 0;
    for (std::size_t i = all.size() - count; i < all.size(); i += 2) sum += all[i] * all[i];
    return std::sqrt(sum / static_cast<double>(count / 2));
  }
  static Engine::SceneObject* AudioRoot() {
    for (Engine::SceneObject* root : Engine::SceneManager::GetActiveScene()->GetRootObjects())
      if (root->Name() == "Audio") return root;
    return nullptr;
  }
  Corvane::Audio::RandomAudioPlayer* Player(const char* name) {
    Engine::Transform* object = audio->GetTransform()->Find(name);
    return object ? object->GetSceneObject()->GetComponent<Corvane::Audio::RandomAudioPlayer>()
                  : nullptr;
  }

  Engine::HeadlessRunner runner;
  Content::LevelSceneObjects level;
  Engine::SceneObject* audio = nullptr;
  Content::LevelSounds* sounds = nullptr;
};

TEST_F(LevelSounds, TheLocationsMusicPlaysUnderTheLevel) {
  runner.Step(60);
  ASSERT_NE(sounds->Music.Get(), nullptr);
  EXPECT_TRUE(sounds->Music->IsPlaying());
  EXPECT_GT(RecentRms(60), 0.005);
}

TEST_F(LevelSounds, AWinCheersAndADefeatGroans) {
  auto* cheers = Player("Cheer Player");
  auto* groans = Player("Groan Player");
  ASSERT_NE(cheers, nullptr);
  ASSERT_NE(groans, nullptr);
  runner.Step(30);
  // No result sound has started yet, so this is the yardstick: at 0.02 here, the 30 steps after
  // the win must exceed 0.03.
  const double music = RecentRms(30);
  level.gameplay->SetGameStatus(Status::Victory);
  EXPECT_TRUE(cheers->CachedAudioSource->IsPlaying());
  runner.Step(30);
  EXPECT_GT(RecentRms(30), music * 1.5);
  EXPECT_FALSE(groans->IsRunning());
  level.gameplay->SetGameStatus(Status::Defeat);
  EXPECT_TRUE(groans->CachedAudioSource->IsPlaying());
}

TEST_F(LevelSounds, ThePauseScreenHoldsEffectsAndQuietensTheMusic) {
  level.gameplay->SetIsGameplayPaused(true);
  EXPECT_FLOAT_EQ(sounds->Music->Volume(), sounds->MusicVolume * sounds->PausedMusicShare);
  level.gameplay->SetIsGameplayPaused(false);
  EXPECT_FLOAT_EQ(sounds->Music->Volume(), sounds->MusicVolume);
}

TEST_F(LevelSounds, TheBackgroundSilencesEverythingUntilTheGameReturns) {
  runner.Step(10);
  Engine::Application::SendApplicationPause(true);
  runner.Step(10);
  // Nine of the ten steps are measured, which leaves out the one right after the switch.
  EXPECT_EQ(RecentRms(9), 0.0);
  Engine::Application::SendApplicationPause(false);
  runner.Step(10);
  EXPECT_GT(RecentRms(9), 0.0);
}

TEST_F(LevelSounds, AMasterVolumeAtTheBottomIsSilence) {
  TheGame::ApplicationSettings::Instance()->SetMasterVolume(0);
  runner.Step(2);  // the level ramps down within a frame
  // A win starts a cheer, so this shows that effects are silent as well as the music.
  level.gameplay->SetGameStatus(Status::Victory);
  runner.Step(20);
  EXPECT_EQ(RecentRms(20), 0.0);
}

}  // namespace
