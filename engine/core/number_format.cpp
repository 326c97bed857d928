/*
 * Turns a pattern into digit counts, rounds the value's magnitude, prints it with the most
 * decimals allowed and then trims and pads the text. The sign is kept aside until the end, so
 * rounding and padding deal only with digits.
 */
#include "engine/core/number_format.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace Engine {

std::string NumberFormat::Format(double value, std::string_view pattern) const {
  const std::size_t dot = pattern.find('.');
  const std::string_view whole = pattern.substr(0, dot);
  const std::string_view fraction = dot == std::string_view::npos ? "" : pattern.substr(dot + 1);
  int minWhole = 0;
  // Only '0' counts in the whole part; other characters there are ignored.
  for (char c : whole) minWhole += c == '0' ? 1 : 0;
  int minFraction = 0, maxFraction = 0;
  for (char c : fraction) {
    if (c == '0') ++minFraction;
    if (c == '0' || c == '#') ++maxFraction;
  }
  if (!std::isfinite(value))
    return std::isnan(value) ? "NaN" : (value > 0 ? "Infinity" : "-Infinity");

  // Round half away from zero at the last shown digit, as people expect of displayed numbers.
  const double scale = std::pow(10.0, maxFraction);
  const double rounded = std::round(std::fabs(value) * scale) / scale;
  char buffer[64];
  const auto [end, ec] =
      std::to_chars(buffer, buffer + sizeof buffer, rounded, std::chars_format::fixed, maxFraction);
  // A number too long for the buffer gives an empty string.
  if (ec != std::errc{}) return {};
  const std::string_view digits(buffer, static_cast<std::size_t>(end - buffer));
  const std::size_t point = digits.find('.');
  std::string_view integer = digits.substr(0, point);
  std::string_view decimals = point == std::string_view::npos ? "" : digits.substr(point + 1);
  while (static_cast<int>(decimals.size()) > minFraction && decimals.back() == '0')
    decimals.remove_suffix(1);
  // By "#.##", 0.5 becomes ".5", but 0 keeps its "0" because no decimals are left to show.
  if (integer == "0" && minWhole == 0 && !decimals.empty()) integer = {};

  std::string out;
  // Testing the rounded value avoids "-0.00" for -0.001. The sign precedes the padding, so -7 by
  // "00" is "-07".
  if (std::signbit(value) && rounded != 0) out.push_back('-');
  for (int pad = minWhole - static_cast<int>(integer.size()); pad > 0; --pad) out.push_back('0');
  out.append(integer);
  if (!decimals.empty()) {
    out.push_back(decimalSeparator);
    out.append(decimals);
  }
  return out;
}

}  // namespace Engine
