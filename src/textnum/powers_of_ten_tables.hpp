// The hand-typed tables of the powers of ten, as their bits. The unit tests
// compute each entry afresh with MPFR and compare.
#pragma once

#include <cstdint>

#include "arithmetic/ext_real.hpp"

namespace textnum {

using arithmetic::ExtBits;
using arithmetic::ExtReal;

// 10^0 to 10^7, exact.
inline constexpr std::int32_t SMALL_POWERS_OF_TEN[8] = {
    1, 10, 100, 1000, 10000, 100000, 1000000, 10000000,
};

// Entry k is the ExtReal nearest to 10^(8·2^k); the first two are exact.
inline constexpr ExtReal LARGE_POWERS_OF_TEN_EXT[10] = {
    ExtReal::from_bits(0x4019, 0xBEBC200000000000),  // 10^8:    exponent 26, exact
    ExtReal::from_bits(0x4034, 0x8E1BC9BF04000000),  // 10^16:   exponent 53, exact
    ExtReal::from_bits(0x4069, 0x9DC5ADA82B70B59E),  // 10^32:   exponent 106
    ExtReal::from_bits(0x40D3, 0xC2781F49FFCFA6D5),  // 10^64:   exponent 212
    ExtReal::from_bits(0x41A8, 0x93BA47C980E98CE0),  // 10^128:  exponent 425
    ExtReal::from_bits(0x4351, 0xAA7EEBFB9DF9DE8E),  // 10^256:  exponent 850
    ExtReal::from_bits(0x46A3, 0xE319A0AEA60E91C7),  // 10^512:  exponent 1700
    ExtReal::from_bits(0x4D48, 0xC976758681750C17),  // 10^1024: exponent 3401
    ExtReal::from_bits(0x5A92, 0x9E8B3B5DC53D5DE5),  // 10^2048: exponent 6803
    ExtReal::from_bits(0x7525, 0xC46052028A20979B),  // 10^4096: exponent 13606
};

// The largest entry; exponents beyond it take one extra factor of it first.
inline constexpr std::int16_t LARGEST_TABLE_EXPONENT = 4096;
inline constexpr int LARGE_POWER_COUNT = 10;

// 10^0 to 10^27, every one exact (5^27 < 2^64). Up to 10^27 each partial
// product of the chain is itself a power of ten of at most 27, so exact: the
// chain rounds nothing, raises no flag and ends on exactly this entry.
inline constexpr std::uint32_t LAST_EXACT_POWER_OF_TEN = 27;
inline constexpr ExtReal EXACT_POWERS_OF_TEN[LAST_EXACT_POWER_OF_TEN + 1] = {
    ExtReal::from_bits(0x3FFF, 0x8000000000000000),  // 10^0
    ExtReal::from_bits(0x4002, 0xA000000000000000),  // 10^1
    ExtReal::from_bits(0x4005, 0xC800000000000000),  // 10^2
    ExtReal::from_bits(0x4008, 0xFA00000000000000),  // 10^3
    ExtReal::from_bits(0x400C, 0x9C40000000000000),  // 10^4
    ExtReal::from_bits(0x400F, 0xC350000000000000),  // 10^5
    ExtReal::from_bits(0x4012, 0xF424000000000000),  // 10^6
    ExtReal::from_bits(0x4016, 0x9896800000000000),  // 10^7
    ExtReal::from_bits(0x4019, 0xBEBC200000000000),  // 10^8
    ExtReal::from_bits(0x401C, 0xEE6B280000000000),  // 10^9
    ExtReal::from_bits(0x4020, 0x9502F90000000000),  // 10^10
    ExtReal::from_bits(0x4023, 0xBA43B74000000000),  // 10^11
    ExtReal::from_bits(0x4026, 0xE8D4A51000000000),  // 10^12
    ExtReal::from_bits(0x402A, 0x9184E72A00000000),  // 10^13
    ExtReal::from_bits(0x402D, 0xB5E620F480000000),  // 10^14
    ExtReal::from_bits(0x4030, 0xE35FA931A0000000),  // 10^15
    ExtReal::from_bits(0x4034, 0x8E1BC9BF04000000),  // 10^16
    ExtReal::from_bits(0x4037, 0xB1A2BC2EC5000000),  // 10^17
    ExtReal::from_bits(0x403A, 0xDE0B6B3A76400000),  // 10^18
    ExtReal::from_bits(0x403E, 0x8AC7230489E80000),  // 10^19
    ExtReal::from_bits(0x4041, 0xAD78EBC5AC620000),  // 10^20
    ExtReal::from_bits(0x4044, 0xD8D726B7177A8000),  // 10^21
    ExtReal::from_bits(0x4048, 0x878678326EAC9000),  // 10^22
    ExtReal::from_bits(0x404B, 0xA968163F0A57B400),  // 10^23
    ExtReal::from_bits(0x404E, 0xD3C21BCECCEDA100),  // 10^24
    ExtReal::from_bits(0x4052, 0x84595161401484A0),  // 10^25
    ExtReal::from_bits(0x4055, 0xA56FA5B99019A5C8),  // 10^26
    ExtReal::from_bits(0x4058, 0xCECB8F27F4200F3A),  // 10^27
};

// The same entries as their bits, for the integer work on them: read from
// memory as they are, where a look at an ExtReal's bits at run time stores
// it from the coprocessor and loads it back.
struct ExactPowerBits {
    ExtBits entries[LAST_EXACT_POWER_OF_TEN + 1];
};
inline constexpr ExactPowerBits EXACT_POWER_OF_TEN_BITS = [] {
    ExactPowerBits table{};
    for (std::uint32_t n = 0; n <= LAST_EXACT_POWER_OF_TEN; ++n) table.entries[n] = EXACT_POWERS_OF_TEN[n].bits();
    return table;
}();

}  // namespace textnum
