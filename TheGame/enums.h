#pragma once
/// Operations over the game's enumerations.

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace TheGame {

namespace internal {
template <class>
inline constexpr bool kAlwaysFalse = false;

template <class EnumType>
consteval EnumType MissingLastValue() {
  static_assert(kAlwaysFalse<EnumType>,
                "Specialise TheGame::LastValue<EnumType> next to the enumeration.");
  return EnumType{};
}
}  // namespace internal

/// The greatest member of an enumeration. C++ cannot list an enumeration's members, so each
/// enumeration used with `Enums` declares its last member next to its definition:
/// `template <> inline constexpr AreaKeys LastValue<AreaKeys> = AreaKeys::Location5;`
template <class EnumType>
requires std::is_enum_v<EnumType>
inline constexpr EnumType LastValue = internal::MissingLastValue<EnumType>();

class Enums {
 public:
  Enums() = delete;

  /// Replaces `list` with a new list of `LastValue<EnumType> + 1` default-valued entries, so
  /// that every member of a 0-based enumeration has the entry at the index equal to its value.
  /// The old list and its contents are dropped. The enumeration comes first so that the element
  /// type is deduced: `Enums::RecreateList<AreaKeys>(_areas)`.
  template <class EnumType, class T>
  requires std::is_enum_v<EnumType>
  static void RecreateList(std::vector<T>& list) {
    // 64-bit so that a last value of INT32_MAX cannot overflow the count.
    const int64_t count = int64_t{static_cast<int32_t>(LastValue<EnumType>)} + 1;
    list = std::vector<T>(count > 0 ? static_cast<std::size_t>(count) : 0);
  }
};

}  // namespace TheGame
