/*
 * Converts four linear volumes to decibels and writes each to a named mixer parameter. `Awake`
 * subscribes the setters to the settings' change events, and `Start` pushes the present values
 * through the same setters, so the mixer need not wait for a change. `OnDestroy` ends the
 * subscriptions.
 */
#include "TheGame/setup_audio_mixer.h"

#include <cmath>

#include "TheGame/application_settings.h"
#include "engine/core/field_visitor.h"

namespace TheGame {
namespace {
constexpr float kSilenceDb = -80.0f;
}

float SetupAudioMixer::ToDecibels(float volume) {
  // Written as a negation so that NaN, for which `volume > 0` is false, is caught here and never
  // reaches the logarithm.
  if (!(volume > 0)) return kSilenceDb;
  // Volume 1 gives 0 dB, 0.5 about -6 dB and 0.1 gives -20 dB.
  return 20.0f * std::log10(volume);
}

void SetupAudioMixer::Apply(const char* parameter, float volume) {
  if (Engine::AudioMixer* mixer = Mixer.Get()) (void)mixer->SetFloat(parameter, ToDecibels(volume));
}

void SetupAudioMixer::SetMasterVolume(float, float volume) { Apply("MasterVolume", volume); }
void SetupAudioMixer::SetMusicVolume(float, float volume) { Apply("MusicVolume", volume); }
void SetupAudioMixer::SetSfxVolume(float, float volume) { Apply("SFXVolume", volume); }
void SetupAudioMixer::SetVoiceVolume(float, float volume) { Apply("VoiceVolume", volume); }

void SetupAudioMixer::Awake() {
  auto* settings = ApplicationSettings::Instance();
  if (settings == nullptr) return;
  settings->OnMasterVolumeChange.AddListener(this, &SetupAudioMixer::SetMasterVolume);
  settings->OnMusicVolumeChange.AddListener(this, &SetupAudioMixer::SetMusicVolume);
  settings->OnSfxVolumeChange.AddListener(this, &SetupAudioMixer::SetSfxVolume);
  settings->OnVoiceVolumeChange.AddListener(this, &SetupAudioMixer::SetVoiceVolume);
}

void SetupAudioMixer::Start() {
  auto* settings = ApplicationSettings::Instance();
  if (settings == nullptr) return;
  // No old value exists yet, so the present one is passed twice; the setters ignore the first
  // argument.
  const float master = settings->MasterVolume();
  SetMasterVolume(master, master);
  const float music = settings->MusicVolume();
  SetMusicVolume(music, music);
  const float sfx = settings->SfxVolume();
  SetSfxVolume(sfx, sfx);
  const float voice = settings->VoiceVolume();
  SetVoiceVolume(voice, voice);
}

void SetupAudioMixer::OnDestroy() {
  auto* settings = ApplicationSettings::Instance();
  if (settings == nullptr) return;
  // Mirrors the pairs in `Awake`: a listener added there needs its removal here.
  settings->OnMasterVolumeChange.RemoveListener(this, &SetupAudioMixer::SetMasterVolume);
  settings->OnMusicVolumeChange.RemoveListener(this, &SetupAudioMixer::SetMusicVolume);
  settings->OnSfxVolumeChange.RemoveListener(this, &SetupAudioMixer::SetSfxVolume);
  settings->OnVoiceVolumeChange.RemoveListener(this, &SetupAudioMixer::SetVoiceVolume);
}

void SetupAudioMixer::Serialize(Engine::FieldVisitor& v) {
  Component::Serialize(v);
  Engine::Field(v, "Mixer", Mixer);
}

}  // namespace TheGame
