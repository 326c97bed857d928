#pragma once
/// The engine's sound output: where the mix goes (a device, or memory), what was mixed, and
/// pausing a whole group.
///
///   Engine::Audio::StartCapture();           // keep the mix of every frame from now on
///   runner.Step(60);
///   Engine::Audio::WriteCapturedWav("a.wav"); // one second, sample for sample

#include <cstdint>
#include <filesystem>
#include <vector>

namespace Engine {

/// The mixer's groups: Master takes the sum of Music, SFX and Voice.
enum class AudioGroup : int32_t { Master = 0, Music = 1, SFX = 2, Voice = 3 };

class Audio {
 public:
  static constexpr int kSampleRate = 48000;
  static constexpr int kChannels = 2;

  /// From now on, keeps what is mixed into memory (interleaved stereo floats). Without a
  /// device, every frame mixes its own length of sound, so a run repeats sample for sample.
  static void StartCapture();
  [[nodiscard]] static const std::vector<float>& Captured();
  /// Writes the captured mix as 16-bit PCM; false and a logged error when it cannot.
  static bool WriteCapturedWav(const std::filesystem::path& path);
  /// Whether a sound device plays the mix (otherwise it goes to memory).
  [[nodiscard]] static bool HasDevice();
  /// Holds every voice of `group` where it is, or lets them go on.
  static void SetGroupPaused(AudioGroup group, bool paused);
};

}  // namespace Engine
