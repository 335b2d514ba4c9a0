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

#include "arithmetic/ext_real.hpp"

namespace textnum {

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

// 10^n as the chain of products above: 10^(n mod 8), then one rounded
// product for each set bit of n div 8. For 0 <= n <= 4096 + 4095.
inline ExtReal power_of_ten_by_products(std::uint32_t n) {
    ExtReal power = ext_from_int64(SMALL_POWERS_OF_TEN[n % 8]);
    std::uint32_t large_bits = n / 8;
    for (int k = 0; large_bits != 0 && k < LARGE_POWER_COUNT; ++k, large_bits >>= 1) {
        if ((large_bits & 1u) != 0) power = ext_mul(power, LARGE_POWERS_OF_TEN_EXT[k]);
    }
    return power;
}

// 10^0 to 10^27, every one exact (5^27 < 2^64). Up to 10^27 each partial
// product of the chain is itself a power of ten of at most 27, so exact: the
// chain rounds nothing, raises no flag and ends on exactly this entry. The
// entry is the chain's result, without the chain's latency.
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

inline ExtReal power_of_ten(std::uint32_t n) {
    if (n <= LAST_EXACT_POWER_OF_TEN) return EXACT_POWERS_OF_TEN[n];
    return power_of_ten_by_products(n);
}

// The exact 128-bit product of two 64-bit integers, as its two halves.
struct WideProduct {
    std::uint64_t high;
    std::uint64_t low;
};

// From four 32 x 32-bit products: what a host without a 64 x 64-bit
// multiplication (32-bit ARM, wasm32) computes.
constexpr WideProduct wide_product_of_halves(std::uint64_t a, std::uint64_t b) {
    constexpr std::uint64_t HALF = 0xFFFFFFFF;
    const std::uint64_t low_low = (a & HALF) * (b & HALF);
    const std::uint64_t low_high = (a & HALF) * (b >> 32);
    const std::uint64_t high_low = (a >> 32) * (b & HALF);
    const std::uint64_t high_high = (a >> 32) * (b >> 32);
    const std::uint64_t middle = (low_low >> 32) + (low_high & HALF) + (high_low & HALF);  // below 3 x 2^32
    return WideProduct{high_high + (low_high >> 32) + (high_low >> 32) + (middle >> 32),
                       (middle << 32) | (low_low & HALF)};
}

// One multiplication instruction where the compiler has a 128-bit integer
// type (x86-64, ARM64): neither GCC nor clang makes one of the four
// products above.
constexpr WideProduct wide_product(std::uint64_t a, std::uint64_t b) {
#if defined(__SIZEOF_INT128__)
    __extension__ typedef unsigned __int128 Wide;
    const Wide product = static_cast<Wide>(a) * b;
    return WideProduct{static_cast<std::uint64_t>(product >> 64), static_cast<std::uint64_t>(product)};
#else
    return wide_product_of_halves(a, b);
#endif
}

// What FISTP stores from scale_by_power_of_ten(magnitude, n), 0 <= n <= 27,
// under the conversions' rounding: the one product rounded to the 64-bit
// significand, then to an integer, both to nearest with ties to even, and
// the integer indefinite (INT64_MIN) from 2^63 on. Worked out on the bits,
// with no coprocessor operation and no flag raised; the sign is not looked
// at. An operand that is no normal number (zero, denormal, unnormal,
// infinity, NaN) and an n beyond the exact powers are not worked out here
// and give INT64_MIN too. Measured on 22 December 2026 with bench/ (paired
// whole-process runs of the realistic 2x10^5-command batch, with and
// without it): saves 7% of the cpu time with the mpfr backend, none with
// the x87's.
inline std::int64_t stored_integer_of_scaled_magnitude(ExtBits magnitude, std::uint32_t n) {
    const std::int32_t field = magnitude.sign_exponent & EXT_EXPONENT_FIELD;
    constexpr std::int64_t INDEFINITE = INT64_MIN;
    if (n > LAST_EXACT_POWER_OF_TEN || field == 0 || field == EXT_EXPONENT_FIELD ||
        (magnitude.significand & EXT_INTEGER_BIT) == 0)
        return INDEFINITE;
    const ExtBits power = EXACT_POWERS_OF_TEN[n].bits();
    const WideProduct product = wide_product(magnitude.significand, power.significand);  // 2^126 to 2^128
    // Shifted so that its top bit is set: the significand is the upper half.
    const auto top = static_cast<std::int32_t>(product.high >> 63);
    const auto shift_up = static_cast<std::uint64_t>(1 - top);
    std::uint64_t significand = (product.high << shift_up) | ((product.low >> 63) & shift_up);
    const std::uint64_t low = product.low << shift_up;
    // The rounded product is significand x 2^exponent. The roundings are
    // written without branches: their outcome is as good as random.
    std::int32_t exponent = field + power.sign_exponent - 2 * EXT_EXPONENT_BIAS - 63 + top;
    significand += (low >> 63) & (static_cast<std::uint64_t>((low << 1) != 0) | (significand & 1));
    if (significand == 0) {  // rounded up to the next power of two
        significand = EXT_INTEGER_BIT;
        ++exponent;
    }
    if (exponent >= 0) return INDEFINITE;
    const std::int32_t shift = -exponent;
    if (shift > 64) return 0;                                       // below one half
    if (shift == 64) return significand > EXT_INTEGER_BIT ? 1 : 0;  // one half itself goes to even 0
    const std::uint64_t integer = significand >> shift;
    const std::uint64_t below_half = significand & ((std::uint64_t{1} << (shift - 1)) - 1);
    const std::uint64_t half_bit = (significand >> (shift - 1)) & 1;
    const std::uint64_t rounded = integer + (half_bit & (static_cast<std::uint64_t>(below_half != 0) | (integer & 1)));
    return rounded > static_cast<std::uint64_t>(INT64_MAX) ? INDEFINITE : static_cast<std::int64_t>(rounded);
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
        value = ext_mul(value, LARGE_POWERS_OF_TEN_EXT[LARGE_POWER_COUNT - 1]);
        e -= LARGEST_TABLE_EXPONENT;
    }
    if (e < -LARGEST_TABLE_EXPONENT) {
        value = ext_div(value, LARGE_POWERS_OF_TEN_EXT[LARGE_POWER_COUNT - 1]);
        e += LARGEST_TABLE_EXPONENT;
    }
    if (e == 0) return value;

    const ExtReal power = power_of_ten(static_cast<std::uint32_t>(e < 0 ? -e : e));
    return e > 0 ? ext_mul(value, power) : ext_div(value, power);
}

}  // namespace textnum
