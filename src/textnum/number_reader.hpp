// Reading numbers: a measurement token on the input stream becomes an
// ExtReal, down to the last bit.
#pragma once

#include <cstddef>
#include <cstdint>

#include "arithmetic/ext_real.hpp"

namespace textnum {

using arithmetic::ExtReal;

// Bytes of a token that are converted; the rest of a longer token is
// consumed and dropped.
inline constexpr std::size_t MAX_NUMBER_TOKEN = 64;

// Why a conversion failed: the grammar, an exponent beyond -4998 to 4998
// (or beyond 32 bits), or a value beyond the largest ExtReal.
enum class NumberFault : std::uint8_t { None, Malformed, ExponentOutOfRange, Overflow };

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

// The token the last read_number took, for the diagnostics: its first
// bytes (the ones converted) and how many bytes it had in all.
struct NumberToken {
    const std::uint8_t* bytes;
    std::size_t length;
    std::uint64_t whole_length;
};
NumberToken last_number_token();

}  // namespace textnum
