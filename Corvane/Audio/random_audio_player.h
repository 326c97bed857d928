#pragma once
/// Plays clips drawn from a weighted set one after another, at a randomly varied pitch if
/// asked. A new request replaces what plays (`Play`) or queues behind it (`PlayAdditive`).

#include <vector>

#include "Corvane/randomised_set.h"
#include "engine/audio/audio_source.h"
#include "engine/core/component.h"

namespace Corvane::Audio {

class RandomAudioPlayer : public Engine::Component {
 public:
  RandomisedSet<Engine::Ref<Engine::AudioClip>> Clips;
  bool RandomizePitch = false;
  /// Largest deviation of the pitch from 1 (0 to 0.999, so a pitch stays above 0).
  float PitchRange = 0.1f;
  Engine::Ref<Engine::AudioSource> CachedAudioSource;

  RandomAudioPlayer();
  /// Copies the settings; the copy's queue starts empty.
  RandomAudioPlayer(const RandomAudioPlayer& other);

  /// Stops everything, then plays a new selection.
  void Play();
  /// Queues a new selection behind whatever is playing or queued.
  void PlayAdditive();
  /// Stops the source and forgets the queue.
  void Stop();
  /// Clips waiting behind the one that plays.
  [[nodiscard]] std::size_t Queued() const { return _clipsToPlay.size(); }
  [[nodiscard]] bool IsRunning() const { return static_cast<bool>(_playingRoutine); }

  void Reset() override;
  void Awake() override;
  void OnValidate() override;
  void Serialize(Engine::FieldVisitor& v) override;

 private:
  Engine::Routine Playing();

  // A short queue, kept in a vector so that playing on reuses its room.
  std::vector<Engine::Ref<Engine::AudioClip>> _clipsToPlay;
  std::vector<Engine::Ref<Engine::AudioClip>> _selected;  // one draw, before it joins the queue
  Engine::Coroutine _playingRoutine;
  bool _routineEnded = true;
};

}  // namespace Corvane::Audio
