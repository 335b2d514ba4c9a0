// The start-up check of the coprocessor: the variable "87", or the probe.
#pragma once

namespace calculator {

// The variable named exactly "87" decides by the first character of its
// value, "Y" or "y" for a coprocessor; without such a variable the probe
// decides. With a coprocessor the arithmetic starts (its kind recorded and
// the calculator's control word loaded); without one the program writes
// "Numeric co-processor required" and ends with exit code 255, before
// anything else is written.
void start_arithmetic_or_refuse();

}  // namespace calculator
