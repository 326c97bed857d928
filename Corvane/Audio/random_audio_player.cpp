#include "Corvane/Audio/random_audio_player.h"

#include <algorithm>

#include "engine/core/field_visitor.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"

namespace Corvane::Audio {

// Room for a few draws and their queue, made when the level is built; a set filled later
// than that (built in code) still draws into it without allocating.
constexpr std::size_t kDrawRoom = 4;

RandomAudioPlayer::RandomAudioPlayer() {
  _selected.reserve(kDrawRoom);
  _clipsToPlay.reserve(2 * kDrawRoom);
}

RandomAudioPlayer::RandomAudioPlayer(const RandomAudioPlayer& other)
    : Component(other),
      Clips(other.Clips),
      RandomizePitch(other.RandomizePitch),
      PitchRange(other.PitchRange),
      CachedAudioSource(other.CachedAudioSource) {
  // Copied when its level is built: the room of a draw and of its queue is made then.
  _selected.reserve(std::max(kDrawRoom, Clips.Values.size()));
  _clipsToPlay.reserve(2 * std::max(kDrawRoom, Clips.Values.size()));
}

void RandomAudioPlayer::Stop() {
  if (auto* source = CachedAudioSource.Get()) source->Stop();
  _clipsToPlay.clear();
  if (_playingRoutine) {
    StopCoroutine(_playingRoutine);
    _playingRoutine = {};
  }
}

void RandomAudioPlayer::Play() {
  Stop();
  PlayAdditive();
}

void RandomAudioPlayer::PlayAdditive() {
  Clips.SelectRandomValues(_selected);
  _clipsToPlay.insert(_clipsToPlay.end(), _selected.begin(), _selected.end());
  if (!_playingRoutine) {
    // The routine's first step runs within this call; one that ends there (nothing to play)
    // leaves no handle behind.
    _routineEnded = false;
    const Engine::Coroutine started = StartCoroutine(Playing());
    if (!_routineEnded) _playingRoutine = started;
  }
}

Engine::Routine RandomAudioPlayer::Playing() {
  while (!_clipsToPlay.empty()) {
    Engine::AudioClip* clip = _clipsToPlay.front().Get();
    _clipsToPlay.erase(_clipsToPlay.begin());
    Engine::AudioSource* source = CachedAudioSource.Get();
    // An always-entry without a clip, or a clip gone since, has nothing to play or wait for.
    if (clip == nullptr || source == nullptr) continue;
    float wait = clip->Length();
    if (RandomizePitch) {
      const float pitch = 1.0f + Engine::Random::Range(-PitchRange, PitchRange);
      source->SetPitch(pitch);
      wait /= pitch;
    }
    source->PlayOneShot(clip, 1.0f);
    co_await Engine::WaitForSeconds(wait);
  }
  _playingRoutine = {};
  _routineEnded = true;
}

void RandomAudioPlayer::Reset() {
  auto* source = GetComponent<Engine::AudioSource>();
  if (source == nullptr) source = GetSceneObject()->AddComponent<Engine::AudioSource>();
  CachedAudioSource = source;
}

void RandomAudioPlayer::Awake() {
  if (!CachedAudioSource) CachedAudioSource = GetComponent<Engine::AudioSource>();
}

void RandomAudioPlayer::OnValidate() { PitchRange = std::clamp(PitchRange, 0.0f, 0.999f); }

void RandomAudioPlayer::Serialize(Engine::FieldVisitor& v) {
  Component::Serialize(v);
  Engine::Field(v, "Clips", Clips);
  Engine::Field(v, "RandomizePitch", RandomizePitch);
  Engine::Field(v, "PitchRange", PitchRange);
  Engine::Field(v, "CachedAudioSource", CachedAudioSource);
}

}  // namespace Corvane::Audio
