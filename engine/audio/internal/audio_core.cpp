/*
 * Mixes sounding voices into one stereo stream, steered by commands that arrive through a
 * lock-free ring. Each render first drains the ring, so a command takes effect between renders and
 * never inside a block. It then works in blocks: voices add into the buffer of their group, the
 * groups are scaled into the master buffer, and the master gain and a soft limiter give the
 * output. When a voice ends, its serial is published through an atomic, which tells the starting
 * side that its samples are no longer read.
 */
#include "engine/audio/internal/audio_core.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Engine::internal {

bool AudioCommandQueue::Push(const AudioCommand& command) {
  const uint32_t head = head_.load(std::memory_order_relaxed);
  const uint32_t next = (head + 1) % kCapacity;
  // Equal indices mean an empty ring, so one slot stays unused and at most 4095 commands can wait.
  if (next == tail_.load(std::memory_order_acquire)) return false;
  ring_[head] = command;
  // Published only after the copy: the consumer's acquire load of head_ then sees a complete
  // command.
  head_.store(next, std::memory_order_release);
  return true;
}

bool AudioCommandQueue::Pop(AudioCommand& command) {
  const uint32_t tail = tail_.load(std::memory_order_relaxed);
  if (tail == head_.load(std::memory_order_acquire)) return false;
  command = ring_[tail];
  // Moved on only after the copy, or the producer could overwrite the command being read.
  tail_.store((tail + 1) % kCapacity, std::memory_order_release);
  return true;
}

float DecibelsToGain(float decibels) {
  // A hair above the floor still counts, so that 20 x log10 of the lowest volume is silence.
  if (!(decibels > kAudioSilenceDb + 0.001f)) return 0.0f;  // NaN is silence too
  // The cap of 20 dB limits the gain to 10; -20 dB gives 10^-1 = 0.1.
  return std::pow(10.0f, std::fmin(decibels, 20.0f) / 20.0f);
}

AudioCore::AudioCore() {
  for (auto& ended : ended_) ended.store(0, std::memory_order_relaxed);
}

// Publishing the serial gives up the samples, so a caller must not read them afterwards.
void AudioCore::End(Voice& voice, int slot) {
  voice.active = false;
  ended_[static_cast<std::size_t>(slot)].store(voice.serial, std::memory_order_release);
}

void AudioCore::Apply(const AudioCommand& c) {
  if (c.kind == AudioCommand::Kind::GroupGain) {
    Gain& gain = gains_[static_cast<std::size_t>(c.bus)];
    gain.target = c.volume;
    // Nothing sounding through the group cannot click: the level applies at once.
    const bool sounding = std::any_of(voices_.begin(), voices_.end(), [&](const Voice& v) {
      return v.active && (c.bus == AudioBus::Master || v.bus == c.bus);
    });
    // The ramp starts from the current level, even in the middle of an earlier ramp: from 1 to 0,
    // each of the 480 frames takes off 1/480.
    gain.remaining = sounding ? kAudioRampFrames : 0;
    gain.step = (gain.target - gain.current) / static_cast<float>(kAudioRampFrames);
    if (!sounding) gain.current = gain.target;
    return;
  }
  if (c.kind == AudioCommand::Kind::GroupPause) {
    busPaused_[static_cast<std::size_t>(c.bus)] = c.flag;
    return;
  }
  if (c.slot >= kAudioVoices) return;
  Voice& voice = voices_[c.slot];
  if (c.kind == AudioCommand::Kind::Start) {
    voice = Voice{.active = c.frames > 0,
                  .loop = c.flag,
                  .bus = c.bus,
                  .serial = c.serial,
                  .samples = c.samples,
                  .frames = c.frames,
                  .delay = c.delay,
                  .volume = c.volume,
                  .pitch = c.pitch};
    // A start without frames still reports its serial, otherwise its slot would stay taken.
    if (!voice.active) End(voice, c.slot);
    return;
  }
  // Slots are reused, so a late command for an earlier voice must not touch the present one.
  if (!voice.active || voice.serial != c.serial) return;
  switch (c.kind) {
    case AudioCommand::Kind::Stop:
      End(voice, c.slot);
      break;
    case AudioCommand::Kind::Volume:
      voice.volume = c.volume;
      break;
    case AudioCommand::Kind::Pitch:
      voice.pitch = c.pitch;
      break;
    case AudioCommand::Kind::Pause:
      voice.paused = c.flag;
      break;
    default:
      break;
  }
}

