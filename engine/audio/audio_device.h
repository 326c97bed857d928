#pragma once
/// The door for a backend's sound device: the device's thread calls the mixer's render call,
/// and the audio room owns the open device.

#include <memory>

namespace Engine {

/// An open sound device that calls its `AudioRender` from its own thread until destroyed.
class AudioDevice {
 public:
  virtual ~AudioDevice() = default;
};

/// Fills `frames` interleaved stereo frames at `Audio::kSampleRate`. Safe on the device's
/// thread only (one caller at a time); it never allocates, locks or logs.
struct AudioRender {
  void* mixer = nullptr;
  void (*render)(void* mixer, float* out, int frames) = nullptr;
  void operator()(float* out, int frames) const { render(mixer, out, frames); }
};

/// The render call of this run's mixer.
[[nodiscard]] AudioRender MixerRender();

/// The device renders from now on and the memory output stops; null closes the open device.
void AttachAudioDevice(std::unique_ptr<AudioDevice> device);

}  // namespace Engine
