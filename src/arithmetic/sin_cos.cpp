// Sine and cosine as the x87 computes them from one partial remainder by
// PI_QUARTER_EXT and one partial tangent.
#include "arithmetic/checked.hpp"

namespace textnum {

namespace {
constexpr ExtReal ONE = ExtReal::from_bits(0x3FFF, 0x8000000000000000);
}  // namespace

ExtReal sin_ext(ExtReal x) { return sin_cos_core(x, SinCos::Sine); }
ExtReal cos_ext(ExtReal x) { return sin_cos_core(x, SinCos::Cosine); }

ExtReal sin_cos_core(ExtReal x, SinCos selector) {
    const bool sine = selector == SinCos::Sine;
    const ExtBits bits = x.bits();
    const unsigned exponent = bits.sign_exponent & EXT_EXPONENT_FIELD;
    const bool negative = (bits.sign_exponent & EXT_SIGN_BIT) != 0;

    // The argument classes: zeros and denormals, NaNs, infinities.
    if (exponent == 0) return sine ? x : ONE;
    if (exponent == EXT_EXPONENT_FIELD) {
        if ((bits.significand << 1) != 0) return x;  // NaN
        arithmetic_fault(SW_INVALID);                // infinity
    }

    const bool odd_function_negative = sine && negative;  // the cosine is even
    const ExtReal a = ext_abs(x);

    // One step of the partial remainder: r = a - q x PI_QUARTER_EXT, exact.
    // It does not complete for a of 2^63 and above: no value, an invalid
    // operation.
    const PartialRemainder reduced = ext_partial_remainder(a, PI_QUARTER_EXT);
    if (reduced.incomplete) arithmetic_fault(SW_INVALID);
    if ((reduced.status & CALCULATOR_FAULTS) != 0) arithmetic_fault(reduced.status);
    unsigned octant = reduced.quotient_bits;
    if (!sine) octant = (octant + 2) & 7u;

    const ExtReal r = (octant & 1u) != 0 ? checked_sub(PI_QUARTER_EXT, reduced.remainder) : reduced.remainder;

    // The partial tangent: X = 1 and Y = tan r'.
    const PartialTangent tangent = ext_partial_tangent(r);
    if ((tangent.status & CALCULATOR_FAULTS) != 0) arithmetic_fault(tangent.status);

    const unsigned quadrant_octant = octant & 3u;
    const ExtReal b = (quadrant_octant == 0 || quadrant_octant == 3) ? tangent.y : tangent.x;
    ExtReal h = checked_sqrt(checked_add(checked_mul(tangent.x, tangent.x), checked_mul(tangent.y, tangent.y)));
    if ((octant >= 4) != odd_function_negative) h = ext_negate(h);
    return checked_div(b, h);
}

}  // namespace textnum