void AudioCore::MixVoice(Voice& voice, int slot, float* bus, int frames) {
  int i = 0;
  if (voice.delay > 0) {
    const auto wait = static_cast<uint32_t>(frames);
    // A delay of 1500 uses up a block of 1024 and leaves 476; the next block then starts to sound
    // at its frame 476.
    if (voice.delay >= wait) {
      voice.delay -= wait;
      return;
    }
    i = static_cast<int>(voice.delay);
    voice.delay = 0;
  }
  const float* s = voice.samples;
  const uint32_t n = voice.frames;
  // A zero, negative or NaN pitch holds the voice on its frame.
  const double step = voice.pitch > 0 ? voice.pitch : 0.0;
  const float volume = voice.volume;
  double position = voice.position;
  for (; i < frames; ++i) {
    if (position >= n) {
      if (!voice.loop || step <= 0) {
        End(voice, slot);
        return;
      }
      // The overshoot is kept so that the loop stays in time: with 100 frames, position 100.5 goes
      // on at 0.5.
      position = std::fmod(position, static_cast<double>(n));
    }
    const auto index = static_cast<uint32_t>(position);
    const auto fraction = static_cast<float>(position - index);
    // The last frame blends into the first in a loop, and into itself otherwise.
    const uint32_t next = index + 1 < n ? index + 1 : (voice.loop ? 0 : index);
    const float* a = s + static_cast<std::size_t>(index) * 2;
    const float* b = s + static_cast<std::size_t>(next) * 2;
    bus[i * 2] += (a[0] + (b[0] - a[0]) * fraction) * volume;
    bus[i * 2 + 1] += (a[1] + (b[1] - a[1]) * fraction) * volume;
    position += step;
  }
  // Ending here, not at the next block, reports a voice that ran out on the block's last frame
  // without delay.
  if (position >= n && !voice.loop) {
    End(voice, slot);
    return;
  }
  voice.position = position;
}

// The group buffers hold kBlock frames, so `frames` must not exceed that.
void AudioCore::RenderBlock(float* out, int frames) {
  const std::size_t samples = static_cast<std::size_t>(frames) * kAudioChannels;
  for (auto& bus : buses_) std::memset(bus.data(), 0, samples * sizeof(float));
  for (int slot = 0; slot < kAudioVoices; ++slot) {
    Voice& voice = voices_[static_cast<std::size_t>(slot)];
    // A skipped voice keeps both its position and its remaining delay.
    if (!voice.active || voice.paused || busPaused_[static_cast<std::size_t>(voice.bus)]) continue;
    MixVoice(voice, slot, buses_[static_cast<std::size_t>(voice.bus)].data(), frames);
  }
  float* master = buses_[0].data();
  for (int b = 1; b < kAudioBuses; ++b) {
    Gain& gain = gains_[static_cast<std::size_t>(b)];
    const float* bus = buses_[static_cast<std::size_t>(b)].data();
    for (int i = 0; i < frames; ++i) {
      // The last step takes the target itself, so rounding in the additions leaves no error
      // behind.
      if (gain.remaining > 0 && --gain.remaining == 0)
        gain.current = gain.target;
      else if (gain.remaining > 0)
        gain.current += gain.step;
      master[i * 2] += bus[i * 2] * gain.current;
      master[i * 2 + 1] += bus[i * 2 + 1] * gain.current;
    }
  }
  Gain& gain = gains_[0];
  for (int i = 0; i < frames; ++i) {
    if (gain.remaining > 0 && --gain.remaining == 0)
      gain.current = gain.target;
    else if (gain.remaining > 0)
      gain.current += gain.step;
    for (int c = 0; c < kAudioChannels; ++c) {
      float x = master[i * 2 + c] * gain.current;
      // A soft knee above 0.75 bends a loud moment toward full scale instead of clipping it.
      const float magnitude = std::fabs(x);
      if (magnitude > 0.75f) {
        // The curve leaves 0.75 with slope 1, so the join is smooth: a magnitude of 1.0 gives over
        // = 1 and comes out as 0.875.
        const float over = (magnitude - 0.75f) * 4.0f;
        x = std::copysign(std::fmin(0.75f + 0.25f * over / (1.0f + over), 0.9999f), x);
      }
      out[i * 2 + c] = x;
    }
  }
}

void AudioCore::Render(float* out, int frames) {
  AudioCommand command;
  while (commands_.Pop(command)) Apply(command);
  while (frames > 0) {
    // A request for 2500 frames is mixed as 1024, 1024 and 452.
    const int block = frames < kBlock ? frames : kBlock;
    RenderBlock(out, block);
    out += static_cast<std::ptrdiff_t>(block) * kAudioChannels;
    frames -= block;
  }
}

}  // namespace Engine::internal
