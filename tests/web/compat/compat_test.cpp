/*
 * Formats and parses the same numbers with Web:: and with the build's own standard library, then
 * requires equal text from formatting and equal value, error code and stopping point from parsing.
 * Inputs come from EdgeValues, from literal texts and from random bit patterns; the generators
 * have a fixed seed, so a failure repeats on the next run. Comparing strings instead of numbers
 * lets NaN and negative zero be checked too. The standard library must have its own floating-point
 * to_chars: under libc++ before 14 the header defines std::to_chars through Web::ToChars, and the
 * code would be compared with itself.
 */
#include "web/compat/compat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

// The web build formats numbers with Web::ToChars; the text must be exactly what this
// build's std::to_chars writes, or settings files and shown numbers would differ between them.

namespace {

template <class T>
std::string Native(T value) {
  // General notation picks the shorter of fixed and scientific, so even a long double stays far
  // below 128 characters.
  char buffer[128];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

template <class T>
std::string Compat(T value) {
  char buffer[128];
  const auto result = Web::ToChars(buffer, buffer + sizeof buffer, value);
  // Checked here because comparing the text alone would not name an error code.
  EXPECT_EQ(result.ec, std::errc{});
  return std::string(buffer, result.ptr);
}

std::string NativeFixed(double value, int precision) {
  char buffer[400];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, precision);
  return std::string(buffer, result.ptr);
}

std::string CompatFixed(double value, int precision) {
  char buffer[400];
  const auto result = Web::ToCharsFixed(buffer, buffer + sizeof buffer, value, precision);
  EXPECT_EQ(result.ec, std::errc{});
  return std::string(buffer, result.ptr);
}

// Copies the object bytes, which avoids the undefined behaviour of reading through a cast pointer.
// Bits must be as wide as T: a wider type would give only its first bytes, a narrower one would be
// read past its end.
template <class T, class Bits>
T FromBits(Bits bits) {
  T value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

/// Values where shortest printing goes wrong first: powers of two (uneven gaps), the ends of
/// the range, subnormals, whole numbers past the mantissa, and the switch between notations.
template <class T>
std::vector<T> EdgeValues() {
  using L = std::numeric_limits<T>;
  // The switch in numbers: 0.001 takes five characters as "0.001" and as "1e-03", and a tie goes
  // to fixed; 0.0001 takes six against five, so "1e-04" wins. As a float, 123456789 is stored as
  // 123456792. Its shortest digits are 12345679, yet fixed notation must print the exact
  // 123456792, not 123456790.
  std::vector<T> values{0,
                        -T(0),
                        1,
                        -1,
                        T(0.1),
                        T(0.2) + T(0.1),
                        T(1) / 3,
                        T(2) / 3,
                        T(100),
                        T(1e-5),
                        T(1e-4),
                        T(0.001),
                        T(1234.5),
                        T(123456789),
                        T(1e9),
                        T(1e10),
                        T(1e15),
                        T(1e16),
                        T(1e17),
                        T(1e21),
                        T(1e22),
                        L::max(),
                        L::lowest(),
                        L::min(),
                        L::denorm_min(),
                        L::epsilon(),
                        L::infinity(),
                        -L::infinity(),
                        L::quiet_NaN()};
  // Every power of two of float and double; long double's range is cut to the same span.
  for (int e = std::max(L::min_exponent - L::digits, -1100); e <= std::min(L::max_exponent, 1100);
       ++e) {
    // numeric_limits counts exponents one higher than ldexp does: float's max_exponent is 128
    // while its largest power of two is 2^127, hence e - 1. The lowest step for float and double
    // falls below the smallest subnormal and gives zero.
    values.push_back(std::ldexp(T(1), e - 1));
    values.push_back(std::nextafter(std::ldexp(T(1), e - 1), T(0)));
  }
  // Neighbours of a power of ten need many figures where the power needs one: just below 10, a
  // double prints as 9.999999999999998. Large powers may drift through repeated rounding, which is
  // harmless because both writers get the same value.
  for (T v = 1; v < T(1e30); v *= 10) {
    values.push_back(v);
    values.push_back(std::nextafter(v, T(0)));
    values.push_back(std::nextafter(v, L::infinity()));
  }
  return values;
}

}  // namespace

TEST(WebToChars, WritesShortestFloatsAsTheNativeLibraryDoes) {
  // EXPECT lets the list run on after a mismatch; the random loop below uses ASSERT and stops at
  // the first one.
  for (float value : EdgeValues<float>()) EXPECT_EQ(Compat(value), Native(value)) << value;
  std::mt19937 random(21);
  for (int i = 0; i < 50000; ++i) {
    // The cast matters: mt19937 returns uint_fast32_t, which may be 64 bits wide, and FromBits
    // needs exactly four bytes.
    const float value = FromBits<float>(static_cast<uint32_t>(random()));
    ASSERT_EQ(Compat(value), Native(value)) << "bits " << std::hex << random();
  }
}

TEST(WebToChars, WritesShortestDoublesAsTheNativeLibraryDoes) {
  for (double value : EdgeValues<double>()) EXPECT_EQ(Compat(value), Native(value)) << value;
  std::mt19937_64 random(21);
  for (int i = 0; i < 20000; ++i) {
    const double value = FromBits<double>(static_cast<uint64_t>(random()));
    ASSERT_EQ(Compat(value), Native(value)) << value;
    // Numbers the game shows and saves: small, with few figures.
    const double everyday = std::round(std::ldexp(static_cast<double>(random() % 100000), -7));
    ASSERT_EQ(Compat(everyday / 100), Native(everyday / 100));
  }
}

TEST(WebToChars, WritesShortestLongDoublesAsTheNativeLibraryDoes) {
  // Where long double is wider than double, its maximum has thousands of digits in fixed notation.
  // ToChars still chooses correctly, because snprintf returns the full length even when it cuts
  // the text, so scientific is seen to be shorter.
  for (long double value : EdgeValues<long double>())
    EXPECT_EQ(Compat(value), Native(value)) << static_cast<double>(value);
  std::mt19937_64 random(21);
  for (int i = 0; i < 2000; ++i) {
    // Dividing by 3 in long double fills mantissa bits that a converted double would leave zero,
    // so long figures get tested.
    const long double value =
        static_cast<long double>(FromBits<double>(static_cast<uint64_t>(random()))) / 3;
    ASSERT_EQ(Compat(value), Native(value)) << static_cast<double>(value);
  }
}

TEST(WebToChars, WritesFixedPrecisionAsTheNativeLibraryDoes) {
  std::mt19937_64 random(21);
  for (double value : EdgeValues<double>()) {
    // Infinities are skipped here as well, but NaN compares false and goes on to the checks.
    if (std::fabs(value) > 1e300) continue;  // wider than the buffer
    for (int precision : {0, 1, 2, 3, 6, 17})
      EXPECT_EQ(CompatFixed(value, precision), NativeFixed(value, precision))
          << value << " at " << precision;
  }
  // Eighths are exact in binary, so 0.125 at precision 2 is a true tie and goes to the even digit,
  // "0.12", while 0.375 gives "0.38". Thousandths are mostly inexact: 1.005 is stored slightly low
  // and gives "1.00". The cast to int64_t comes before the subtraction, since unsigned arithmetic
  // would wrap instead of going negative.
  for (int i = 0; i < 50000; ++i) {
    // Halves sit exactly between two shown values: the rounding of ties shows here.
    const double value = static_cast<double>(static_cast<int64_t>(random() % 200001) - 100000) /
                         (i % 2 == 0 ? 8 : 1000);
    const int precision = static_cast<int>(random() % 5);
    ASSERT_EQ(CompatFixed(value, precision), NativeFixed(value, precision))
        << value << " at " << precision;
  }
}

TEST(WebToChars, RefusesABufferTooSmall) {
  char buffer[4];
  // "0.125" needs five characters and the buffer has four. On this error the result must point at
  // the end of the buffer, as the next checks require.
  const auto shortest = Web::ToChars(buffer, buffer + sizeof buffer, 0.125);
  EXPECT_EQ(shortest.ec, std::errc::value_too_large);
  EXPECT_EQ(shortest.ptr, buffer + sizeof buffer);
  const auto fixed = Web::ToCharsFixed(buffer, buffer + sizeof buffer, 125.5, 1);
  EXPECT_EQ(fixed.ec, std::errc::value_too_large);
  // Exactly as long as the room: to_chars writes no terminating zero, so it fits.
  const auto exact = Web::ToCharsFixed(buffer, buffer + sizeof buffer, 1.25, 2);
  // ASSERT, because after a failure the buffer would not hold the text read below.
  ASSERT_EQ(exact.ec, std::errc{});
  EXPECT_EQ(std::string(buffer, exact.ptr), "1.25");
}

TEST(WebFromChars, ReadsNumbersAsTheNativeLibraryDoes) {
  // Covers partial matches as well as whole numbers: "1e+" has no exponent digits, so it reads as
  // 1 and stops after one character, and "0x10" reads as 0 and stops at the x. A leading plus or
  // space is invalid. "7e-46" is under half the smallest subnormal float, so it rounds to zero and
  // counts as out of range.
  const std::vector<std::string> texts{"0",
                                       "-0",
                                       "1",
                                       "0.5",
                                       "-2.25",
                                       "1e10",
                                       "1E-3",
                                       "12.5e+2",
                                       "3.",
                                       ".5",
                                       "1e",
                                       "1e+",
                                       "1.5x",
                                       "inf",
                                       "-INF",
                                       "infinity",
                                       "nan",
                                       "nan(1)",
                                       "+1",
                                       " 1",
                                       "",
                                       "-",
                                       ".",
                                       "e5",
                                       "1e400",
                                       "1e-400",
                                       "0x10",
                                       "0.1f",
                                       "340282356779733661637539395458142568448",
                                       "1.17549435e-38",
                                       "7e-46"};
  for (const std::string& text : texts) {
    // Both start from 42, a value none of the texts spell, so a write made despite an error shows
    // up below.
    float native = 42, compat = 42;
    const auto n = std::from_chars(text.data(), text.data() + text.size(), native);
    const auto c = Web::FromChars(text.data(), text.data() + text.size(), compat);
    EXPECT_EQ(c.ec, n.ec) << '"' << text << '"';
    EXPECT_EQ(c.ptr - text.data(), n.ptr - text.data()) << '"' << text << '"';
    // Bits are compared so that -0 and 0 count as different. NaN is left out because its sign and
    // payload bits may differ between readers.
    if (n.ec == std::errc{} && !std::isnan(native)) {
      EXPECT_EQ(std::bit_cast<uint32_t>(compat), std::bit_cast<uint32_t>(native)) << text;
    }
    if (n.ec != std::errc{}) {
      EXPECT_EQ(compat, 42) << "changed by \"" << text << '"';
    }
  }
  // Whatever the shortest writer writes, the reader reads back to the same bits.
  std::mt19937 random(21);
  for (int i = 0; i < 20000; ++i) {
    const float value = FromBits<float>(static_cast<uint32_t>(random()));
    if (!std::isfinite(value)) continue;
    const std::string text = Native(value);
    // The result of FromChars is not checked: on an error it leaves zero here, which fails the bit
    // comparison for any value but positive zero. Random bits include subnormals, for which strtof
    // may set ERANGE although the reader must accept them.
    float back = 0;
    Web::FromChars(text.data(), text.data() + text.size(), back);
    ASSERT_EQ(std::bit_cast<uint32_t>(back), std::bit_cast<uint32_t>(value)) << text;
  }
}

TEST(WebToChars, WritesShortestFixedAndScientificAsTheNativeLibraryDoes) {
  std::vector<double> values = EdgeValues<double>();
  std::mt19937_64 random(21);
  for (int i = 0; i < 5000; ++i)
    values.push_back(FromBits<double>(static_cast<uint64_t>(random())));
  for (double value : values) {
    for (std::chars_format format : {std::chars_format::fixed, std::chars_format::scientific}) {
      // Fixed notation of a double can be long: the smallest subnormal, 5e-324, takes "0.", 323
      // zeros and one digit, 326 characters.
      char native[400], compat[400];
      const auto n = std::to_chars(native, native + sizeof native, value, format);
      const auto c = Web::ToChars(compat, compat + sizeof compat, value, format);
      ASSERT_EQ(std::string(compat, c.ptr), std::string(native, n.ptr)) << value;
      // Float needs its own run, since fewer digits identify it: a third is 0.3333333333333333 as
      // a double but 0.33333334 as a float. The buffers are reused safely because each string ends
      // at the returned pointer.
      const float single = static_cast<float>(value);
      const auto nf = std::to_chars(native, native + sizeof native, single, format);
      const auto cf = Web::ToChars(compat, compat + sizeof compat, single, format);
      ASSERT_EQ(std::string(compat, cf.ptr), std::string(native, nf.ptr)) << single;
    }
  }
}
