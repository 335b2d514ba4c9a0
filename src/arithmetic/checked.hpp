// The arithmetic of the calculator's formulas: the checked operations, each
// one operation with its fault test right behind it; Real, whose operators
// they are; the square root, sine and cosine; and where a fault goes (the
// handler the layer above installs).
#pragma once

#include <cstdint>

#include "arithmetic/ext_real.hpp"

namespace arithmetic {

// ---------------------------------------------------------------------------
// Faults.

// The receiver of every arithmetic fault, installed by the layer above
// (termination, at start-up, before any formula runs): it ends the program
// with the error of the first of invalid operation, zero divide and
// overflow in `faults`, at the place of the statement that faulted, and
// never returns. The arithmetic itself ends nothing.
using FaultHandler = void (*)(std::uint16_t faults);
void set_fault_handler(FaultHandler handler);
// The installed handler; null until one is.
FaultHandler fault_handler();

// A fault taken: the coprocessor reset and the calculator's control word
// loaded again, then the installed handler with the faults `status` shows.
[[noreturn]] void arithmetic_fault(std::uint16_t status);

// ---------------------------------------------------------------------------
// Checked operations: one operation with the status word read right behind
// it, then the test. Invalid, zero-divide and overflow flags never stay
// raised (they end the program), so whatever the test sees is this
// operation's; the masked flags (denormal, underflow, inexact) may
// accumulate and are never looked at.

inline ExtReal checked_result(backend::Reported reported) {
    if (__builtin_expect((reported.status & CALCULATOR_FAULTS) != 0, 0)) arithmetic_fault(reported.status);
    return ExtRealAccess::make(reported.value);
}

inline ExtReal checked_add(ExtReal a, ExtReal b) {
    return checked_result(backend::add_reporting(ExtRealAccess::value_of(a), ExtRealAccess::value_of(b)));
}
inline ExtReal checked_sub(ExtReal a, ExtReal b) {
    return checked_result(backend::sub_reporting(ExtRealAccess::value_of(a), ExtRealAccess::value_of(b)));
}
inline ExtReal checked_mul(ExtReal a, ExtReal b) {
    return checked_result(backend::mul_reporting(ExtRealAccess::value_of(a), ExtRealAccess::value_of(b)));
}
inline ExtReal checked_div(ExtReal a, ExtReal b) {
    return checked_result(backend::div_reporting(ExtRealAccess::value_of(a), ExtRealAccess::value_of(b)));
}
inline ExtReal checked_sqrt(ExtReal a) { return checked_result(backend::sqrt_reporting(ExtRealAccess::value_of(a))); }

// pi / 4 as the sine and cosine reduce by it: significand C90FDAA22168C235h,
// exponent -1, which is PI_EXT / 4 exactly and about 1.254e-20 above pi / 4.
inline constexpr ExtReal PI_QUARTER_EXT = ExtReal::from_bits(0x3FFE, 0xC90FDAA22168C235);

// Square root, sine and cosine of the formulas (arguments in radians).
ExtReal sqrt_ext(ExtReal x);
ExtReal sin_ext(ExtReal x);
ExtReal cos_ext(ExtReal x);

enum class SinCos : std::uint8_t { Sine, Cosine };
ExtReal sin_cos_core(ExtReal x, SinCos selector);

// The sine and the cosine of one angle, each exactly as sin_ext and cos_ext
// give it, with the faults cos_ext and then sin_ext would raise; the two
// share the reduction, the partial tangent and the root, so the pair costs
// one FPREM and one FPTAN.
struct SineCosine {
    ExtReal sine;
    ExtReal cosine;
};
SineCosine sin_and_cos_ext(ExtReal x);

// ---------------------------------------------------------------------------
// Real: an ExtReal of the calculator's formulas. Its operators are the
// checked operations, so a formula reads as its parenthesised arithmetic.

struct Real {
    ExtReal value;
    constexpr Real(ExtReal v = ExtReal()) : value(v) {}  // NOLINT: formulas mix in constants
};

inline Real operator+(Real a, Real b) { return checked_add(a.value, b.value); }
inline Real operator-(Real a, Real b) { return checked_sub(a.value, b.value); }
inline Real operator*(Real a, Real b) { return checked_mul(a.value, b.value); }
inline Real operator/(Real a, Real b) { return checked_div(a.value, b.value); }
inline Real sqrt_ext(Real x) { return sqrt_ext(x.value); }
inline Real sin_ext(Real x) { return sin_ext(x.value); }
inline Real cos_ext(Real x) { return cos_ext(x.value); }

struct RealSineCosine {
    Real sine;
    Real cosine;
};
inline RealSineCosine sin_and_cos_ext(Real x) {
    const SineCosine both = sin_and_cos_ext(x.value);
    return RealSineCosine{both.sine, both.cosine};
}

}  // namespace arithmetic
