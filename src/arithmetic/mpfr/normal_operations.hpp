// The mpfr backend's common case without MPFR: a sum, difference, product,
// quotient or square root of normal operands (exponent field 1 to 7FFEh,
// integer bit set) whose result is normal too. The exact result is formed
// on the 64-bit significands in 128-bit integers (the quotient and the root
// leave a remainder that tells the rest), and rounded once, to nearest
// even, onto 64 bits: the x87's rounding, and MPFR's under the backend's
// exponent range, so the bits and the precision flag are the same. The
// sum, product and quotient take normal operands only (their caller tests
// them); the root and the remainder test their own. Only the cases where
// nothing else can happen are taken:
//   - an exact result below the smallest normal (a denormal, an underflow)
//     or a rounded one beyond the largest finite (an overflow),
//   - a sum of operands more than 63 exponents apart,
//   - a host without 128-bit integers or 64-bit GMP limbs,
// give no result here, and the caller computes in MPFR as before. A
// result says whether it was inexact; nothing here touches the flags. The
// partial remainder's step is exact; an incomplete one (the operands 64 or
// more exponents apart) and a denormal remainder are left to MPFR too.
//
// Part of the mpfr backend alone (arithmetic/mpfr/backend.cpp).
#pragma once

#include <gmp.h>

#include <bit>
#include <cstdint>
#include <utility>

#include "arithmetic/mpfr/backend.hpp"
#include "arithmetic/types.hpp"

#if defined(__SIZEOF_INT128__) && GMP_NUMB_BITS == 64 && GMP_NAIL_BITS == 0
#define STERVOLR_NORMAL_OPERATIONS 1
#endif

