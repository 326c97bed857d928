#pragma once
/// What the web build's standard library (libc++ 13) lacks of C++20 and the game uses: the
/// floating-point `std::to_chars` (shortest round-trip, and fixed with a precision) and
/// `std::from_chars` (general format), and `std::bit_cast`. The web build includes this header
/// before every source file; the native build never does, but its tests compare `Web::ToChars` with
/// its own `std::to_chars`.
///
/// The digits are exact: C's printf rounds correctly, and the shortest form is the fewest
/// digits that read back as the same value, found by reading each candidate back.

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <system_error>
#include <type_traits>

namespace Web {
namespace internal {

inline float ReadBack(const char* text, float) { return std::strtof(text, nullptr); }
inline double ReadBack(const char* text, double) { return std::strtod(text, nullptr); }
inline long double ReadBack(const char* text, long double) { return std::strtold(text, nullptr); }

inline int Print(char* out, std::size_t size, const char* format, int precision, float value) {
  return std::snprintf(out, size, format, precision, static_cast<double>(value));
}
inline int Print(char* out, std::size_t size, const char* format, int precision, double value) {
  return std::snprintf(out, size, format, precision, value);
}
inline int Print(char* out, std::size_t size, const char* format, int precision,
                 long double value) {
  char longFormat[16];
  const std::size_t length = std::strlen(format);
  std::memcpy(longFormat, format, length - 1);
  longFormat[length - 1] = 'L';
  longFormat[length] = format[length - 1];
  longFormat[length + 1] = '\0';
  return std::snprintf(out, size, longFormat, precision, value);
}

/// Copies `text` into [first, last) as `std::to_chars` would, or reports it too large.
inline std::to_chars_result Emit(char* first, char* last, const char* text, std::size_t length) {
  if (length > static_cast<std::size_t>(last - first)) return {last, std::errc::value_too_large};
  std::memcpy(first, text, length);
  return {first + length, std::errc{}};
}

/// Decimal digits of up to 40 figures (the longest shortest form, of a 128-bit long double, has
/// 36) as a string, with the power of ten of its last digit.
struct Decimal {
  char digits[48] = {};
  int count = 0;
  int exponent = 0;  // value = digits × 10^exponent
};

/// Adds `step` (+1 or -1) to the last digit; false when the digit count would change.
inline bool Nudge(Decimal& d, int step) {
  for (int i = d.count - 1; i >= 0; --i) {
    const int digit = d.digits[i] - '0' + step;
    if (digit >= 0 && digit <= 9) {
      d.digits[i] = static_cast<char>('0' + digit);
      return !(i == 0 && digit == 0);
    }
    d.digits[i] = step > 0 ? '0' : '9';
  }
  return false;
}

template <class T>
bool ReadsBackAs(const Decimal& d, T value) {
  char text[80];
  std::snprintf(text, sizeof text, "%.*se%d", d.count, d.digits, d.exponent);
  return ReadBack(text, value) == value;
}

/// The fewest decimal digits that read back as `value` (finite, positive), the nearest of them
/// to `value` when several do.
template <class T>
Decimal Shortest(T value) {
  Decimal best;
  for (int figures = 1; figures <= std::numeric_limits<T>::max_digits10; ++figures) {
    char text[80];
    Print(text, sizeof text, "%.*e", figures - 1, value);  // d.ddde±x, correctly rounded
    Decimal d;
    const char* p = text;
    for (; *p != 'e'; ++p)
      if (*p != '.') d.digits[d.count++] = *p;
    d.exponent = std::atoi(p + 1) - (d.count - 1);
    best = d;
    if (ReadsBackAs(d, value)) return d;
    // At a power of two the values below are closer together, so the nearest figures may
    // miss while their neighbour reads back.
    for (int step : {-1, 1}) {
      Decimal neighbour = d;
      if (Nudge(neighbour, step) && ReadsBackAs(neighbour, value)) return neighbour;
    }
  }
  return best;
}

}  // namespace internal

/// `std::to_chars(first, last, value)`: the shortest text that reads back as `value`, in fixed
/// or scientific notation, whichever is shorter (fixed on a tie).
///
/// With `format` fixed or scientific, the shortest text in that notation (fixed for float and
/// double only: a long double's whole numbers can be thousands of digits long).
template <class T>
std::to_chars_result ToChars(char* first, char* last, T value,
                             std::chars_format format = std::chars_format::general) {
  static_assert(std::is_floating_point_v<T>);
  char text[400];
  std::size_t length = 0;
  if (std::signbit(value)) text[length++] = '-';
  if (std::isnan(value) || std::isinf(value)) {
    std::memcpy(text + length, std::isnan(value) ? "nan" : "inf", 3);
    return internal::Emit(first, last, text, length + 3);
  }
  if (value == 0) {
    const char* zero = format == std::chars_format::scientific ? "0e+00" : "0";
    std::memcpy(text + length, zero, std::strlen(zero));
    return internal::Emit(first, last, text, length + std::strlen(zero));
  }
  const internal::Decimal d = internal::Shortest(std::fabs(value));
  const int point = d.count + d.exponent;  // digits before the decimal point

  char scientific[64];
  std::size_t sciLength = 0;
  scientific[sciLength++] = d.digits[0];
  if (d.count > 1) {
    scientific[sciLength++] = '.';
    std::memcpy(scientific + sciLength, d.digits + 1, static_cast<std::size_t>(d.count - 1));
    sciLength += static_cast<std::size_t>(d.count - 1);
  }
  sciLength += static_cast<std::size_t>(
      std::snprintf(scientific + sciLength, sizeof scientific - sciLength, "e%c%02d",
                    point - 1 < 0 ? '-' : '+', std::abs(point - 1)));

  // Fixed notation of a whole number shows its exact value, not the shortest digits padded
  // with zeros.
  std::size_t fixedLength = 0;
  char whole[400];
  if (d.exponent >= 0)
    fixedLength =
        static_cast<std::size_t>(internal::Print(whole, sizeof whole, "%.*f", 0, std::fabs(value)));
  else if (point > 0)
    fixedLength = static_cast<std::size_t>(d.count + 1);
  else
    fixedLength = static_cast<std::size_t>(2 - point + d.count);

  char* out = text + length;
  const bool scientificWins = format == std::chars_format::scientific ||
                              (format != std::chars_format::fixed && fixedLength > sciLength);
  if (scientificWins) {
    std::memcpy(out, scientific, sciLength);
    return internal::Emit(first, last, text, length + sciLength);
  }
  if (fixedLength >= sizeof whole - 1) return {last, std::errc::value_too_large};
  if (d.exponent >= 0) {
    std::memcpy(out, whole, fixedLength);
  } else if (point > 0) {
    std::memcpy(out, d.digits, static_cast<std::size_t>(point));
    out[point] = '.';
    std::memcpy(out + point + 1, d.digits + point, static_cast<std::size_t>(d.count - point));
  } else {
    out[0] = '0';
    out[1] = '.';
    std::memset(out + 2, '0', static_cast<std::size_t>(-point));
    std::memcpy(out + 2 - point, d.digits, static_cast<std::size_t>(d.count));
  }
  return internal::Emit(first, last, text, length + fixedLength);
}

/// `std::to_chars(first, last, value, std::chars_format::fixed, precision)`: exactly printf's
/// "%.*f".
template <class T>
std::to_chars_result ToCharsFixed(char* first, char* last, T value, int precision) {
  static_assert(std::is_floating_point_v<T>);
  if (std::isnan(value) || std::isinf(value)) {
    const char* text = std::isnan(value) ? (std::signbit(value) ? "-nan" : "nan")
                                         : (std::signbit(value) ? "-inf" : "inf");
    return internal::Emit(first, last, text, std::strlen(text));
  }
  const int length = internal::Print(nullptr, 0, "%.*f", precision, value);
  if (length < 0 || length > last - first) return {last, std::errc::value_too_large};
  // snprintf writes a terminating zero, which to_chars does not.
  char small[512];
  std::string large;
  char* text = small;
  if (static_cast<std::size_t>(length) >= sizeof small) {
    large.resize(static_cast<std::size_t>(length) + 1);
    text = large.data();
  }
  internal::Print(text, static_cast<std::size_t>(length) + 1, "%.*f", precision, value);
  std::memcpy(first, text, static_cast<std::size_t>(length));
  return {first + length, std::errc{}};
}

/// `std::from_chars(first, last, value)` in the general format: no leading space or plus sign,
/// C locale; out of range leaves `value` as it was.
template <class T>
std::from_chars_result FromChars(const char* first, const char* last, T& value) {
  static_assert(std::is_floating_point_v<T>);
  const char* p = first;
  if (p != last && *p == '-') ++p;
  auto lower = [](char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); };
  auto starts = [&](const char* at, const char* word) {
    for (; *word != '\0'; ++at, ++word)
      if (at == last || lower(*at) != *word) return false;
    return true;
  };
  const char* end = p;
  if (starts(p, "inf") || starts(p, "nan")) {
    const bool nan = starts(p, "nan");
    end = p + 3;
    if (!nan && starts(p, "infinity")) end = p + 8;
    if (nan && end != last && *end == '(') {
      const char* q = end + 1;
      while (q != last && (std::isalnum(static_cast<unsigned char>(*q)) || *q == '_')) ++q;
      if (q != last && *q == ')') end = q + 1;
    }
  } else {
    int digits = 0;
    while (end != last && *end >= '0' && *end <= '9') ++end, ++digits;
    if (end != last && *end == '.') {
      ++end;
      while (end != last && *end >= '0' && *end <= '9') ++end, ++digits;
    }
    if (digits == 0) return {first, std::errc::invalid_argument};
    if (end != last && (*end == 'e' || *end == 'E')) {
      const char* q = end + 1;
      if (q != last && (*q == '+' || *q == '-')) ++q;
      if (q != last && *q >= '0' && *q <= '9') {
        while (q != last && *q >= '0' && *q <= '9') ++q;
        end = q;
      }
    }
  }
  if (end == p) return {first, std::errc::invalid_argument};
  char small[128];
  std::string large;
  const std::size_t length = static_cast<std::size_t>(end - first);
  char* text = small;
  if (length >= sizeof small) {
    large.assign(first, length);
    text = large.data();
  } else {
    std::memcpy(small, first, length);
    small[length] = '\0';
  }
  errno = 0;
  const T read = internal::ReadBack(text, T{});
  // C flags a subnormal result too; only overflow and underflow to zero are out of range.
  if (errno == ERANGE && (read == 0 || std::isinf(read)))
    return {end, std::errc::result_out_of_range};
  value = read;
  return {end, std::errc{}};
}

}  // namespace Web

