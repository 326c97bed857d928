#pragma once
/// The audio mixer: the group graph Master > Music, SFX, Voice and its exposed levels in
/// decibels ("MasterVolume", "MusicVolume", "SFXVolume", "VoiceVolume"). A change ramps over
/// a few milliseconds, so moving a level never clicks; at -80 dB or below a group is silent.

#include <array>
#include <string_view>

#include "engine/assets/data_asset.h"
#include "engine/audio/audio.h"

namespace Engine {

class AudioMixer : public DataAsset {
 public:
  /// Sets an exposed parameter; false (and nothing changes) when there is no such name.
  bool SetFloat(std::string_view name, float decibels);
  /// Reads an exposed parameter into `decibels`; false when there is no such name.
  bool GetFloat(std::string_view name, float& decibels) const;
  /// The level of `group` in decibels.
  [[nodiscard]] float GroupLevel(AudioGroup group) const {
    return levels_[static_cast<std::size_t>(group)];
  }

 private:
  std::array<float, 4> levels_{};
};

}  // namespace Engine
