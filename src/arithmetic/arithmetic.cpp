#include "arithmetic/ext_real.hpp"

#include "host/host.hpp"
#include "textnum/run_time_errors.hpp"
#include "textnum/termination.hpp"

namespace textnum {

namespace {

CoprocessorKind recorded_kind = CoprocessorKind::I80387;
std::uint16_t recorded_control_word = CW_LATER_GEN;
ErrorLocation current_site = NO_LOCATION;

// The reset value of a coprocessor's control word, 037Fh, seen through the
// mask 0F3Fh that leaves out the bits an 8087 and an 80287 set differently.
constexpr std::uint16_t PROBE_MASK = 0x0F3F;
constexpr std::uint16_t PROBE_EXPECTED = 0x033F;

constexpr ExtReal ONE = ExtReal::from_bits(0x3FFF, 0x8000000000000000);
constexpr ExtReal ZERO = ExtReal::from_bits(0x0000, 0x0000000000000000);

// The variable named exactly "87": its first character decides. Found is
// false when there is no such entry.
struct Declaration {
    bool found;
    bool present;
};

Declaration declared_coprocessor() {
    for (const char* const* entry = host::environment(); entry != nullptr && *entry != nullptr; ++entry) {
        const char* e = *entry;
        if (e[0] == '8' && e[1] == '7' && e[2] == '=') return Declaration{true, e[3] == 'Y' || e[3] == 'y'};
    }
    return Declaration{false, false};
}

// After a reset every exception is masked: 1 / 0 is +infinity. Under the
// projective closure of an 80287 after reset, -infinity equals +infinity.
CoprocessorKind classify_coprocessor() {
    reset_arithmetic();
    const ExtReal infinity = ext_div(ONE, ZERO);
    const Comparison compared = ext_compare(ext_negate(infinity), infinity);
    reset_arithmetic();
    return compared == Comparison::Equal ? CoprocessorKind::I80287 : CoprocessorKind::I80387;
}

}  // namespace

void start_arithmetic() {
    const Declaration declared = declared_coprocessor();
    const bool present =
        declared.found ? declared.present : (backend::probe_control_word() & PROBE_MASK) == PROBE_EXPECTED;
    if (!present) {
        write_direct("Numeric co-processor required\r\n");
        halt_program(EXIT_NO_COPROCESSOR);
    }
    // An 8087 would be told by an 8086/8088 processor, which no host of
    // this program is.
    recorded_kind = classify_coprocessor();
    recorded_control_word = recorded_kind == CoprocessorKind::I80387 ? CW_LATER_GEN : CW_OLDER_GEN;
    reset_arithmetic();
    load_arithmetic_control_word(host_control_word(recorded_control_word));
}

CoprocessorKind coprocessor_kind() { return recorded_kind; }
std::uint16_t calculator_control_word() { return recorded_control_word; }

void fault_site(ErrorLocation where) { current_site = where; }

void arithmetic_fault(std::uint16_t status) {
    reset_arithmetic();
    load_arithmetic_control_word(host_control_word(recorded_control_word));
    const std::uint16_t faults = status & CALCULATOR_FAULTS;
    std::uint16_t number = ERROR_OVERFLOW;
    if ((faults & SW_INVALID) != 0)
        number = ERROR_INVALID_OPERATION;
    else if ((faults & SW_ZERO_DIVIDE) != 0)
        number = ERROR_ZERO_DIVIDE;
    raise_run_time_error(number, current_site);
}

ExtReal sqrt_ext(ExtReal x) { return checked_sqrt(x); }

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
