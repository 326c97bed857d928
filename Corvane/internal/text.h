#pragma once
// Framework-private text helpers for texts typed by designers (names, tags, addresses).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Corvane::internal {

/// Empty, or only Unicode white space. Text that is not valid UTF-8 is not white space.
[[nodiscard]] bool IsNullOrWhiteSpace(std::string_view text);

/// `text` with its letters in one case, so that texts differing only in letter case compare
/// equal: ASCII, Latin-1, Greek and Cyrillic capitals become small letters; other characters
/// and bytes that are not UTF-8 stay as they are.
[[nodiscard]] std::string FoldCase(std::string_view text);
/// The same into `folded` (cleared first), which keeps its room.
void FoldCase(std::string_view text, std::string& folded);

/// Where each UTF-16 code unit of `text` ends in its UTF-8 bytes: a character beyond the basic
/// plane takes two units, the first ending where it starts (nothing of it is whole yet). A byte
/// that is not UTF-8 counts as one unit.
[[nodiscard]] std::vector<uint32_t> Utf16UnitEnds(std::string_view text);

}  // namespace Corvane::internal
