/*
 * Keeps the main thread's record of the voices and turns calls on them into commands for the
 * mixing core. Starting a voice claims a slot and holds its samples there until the core reports
 * that voice's serial as ended, which frees the slot again. Later calls name a voice by slot and
 * serial and send nothing once it has ended or been stopped. Each run reclaims slots and, without
 * a device, renders the elapsed time into memory, where a capture keeps it for reading or for a
 * WAV file.
 */
#include "engine/audio/internal/audio_system.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

#include "engine/core/log.h"
#include "engine/core/time.h"

namespace Engine {
namespace internal {

// Sample data and the WAV header use the public constants while the core mixes with its own, so
// the two must agree.
static_assert(Audio::kSampleRate == kAudioSampleRate && Audio::kChannels == kAudioChannels);

AudioSystem::AudioSystem() : core_(std::make_unique<AudioCore>()) {
  Runtime::Subscribe(FramePhase::Render, this);
}

AudioSystem::~AudioSystem() { device_.reset(); }

void AudioSystem::AttachDevice(std::unique_ptr<AudioDevice> device) { device_ = std::move(device); }

// The warning is logged once, and Start shares its flag, so a lasting overload does not flood the
// log.
void AudioSystem::Send(const AudioCommand& command) {
  if (core_->Commands().Push(command)) return;
  if (!warnedFull_) Log::Warning("Too many sound commands in one frame; some were dropped.");
  warnedFull_ = true;
}

// Samples are let go here, on the main thread, because freeing memory has no place in rendering.
// Comparing serials keeps the end of an earlier voice in the slot from releasing the present one.
void AudioSystem::Reclaim() {
  for (int slot = 0; slot < kAudioVoices; ++slot) {
    auto& held = held_[static_cast<std::size_t>(slot)];
    if (held && core_->EndedSerial(slot) == serials_[static_cast<std::size_t>(slot)]) held.reset();
  }
}

VoiceId AudioSystem::Start(VoiceStart start) {
  // The empty id has serial 0, which IsSounding refuses, so it can be passed to the other calls
  // without effect.
  if (!start.samples) return {};
  int free = -1;
  // The first pass takes a slot already known to be free; the second looks again after collecting
  // voices that ended since the last reclaim.
  for (int pass = 0; pass < 2 && free < 0; ++pass) {
    if (pass == 1) Reclaim();
    for (int slot = 0; slot < kAudioVoices; ++slot) {
      if (!held_[static_cast<std::size_t>(slot)]) {
        free = slot;
        break;
      }
    }
  }
  if (free < 0) {
    if (!warnedFull_) Log::Warning("Too many sounds at once; a sound was dropped.");
    warnedFull_ = true;
    return {};
  }
  const auto slot = static_cast<std::size_t>(free);
  uint32_t serial = nextSerial_++;
  // Serial 0 means no voice and is also what the core reports for an unused slot, so the counter
  // skips it when it wraps.
  if (nextSerial_ == 0) nextSerial_ = 1;
  serials_[slot] = serial;
  stopped_[slot] = false;
  AudioCommand command{.kind = AudioCommand::Kind::Start,
                       .bus = static_cast<AudioBus>(start.group),
                       .flag = start.loop,
                       .slot = static_cast<uint16_t>(free),
                       .serial = serial,
                       .samples = start.samples->data(),
                       .frames = static_cast<uint32_t>(start.samples->size() / kAudioChannels),
                       .delay = start.delayFrames,
                       .volume = start.volume,
                       .pitch = start.pitch};
  // The command carries a bare pointer into this vector. Moving the shared pointer leaves the data
  // where it is, and holding it keeps the data alive while the core reads.
  held_[slot] = std::move(start.samples);
  Send(command);
  return {static_cast<uint16_t>(free), serial};
}

// Turns false as soon as Stop is called, even if the core has yet to take the command. The core's
// serial is asked too, since a voice may have run out after the last reclaim.
bool AudioSystem::IsSounding(VoiceId voice) const {
  if (voice.serial == 0 || voice.slot >= kAudioVoices) return false;
  const auto slot = static_cast<std::size_t>(voice.slot);
  return held_[slot] && serials_[slot] == voice.serial && !stopped_[slot] &&
         core_->EndedSerial(voice.slot) != voice.serial;
}

void AudioSystem::Stop(VoiceId voice) {
  if (!IsSounding(voice)) return;
  stopped_[voice.slot] = true;
  Send({.kind = AudioCommand::Kind::Stop, .slot = voice.slot, .serial = voice.serial});
}

// The voice can still end between this check and the core taking the command; the core compares
// the serial again and then ignores it.
void AudioSystem::SetVolume(VoiceId voice, float volume) {
  if (IsSounding(voice))
    Send({.kind = AudioCommand::Kind::Volume,
          .slot = voice.slot,
          .serial = voice.serial,
          .volume = volume});
}

void AudioSystem::SetPitch(VoiceId voice, float pitch) {
  if (IsSounding(voice))
    Send({.kind = AudioCommand::Kind::Pitch,
          .slot = voice.slot,
          .serial = voice.serial,
          .pitch = pitch});
}

void AudioSystem::SetPaused(VoiceId voice, bool paused) {
  if (IsSounding(voice))
    Send({.kind = AudioCommand::Kind::Pause,
          .flag = paused,
          .slot = voice.slot,
          .serial = voice.serial});
}

// The cast needs AudioGroup to number its groups as AudioBus does. The gain is linear, not in
// decibels.
void AudioSystem::SetGroupGain(AudioGroup group, float gain) {
  Send(
      {.kind = AudioCommand::Kind::GroupGain, .bus = static_cast<AudioBus>(group), .volume = gain});
}

void AudioSystem::SetGroupPaused(AudioGroup group, bool paused) {
  Send({.kind = AudioCommand::Kind::GroupPause,
        .bus = static_cast<AudioBus>(group),
        .flag = paused});
}

void AudioSystem::Run(FramePhase /*phase*/) {
  Reclaim();
  if (device_) return;
  // The fraction is carried over so that sound keeps pace with time: a delta of 1/144 s is 333.33
  // frames, of which 333 are rendered now.
  pendingFrames_ += static_cast<double>(Time::UnscaledDelta()) * kAudioSampleRate;
  const auto frames = static_cast<int>(std::floor(pendingFrames_));
  if (frames <= 0) return;
  pendingFrames_ -= frames;
  const std::size_t samples = static_cast<std::size_t>(frames) * kAudioChannels;
  if (capturing_) {
    const std::size_t start = captured_.size();
    captured_.resize(start + samples);
    core_->Render(captured_.data() + start, frames);
  } else {
    // Without a capture the sound is rendered all the same, so voices advance and end as they
    // would otherwise.
    scratch_.resize(samples);
    core_->Render(scratch_.data(), frames);
  }
  // Frees the slots of voices that ended in the render just made.
  Reclaim();
}

}  // namespace internal

void Audio::StartCapture() { internal::AudioSystem::Get().StartCapture(); }

const std::vector<float>& Audio::Captured() { return internal::AudioSystem::Get().Captured(); }

// The lambda captures nothing and gets the core as a bare pointer, so the core must outlive
// whoever renders with it.
AudioRender MixerRender() {
  return {&internal::AudioSystem::Get().Core(), [](void* core, float* out, int frames) {
            static_cast<internal::AudioCore*>(core)->Render(out, frames);
          }};
}

void AttachAudioDevice(std::unique_ptr<AudioDevice> device) {
  internal::AudioSystem::Get().AttachDevice(std::move(device));
}

bool Audio::HasDevice() { return internal::AudioSystem::Get().HasDevice(); }

void Audio::SetGroupPaused(AudioGroup group, bool paused) {
  internal::AudioSystem::Get().SetGroupPaused(group, paused);
}

bool Audio::WriteCapturedWav(const std::filesystem::path& path) {
  const std::vector<float>& samples = Captured();
  std::vector<char> bytes(44 + samples.size() * 2);
  // Writing byte by byte gives the little-endian order of WAV on any machine.
  const auto put16 = [&](std::size_t at, uint32_t v) {
    bytes[at] = static_cast<char>(v & 0xff);
    bytes[at + 1] = static_cast<char>((v >> 8) & 0xff);
  };
  const auto put32 = [&](std::size_t at, uint32_t v) {
    put16(at, v & 0xffff);
    put16(at + 2, v >> 16);
  };
  const auto dataSize = static_cast<uint32_t>(samples.size() * 2);
  std::copy_n("RIFF", 4, bytes.begin());
  // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36, plus the samples.
  put32(4, 36 + dataSize);
  std::copy_n("WAVEfmt ", 8, bytes.begin() + 8);
  put32(16, 16);
  put16(20, 1);  // integer PCM
  put16(22, kChannels);
  put32(24, kSampleRate);
  put32(28, kSampleRate * kChannels * 2);
  put16(32, kChannels * 2);
  put16(34, 16);
  std::copy_n("data", 4, bytes.begin() + 36);
  put32(40, dataSize);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    // Clamped first, since a value beyond full scale would wrap in 16 bits; 1.0 becomes 32767 and
    // -1.0 becomes -32767.
    const float x = std::fmax(-1.0f, std::fmin(1.0f, samples[i]));
    put16(44 + i * 2, static_cast<uint16_t>(static_cast<int16_t>(std::lrint(x * 32767.0f))));
  }
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (file) file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!file) {
    Log::Error("Cannot write the sound file \"" + path.string() + "\".");
    return false;
  }
  return true;
}

}  // namespace Engine