#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000
namespace std {

inline to_chars_result to_chars(char* first, char* last, float value) {
  return Web::ToChars(first, last, value);
}
inline to_chars_result to_chars(char* first, char* last, double value) {
  return Web::ToChars(first, last, value);
}
inline to_chars_result to_chars(char* first, char* last, long double value) {
  return Web::ToChars(first, last, value);
}
inline to_chars_result to_chars(char* first, char* last, float value, chars_format format) {
  return Web::ToChars(first, last, value, format);
}
inline to_chars_result to_chars(char* first, char* last, double value, chars_format format) {
  return Web::ToChars(first, last, value, format);
}
/// Only fixed notation is used with a precision.
inline to_chars_result to_chars(char* first, char* last, double value, chars_format format,
                                int precision) {
  if (format != chars_format::fixed) return {last, errc::invalid_argument};
  return Web::ToCharsFixed(first, last, value, precision);
}
inline to_chars_result to_chars(char* first, char* last, float value, chars_format format,
                                int precision) {
  if (format != chars_format::fixed) return {last, errc::invalid_argument};
  return Web::ToCharsFixed(first, last, value, precision);
}

inline from_chars_result from_chars(const char* first, const char* last, float& value,
                                    chars_format = chars_format::general) {
  return Web::FromChars(first, last, value);
}
inline from_chars_result from_chars(const char* first, const char* last, double& value,
                                    chars_format = chars_format::general) {
  return Web::FromChars(first, last, value);
}

template <class To, class From>
requires(sizeof(To) == sizeof(From) && is_trivially_copyable_v<To> &&
         is_trivially_copyable_v<From>) constexpr To bit_cast(const From& from) noexcept {
  return __builtin_bit_cast(To, from);
}

}  // namespace std
#endif