namespace arithmetic::mpfr::normal_operations {

struct Outcome {
    bool done;  // false: not a case for this path, nothing computed
    bool inexact;
    Value value;
};

constexpr Outcome NOT_DONE{false, false, Value{0, 0}};

// A partial remainder's step, exact: no rounding, no flag.
struct RemainderStep {
    bool done;
    Value remainder;
    unsigned quotient_bits;  // the quotient's three low bits
};

constexpr RemainderStep STEP_NOT_DONE{false, Value{0, 0}, 0};

constexpr unsigned field_of(Value x) { return x.sign_exponent & EXT_EXPONENT_FIELD; }
constexpr std::uint16_t sign_of(Value x) { return x.sign_exponent & EXT_SIGN_BIT; }

constexpr bool is_normal(Value x) {
    return field_of(x) - 1u < EXT_EXPONENT_FIELD - 1u && (x.significand & EXT_INTEGER_BIT) != 0;
}

// Where the exact value's part below the 64th significant bit lies
// against half a unit there.
enum class Dropped : std::uint8_t { Nothing, BelowHalf, Half, AboveHalf };

// The dropped part as the 64 bits below the kept ones, left-aligned.
constexpr Dropped dropped_of_bits(std::uint64_t low) {
    constexpr std::uint64_t HALF = 0x8000000000000000;
    if (low == 0) return Dropped::Nothing;
    if (low < HALF) return Dropped::BelowHalf;
    return low == HALF ? Dropped::Half : Dropped::AboveHalf;
}

// The dropped part as a remainder over its divisor: r / d of a unit.
constexpr Dropped dropped_of_remainder(std::uint64_t r, std::uint64_t d) {
    if (r == 0) return Dropped::Nothing;
    const std::uint64_t rest = d - r;  // r < d: no wrap; r against d - r is 2r against d
    if (r < rest) return Dropped::BelowHalf;
    return r == rest ? Dropped::Half : Dropped::AboveHalf;
}

// The significand (leading one at bit 63) of exponent field `field`, with
// its dropped part, rounded to nearest even. Not done when the exact
// value is below the smallest normal (field below 1: rounding it is the
// denormal grid's business) or when the rounded one is beyond the largest
// finite (field 7FFFh: an overflow). A carry out of the significand makes
// it 8000000000000000h of the next field.
constexpr Outcome rounded(std::uint16_t sign, long field, std::uint64_t significand, Dropped dropped) {
    if (field < 1) return NOT_DONE;
    if (dropped == Dropped::AboveHalf || (dropped == Dropped::Half && (significand & 1) != 0)) {
        ++significand;
        if (significand == 0) {
            significand = EXT_INTEGER_BIT;
            ++field;
        }
    }
    if (field >= EXT_EXPONENT_FIELD) return NOT_DONE;
    return Outcome{true, dropped != Dropped::Nothing,
                   Value{significand, static_cast<std::uint16_t>(sign | static_cast<std::uint16_t>(field))}};
}

// FRNDINT of a finite value (a normal, a denormal, a pseudo-denormal), to
// nearest even, on the bits alone: from 2^63 up every value is an integer
// already; below 1/2 the result is a zero of the operand's sign; between,
// the significand shifted right to the units place, the dropped part
// deciding the rounding, and the integer normalized back. Always done.
constexpr Outcome integer_rounding(Value a) {
    const int exponent = static_cast<int>(field_of(a) > 1 ? field_of(a) : 1u) - EXT_EXPONENT_BIAS;
    if (exponent >= 63) return Outcome{true, false, a};
    if (exponent < -1) return Outcome{true, true, Value{0, sign_of(a)}};
    const int shift = 63 - exponent;  // 1 to 64
    std::uint64_t magnitude = shift == 64 ? 0 : a.significand >> shift;
    const Dropped dropped = dropped_of_bits(a.significand << (64 - shift));
    if (dropped == Dropped::AboveHalf || (dropped == Dropped::Half && (magnitude & 1) != 0)) ++magnitude;
    const bool inexact = dropped != Dropped::Nothing;
    if (magnitude == 0) return Outcome{true, inexact, Value{0, sign_of(a)}};
    // At most 2^63 (2^63 - 1/2 rounded up): field 403Eh at most.
    const int zeros = std::countl_zero(magnitude);
    return Outcome{
        true, inexact,
        Value{magnitude << zeros, static_cast<std::uint16_t>(sign_of(a) | (EXT_EXPONENT_BIAS + 63 - zeros))}};
}

#if defined(STERVOLR_NORMAL_OPERATIONS)

__extension__ typedef unsigned __int128 Wide;

constexpr std::uint64_t high_of(Wide x) { return static_cast<std::uint64_t>(x >> 64); }
constexpr std::uint64_t low_of(Wide x) { return static_cast<std::uint64_t>(x); }

constexpr int leading_zeros(Wide x) {
    const std::uint64_t high = high_of(x);
    return high != 0 ? std::countl_zero(high) : 64 + std::countl_zero(low_of(x));
}

// a + b, b as the operation takes it (negated for a difference). The
// larger magnitude's significand sits at bits 126-63, the other's shifted
// right by the exponent difference: at most 63, so no bit falls off and
// the sum, below 2^128, is exact. An exact zero (a - a) is +0, as under
// rounding to nearest.
constexpr Outcome sum(Value a, Value b) {
    if (field_of(a) < field_of(b) || (field_of(a) == field_of(b) && a.significand < b.significand)) std::swap(a, b);
    const unsigned difference = field_of(a) - field_of(b);
    if (difference > 63) return NOT_DONE;
    const Wide larger = static_cast<Wide>(a.significand) << 63;
    const Wide smaller = (static_cast<Wide>(b.significand) << 63) >> difference;
    Wide exact = sign_of(a) == sign_of(b) ? larger + smaller : larger - smaller;
    if (exact == 0) return Outcome{true, false, Value{0, 0}};
    // Bit 126 stands for field_of(a); normalized to bit 127.
    const int shift = leading_zeros(exact);
    exact <<= shift;
    return rounded(sign_of(a), static_cast<long>(field_of(a)) + 1 - shift, high_of(exact),
                   dropped_of_bits(low_of(exact)));
}

// a × b: the product of the significands lies in [2^126, 2^128).
constexpr Outcome product(Value a, Value b) {
    Wide exact = static_cast<Wide>(a.significand) * b.significand;
    long field = static_cast<long>(field_of(a)) + static_cast<long>(field_of(b)) - EXT_EXPONENT_BIAS;
    if ((high_of(exact) & EXT_INTEGER_BIT) != 0)
        ++field;
    else
        exact <<= 1;
    return rounded(static_cast<std::uint16_t>(sign_of(a) ^ sign_of(b)), field, high_of(exact),
                   dropped_of_bits(low_of(exact)));
}

// a / b: the dividend's significand shifted up 63 or 64 bits, whichever
// puts the quotient in [2^63, 2^64); the remainder, below the divisor,
// tells the dropped part.
constexpr Outcome quotient(Value a, Value b) {
    long field = static_cast<long>(field_of(a)) - static_cast<long>(field_of(b)) + EXT_EXPONENT_BIAS;
    Wide dividend = static_cast<Wide>(a.significand) << 63;
    if (a.significand < b.significand) {
        dividend <<= 1;
        --field;
    }
    const std::uint64_t q = static_cast<std::uint64_t>(dividend / b.significand);
    const std::uint64_t r = low_of(dividend) - q * b.significand;  // below 2^64: exact modulo 2^64
    return rounded(static_cast<std::uint16_t>(sign_of(a) ^ sign_of(b)), field, q,
                   dropped_of_remainder(r, b.significand));
}

// sqrt(a) of a positive normal: the significand shifted up 63 or 64 bits,
// whichever makes the exponent left even, into [2^126, 2^128), whose
// integer root lies in [2^63, 2^64); the exponent halved (rounded down).
// No tie: the root is never s + 1/2, as (s + 1/2)^2 = s^2 + s + 1/4 is
// never an integer, so the root rounds up exactly when the remainder
// exceeds s. Never below the smallest normal nor beyond the largest.
inline Outcome square_root(Value a) {
    if (!is_normal(a) || sign_of(a) != 0) return NOT_DONE;
    const int exponent = static_cast<int>(field_of(a)) - EXT_EXPONENT_BIAS;
    const bool odd = (exponent & 1) != 0;
    const Wide radicand = static_cast<Wide>(a.significand) << (odd ? 64 : 63);
    const mp_limb_t limbs[2] = {static_cast<mp_limb_t>(low_of(radicand)), static_cast<mp_limb_t>(high_of(radicand))};
    mp_limb_t root = 0;
    mp_limb_t remainder[2] = {0, 0};
    const mp_size_t remainder_size = mpn_sqrtrem(&root, remainder, limbs, 2);
    Dropped dropped = Dropped::Nothing;
    if (remainder_size == 2 || (remainder_size == 1 && remainder[0] > root))
        dropped = Dropped::AboveHalf;
    else if (remainder_size == 1)
        dropped = Dropped::BelowHalf;
    return rounded(0, EXT_EXPONENT_BIAS + (exponent >> 1), root, dropped);
}

// One complete FPREM step of normal operands, the quotient truncated:
// a = q x b + r exactly, r of a's sign. A dividend below the divisor's
// exponent is its own remainder, quotient 0. Up to 63 exponents apart the
// dividend's significand shifted up by the difference, over the divisor's,
// gives a quotient below 2^64 and the remainder's significand, on the
// divisor's exponent. Not done: operands 64 or more apart (the step does not
// complete), and a remainder below the smallest normal (a denormal).
constexpr RemainderStep remainder_step(Value a, Value b) {
    if (!is_normal(a) || !is_normal(b)) return STEP_NOT_DONE;
    if (field_of(a) < field_of(b)) return RemainderStep{true, a, 0};
    const unsigned difference = field_of(a) - field_of(b);
    if (difference > 63) return STEP_NOT_DONE;
    const Wide dividend = static_cast<Wide>(a.significand) << difference;
    const std::uint64_t q = static_cast<std::uint64_t>(dividend / b.significand);
    const std::uint64_t r = low_of(dividend) - q * b.significand;  // below 2^64: exact modulo 2^64
    const auto quotient_bits = static_cast<unsigned>(q & 7);
    if (r == 0) return RemainderStep{true, Value{0, sign_of(a)}, quotient_bits};
    const int zeros = std::countl_zero(r);
    const long field = static_cast<long>(field_of(b)) - zeros;
    if (field < 1) return STEP_NOT_DONE;
    return RemainderStep{true,
                         Value{r << zeros, static_cast<std::uint16_t>(sign_of(a) | static_cast<std::uint16_t>(field))},
                         quotient_bits};
}

#else

constexpr RemainderStep remainder_step(Value, Value) { return STEP_NOT_DONE; }
constexpr Outcome sum(Value, Value) { return NOT_DONE; }
constexpr Outcome product(Value, Value) { return NOT_DONE; }
constexpr Outcome quotient(Value, Value) { return NOT_DONE; }
inline Outcome square_root(Value) { return NOT_DONE; }

#endif

}  // namespace arithmetic::mpfr::normal_operations
