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

// 10^n as the chain of products above: 10^(n mod 8), then one rounded
// product for each set bit of n div 8. For 0 <= n <= 4096 + 4095.
inline ExtReal power_of_ten_by_products(std::uint32_t n) {
    ExtReal power = x87_from_int64(SMALL_POWERS_OF_TEN[n % 8]);
    std::uint32_t large_bits = n / 8;
    for (int k = 0; large_bits != 0 && k < LARGE_POWER_COUNT; ++k, large_bits >>= 1) {
        if ((large_bits & 1u) != 0) power = x87_mul(power, LARGE_POWERS_OF_TEN_EXT[k]);
    }
    return power;
}

// 10^0 to 10^27, every one exact (5^27 < 2^64). Up to 10^27 each partial
// product of the chain is itself a power of ten of at most 27, so exact: the
// chain rounds nothing, raises no flag and ends on exactly this entry. The
// entry is the chain's result, without the chain's latency.
inline constexpr std::uint32_t LAST_EXACT_POWER_OF_TEN = 27;
inline constexpr ExtReal EXACT_POWERS_OF_TEN[LAST_EXACT_POWER_OF_TEN + 1] = {
    1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,  1e7L,  1e8L,  1e9L,
    1e10L, 1e11L, 1e12L, 1e13L, 1e14L, 1e15L, 1e16L, 1e17L, 1e18L, 1e19L,
    1e20L, 1e21L, 1e22L, 1e23L, 1e24L, 1e25L, 1e26L, 1e27L,
};

inline ExtReal power_of_ten(std::uint32_t n) {
    if (n <= LAST_EXACT_POWER_OF_TEN) return EXACT_POWERS_OF_TEN[n];
    return power_of_ten_by_products(n);
}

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

    const ExtReal power = power_of_ten(static_cast<std::uint32_t>(e < 0 ? -e : e));
    return e > 0 ? x87_mul(value, power) : x87_div(value, power);
}

}  // namespace textnum
