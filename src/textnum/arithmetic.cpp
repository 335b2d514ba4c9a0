#include "textnum/arithmetic.hpp"

#include "textnum/host.hpp"
#include "textnum/termination.hpp"

namespace textnum {

namespace {

CoprocessorKind recorded_kind = CoprocessorKind::I80387;
std::uint16_t recorded_control_word = CW_LATER_GEN;
ErrorSite current_site = ErrorSite::None;

constexpr std::uint16_t ERROR_INVALID_OPERATION = 207;
constexpr std::uint16_t ERROR_ZERO_DIVIDE = 200;
constexpr std::uint16_t ERROR_OVERFLOW = 205;
constexpr std::uint8_t NO_COPROCESSOR_EXIT_CODE = 255;

// The reset value of a coprocessor's control word, 037Fh, seen through the
// mask 0F3Fh that leaves out the bits an 8087 and an 80287 set differently.
constexpr std::uint16_t PROBE_MASK = 0x0F3F;
constexpr std::uint16_t PROBE_EXPECTED = 0x033F;
constexpr int PROBE_IDLE_ROUNDS = 20;

void reset_coprocessor() { asm volatile("fninit"); }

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

// A no-wait reset and a no-wait store of the control word into a word set
// to 0: without a coprocessor nothing answers and the word stays 0.
bool probe_coprocessor() {
    reset_coprocessor();
    volatile std::uint16_t word = 0;
    std::uint16_t stored;
    asm volatile("fnstcw %0" : "=m"(stored));
    word = stored;
    for (int round = 0; round < PROBE_IDLE_ROUNDS; ++round) asm volatile("");
    return (word & PROBE_MASK) == PROBE_EXPECTED;
}

// After a reset every exception is masked: 1 / 0 is +infinity. Under the
// projective closure of an 80287 after reset, -infinity equals +infinity.
CoprocessorKind classify_coprocessor() {
    reset_coprocessor();
    const ExtReal infinity = x87_div(1.0L, 0.0L);
    const std::uint16_t compared = x87_compare(x87_negate(infinity), infinity);
    reset_coprocessor();
    const bool equal = (compared & (SW_C3 | SW_C2 | SW_C0)) == SW_C3;
    return equal ? CoprocessorKind::I80287 : CoprocessorKind::I80387;
}

}  // namespace

void start_arithmetic() {
    const Declaration declared = declared_coprocessor();
    const bool present = declared.found ? declared.present : probe_coprocessor();
    if (!present) {
        write_direct("Numeric co-processor required\r\n");
        halt_program(NO_COPROCESSOR_EXIT_CODE);
    }
    // An 8087 would be told by an 8086/8088 processor, which no x86-64 is.
    recorded_kind = classify_coprocessor();
    recorded_control_word = recorded_kind == CoprocessorKind::I80387 ? CW_LATER_GEN : CW_OLDER_GEN;
    reset_coprocessor();
    x87_load_control_word(host_control_word(recorded_control_word));
}

CoprocessorKind coprocessor_kind() { return recorded_kind; }
std::uint16_t calculator_control_word() { return recorded_control_word; }

void fault_site(ErrorSite site) { current_site = site; }

void arithmetic_fault(std::uint16_t status) {
    reset_coprocessor();
    x87_load_control_word(host_control_word(recorded_control_word));
    const std::uint16_t faults = status & CALCULATOR_FAULTS;
    std::uint16_t number = ERROR_OVERFLOW;
    if ((faults & SW_INVALID) != 0) number = ERROR_INVALID_OPERATION;
    else if ((faults & SW_ZERO_DIVIDE) != 0) number = ERROR_ZERO_DIVIDE;
    raise_run_time_error(number, location_of(current_site));
}

ExtReal sqrt_ext(ExtReal x) { return checked_sqrt(x); }

ExtReal sin_ext(ExtReal x) { return sin_cos_core(x, SinCos::Sine); }
ExtReal cos_ext(ExtReal x) { return sin_cos_core(x, SinCos::Cosine); }

ExtReal sin_cos_core(ExtReal x, SinCos selector) {
    const bool sine = selector == SinCos::Sine;
    const ExtBits bits = ext_bits(x);
    const unsigned exponent = bits.sign_exponent & 0x7FFFu;
    const bool negative = (bits.sign_exponent & 0x8000u) != 0;

    // The argument classes: zeros and denormals, NaNs, infinities.
    if (exponent == 0) return sine ? x : 1.0L;
    if (exponent == 0x7FFF) {
        if ((bits.significand << 1) != 0) return x;  // NaN
        arithmetic_fault(SW_INVALID);               // infinity
    }

    const bool odd_function_negative = sine && negative;  // the cosine is even
    const ExtReal a = x87_abs(x);

    // One step of the partial remainder: r = a - q x PI_QUARTER_EXT, exact.
    // C2 set means the step did not complete (a of 2^63 and above); the
    // three low quotient bits come in C0, C3 and C1.
    ExtReal r;
    std::uint16_t sw;
    asm volatile("fprem\n\tfnstsw %%ax" : "=t"(r), "=a"(sw) : "0"(a), "u"(PI_QUARTER_EXT));
    if ((sw & SW_C2) != 0) arithmetic_fault(SW_INVALID);
    if ((sw & CALCULATOR_FAULTS) != 0) arithmetic_fault(sw);
    unsigned octant = ((sw & SW_C0) != 0 ? 4u : 0u) | ((sw & SW_C3) != 0 ? 2u : 0u) | ((sw & SW_C1) != 0 ? 1u : 0u);
    if (!sine) octant = (octant + 2) & 7u;

    const ExtReal reduced = (octant & 1u) != 0 ? checked_sub(PI_QUARTER_EXT, r) : r;

    // The partial tangent: X = 1 and Y = tan r'.
    ExtReal tan_x;
    ExtReal tan_y;
    asm volatile("fptan\n\tfnstsw %%ax" : "=t"(tan_x), "=u"(tan_y), "=a"(sw) : "0"(reduced));
    if ((sw & CALCULATOR_FAULTS) != 0) arithmetic_fault(sw);

    const unsigned quadrant_octant = octant & 3u;
    const ExtReal b = (quadrant_octant == 0 || quadrant_octant == 3) ? tan_y : tan_x;
    ExtReal h = checked_sqrt(checked_add(checked_mul(tan_x, tan_x), checked_mul(tan_y, tan_y)));
    if ((octant >= 4) != odd_function_negative) h = x87_negate(h);
    return checked_div(b, h);
}

}  // namespace textnum
