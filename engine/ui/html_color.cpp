/*
 * Turns a colour name or a string of hex digits after '#' into a Color with channels from 0 to 1.
 * Names are lowered and looked up in a table of packed values, while digits are checked first and
 * then combined into channels. The output is written only on success.
 */
#include "engine/ui/html_color.h"

#include <cctype>
#include <cstdint>
#include <string>

namespace Engine {
namespace {

// Returns -1 for anything but a hex digit, which the parser takes as a reason to reject the text.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

struct NamedColor {
  std::string_view name;
  uint32_t rgba;
};

// Names must be in lower case here, because the input is lowered and then compared exactly. Values
// are packed as 0xRRGGBBAA.
constexpr NamedColor kNames[] = {
    {"red", 0xFF0000FF},       {"green", 0x008000FF},    {"blue", 0x0000FFFF},
    {"white", 0xFFFFFFFF},     {"black", 0x000000FF},    {"yellow", 0xFFFF00FF},
    {"cyan", 0x00FFFFFF},      {"magenta", 0xFF00FFFF},  {"grey", 0x808080FF},
    {"gray", 0x808080FF},      {"orange", 0xFFA500FF},   {"purple", 0x800080FF},
    {"brown", 0xA52A2AFF},     {"lime", 0x00FF00FF},     {"navy", 0x000080FF},
    {"teal", 0x008080FF},      {"olive", 0x808000FF},    {"maroon", 0x800000FF},
    {"silver", 0xC0C0C0FF},    {"aqua", 0x00FFFFFF},     {"fuchsia", 0xFF00FFFF},
    {"lightblue", 0xADD8E6FF}, {"darkblue", 0x0000A0FF}, {"clear", 0x00000000},
};

// For orange, 0xFFA500FF, the bytes are 255, 165, 0 and 255, giving about 1, 0.647, 0 and 1.
Color FromRgba(uint32_t v) {
  return {static_cast<float>((v >> 24) & 0xFF) / 255.0f,
          static_cast<float>((v >> 16) & 0xFF) / 255.0f,
          static_cast<float>((v >> 8) & 0xFF) / 255.0f, static_cast<float>(v & 0xFF) / 255.0f};
}

}  // namespace

bool TryParseHtmlColor(std::string_view text, Color& color) {
  if (text.empty()) return false;
  if (text.front() != '#') {
    std::string lower(text);
    // The cast to unsigned char matters: std::tolower is undefined for negative values other than
    // EOF, which a plain char above 127 may be.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const NamedColor& named : kNames) {
      if (named.name == lower) {
        color = FromRgba(named.rgba);
        return true;
      }
    }
    return false;
  }
  const std::string_view digits = text.substr(1);
  const std::size_t n = digits.size();
  if (n != 3 && n != 4 && n != 6 && n != 8) return false;
  int values[8] = {};
  for (std::size_t i = 0; i < n; ++i) {
    values[i] = HexDigit(digits[i]);
    if (values[i] < 0) return false;
  }
  // Alpha stays 1 unless the text has 4 or 8 digits.
  float channels[4] = {1, 1, 1, 1};
  const bool shortForm = n <= 4;
  const std::size_t count = shortForm ? n : n / 2;
  for (std::size_t i = 0; i < count; ++i) {
    // A short digit stands for itself doubled, and times 17 does just that: 8 gives 136, or 0x88,
    // and F gives 255. In the long form "80" gives 8 * 16 + 0 = 128.
    const int byte = shortForm ? values[i] * 17 : values[2 * i] * 16 + values[2 * i + 1];
    channels[i] = static_cast<float>(byte) / 255.0f;
  }
  color = {channels[0], channels[1], channels[2], channels[3]};
  return true;
}

}  // namespace Engine
