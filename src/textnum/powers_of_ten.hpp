// Powers of ten for the number conversions, and the scaling by them that
// number reading and number writing share.
//
// A power 10^n is built as 10^(n mod 8), an exact integer, times one large
// power 10^(8·2^k) for each set bit k of n div 8, lowest bit first. Every
// product is one rounded ExtReal operation, so the last bit of a scaled value
// depends on exactly this order: a decimal converted this way is not always
// the ExtReal nearest to it (2.5e29 comes out one unit below the nearest).
#pragma once

#include <cstdint>

#include "textnum/arithmetic.hpp"

namespace textnum {

// 10^0 to 10^7, exact.
inline constexpr std::int32_t SMALL_POWERS_OF_TEN[8] = {
    1, 10, 100, 1000, 10000, 100000, 1000000, 10000000,
};

// Entry k is the ExtReal nearest to 10^(8·2^k); the first two are exact.
// Written as significand × 2^(exponent - 63), so the hexadecimal digits are
// the 64 significand bits with the integer bit leading.
inline constexpr ExtReal LARGE_POWERS_OF_TEN_EXT[10] = {
    0xBEBC200000000000p-37L,     // 10^8:    exponent 26, exact
    0x8E1BC9BF04000000p-10L,     // 10^16:   exponent 53, exact
    0x9DC5ADA82B70B59Ep43L,      // 10^32:   exponent 106
    0xC2781F49FFCFA6D5p149L,     // 10^64:   exponent 212
    0x93BA47C980E98CE0p362L,     // 10^128:  exponent 425
    0xAA7EEBFB9DF9DE8Ep787L,     // 10^256:  exponent 850
    0xE319A0AEA60E91C7p1637L,    // 10^512:  exponent 1700
    0xC976758681750C17p3338L,    // 10^1024: exponent 3401
    0x9E8B3B5DC53D5DE5p6740L,    // 10^2048: exponent 6803
    0xC46052028A20979Bp13543L,   // 10^4096: exponent 13606
};

// The largest entry; exponents beyond it take one extra factor of it first.
inline constexpr std::int16_t LARGEST_TABLE_EXPONENT = 4096;
inline constexpr int LARGE_POWER_COUNT = 10;

// The value times 10^exponent (exponent > 0) or divided by 10^-exponent
// (exponent < 0), for |exponent| below 12288. A negative exponent divides by
// the power and never multiplies by a reciprocal, which would round twice
// where one division rounds once. Runs under whatever control word is in
// force; the conversions call it under CW_CONVERSION.
inline ExtReal scale_by_power_of_ten(ExtReal value, std::int16_t exponent) {
    std::int32_t e = exponent;

    // Beyond the table: one factor of 10^4096 at most, either way.
    if (e > LARGEST_TABLE_EXPONENT) {
        value = x87_mul(value, LARGE_POWERS_OF_TEN_EXT[LARGE_POWER_COUNT - 1]);
        e -= LARGEST_TABLE_EXPONENT;
    }
    if (e < -LARGEST_TABLE_EXPONENT) {
        value = x87_div(value, LARGE_POWERS_OF_TEN_EXT[LARGE_POWER_COUNT - 1]);
        e += LARGEST_TABLE_EXPONENT;
    }
    if (e == 0) return value;

    const std::uint32_t n = static_cast<std::uint32_t>(e < 0 ? -e : e);
    ExtReal power = x87_from_int64(SMALL_POWERS_OF_TEN[n % 8]);
    std::uint32_t large_bits = n / 8;
    for (int k = 0; large_bits != 0 && k < LARGE_POWER_COUNT; ++k, large_bits >>= 1) {
        if ((large_bits & 1u) != 0) power = x87_mul(power, LARGE_POWERS_OF_TEN_EXT[k]);
    }
    return e > 0 ? x87_mul(value, power) : x87_div(value, power);
}

}  // namespace textnum
