#pragma once
/// Audio sources: play their clip, or overlapping one-shots, through a group of the mixer.
///
///   auto* source = object->AddComponent<Engine::AudioSource>();
///   source->SetClip(music);
///   source->SetLoop(true);
///   source->SetOutputGroup(Engine::AudioGroup::Music);
///   source->Play();

#include <vector>

#include "engine/audio/audio.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/internal/audio_system.h"
#include "engine/core/component.h"

namespace Engine {

class AudioSource : public Component {
 public:
  AudioSource();
  /// Copies the settings; a copy is silent until played.
  AudioSource(const AudioSource& other);

  [[nodiscard]] AudioClip* Clip() const { return clip_.Get(); }
  void SetClip(AudioClip* clip) { clip_ = clip; }
  /// 0..1, times every one-shot's own scale.
  [[nodiscard]] float Volume() const { return volume_; }
  void SetVolume(float volume);
  /// Playback speed: 2 plays an octave up in half the time. Held above 0.
  [[nodiscard]] float Pitch() const { return pitch_; }
  void SetPitch(float pitch);
  /// Whether `Play` repeats the clip until stopped (one-shots never loop).
  [[nodiscard]] bool Loop() const { return loop_; }
  void SetLoop(bool loop) { loop_ = loop; }
  [[nodiscard]] AudioGroup OutputGroup() const { return group_; }
  void SetOutputGroup(AudioGroup group) { group_ = group; }

  /// Plays the clip from its start, replacing what the clip was playing (one-shots go on).
  void Play();
  /// Plays the clip after `delay` seconds of sound.
  void PlayDelayed(float delay);
  /// Plays `clip` once at `volumeScale` times the volume; several overlap.
  void PlayOneShot(AudioClip* clip, float volumeScale = 1.0f);
  /// Silences the clip and every one-shot at once.
  void Stop();
  /// Holds the sound where it is; `UnPause` goes on from there.
  void Pause();
  void UnPause();
  /// Whether the clip or a one-shot is sounding or waiting to (a paused source is not).
  [[nodiscard]] bool IsPlaying() const;

  void OnDisable() override;
  void Serialize(FieldVisitor& v) override;

 private:
  void StartVoice(AudioClip* clip, float volume, bool loop, float delay, bool main);
  void Prune();

  Ref<AudioClip> clip_;
  float volume_ = 1;
  float pitch_ = 1;
  bool loop_ = false;
  AudioGroup group_ = AudioGroup::Master;
  bool paused_ = false;
  internal::VoiceId main_;
  std::vector<std::pair<internal::VoiceId, float>> voices_;  // with each one's volume scale
};

}  // namespace Engine
