// A command's measurements as it reads them, each with its bits stored for
// the lines that echo it.
#pragma once

#include "arithmetic/checked.hpp"
#include "calculator/report_lines.hpp"

namespace calculator {

// A measurement read, its bits stored into `bits` while it is still in a
// register: the FSTP m80 that takes them is the copy kept for the echo
// lines, read as its pieces long after, once the stage has run. Taken after
// the stage, the value came back from where it was kept across the reads,
// to be stored once more and read back at once.
[[gnu::always_inline]] inline Real read_echoed_measurement(arithmetic::ExtBits& bits) {
    const Real measurement = read_measurement();
    measurement.value.bits_into(bits);
    return measurement;
}

}  // namespace calculator
