/*
 * Brings PCM sound to the mixer's rate and channel count once, when the clip is made, so that
 * playing it needs no conversion. The constructor checks the format, converts, and stores the
 * result as an immutable shared buffer from which the frame count and length are worked out.
 */
#include "engine/audio/audio_clip.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/assets/asset_database.h"
#include "engine/audio/internal/audio_core.h"
#include "engine/core/log.h"

namespace Engine {
namespace {

/// Converts through SDL's audio stream, which resamples and remixes channels.
std::vector<float> ToOutputFormat(std::span<const float> samples, int channels, int sampleRate) {
  using internal::kAudioChannels;
  using internal::kAudioSampleRate;
  std::vector<float> out;
  // Sound already in the output format is copied as it is, with no resampling.
  if (channels == kAudioChannels && sampleRate == kAudioSampleRate) {
    out.assign(samples.begin(), samples.end());
    return out;
  }
  SDL_AudioStream* stream =
      SDL_NewAudioStream(AUDIO_F32SYS, static_cast<Uint8>(channels), sampleRate, AUDIO_F32SYS,
                         kAudioChannels, kAudioSampleRate);
  if (stream == nullptr) {
    Log::Error(std::string("An audio clip could not be converted: ") + SDL_GetError());
    return out;
  }
  // The resampler holds back a few milliseconds: a tenth of a second of silence pushes the
  // clip's tail through, and the result is cut to the clip's own length.
  const std::vector<float> tail(static_cast<std::size_t>(channels * (sampleRate / 10)), 0.0f);
  // Each step needs the one before it to succeed; if one fails, `out` stays empty and the clip is
  // silent.
  if (SDL_AudioStreamPut(stream, samples.data(), static_cast<int>(samples.size_bytes())) == 0 &&
      SDL_AudioStreamPut(stream, tail.data(), static_cast<int>(tail.size() * sizeof(float))) == 0 &&
      SDL_AudioStreamFlush(stream) == 0) {
    out.resize(static_cast<std::size_t>(SDL_AudioStreamAvailable(stream)) / sizeof(float));
    const int got =
        SDL_AudioStreamGet(stream, out.data(), static_cast<int>(out.size() * sizeof(float)));
    out.resize(got > 0 ? static_cast<std::size_t>(got) / sizeof(float) : 0);
  }
  SDL_FreeAudioStream(stream);
  // For example, 22050 mono samples at 22050 Hz give 22050 * 48000 / 22050 = 48000 frames, so at
  // most 96000 floats are kept and the silent tail is cut off.
  const auto frames = static_cast<std::size_t>(
      std::llround(static_cast<double>(samples.size() / static_cast<std::size_t>(channels)) *
                   kAudioSampleRate / sampleRate));
  out.resize(std::min(out.size() / kAudioChannels, frames) * kAudioChannels);
  return out;
}

}  // namespace

AudioClip::AudioClip(std::span<const float> samples, int channels, int sampleRate) {
  std::vector<float> converted;
  // The channel test must precede the remainder, which would divide by zero for 0 channels.
  if ((channels == 1 || channels == 2) && sampleRate >= 1000 && sampleRate <= 384000 &&
      samples.size() % static_cast<std::size_t>(channels) == 0) {
    converted = ToOutputFormat(samples, channels, sampleRate);
  } else {
    Log::Error(
        "An audio clip needs 1 or 2 channels, whole frames and a rate of 1000 to "
        "384000 Hz; it stays silent.");
  }
  // Set even after a bad format, to an empty buffer, so `Frames` can dereference it without a
  // check.
  samples_ = std::make_shared<const std::vector<float>>(std::move(converted));
}

AudioClip* AudioClip::Create(std::string name, std::span<const float> samples, int channels,
                             int sampleRate) {
  return AssetDatabase::Create<AudioClip>(std::move(name), samples, channels, sampleRate);
}

uint32_t AudioClip::Frames() const {
  return static_cast<uint32_t>(samples_->size() / internal::kAudioChannels);
}

// 24000 frames last 0.5 seconds.
float AudioClip::Length() const {
  return static_cast<float>(Frames()) / static_cast<float>(internal::kAudioSampleRate);
}

}  // namespace Engine
