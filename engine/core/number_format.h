#pragma once
/// Numbers as text by a pattern such as "0.00", with a chosen decimal separator.

#include <string>
#include <string_view>

namespace Engine {

class NumberFormat {
 public:
  /// The character between the whole part and the fraction.
  char decimalSeparator = '.';

  /// Formats by `pattern`: '0' is a digit always shown, '#' a digit shown when it is not a
  /// trailing zero, one '.' starts the fraction. "0.00" gives 2.50; "0.##" gives 2.5; "00"
  /// gives 07. The value is rounded half away from zero at the last digit.
  [[nodiscard]] std::string Format(double value, std::string_view pattern = "0.00") const;
};

}  // namespace Engine
