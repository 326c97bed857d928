#pragma once
/// Keys of the locations and of the playable characters; list positions in the game data equal
/// the key values.

#include <cstdint>

#include "TheGame/enums.h"

namespace TheGame {

/// The locations, in the order the player travels through them.
enum class AreaKeys : int32_t {
  Location1 = 0,
  Location2 = 1,
  Location3 = 2,
  Location4 = 3,
  Location5 = 4,
};

/// The playable characters, in the order they are unlocked.
enum class CharacterKeys : int32_t {
  Thinman = 0,
  Woman = 1,
  Blackman = 2,
  PotBelly = 3,
  Strongman = 4,
};

template <>
inline constexpr AreaKeys LastValue<AreaKeys> = AreaKeys::Location5;
template <>
inline constexpr CharacterKeys LastValue<CharacterKeys> = CharacterKeys::Strongman;

}  // namespace TheGame
