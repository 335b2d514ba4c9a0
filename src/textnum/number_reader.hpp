// Reading numbers: a measurement token on the input stream becomes an
// ExtReal, down to the last bit.
#pragma once

#include <cstddef>
#include <cstdint>

#include "arithmetic/ext_real.hpp"
#include "textnum/number_token.hpp"

namespace textnum {

using arithmetic::ExtReal;

struct DecimalConversion {
    ExtReal value;
    bool failed;
    std::size_t unconverted;  // token bytes left behind the number
    NumberFault fault = NumberFault::None;
};

// Converts a number token; reads no input.
DecimalConversion decimal_to_ext(const std::uint8_t* token, std::size_t length);

// Skips to the next token on the input stream, consumes it and converts
// it. A token that is not a number leaves 106 pending and yields +0; while
// an error is pending it yields +0 and consumes nothing.
ExtReal read_number();

// read_number, then skip_rest_of_line: a measurement's line.
ExtReal read_number_line();

// read_number_line for a command's measurement, which the calculator's
// control word is in force for and no fault flag is up before: the same
// value, bytes and events, with no control word or status read on a plain
// line's way.
ExtReal read_measurement_line();

}  // namespace textnum
