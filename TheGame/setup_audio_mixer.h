#pragma once
/// Carries the four volume settings into the audio mixer's exposed levels, in decibels.

#include "engine/audio/audio_mixer.h"
#include "engine/core/component.h"

namespace TheGame {

class SetupAudioMixer : public Engine::Component {
 public:
  Engine::Ref<Engine::AudioMixer> Mixer;

  /// 20 x log10(volume) in single precision; a volume of 0 or less (or not a number), which
  /// has no finite level, is the mixer's silence, -80 dB.
  [[nodiscard]] static float ToDecibels(float volume);

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  void Serialize(Engine::FieldVisitor& v) override;

 private:
  void SetMasterVolume(float oldVolume, float newVolume);
  void SetMusicVolume(float oldVolume, float newVolume);
  void SetSfxVolume(float oldVolume, float newVolume);
  void SetVoiceVolume(float oldVolume, float newVolume);
  void Apply(const char* parameter, float volume);
};

}  // namespace TheGame
