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

namespace arithmetic::x87 {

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
// Every exception is masked in the coprocessor, so none of them traps. The
// flags stay raised until cleared, and inexact mostly is already: only a
// flag not yet raised costs the store and load of the environment.
void raise_flags(std::uint16_t flags) {
    if ((status_word() & flags) == flags) return;
    Environment environment;
    asm volatile("fnstenv %0" : "=m"(environment));
    environment.status_word |= flags;
    asm volatile("fldenv %0" : : "m"(environment));
}

bool is_denormal_operand(ExtBits bits) {
    return (bits.sign_exponent & EXT_EXPONENT_FIELD) == 0 && bits.significand != 0;
}

// The tangents computed so far, by their operand's bits: a batch's polygon
// commands hand the tangent few distinct reduced angles (a number of sides
// gives at most two), and MPFR's tangent costs some hundred times an x87
// instruction. An entry holds everything the operand gives, so a hit gives
// exactly what MPFR would. Direct-mapped, 256 entries; a static table, set
// up by the first use of each entry.
struct Entry {
    ExtBits operand;
    ExtBits y;
    ExtBits x;
    std::uint16_t flags;
    bool incomplete;
    bool filled;
};

constexpr unsigned CACHE_INDEX_BITS = 8;
Entry cache[1u << CACHE_INDEX_BITS];

}  // namespace

unsigned rounded_tangent_slot(ExtBits operand) {
    // Fibonacci hashing: the top bits of the product mix every bit.
    const std::uint64_t key = operand.significand ^ (std::uint64_t{operand.sign_exponent} << 48);
    return static_cast<unsigned>((key * 0x9E3779B97F4A7C15u) >> (64 - CACHE_INDEX_BITS));
}

namespace {

bool holds(const Entry& entry, ExtBits operand) {
    return entry.filled && entry.operand.significand == operand.significand &&
           entry.operand.sign_exponent == operand.sign_exponent;
}

[[gnu::noinline]] void compute_into(Entry& entry, ExtBits operand) {
    mpfr::clear_flags();
    const mpfr::Tangent tangent = mpfr::partial_tangent(mpfr::value_from_bits(operand));
    std::uint16_t flags = mpfr::status_word() & SW_EXCEPTIONS;
    if (is_denormal_operand(operand)) flags |= SW_DENORMAL;
    entry = Entry{operand, mpfr::bits_of(tangent.y), mpfr::bits_of(tangent.x), flags, tangent.incomplete, true};
}

}  // namespace

Tangent rounded_partial_tangent(Value a) {
    const ExtBits operand = bits_of(a);
    Entry& entry = cache[rounded_tangent_slot(operand)];
    if (!holds(entry, operand)) compute_into(entry, operand);
    if (entry.flags != 0) raise_flags(entry.flags);
    return Tangent{value_from_bits(entry.y), value_from_bits(entry.x), entry.incomplete, status_word()};
}

}  // namespace arithmetic::x87
