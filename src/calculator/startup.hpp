// The start-up check of the coprocessor: the variable "87", or the probe.
#pragma once

#include <string_view>

namespace calculator {

// The variable's name, and the refusal's line (CR LF as the report's).
inline constexpr std::string_view COPROCESSOR_VARIABLE = "87";
inline constexpr std::string_view NO_COPROCESSOR_MESSAGE = "Numeric co-processor required\r\n";

// The variable named exactly "87" decides by the first character of its
// value, "Y" or "y" for a coprocessor; without such a variable the probe
// decides. With a coprocessor the arithmetic starts (its kind recorded and
// the calculator's control word loaded); without one the program writes
// "Numeric co-processor required" and ends with exit code 255, before
// anything else is written.
void start_arithmetic_or_refuse();

}  // namespace calculator
