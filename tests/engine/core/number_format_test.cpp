/*
 * Checks the text a number pattern yields for a double, with the decimal separator taken from the
 * formatter.
 */
#include "engine/core/number_format.h"

#include <gtest/gtest.h>

namespace {

TEST(NumberFormat, PatternsAndTheDecimalSeparator) {
  Engine::NumberFormat timer;
  timer.decimalSeparator = ':';
  EXPECT_EQ(timer.Format(2.5, "0.00"), "2:50");

  struct Case {
    double value;
    const char* pattern;
    const char* expected;
  };
  // Halves round away from zero, judged by the decimal digits: 2.005 gives 2.01 although its
  // binary value lies slightly below. A negative value that rounds to zero loses its sign.
  const Case cases[] = {
      {0.0, "0.00", "0.00"},     {2.5, "0.00", "2.50"},  {2.005, "0.00", "2.01"},
      {2.675, "0.0", "2.7"},     {-1.25, "0.0", "-1.3"}, {-0.001, "0.00", "0.00"},
      {2.5, "0.##", "2.5"},      {3.0, "0.##", "3"},     {7.0, "00", "07"},
      {123.456, "0", "123"},     {0.5, "#.00", ".50"},   {1234.5, "0.00", "1234.50"},
      {0.125, "0.000", "0.125"},
  };
  const Engine::NumberFormat plain;
  for (const Case& c : cases) EXPECT_EQ(plain.Format(c.value, c.pattern), c.expected) << c.value;
}

}  // namespace
