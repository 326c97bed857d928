#pragma once
/// The level's sound: the location's music under the effects, the crowd, the lift, the two
/// skill bars and the interface, with the mixer following the volume settings.

#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/object.h"

namespace Corvane::Audio {
class RandomAudioPlayer;
}
namespace TheGame {
class AnimationEventsReceiver;
class GameplayManager;
class Roller;
class Tapper;
}  // namespace TheGame

namespace Content {

struct LevelSceneObjects;

/// The sounds that follow the game frame by frame: footsteps while walking, the timing bar's
/// ticks as its marker passes a quarter mark, taps rising in pitch as the bar fills; and the
/// sound's answer to the game's state: effects hold and the music quietens under the pause
/// screen, and both stop while the application is in the background.
class LevelSounds : public Engine::Component {
 public:
  Engine::Ref<TheGame::GameplayManager> Gameplay;
  Engine::Ref<TheGame::Roller> TimingBar;
  Engine::Ref<TheGame::Tapper> TappingBar;
  Engine::Ref<Engine::AudioSource> Music;
  Engine::Ref<Engine::AudioSource> Effects;
  Engine::Ref<Corvane::Audio::RandomAudioPlayer> Footsteps;
  float MusicVolume = 0.7f;
  /// The music's share of `MusicVolume` under the pause screen.
  float PausedMusicShare = 0.35f;
  float StepSeconds = 0.36f;

  void Start() override;
  void Update() override;
  void OnApplicationPause(bool paused) override;
  void OnDestroy() override;
  /// Follows the gameplay's pause (the pause screen).
  void SetGameplayPaused(bool paused);
  void Serialize(Engine::FieldVisitor& v) override;

 private:
  void ApplyPause();

  float _stepClock = 0;
  float _lastMarker = -1;
  float _lastTarget = -1;
  bool _gameplayPaused = false;
  bool _inBackground = false;
};

/// Builds the level's sound objects and wires them to the level's objects.
void BuildLevelAudio(const LevelSceneObjects& level, TheGame::AnimationEventsReceiver& receiver);

}  // namespace Content
