// The x87 backend's partial tangent correctly rounded: Y is the mpfr
// backend's tangent of the same 80-bit operand, bit for bit, so that the
// sine and cosine, and with them every report, are those of a build over
// MPFR; every other operation stays on the x87.
//
// The flags are FPTAN's own: the exceptions the mpfr backend raises for the
// operand (invalid for an encoding the x87 refuses, inexact for every
// non-zero operand, underflow for a denormal result), and the denormal
// operand that it keeps no flag for, are raised in the x87's status word,
// where the caller's test behind the tangent looks for them.
#include <cstdint>

#include "arithmetic/mpfr/backend.hpp"
#include "arithmetic/x87/backend.hpp"

namespace textnum::x87 {

namespace {

// The environment as FNSTENV stores it (28 bytes): control, status and tag
// words, each in 32 bits, then the last instruction's and operand's places.
struct Environment {
    std::uint32_t control_word;
    std::uint32_t status_word;
    std::uint32_t tag_word;
    std::uint32_t places[4];
};

// Sets the flags in the status word as an instruction would raise them.
// Every exception is masked in the coprocessor, so none of them traps.
void raise_flags(std::uint16_t flags) {
    Environment environment;
    asm volatile("fnstenv %0" : "=m"(environment));
    environment.status_word |= flags;
    asm volatile("fldenv %0" : : "m"(environment));
}

bool is_denormal_operand(ExtBits bits) {
    return (bits.sign_exponent & EXT_EXPONENT_FIELD) == 0 && bits.significand != 0;
}

}  // namespace

Tangent rounded_partial_tangent(Held a) {
    const ExtBits operand = bits_of(a);
    mpfr::clear_flags();
    const mpfr::Tangent tangent = mpfr::partial_tangent(mpfr::held_from_bits(operand));
    std::uint16_t flags = mpfr::status_word() & SW_EXCEPTIONS;
    if (is_denormal_operand(operand)) flags |= SW_DENORMAL;
    if (flags != 0) raise_flags(flags);
    return Tangent{held_from_bits(mpfr::bits_of(tangent.y)), held_from_bits(mpfr::bits_of(tangent.x)),
                   tangent.incomplete, status_word()};
}

}  // namespace textnum::x87
