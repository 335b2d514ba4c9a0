// The arithmetic environment: ExtReal, its operations, the checked
// operators of the calculator's formulas, the two modes, and the square
// root, sine and cosine.
//
// An ExtReal is an 80-bit value (sign, 15-bit exponent, 64-bit significand)
// and nothing else: it has no arithmetic operators and no conversion from or
// to a C++ floating type, so every operation the program performs is one of
// the functions below, each one rounded operation of the backend chosen at
// configure time (the x87 itself, or MPFR with the x87's range, rounding and
// flags). Only this header knows which backend it is.
#pragma once

#include <cstdint>

#include "arithmetic/types.hpp"
#include "textnum/termination.hpp"

#if defined(STERVOLR_ARITHMETIC_X87)
#include "arithmetic/x87/backend.hpp"
namespace textnum {
namespace backend = x87;
}
#elif defined(STERVOLR_ARITHMETIC_MPFR)
#include "arithmetic/mpfr/backend.hpp"
namespace textnum {
namespace backend = mpfr;
}
#else
#error "choose the arithmetic backend: STERVOLR_ARITHMETIC_X87 or STERVOLR_ARITHMETIC_MPFR"
#endif

namespace textnum {

class ExtReal {
public:
    constexpr ExtReal() : held_(backend::held_from_bits(ExtBits{0, 0})) {}  // +0

