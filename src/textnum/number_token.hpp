// A number token as the number reader takes it: what a reader above the
// arithmetic may know of it (the run events hand it on).
#pragma once

#include <cstddef>
#include <cstdint>

namespace textnum {

// Bytes of a token that are converted; the rest of a longer token is
// consumed and dropped.
inline constexpr std::size_t MAX_NUMBER_TOKEN = 64;

// Why a conversion failed: the grammar, an exponent beyond -4998 to 4998
// (or beyond 32 bits), or a value beyond the largest ExtReal.
enum class NumberFault : std::uint8_t { None, Malformed, ExponentOutOfRange, Overflow };

// The token the last read_number took: its first bytes (the ones
// converted) and how many bytes it had in all.
struct NumberToken {
    const std::uint8_t* bytes;
    std::size_t length;
    std::uint64_t whole_length;
};
NumberToken last_number_token();

}  // namespace textnum
