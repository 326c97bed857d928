/*
 * Walks UTF-8 text character by character to detect blank text, fold letter case and map UTF-16
 * units to byte offsets. The first two share a decoder that reports malformed input as length 0,
 * and each caller decides what that means: blank detection answers false, folding copies the byte.
 * The unit mapping does its own length check, as it needs no code points.
 */
#include "Corvane/internal/text.h"

#include <cstddef>
#include <cstdint>

namespace Corvane::internal {
namespace {

bool IsWhiteSpaceCodePoint(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

/// Decodes one UTF-8 character at `i`; returns its length in bytes, or 0 for a byte that does
/// not start a well-formed character.
std::size_t Decode(std::string_view text, std::size_t i, char32_t& out) {
  // Plain char may be signed, so a byte such as 0xC3 could be negative and would pass the ASCII
  // test below.
  const auto lead = static_cast<unsigned char>(text[i]);
  std::size_t length = 0;
  if (lead < 0x80) {
    out = lead;
    return 1;
  }
  // The top bits of the lead byte give the length and the rest start the value: 0xC3 0xA9 gives 3,
  // then (3 << 6) | 0x29 = 0xE9.
  if ((lead & 0xE0) == 0xC0) {
    length = 2;
    out = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    out = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    out = lead & 0x07;
  } else {
    return 0;
  }
  // A character cut off by the end of the text counts as malformed, and the loop below never reads
  // past the end.
  if (i + length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(text[i + k]);
    // `out` may already hold a partial value here, so callers must check the length before using
    // it.
    if ((next & 0xC0) != 0x80) return 0;
    out = (out << 6) | (next & 0x3F);
  }
  return length;
}

// Chooses the shortest form for the code point: 0x451 becomes 0xD1 0x91.
void Encode(char32_t c, std::string& out) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Works by fixed offsets between capital and small letters. 0xD7 is the multiplication sign and
// 0x3A2 is unassigned, so both are left out of their ranges. For example, 0x401 + 0x50 gives
// 0x451.
char32_t ToSmall(char32_t c) {
  if (c >= U'A' && c <= U'Z') return c + 0x20;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;     // Latin-1
  if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 0x20;  // Greek
  if (c >= 0x410 && c <= 0x42F) return c + 0x20;                // Cyrillic
  if (c >= 0x400 && c <= 0x40F) return c + 0x50;                // Cyrillic Ѐ..Џ
  return c;
}

}  // namespace

bool IsNullOrWhiteSpace(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    char32_t c = 0;
    const std::size_t length = Decode(text, i, c);
    if (length == 0 || !IsWhiteSpaceCodePoint(c)) return false;
    i += length;
  }
  return true;
}

std::string FoldCase(std::string_view text) {
  std::string folded;
  FoldCase(text, folded);
  return folded;
}

// `text` must not view into `folded`, which is cleared before `text` is read.
void FoldCase(std::string_view text, std::string& folded) {
  folded.clear();
  // No mapping in `ToSmall` lengthens a character's encoding, so this room is enough.
  folded.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    char32_t c = 0;
    const std::size_t length = Decode(text, i, c);
    if (length == 0) {
      // Advancing by a single byte lets decoding pick up again at the next well-formed character.
      folded += text[i++];
      continue;
    }
    Encode(ToSmall(c), folded);
    i += length;
  }
}

}  // namespace Corvane::internal

namespace Corvane::internal {

// One ASCII letter followed by a four-byte character gives 1, 1, 5.
std::vector<uint32_t> Utf16UnitEnds(std::string_view text) {
  std::vector<uint32_t> ends;
  // Enough room: a four-byte character adds two entries and anything else adds one.
  ends.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = lead < 0x80           ? 1
                         : (lead >> 5) == 0x6  ? 2
                         : (lead >> 4) == 0xE  ? 3
                         : (lead >> 3) == 0x1E ? 4
                                               : 0;
    for (std::size_t k = 1; k < length; ++k) {
      if (i + k >= text.size() || (static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) {
        length = 0;
        break;
      }
    }
    if (length == 0) length = 1;  // a stray byte: one unit of its own
    // This must come before `i` advances, since the first unit ends where the character starts.
    if (length == 4) ends.push_back(static_cast<uint32_t>(i));
    i += length;
    ends.push_back(static_cast<uint32_t>(i));
  }
  return ends;
}

}  // namespace Corvane::internal