    // Constants are written as their bits: from_bits(0x4000, 0xC90FDAA22168C235) is pi.
    static constexpr ExtReal from_bits(std::uint16_t sign_exponent, std::uint64_t significand) {
        return ExtReal(backend::held_from_bits(ExtBits{significand, sign_exponent}));
    }
    constexpr ExtBits bits() const { return backend::bits_of(held_); }

private:
    friend struct ExtRealAccess;
    constexpr explicit ExtReal(backend::Held held) : held_(held) {}
    backend::Held held_;
};

// The one way into an ExtReal's backend value, for the operations below.
struct ExtRealAccess {
    static constexpr backend::Held held(ExtReal x) { return x.held_; }
    static constexpr ExtReal make(backend::Held held) { return ExtReal(held); }
};

// No plain arithmetic on an ExtReal: the formulas write Real, whose
// operators are checked, and the conversions call the operations by name.
void operator+(ExtReal, ExtReal) = delete;
void operator-(ExtReal, ExtReal) = delete;
void operator*(ExtReal, ExtReal) = delete;
void operator/(ExtReal, ExtReal) = delete;
void operator-(ExtReal) = delete;

// pi / 4 as the sine and cosine reduce by it: significand C90FDAA22168C235h,
// exponent -1, which is PI_EXT / 4 exactly and about 1.254e-20 above pi / 4.
inline constexpr ExtReal PI_QUARTER_EXT = ExtReal::from_bits(0x3FFE, 0xC90FDAA22168C235);
// A constant's bits read back at compile time, with every compiler that
// builds this header (the x87 backend's from a long double's padded image).
static_assert(PI_QUARTER_EXT.bits().sign_exponent == 0x3FFE && PI_QUARTER_EXT.bits().significand == 0xC90FDAA22168C235);

// ---------------------------------------------------------------------------
// Operations: one rounding each under the mode in force, in program order;
// the flags they raise accumulate and nothing here tests them.

inline ExtReal ext_add(ExtReal a, ExtReal b) {
    return ExtRealAccess::make(backend::add(ExtRealAccess::held(a), ExtRealAccess::held(b)));
}
inline ExtReal ext_sub(ExtReal a, ExtReal b) {  // a - b
    return ExtRealAccess::make(backend::sub(ExtRealAccess::held(a), ExtRealAccess::held(b)));
}
inline ExtReal ext_mul(ExtReal a, ExtReal b) {
    return ExtRealAccess::make(backend::mul(ExtRealAccess::held(a), ExtRealAccess::held(b)));
}
inline ExtReal ext_div(ExtReal a, ExtReal b) {  // a / b
    return ExtRealAccess::make(backend::div(ExtRealAccess::held(a), ExtRealAccess::held(b)));
}
inline ExtReal ext_sqrt(ExtReal a) { return ExtRealAccess::make(backend::sqrt(ExtRealAccess::held(a))); }
// To an integer, ties to even; a zero result keeps the operand's sign.
inline ExtReal ext_round_to_integer(ExtReal a) {
    return ExtRealAccess::make(backend::round_to_integer(ExtRealAccess::held(a)));
}
inline ExtReal ext_negate(ExtReal a) {  // the sign flipped, exact
    return ExtRealAccess::make(backend::negate(ExtRealAccess::held(a)));
}
inline ExtReal ext_abs(ExtReal a) {  // the sign cleared, exact
    return ExtRealAccess::make(backend::abs(ExtRealAccess::held(a)));
}
// Exact: every 64-bit integer is an ExtReal.
inline ExtReal ext_from_int64(std::int64_t v) { return ExtRealAccess::make(backend::from_int64(v)); }
// Exact for a value that is already an integer of magnitude below 2^63.
inline std::int64_t ext_to_int64(ExtReal a) { return backend::to_int64(ExtRealAccess::held(a)); }
inline Comparison ext_compare(ExtReal a, ExtReal b) {
    return backend::compare(ExtRealAccess::held(a), ExtRealAccess::held(b));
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
    const backend::Remainder r = backend::partial_remainder(ExtRealAccess::held(a), ExtRealAccess::held(b));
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
    const backend::Tangent t = backend::partial_tangent(ExtRealAccess::held(a));
    return PartialTangent{ExtRealAccess::make(t.y), ExtRealAccess::make(t.x), t.incomplete, t.status};
}

// ---------------------------------------------------------------------------
// The status flags and the control word.

inline std::uint16_t arithmetic_status() { return backend::status_word(); }

// Clears the fault flags (invalid, zero divide, overflow), the only ones the
// program ever tests; the masked denormal, underflow and inexact flags may
// stay raised, as nothing reads them. Skipping FNCLEX (which waits for the
// coprocessor to fall idle) when only those are up saves 32% of user time at
// 2x10^5 commands.
inline void clear_arithmetic_flags() {
    if ((backend::status_word() & CALCULATOR_FAULTS) != 0) backend::clear_flags();
}

inline std::uint16_t arithmetic_control_word() { return backend::control_word(); }
inline void load_arithmetic_control_word(std::uint16_t cw) { backend::load_control_word(cw); }
// Flags cleared, the control word CW_AFTER_RESET.
inline void reset_arithmetic() { backend::reset(); }

// The coprocessor itself runs with every exception masked, so that no
// instruction ever traps: a faulting one delivers its default result, and
// the test of its flags right behind it ends the program. Only the masks
// differ from the calculator's word; precision, rounding and infinity
// control are its own.
inline constexpr std::uint16_t host_control_word(std::uint16_t calculator_word) {
    return static_cast<std::uint16_t>(calculator_word | SW_EXCEPTIONS);
}

// The conversion mode: number reading and number writing run under
// CW_CONVERSION with the fault flags cleared, and on leaving clear them again
// before the caller's control word is restored, so that no fault raised
// inside a conversion can reach the calculator.
//
// Number reading tests the overflow and invalid flags its own work raised,
// so it clears them on entry. Number writing tests none while it works: the
// flags it finds on entry can go with those it raises, in the one clear on
// leaving.
enum class FlagsOnEntry : std::uint8_t { Cleared, ClearedOnLeaving };

class ConversionMode {
public:
    explicit ConversionMode(FlagsOnEntry entry = FlagsOnEntry::Cleared)
        : saved_(arithmetic_control_word()),
          // The calculator's own word already masks everything in the
          // coprocessor, so the load is mostly not needed.
          switched_((saved_ & ~CW_RESERVED_READS_SET) != CW_CONVERSION) {
        if (switched_) load_arithmetic_control_word(CW_CONVERSION);
        if (entry == FlagsOnEntry::Cleared) clear_arithmetic_flags();
    }
    ~ConversionMode() {
        clear_arithmetic_flags();
        if (switched_) load_arithmetic_control_word(saved_);
    }
    ConversionMode(const ConversionMode&) = delete;
    ConversionMode& operator=(const ConversionMode&) = delete;

private:
    std::uint16_t saved_;
    bool switched_;
};

// ---------------------------------------------------------------------------
// The calculator's environment.

// The coprocessor kind found at start-up.
enum class CoprocessorKind : std::uint8_t { None = 0, I8087 = 1, I80287 = 2, I80387 = 3 };

// Checks for a coprocessor (or the variable "87"), records its kind and
// control word, and loads it; without one it writes the refusal and ends the
// program with exit code 255.
void start_arithmetic();

CoprocessorKind coprocessor_kind();
std::uint16_t calculator_control_word();

// The place of the statement whose operations run next; a fault is
// reported there. The calculator names each statement of its formulas
// before it evaluates it.
void fault_site(ErrorLocation where);

// Ends the program with 207, 200 or 205 for the first of invalid, zero
// divide and overflow that `status` shows.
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
    return checked_result(backend::add_reporting(ExtRealAccess::held(a), ExtRealAccess::held(b)));
}
inline ExtReal checked_sub(ExtReal a, ExtReal b) {
    return checked_result(backend::sub_reporting(ExtRealAccess::held(a), ExtRealAccess::held(b)));
}
inline ExtReal checked_mul(ExtReal a, ExtReal b) {
    return checked_result(backend::mul_reporting(ExtRealAccess::held(a), ExtRealAccess::held(b)));
}
inline ExtReal checked_div(ExtReal a, ExtReal b) {
    return checked_result(backend::div_reporting(ExtRealAccess::held(a), ExtRealAccess::held(b)));
}
inline ExtReal checked_sqrt(ExtReal a) { return checked_result(backend::sqrt_reporting(ExtRealAccess::held(a))); }

// Square root, sine and cosine of the formulas (arguments in radians).
ExtReal sqrt_ext(ExtReal x);
ExtReal sin_ext(ExtReal x);
ExtReal cos_ext(ExtReal x);

enum class SinCos : std::uint8_t { Sine, Cosine };
ExtReal sin_cos_core(ExtReal x, SinCos selector);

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

}  // namespace textnum
