#pragma once
/// Starts its audio source only when it is not already playing, so that a sound triggered
/// again and again neither restarts nor piles up.

#include "engine/audio/audio_source.h"
#include "engine/core/component.h"

namespace Corvane::Audio {

class PlayAudioIfNot : public Engine::Component {
 public:
  Engine::Ref<Engine::AudioSource> CachedAudioSource;

  void Play();
  void PlayDelayed(float delay);
  void PlayOneShot(Engine::AudioClip* clip, float volumeScale);

  void Reset() override;
  void Awake() override;
  void Serialize(Engine::FieldVisitor& v) override;

 private:
  [[nodiscard]] Engine::AudioSource* Idle() const;
};

}  // namespace Corvane::Audio
