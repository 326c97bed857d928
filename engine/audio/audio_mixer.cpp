/*
 * Maps an exposed parameter name to a mixer group, remembers the level in decibels and passes it
 * to the audio system as a gain.
 */
#include "engine/audio/audio_mixer.h"

#include <optional>

#include "engine/audio/internal/audio_system.h"

namespace Engine {
namespace {

// The match is exact and case-sensitive.
std::optional<AudioGroup> GroupOf(std::string_view name) {
  if (name == "MasterVolume") return AudioGroup::Master;
  if (name == "MusicVolume") return AudioGroup::Music;
  if (name == "SFXVolume") return AudioGroup::SFX;
  if (name == "VoiceVolume") return AudioGroup::Voice;
  return std::nullopt;
}

}  // namespace

bool AudioMixer::SetFloat(std::string_view name, float decibels) {
  const std::optional<AudioGroup> group = GroupOf(name);
  if (!group) return false;
  // Stored in decibels, so `GetFloat` returns the exact value set, not one converted back from a
  // gain. The group's value, 0 to 3, is the index.
  levels_[static_cast<std::size_t>(*group)] = decibels;
  internal::AudioSystem::Get().SetGroupGain(*group, internal::DecibelsToGain(decibels));
  return true;
}

bool AudioMixer::GetFloat(std::string_view name, float& decibels) const {
  const std::optional<AudioGroup> group = GroupOf(name);
  if (!group) return false;
  decibels = levels_[static_cast<std::size_t>(*group)];
  return true;
}

}  // namespace Engine
