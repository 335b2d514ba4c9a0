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
#include "textnum/powers_of_ten_tables.hpp"

namespace textnum {

using arithmetic::ext_div;
using arithmetic::EXT_EXPONENT_BIAS;
using arithmetic::EXT_EXPONENT_FIELD;
using arithmetic::ext_from_int64;
using arithmetic::EXT_INTEGER_BIT;
using arithmetic::ext_mul;
using arithmetic::ExtBits;
using arithmetic::ExtReal;

// 10^n as the chain of products: 10^(n mod 8), then one rounded product for
// each set bit of n div 8. For 0 <= n <= 4096 + 4095.
inline ExtReal power_of_ten_by_products(std::uint32_t n) {
    ExtReal power = ext_from_int64(SMALL_POWERS_OF_TEN[n % 8]);
    std::uint32_t large_bits = n / 8;
    for (int k = 0; large_bits != 0 && k < LARGE_POWER_COUNT; ++k, large_bits >>= 1) {
        if ((large_bits & 1u) != 0) power = ext_mul(power, LARGE_POWERS_OF_TEN_EXT[k]);
    }
    return power;
}

// 10^n: up to 10^27 the table's exact entry, which is the chain's result
// without the chain's latency.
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
    const ExtBits power = EXACT_POWER_OF_TEN_BITS.entries[n];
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
