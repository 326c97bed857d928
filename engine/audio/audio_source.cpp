/*
 * Plays a clip and overlapping one-shots as voices of the shared audio system, which does the
 * sounding. Every way of playing goes through `StartVoice`, which records the new voice with its
 * own volume scale. Later changes of volume, pitch or pause walk that list to reach sounds already
 * playing.
 */
#include "engine/audio/audio_source.h"

#include <algorithm>
#include <cmath>

#include "engine/core/field_visitor.h"

namespace Engine {

// Made when its level is built: room for the one-shots that overlap, so that playing them
// allocates nothing.
constexpr std::size_t kVoiceRoom = 8;

AudioSource::AudioSource() { voices_.reserve(kVoiceRoom); }

// Voices and the paused flag are left out, so that two sources never control the same voice.
AudioSource::AudioSource(const AudioSource& other)
    : Component(other),
      clip_(other.clip_),
      volume_(other.volume_),
      pitch_(other.pitch_),
      loop_(other.loop_),
      group_(other.group_) {
  voices_.reserve(kVoiceRoom);
}

// With the volume at 0.5, a one-shot started at scale 0.5 sounds at 0.25. A value that is not
// finite silences the source.
void AudioSource::SetVolume(float volume) {
  volume_ = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
  for (const auto& [voice, scale] : voices_)
    internal::AudioSystem::Get().SetVolume(voice, volume_ * scale);
}

void AudioSource::SetPitch(float pitch) {
  pitch_ = std::isfinite(pitch) ? std::clamp(pitch, 0.01f, 8.0f) : 1.0f;
  for (const auto& [voice, scale] : voices_) internal::AudioSystem::Get().SetPitch(voice, pitch_);
}

// Voices end on their own without telling the source, so finished ones are dropped before each new
// start to keep the list short.
void AudioSource::Prune() {
  auto& audio = internal::AudioSystem::Get();
  std::erase_if(voices_, [&](const auto& v) { return !audio.IsSounding(v.first); });
}

void AudioSource::StartVoice(AudioClip* clip, float volume, bool loop, float delay, bool main) {
  if (clip == nullptr || !IsActiveAndEnabled()) return;
  auto& audio = internal::AudioSystem::Get();
  Prune();
  // Only the clip's previous voice is stopped; one-shots play on.
  if (main) audio.Stop(main_);
  const float scale = std::isfinite(volume) ? std::max(volume, 0.0f) : 0.0f;
  // A delay of 0.5 seconds becomes 24000 frames; a negative or non-finite one becomes 0. The cap
  // of 1e9 below keeps the value within `uint32_t`.
  const double frames =
      std::isfinite(delay) ? std::max(0.0f, delay) * double{Audio::kSampleRate} : 0;
  const internal::VoiceId voice =
      audio.Start({.samples = clip->Samples(),
                   .group = group_,
                   .volume = volume_ * scale,
                   .pitch = pitch_,
                   .loop = loop,
                   .delayFrames = static_cast<uint32_t>(std::min(frames, 1e9))});
  // Serial 0 means that no voice was started, so there is nothing to record.
  if (voice.serial == 0) return;
  // A sound started while the source is paused is held as well, until `UnPause`.
  if (paused_) audio.SetPaused(voice, true);
  if (main) main_ = voice;
  voices_.emplace_back(voice, scale);
}

void AudioSource::Play() { StartVoice(clip_.Get(), 1.0f, loop_, 0, true); }

void AudioSource::PlayDelayed(float delay) { StartVoice(clip_.Get(), 1.0f, loop_, delay, true); }

void AudioSource::PlayOneShot(AudioClip* clip, float volumeScale) {
  StartVoice(clip, volumeScale, false, 0, false);
}

void AudioSource::Stop() {
  auto& audio = internal::AudioSystem::Get();
  for (const auto& [voice, scale] : voices_) audio.Stop(voice);
  voices_.clear();
  main_ = {};
}

void AudioSource::Pause() {
  paused_ = true;
  for (const auto& [voice, scale] : voices_) internal::AudioSystem::Get().SetPaused(voice, true);
}

void AudioSource::UnPause() {
  paused_ = false;
  for (const auto& [voice, scale] : voices_) internal::AudioSystem::Get().SetPaused(voice, false);
}

bool AudioSource::IsPlaying() const {
  if (paused_) return false;
  auto& audio = internal::AudioSystem::Get();
  // Asks about each voice because the list may still hold finished ones.
  return std::any_of(voices_.begin(), voices_.end(),
                     [&](const auto& v) { return audio.IsSounding(v.first); });
}

// `StartVoice` refuses an inactive source, so nothing new sounds after this until it is enabled
// again.
void AudioSource::OnDisable() { Stop(); }

// Only the settings are serialized, not what is playing or paused.
void AudioSource::Serialize(FieldVisitor& v) {
  Component::Serialize(v);
  Field(v, "clip", clip_);
  Field(v, "volume", volume_);
  Field(v, "pitch", pitch_);
  Field(v, "loop", loop_);
  Field(v, "outputGroup", group_);
}

}  // namespace Engine
