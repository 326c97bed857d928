#pragma once
/// Audio clips: PCM sound held at the engine's output rate, ready to mix.
///
///   auto* beep = Engine::AudioClip::Create("Beep", samples, /*channels*/ 1, /*rate*/ 22050);
///   source->PlayOneShot(beep, 0.5f);

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/assets/data_asset.h"

namespace Engine {

class AudioClip : public DataAsset {
 public:
  /// `samples` are interleaved floats of `channels` (1 or 2) at `sampleRate`; they are
  /// converted to the output's rate and to stereo. Bad formats make an empty clip and a logged
  /// error.
  AudioClip(std::span<const float> samples, int channels, int sampleRate);
  /// Makes the clip an asset of the run, named `name`.
  static AudioClip* Create(std::string name, std::span<const float> samples, int channels,
                           int sampleRate);

  /// Length in seconds at pitch 1.
  [[nodiscard]] float Length() const;
  /// Frames at the output's rate.
  [[nodiscard]] uint32_t Frames() const;
  /// Interleaved stereo at the output's rate; shared with the voices that play it.
  [[nodiscard]] const std::shared_ptr<const std::vector<float>>& Samples() const {
    return samples_;
  }

 private:
  std::shared_ptr<const std::vector<float>> samples_;
};

}  // namespace Engine
