#pragma once
/// The main thread's side of the mixing core: voice slots, the device, the memory output.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/audio/audio_device.h"
#include "engine/audio/internal/audio_core.h"
#include "engine/core/runtime.h"

namespace Engine::internal {

/// A playing voice: its slot and the serial that slot had when the voice started.
struct VoiceId {
  uint16_t slot = 0;
  uint32_t serial = 0;
};

struct VoiceStart {
  std::shared_ptr<const std::vector<float>> samples;
  AudioGroup group = AudioGroup::Master;
  float volume = 1;
  float pitch = 1;
  bool loop = false;
  uint32_t delayFrames = 0;
};

class AudioSystem final : public Subsystem {
 public:
  AudioSystem();
  ~AudioSystem() override;

  [[nodiscard]] static AudioSystem& Get() { return Runtime::Get<AudioSystem>(); }

  AudioCore& Core() { return *core_; }
  /// The device renders from now on; the memory output stops.
  void AttachDevice(std::unique_ptr<AudioDevice> device);
  [[nodiscard]] bool HasDevice() const { return device_ != nullptr; }

  /// Starts a voice; an empty id when every slot is busy (the sound is dropped).
  VoiceId Start(VoiceStart start);
  void Stop(VoiceId voice);
  void SetVolume(VoiceId voice, float volume);
  void SetPitch(VoiceId voice, float pitch);
  void SetPaused(VoiceId voice, bool paused);
  /// Whether the voice is still to sound or sounding (not ended, not stopped).
  [[nodiscard]] bool IsSounding(VoiceId voice) const;
  void SetGroupGain(AudioGroup group, float gain);
  void SetGroupPaused(AudioGroup group, bool paused);

  void StartCapture() { capturing_ = true; }
  [[nodiscard]] const std::vector<float>& Captured() const { return captured_; }

  /// The memory output: mixes the frame's length of sound when no device plays.
  void Run(FramePhase phase) override;

 private:
  void Send(const AudioCommand& command);
  void Reclaim();

  std::unique_ptr<AudioCore> core_;
  std::array<std::shared_ptr<const std::vector<float>>, kAudioVoices> held_{};
  std::array<uint32_t, kAudioVoices> serials_{};
  std::array<bool, kAudioVoices> stopped_{};
  uint32_t nextSerial_ = 1;
  bool capturing_ = false;
  bool warnedFull_ = false;
  double pendingFrames_ = 0;
  std::vector<float> scratch_;
  std::vector<float> captured_;
  std::unique_ptr<AudioDevice> device_;  // last: closed first, before the core goes
};

}  // namespace Engine::internal
