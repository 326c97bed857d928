#pragma once
// Framework-private text helpers for texts typed by designers (names, tags, addresses).

#include <string>
#include <string_view>

namespace Corvane::internal {

/// Empty, or only Unicode white space. Text that is not valid UTF-8 is not white space.
[[nodiscard]] bool IsNullOrWhiteSpace(std::string_view text);

/// `text` with its letters in one case, so that texts differing only in letter case compare
/// equal: ASCII, Latin-1, Greek and Cyrillic capitals become small letters; other characters
/// and bytes that are not UTF-8 stay as they are.
[[nodiscard]] std::string FoldCase(std::string_view text);
/// The same into `folded` (cleared first), which keeps its room.
void FoldCase(std::string_view text, std::string& folded);

}  // namespace Corvane::internal
