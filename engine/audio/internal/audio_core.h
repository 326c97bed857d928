#pragma once
/// The mixing core: voices, the group graph and the command queue between the main thread
/// (the only producer) and whoever renders (the device's thread, or the main thread when the
/// output is memory). Rendering never allocates, locks or logs.

#include <array>
#include <atomic>
#include <cstdint>

namespace Engine::internal {

inline constexpr int kAudioSampleRate = 48000;
inline constexpr int kAudioChannels = 2;
inline constexpr int kAudioVoices = 128;
/// Levels at or below this many decibels are silence, so the bottom of a volume slider is off.
inline constexpr float kAudioSilenceDb = -80.0f;
/// Gain changes ramp over this many frames (10 ms): a level change never clicks.
inline constexpr int kAudioRampFrames = kAudioSampleRate / 100;

/// Indices of the mixer's groups: Master takes the sum of the other three.
enum class AudioBus : uint8_t { Master = 0, Music = 1, SFX = 2, Voice = 3 };
inline constexpr int kAudioBuses = 4;

struct AudioCommand {
  enum class Kind : uint8_t { Start, Stop, Volume, Pitch, Pause, GroupGain, GroupPause };
  Kind kind = Kind::Start;
  AudioBus bus = AudioBus::Master;
  bool flag = false;  // Start: loop; Pause/GroupPause: paused
  uint16_t slot = 0;
  uint32_t serial = 0;
  const float* samples = nullptr;  // interleaved stereo at the core's rate
  uint32_t frames = 0;
  uint32_t delay = 0;  // frames of silence before a started voice sounds
  float volume = 1;    // Start, Volume; GroupGain: the linear gain
  float pitch = 1;
};

/// A fixed ring of commands with one producer and one consumer.
class AudioCommandQueue {
 public:
  static constexpr uint32_t kCapacity = 4096;
  /// Producer side; false when the ring is full (the command is dropped).
  bool Push(const AudioCommand& command);
  /// Consumer side; false when the ring is empty.
  bool Pop(AudioCommand& command);

 private:
  std::array<AudioCommand, kCapacity> ring_{};
  alignas(64) std::atomic<uint32_t> head_{0};  // next slot to write
  alignas(64) std::atomic<uint32_t> tail_{0};  // next slot to read
};

class AudioCore {
 public:
  AudioCore();

  AudioCommandQueue& Commands() { return commands_; }
  /// Renders `frames` interleaved stereo frames into `out`, after taking the queued commands.
  void Render(float* out, int frames);
  /// The serial of the last voice that ended in `slot` (ran out, or was stopped).
  [[nodiscard]] uint32_t EndedSerial(int slot) const {
    return ended_[static_cast<std::size_t>(slot)].load(std::memory_order_acquire);
  }

 private:
  struct Voice {
    bool active = false;
    bool loop = false;
    bool paused = false;
    AudioBus bus = AudioBus::Master;
    uint32_t serial = 0;
    const float* samples = nullptr;
    uint32_t frames = 0;
    uint32_t delay = 0;
    double position = 0;
    float volume = 1;
    float pitch = 1;
  };
  struct Gain {
    float current = 1;
    float target = 1;
    float step = 0;
    int remaining = 0;
  };
  static constexpr int kBlock = 1024;

  void Apply(const AudioCommand& command);
  void End(Voice& voice, int slot);
  void RenderBlock(float* out, int frames);
  void MixVoice(Voice& voice, int slot, float* bus, int frames);

  AudioCommandQueue commands_;
  std::array<Voice, kAudioVoices> voices_{};
  std::array<std::atomic<uint32_t>, kAudioVoices> ended_{};
  std::array<Gain, kAudioBuses> gains_{};
  std::array<bool, kAudioBuses> busPaused_{};
  std::array<std::array<float, kBlock * kAudioChannels>, kAudioBuses> buses_{};
};

/// The linear gain of a level in decibels; at or below the silence level, 0.
[[nodiscard]] float DecibelsToGain(float decibels);

}  // namespace Engine::internal
