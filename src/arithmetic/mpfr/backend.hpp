// The mpfr backend, for hosts without an x87: an ExtReal is its bare 80-bit
// pattern, and every operation computes as MPFR does at 64 bits with the
// x87's exponent range, gradual underflow and rounding to nearest even (in
// MPFR, or for the common case on the significands in integers, which give
// the same bits), and packs the result back with the x87's answers for
// zeros, infinities and NaNs. The x87's status word is kept
// here too: each operation adds the flags the x87 would raise for invalid
// operation, zero divide, overflow, underflow and an inexact result (the
// calculator never tests the last two; no denormal-operand flag).
//
// The same interface as the x87 backend (arithmetic/x87/backend.hpp); only
// arithmetic/ext_real.hpp includes it in the program (the backend
// comparison's tests include it beside the x87's).
#pragma once

#include <cstdint>

#include "arithmetic/mpfr/gmp_memory_pool.hpp"
#include "arithmetic/types.hpp"

namespace arithmetic::mpfr {

// An ExtReal as this backend keeps it: its 80-bit pattern.
struct Value {
    std::uint64_t significand;
    std::uint16_t sign_exponent;
};

constexpr Value value_from_bits(ExtBits bits) { return Value{bits.significand, bits.sign_exponent}; }
constexpr ExtBits bits_of(Value x) { return ExtBits{x.significand, x.sign_exponent}; }
inline void store_bits(ExtBits& into, Value x) { into = bits_of(x); }

// ---------------------------------------------------------------------------
// The environment: a control word and a status word as the x87 keeps them.

// Flags cleared, the control word back to 037Fh.
void reset();
std::uint16_t control_word();  // the reserved bit 6 reads as set
// Only the masks may differ from CW_AFTER_RESET's precision (64 bits) and
// rounding (to nearest): the faults are taken from the flags, whatever the
// masks say.
void load_control_word(std::uint16_t cw);
std::uint16_t status_word();
void clear_flags();
// Sets exception flags as an operation would raise them.
void raise_flags(std::uint16_t flags);
// The probe finds this backend's coprocessor always: the reset value.
std::uint16_t probe_control_word();
// The memory GMP asked for on MPFR's behalf so far: gmp_memory_counts()
// of arithmetic/mpfr/gmp_memory_pool.hpp.

// ---------------------------------------------------------------------------
// Operations, each rounded once; the flags they raise accumulate.

Value add(Value a, Value b);
Value sub(Value a, Value b);  // a - b
Value mul(Value a, Value b);
Value div(Value a, Value b);  // a / b
Value sqrt(Value a);
Value round_to_integer(Value a);  // to nearest even; a zero keeps the operand's sign
Value negate(Value a);            // the sign bit flipped, no flag
Value abs(Value a);               // the sign bit cleared, no flag
Value from_int64(std::int64_t v);
// Rounded to nearest even, precision raised when inexact; out of range or
// NaN: invalid, INT64_MIN.
std::int64_t to_int64(Value a);
Comparison compare(Value a, Value b);  // a NaN: unordered and invalid

struct Reported {
    Value value;
    std::uint16_t status;  // the status word right after the operation
};

Reported add_reporting(Value a, Value b);
Reported sub_reporting(Value a, Value b);
Reported mul_reporting(Value a, Value b);
Reported div_reporting(Value a, Value b);
Reported sqrt_reporting(Value a);

// The exact remainder of a by b, the quotient truncated, with its three low
// bits; incomplete, as on the x87, when the exponent of a exceeds that of b
// by 64 or more (the remainder is then not defined here).
struct Remainder {
    Value remainder;
    unsigned quotient_bits;
    bool incomplete;
    std::uint16_t status;
};
Remainder partial_remainder(Value a, Value b);

// Y = tan a, correctly rounded (arithmetic/tangent.hpp), and X = 1, for a
// finite |a| below 2^63; any other operand comes back unchanged as Y and
// incomplete.
struct Tangent {
    Value y;
    Value x;
    bool incomplete;
    std::uint16_t status;
};
Tangent partial_tangent(Value a);

}  // namespace arithmetic::mpfr
