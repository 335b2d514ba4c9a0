// The partial tangent correctly rounded: tan a to 64 bits, rounded once to
// nearest even onto the extended format's grid (denormals included), by
// MPFR. A leaf of the arithmetic: it computes on an ExtReal's bits alone,
// with no backend beneath it, so that the mpfr backend's partial tangent
// and the x87 backend's rounded one are this one function and give the same
// bits. It needs MPFR and GMP, and GMP's memory from the pool of
// arithmetic/mpfr/gmp_memory_pool.hpp; nothing of either backend.
#pragma once

#include <cstdint>

#include "arithmetic/types.hpp"

namespace arithmetic {

struct RoundedTangent {
    ExtBits y;
    // The flags the x87 raises for the result: precision when it is
    // inexact, underflow when it is also below the smallest normal.
    std::uint16_t flags;
};

// For a finite non-zero operand (a normal, a denormal or a pseudo-denormal)
// of exponent field below FIRST_UNREDUCED_TANGENT_FIELD. Like the one x87
// of a thread, the MPFR state it uses serves one thread.
RoundedTangent correctly_rounded_tangent(ExtBits operand);

}  // namespace arithmetic
