// ExtReal and every operation on it: the one interface to the arithmetic.
//
// An ExtReal is an 80-bit value (sign, 15-bit exponent, 64-bit significand)
// and nothing else: it has no arithmetic operators and no conversion from or
// to a C++ floating type, so every operation the program performs is one of
// the functions below, each one rounded operation of the backend chosen at
// configure time (the x87 itself, or MPFR with the x87's range, rounding and
// flags). Only this header knows which backend it is.
//
// Beside it: arithmetic/control.hpp (the flags, the control words, the
// conversion mode, the start-up of the coprocessor) and
// arithmetic/checked.hpp (the checked operations of the formulas, Real, the
// square root, sine and cosine, and where a fault goes).
#pragma once

#include <cstdint>

#include "arithmetic/types.hpp"

#if defined(STERVOLR_ARITHMETIC_X87)
#include "arithmetic/x87/backend.hpp"
namespace arithmetic {
namespace backend = x87;
}
#elif defined(STERVOLR_ARITHMETIC_MPFR)
#include "arithmetic/mpfr/backend.hpp"
namespace arithmetic {
namespace backend = mpfr;
}
#else
#error "choose the arithmetic backend: STERVOLR_ARITHMETIC_X87 or STERVOLR_ARITHMETIC_MPFR"
#endif

namespace arithmetic {

class ExtReal {
public:
    constexpr ExtReal() : value_(backend::value_from_bits(ExtBits{0, 0})) {}  // +0

    // Constants are written as their bits: from_bits(0x4000, 0xC90FDAA22168C235) is pi.
    static constexpr ExtReal from_bits(std::uint16_t sign_exponent, std::uint64_t significand) {
        return ExtReal(backend::value_from_bits(ExtBits{significand, sign_exponent}));
    }
    constexpr ExtBits bits() const { return backend::bits_of(value_); }
    // The same bits, stored where they are to be kept.
    void bits_into(ExtBits& into) const { backend::store_bits(into, value_); }

private:
    friend struct ExtRealAccess;
    constexpr explicit ExtReal(backend::Value value) : value_(value) {}
    backend::Value value_;
};

// The one way into an ExtReal's backend value, for the operations below.
struct ExtRealAccess {
    static constexpr backend::Value value_of(ExtReal x) { return x.value_; }
    static constexpr ExtReal make(backend::Value value) { return ExtReal(value); }
};

// No plain arithmetic on an ExtReal: the formulas write Real, whose
// operators are checked, and the conversions call the operations by name.
void operator+(ExtReal, ExtReal) = delete;
void operator-(ExtReal, ExtReal) = delete;
void operator*(ExtReal, ExtReal) = delete;
void operator/(ExtReal, ExtReal) = delete;
void operator-(ExtReal) = delete;

// A constant's bits read back at compile time, with every compiler that
// builds this header (the x87 backend's from a long double's padded image).
static_assert(ExtReal::from_bits(0x3FFE, 0xC90FDAA22168C235).bits().sign_exponent == 0x3FFE &&
              ExtReal::from_bits(0x3FFE, 0xC90FDAA22168C235).bits().significand == 0xC90FDAA22168C235);

// ---------------------------------------------------------------------------
// Operations: one rounding each under the mode in force, in program order;
// the flags they raise accumulate and nothing here tests them.

inline ExtReal ext_add(ExtReal a, ExtReal b) {
    return ExtRealAccess::make(backend::add(ExtRealAccess::value_of(a), ExtRealAccess::value_of(b)));
}
inline ExtReal ext_sub(ExtReal a, ExtReal b) {  // a - b
    return ExtRealAccess::make(backend::sub(ExtRealAccess::value_of(a), ExtRealAccess::value_of(b)));
}
inline ExtReal ext_mul(ExtReal a, ExtReal b) {
    return ExtRealAccess::make(backend::mul(ExtRealAccess::value_of(a), ExtRealAccess::value_of(b)));
}
inline ExtReal ext_div(ExtReal a, ExtReal b) {  // a / b
    return ExtRealAccess::make(backend::div(ExtRealAccess::value_of(a), ExtRealAccess::value_of(b)));
}
inline ExtReal ext_sqrt(ExtReal a) { return ExtRealAccess::make(backend::sqrt(ExtRealAccess::value_of(a))); }
// To an integer, ties to even; a zero result keeps the operand's sign.
inline ExtReal ext_round_to_integer(ExtReal a) {
    return ExtRealAccess::make(backend::round_to_integer(ExtRealAccess::value_of(a)));
}
inline ExtReal ext_negate(ExtReal a) {  // the sign flipped, exact
    return ExtRealAccess::make(backend::negate(ExtRealAccess::value_of(a)));
}
inline ExtReal ext_abs(ExtReal a) {  // the sign cleared, exact
    return ExtRealAccess::make(backend::abs(ExtRealAccess::value_of(a)));
}
// Exact: every 64-bit integer is an ExtReal.
inline ExtReal ext_from_int64(std::int64_t v) { return ExtRealAccess::make(backend::from_int64(v)); }
// Exact for a value that is already an integer of magnitude below 2^63.
inline std::int64_t ext_to_int64(ExtReal a) { return backend::to_int64(ExtRealAccess::value_of(a)); }
inline Comparison ext_compare(ExtReal a, ExtReal b) {
    return backend::compare(ExtRealAccess::value_of(a), ExtRealAccess::value_of(b));
}

// One step of the partial remainder of a by b, the quotient truncated: when
// complete, the remainder is exact and quotient_bits holds the quotient's
// three low bits; it is incomplete when the exponent of a exceeds that of b
// by 64 or more.
struct PartialRemainder {
    ExtReal remainder;
    unsigned quotient_bits;
    bool incomplete;
    std::uint16_t status;
};

inline PartialRemainder ext_partial_remainder(ExtReal a, ExtReal b) {
    const backend::Remainder r = backend::partial_remainder(ExtRealAccess::value_of(a), ExtRealAccess::value_of(b));
    return PartialRemainder{ExtRealAccess::make(r.remainder), r.quotient_bits, r.incomplete, r.status};
}

// The partial tangent of a finite a below 2^63: y / x = tan a, with x = 1.
struct PartialTangent {
    ExtReal y;
    ExtReal x;
    bool incomplete;
    std::uint16_t status;
};

inline PartialTangent ext_partial_tangent(ExtReal a) {
    const backend::Tangent t = backend::partial_tangent(ExtRealAccess::value_of(a));
    return PartialTangent{ExtRealAccess::make(t.y), ExtRealAccess::make(t.x), t.incomplete, t.status};
}

}  // namespace arithmetic
