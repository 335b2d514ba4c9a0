// An MPFR number of 64 bits with the extended format's exponent range,
// whose limbs live beside it: set from an ExtReal's bits by writing the
// limbs (MPFR's custom interface), without allocation, never cleared. The
// one shape of it that the mpfr backend and the correctly rounded tangent
// both compute in.
//
// MPFR holds a value as 0.1xxx...b × 2^e, the x87 as 1.xxx...b ×
// 2^(field - 16383), so e = field - 16382. The smallest denormal 2^-16445
// is 0.1b × 2^-16444 (the least e, MPFR's emin) and the largest finite
// (2 - 2^-63) × 2^16383 is 0.11...1b × 2^16384 (the greatest e, MPFR's
// emax).
#pragma once

#include <gmp.h>
#include <mpfr.h>

#include <bit>
#include <cstdint>

#include "arithmetic/types.hpp"

namespace arithmetic::mpfr_number {

// A 64-bit significand is one limb of a 64-bit host's GMP, two of a
// 32-bit host's (32-bit ARM, wasm32), the low half first.
static_assert(GMP_NAIL_BITS == 0 && (GMP_NUMB_BITS == 64 || GMP_NUMB_BITS == 32),
              "a 64-bit significand must fill one or two whole GMP limbs");
constexpr int SIGNIFICAND_LIMBS = 64 / GMP_NUMB_BITS;

constexpr mpfr_prec_t PRECISION = 64;
constexpr mpfr_exp_t EXPONENT_OFFSET = EXT_EXPONENT_BIAS - 1;  // e = field - 16382
constexpr mpfr_exp_t LEAST_EXPONENT = -16444;
constexpr mpfr_exp_t GREATEST_EXPONENT = 16384;
constexpr mpfr_exp_t SMALLEST_NORMAL_EXPONENT = 1 - EXPONENT_OFFSET;  // 2^-16382 = 0.1b × 2^-16381

struct Number {
    mpfr_t value;
    mp_limb_t limbs[SIGNIFICAND_LIMBS];
};

inline void set_significand(Number& n, std::uint64_t significand) {
    if constexpr (SIGNIFICAND_LIMBS == 1) {
        n.limbs[0] = static_cast<mp_limb_t>(significand);
    } else {
        n.limbs[0] = static_cast<mp_limb_t>(significand & 0xFFFFFFFF);
        n.limbs[SIGNIFICAND_LIMBS - 1] = static_cast<mp_limb_t>(significand >> 32);
    }
}

inline std::uint64_t significand_of(const Number& n) {
    if constexpr (SIGNIFICAND_LIMBS == 1) return n.limbs[0];
    return (static_cast<std::uint64_t>(n.limbs[SIGNIFICAND_LIMBS - 1]) << 32) | n.limbs[0];
}

// A finite non-zero ExtReal into n, exactly: the significand shifted until
// its leading one is the top bit (a denormal's leading zeros come off its
// exponent, and a pseudo-denormal counts as field 1).
inline mpfr_srcptr loaded(Number& n, ExtBits x) {
    const unsigned field = x.sign_exponent & EXT_EXPONENT_FIELD;
    mpfr_exp_t e = static_cast<mpfr_exp_t>(field) - EXPONENT_OFFSET;
    std::uint64_t significand = x.significand;
    if (field == 0) {
        const int leading_zeros = std::countl_zero(x.significand);
        e = 1 - EXPONENT_OFFSET - leading_zeros;
        significand <<= leading_zeros;
    }
    set_significand(n, significand);
    // The kind a constant in each call: the macro's tests of it fold away.
    if ((x.sign_exponent & EXT_SIGN_BIT) != 0)
        mpfr_custom_init_set(n.value, -MPFR_REGULAR_KIND, e, PRECISION, n.limbs);
    else
        mpfr_custom_init_set(n.value, MPFR_REGULAR_KIND, e, PRECISION, n.limbs);
    return n.value;
}

}  // namespace arithmetic::mpfr_number
