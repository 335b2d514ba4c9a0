// The x87 backend: an ExtReal is a long double that lives in the
// coprocessor's registers, and every operation is one x87 instruction in an
// `asm volatile` of its own, so the optimiser can neither fold, merge,
// reorder nor drop an operation, and a status-word read stays glued to the
// instruction it reports on. The coprocessor runs with every exception
// masked: a faulting instruction delivers its default result, and the
// caller's test of the status word behind it decides what happens.
//
// This header, x87/backend.cpp and x87/rounded_tangent.cpp are the only
// places with x87 instructions. In the program arithmetic/ext_real.hpp
// includes it, and x87/backend.cpp and x87/rounded_tangent.cpp, which
// implement it; the backend comparison's tests include it beside the mpfr
// backend's.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <type_traits>

#include "arithmetic/types.hpp"

namespace arithmetic::x87 {

// An ExtReal as this backend keeps it: a long double, in a register.
using Value = long double;
static_assert(std::numeric_limits<Value>::digits == 64 && std::numeric_limits<Value>::max_exponent == 16384 &&
                  sizeof(Value) == 16,
              "the x87 backend needs long double to be the 80-bit format");

// The register image in memory: significand, sign and exponent, then six
// bytes the coprocessor never reads. Those are long double's padding, whose
// bits are indeterminate: only bytes may take them in a constant
// expression, which a wider type would make ill-formed.
struct Image {
    std::uint64_t significand;
    std::uint16_t sign_exponent;
    unsigned char padding[6];
};
static_assert(sizeof(Image) == sizeof(Value));

constexpr Value value_from_bits(ExtBits bits) {
    return std::bit_cast<Value>(Image{bits.significand, bits.sign_exponent, {}});
}

constexpr ExtBits bits_of(Value x) {
    if (std::is_constant_evaluated()) {
        const Image image = std::bit_cast<Image>(x);
        return ExtBits{image.significand, image.sign_exponent};
    }
    // FSTP m80 and two loads of exactly its pieces, which the store forwards;
    // a cast reads all 16 bytes and stalls on the 10-byte store: saved 7% of
    // the user time (paired whole-process runs of the realistic 2x10^5-command
    // batch, December 2026).
    Image image;
    asm("fstpt %0" : "=m"(image) : "t"(x) : "st");
    return ExtBits{image.significand, image.sign_exponent};
}

// The same bits stored into `into` by the FSTP m80 itself: ExtBits has the
// register image's significand, and sign and exponent, where FSTP puts
// them. A command's results go straight into the array its lines take them
// from, read long after as exactly their pieces; through an image of its
// own each value cost two more loads and two more stores.
inline void store_bits(ExtBits& into, Value x) {
    static_assert(offsetof(ExtBits, significand) == offsetof(Image, significand) &&
                      offsetof(ExtBits, sign_exponent) == offsetof(Image, sign_exponent) && sizeof(ExtBits) >= 10,
                  "FSTP m80 stores an ExtBits' two fields");
    asm("fstpt %0" : "=m"(into) : "t"(x) : "st");
}

// ---------------------------------------------------------------------------
// The environment.

// FNINIT: flags cleared, the control word back to 037Fh.
inline void reset() { asm volatile("fninit"); }

inline std::uint16_t control_word() {
    std::uint16_t cw;
    asm volatile("fnstcw %0" : "=m"(cw));
    return cw;
}

inline void load_control_word(std::uint16_t cw) { asm volatile("fldcw %0" : : "m"(cw)); }

inline std::uint16_t status_word() {
    std::uint16_t sw;
    asm volatile("fnstsw %0" : "=a"(sw));
    return sw;
}

// FNCLEX waits for the coprocessor to fall idle: callers skip it when no
// flag is raised.
inline void clear_flags() { asm volatile("fnclex"); }

// The environment as FNSTENV stores it (28 bytes): control, status and tag
// words, each in 32 bits, then the last instruction's and operand's places.
struct Environment {
    std::uint32_t control_word;
    std::uint32_t status_word;
    std::uint32_t tag_word;
    std::uint32_t places[4];
};

// Sets exception flags in the status word as an instruction would raise
// them. Every exception is masked in the coprocessor, so none of them
// traps. The flags stay raised until cleared, and inexact mostly is
// already: only a flag not yet raised costs the store and load of the
// environment.
inline void raise_flags(std::uint16_t flags) {
    if ((status_word() & flags) == flags) return;
    Environment environment;
    asm volatile("fnstenv %0" : "=m"(environment));
    environment.status_word |= flags;
    asm volatile("fldenv %0" : : "m"(environment));
}

// The start-up probe: a no-wait reset and a no-wait store of the control
// word into a word set to 0. Without a coprocessor nothing answers and the
// word stays 0; with one it holds the reset value.
std::uint16_t probe_control_word();

// ---------------------------------------------------------------------------
// Operations: one instruction each, rounded under the control word in
// force; the flags they raise accumulate in the status word.

inline Value add(Value a, Value b) {
    asm volatile("fadd %%st(1), %%st" : "+t"(a) : "u"(b));
    return a;
}

inline Value sub(Value a, Value b) {  // a - b
    asm volatile("fsub %%st(1), %%st" : "+t"(a) : "u"(b));
    return a;
}

inline Value mul(Value a, Value b) {
    asm volatile("fmul %%st(1), %%st" : "+t"(a) : "u"(b));
    return a;
}

inline Value div(Value a, Value b) {  // a / b
    asm volatile("fdiv %%st(1), %%st" : "+t"(a) : "u"(b));
    return a;
}

inline Value sqrt(Value a) {
    asm volatile("fsqrt" : "+t"(a));
    return a;
}

// FRNDINT: to an integer under the rounding control (to nearest, ties to
// even); the sign of a zero result is the operand's.
inline Value round_to_integer(Value a) {
    asm volatile("frndint" : "+t"(a));
    return a;
}

inline Value negate(Value a) {  // FCHS: flips the sign bit, exact
    asm volatile("fchs" : "+t"(a));
    return a;
}

inline Value abs(Value a) {  // FABS: clears the sign bit, exact
    asm volatile("fabs" : "+t"(a));
    return a;
}

// FILD: exact.
inline Value from_int64(std::int64_t v) {
    Value r;
    asm volatile("fildll %1" : "=t"(r) : "m"(v));
    return r;
}

// FISTP: rounded under the rounding control; beyond the 64-bit range, or a
// NaN, is an invalid operation that stores 8000000000000000h.
inline std::int64_t to_int64(Value a) {
    std::int64_t v;
    asm volatile("fistpll %0" : "=m"(v) : "t"(a) : "st");
    return v;
}

// FCOM: C3 C2 C0 say equal, unordered, less; a NaN is an invalid operation.
inline Comparison compare(Value a, Value b) {
    std::uint16_t sw;
    asm volatile("fcom %%st(1)\n\tfnstsw %0" : "=a"(sw) : "t"(a), "u"(b));
    switch (sw & (SW_C3 | SW_C2 | SW_C0)) {
        case 0: return Comparison::Greater;
        case SW_C0: return Comparison::Less;
        case SW_C3: return Comparison::Equal;
        default: return Comparison::Unordered;
    }
}

// ---------------------------------------------------------------------------
// Reporting operations: the instruction and the status word right behind
// it, in one asm statement.

struct Reported {
    Value value;
    std::uint16_t status;
};

#define X87_REPORTING_BINARY_OPERATION(name, insn)                                       \
    inline Reported name(Value a, Value b) {                                             \
        std::uint16_t sw;                                                                \
        asm volatile(insn " %%st(1), %%st\n\tfnstsw %%ax" : "+t"(a), "=a"(sw) : "u"(b)); \
        return Reported{a, sw};                                                          \
    }
X87_REPORTING_BINARY_OPERATION(add_reporting, "fadd")
X87_REPORTING_BINARY_OPERATION(sub_reporting, "fsub")
X87_REPORTING_BINARY_OPERATION(mul_reporting, "fmul")
X87_REPORTING_BINARY_OPERATION(div_reporting, "fdiv")
#undef X87_REPORTING_BINARY_OPERATION

inline Reported sqrt_reporting(Value a) {
    std::uint16_t sw;
    asm volatile("fsqrt\n\tfnstsw %%ax" : "+t"(a), "=a"(sw));
    return Reported{a, sw};
}

// FPREM: one step of the partial remainder of a by b, the quotient
// truncated. When the step completes (C2 clear) the remainder is exact and
// the three low quotient bits stand in C0, C3 and C1; when the exponents
// differ by 64 or more it does not (C2 set), and the value is only partly
// reduced.
struct Remainder {
    Value remainder;
    unsigned quotient_bits;
    bool incomplete;
    std::uint16_t status;
};

inline Remainder partial_remainder(Value a, Value b) {
    Value r;
    std::uint16_t sw;
    asm volatile("fprem\n\tfnstsw %%ax" : "=t"(r), "=a"(sw) : "0"(a), "u"(b));
    const unsigned q = ((sw & SW_C0) != 0 ? 4u : 0u) | ((sw & SW_C3) != 0 ? 2u : 0u) | ((sw & SW_C1) != 0 ? 1u : 0u);
    return Remainder{r, q, (sw & SW_C2) != 0, sw};
}

// FPTAN: Y = tan a and X = 1 (an 80387 and later), for a finite |a| below
// 2^63. Any other operand (from 2^63 on, an infinity, a NaN) comes back
// unchanged as Y and incomplete, with no instruction run: FPTAN would leave
// one register where two are expected.
struct Tangent {
    Value y;
    Value x;
    bool incomplete;
    std::uint16_t status;
};

// The same partial tangent with Y correctly rounded to 64 bits
// (arithmetic/tangent.hpp), raising the flags FPTAN raises
// (x87/rounded_tangent.cpp).
Tangent rounded_partial_tangent(Value a);

inline Tangent partial_tangent(Value a) {
    if ((bits_of(a).sign_exponent & EXT_EXPONENT_FIELD) >= FIRST_UNREDUCED_TANGENT_FIELD)
        return Tangent{a, value_from_bits(ExtBits{EXT_INTEGER_BIT, EXT_EXPONENT_BIAS}), true, status_word()};
#if defined(STERVOLR_TANGENT_ROUNDED)
    return rounded_partial_tangent(a);
#else
    Value x;
    Value y;
    std::uint16_t sw;
    asm volatile("fptan\n\tfnstsw %%ax" : "=t"(x), "=u"(y), "=a"(sw) : "0"(a));
    return Tangent{y, x, false, sw};
#endif
}

}  // namespace arithmetic::x87
