// The x87 backend's partial tangent correctly rounded: Y is the tangent of
// arithmetic/tangent.hpp for the same 80-bit operand, the one the mpfr
// backend's partial tangent gives, bit for bit, so that the sine and
// cosine, and with them every report, are those of a build over MPFR;
// every other operation stays on the x87.
//
// The flags are FPTAN's own: invalid for an encoding the x87 refuses,
// inexact for every non-zero operand, underflow for a denormal result, and
// the denormal operand, are raised in the x87's status word, where the
// caller's test behind the tangent looks for them.
#include <cstdint>

#include "arithmetic/tangent.hpp"
#include "arithmetic/x87/backend.hpp"
#include "arithmetic/x87/rounded_tangent_slot.hpp"

namespace arithmetic::x87 {

namespace {

bool is_denormal_operand(ExtBits bits) {
    return (bits.sign_exponent & EXT_EXPONENT_FIELD) == 0 && bits.significand != 0;
}

// The tangents computed so far, by their operand's bits: a batch's polygon
// commands hand the tangent few distinct reduced angles (a number of sides
// gives at most two), and MPFR's tangent costs some hundred times an x87
// instruction. An entry holds everything the operand gives, so a hit gives
// exactly what MPFR would. Direct-mapped, 256 entries; a static table, set
// up by the first use of each entry.
//
// One thread: the table is read and filled with no lock, as the x87's
// status word it raises flags in is the thread's own. A second thread
// computing tangents would need a table of its own (thread_local), and the
// MPFR state beneath the rounded tangent one too.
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

// The default NaN of an invalid operation: the real indefinite.
constexpr ExtBits DEFAULT_NAN{0xC000000000000000, 0xFFFF};
constexpr ExtBits ONE{EXT_INTEGER_BIT, EXT_EXPONENT_BIAS};

// As FPTAN takes an operand: from 2^63 on (an infinity and a NaN too) it
// comes back unchanged as Y and incomplete; below, a refused encoding
// (integer bit clear under a non-zero field) is invalid and fills both Y
// and X with the default NaN, and a zero is its own tangent, exact.
[[gnu::noinline]] void compute_into(Entry& entry, ExtBits operand) {
    const unsigned field = operand.sign_exponent & EXT_EXPONENT_FIELD;
    if (field >= FIRST_UNREDUCED_TANGENT_FIELD) {
        entry = Entry{operand, operand, ONE, 0, true, true};
        return;
    }
    if (field != 0 && (operand.significand & EXT_INTEGER_BIT) == 0) {
        entry = Entry{operand, DEFAULT_NAN, DEFAULT_NAN, SW_INVALID, false, true};
        return;
    }
    if (field == 0 && operand.significand == 0) {
        entry = Entry{operand, operand, ONE, 0, false, true};
        return;
    }
    const RoundedTangent tangent = correctly_rounded_tangent(operand);
    std::uint16_t flags = tangent.flags;
    if (is_denormal_operand(operand)) flags |= SW_DENORMAL;
    entry = Entry{operand, tangent.y, ONE, flags, false, true};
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
