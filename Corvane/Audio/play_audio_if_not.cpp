/*
 * Play requests pass through `Idle`, which yields the cached source only when it is set and not
 * playing; otherwise the request is dropped, not queued.
 */
#include "Corvane/Audio/play_audio_if_not.h"

#include "engine/core/field_visitor.h"
#include "engine/core/scene_object.h"

namespace Corvane::Audio {

Engine::AudioSource* PlayAudioIfNot::Idle() const {
  Engine::AudioSource* source = CachedAudioSource.Get();
  return source != nullptr && !source->IsPlaying() ? source : nullptr;
}

void PlayAudioIfNot::Play() {
  if (auto* source = Idle()) source->Play();
}

void PlayAudioIfNot::PlayDelayed(float delay) {
  if (auto* source = Idle()) source->PlayDelayed(delay);
}

void PlayAudioIfNot::PlayOneShot(Engine::AudioClip* clip, float volumeScale) {
  if (auto* source = Idle()) source->PlayOneShot(clip, volumeScale);
}

// Replaces whatever source was cached, adding one to the scene object when it has none.
void PlayAudioIfNot::Reset() {
  auto* source = GetComponent<Engine::AudioSource>();
  if (source == nullptr) source = GetSceneObject()->AddComponent<Engine::AudioSource>();
  CachedAudioSource = source;
}

// Keeps a source assigned beforehand and, unlike `Reset`, adds none; with no source, the play
// methods do nothing.
void PlayAudioIfNot::Awake() {
  if (!CachedAudioSource) CachedAudioSource = GetComponent<Engine::AudioSource>();
}

void PlayAudioIfNot::Serialize(Engine::FieldVisitor& v) {
  Component::Serialize(v);
  Engine::Field(v, "CachedAudioSource", CachedAudioSource);
}

}  // namespace Corvane::Audio
