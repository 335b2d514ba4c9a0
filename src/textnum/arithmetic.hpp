// The arithmetic environment: ExtReal, the x87 primitives, the checked
// operators of the calculator's formulas, the conversion mode, and the
// square root, sine and cosine.
//
// This header and arithmetic.cpp are the only place with x87 instructions.
// Every ExtReal operation the program performs goes through one of the
// functions below, each a single instruction inside an `asm volatile`, so
// the optimiser can neither fold, merge, reorder nor drop an operation, and
// a flag test stays glued to the instruction it tests. Running on a host
// without an x87 means replacing this one piece.
#pragma once

#include <cstdint>
#include <limits>

#include "textnum/error_locations.hpp"

namespace textnum {

using ExtReal = long double;
static_assert(std::numeric_limits<ExtReal>::digits == 64 &&
                  std::numeric_limits<ExtReal>::max_exponent == 16384 &&
                  sizeof(ExtReal) >= 10,
              "ExtReal must be the x87 80-bit format: 64-bit significand, 15-bit exponent");

// x87 control words (16 bits each). Bits 0-5 mask invalid, denormal,
// zero-divide, overflow, underflow and precision; 8-9 = 11b: 64-bit
// significand; 10-11 = 00b: round to nearest even; 12 = 1: affine infinity.
inline constexpr std::uint16_t CW_OLDER_GEN = 0x1330;   // denormal operands unmasked
inline constexpr std::uint16_t CW_LATER_GEN = 0x1332;   // denormal operands masked
inline constexpr std::uint16_t CW_CONVERSION = 0x133F;  // every exception masked
// Bit 6 is reserved: it reads back as 1 whatever was loaded.
inline constexpr std::uint16_t CW_RESERVED_READS_SET = 0x0040;

// x87 status word bits.
inline constexpr std::uint16_t SW_INVALID = 0x0001;
inline constexpr std::uint16_t SW_DENORMAL = 0x0002;
inline constexpr std::uint16_t SW_ZERO_DIVIDE = 0x0004;
inline constexpr std::uint16_t SW_OVERFLOW = 0x0008;
inline constexpr std::uint16_t SW_UNDERFLOW = 0x0010;
inline constexpr std::uint16_t SW_PRECISION = 0x0020;
inline constexpr std::uint16_t SW_EXCEPTIONS = 0x003F;
inline constexpr std::uint16_t SW_C0 = 0x0100;
inline constexpr std::uint16_t SW_C1 = 0x0200;
inline constexpr std::uint16_t SW_C2 = 0x0400;
inline constexpr std::uint16_t SW_C3 = 0x4000;

// pi / 4 as the sine and cosine reduce by it: significand C90FDAA22168C235h,
// exponent -1, which is PI_EXT / 4 exactly and about 1.254e-20 above pi / 4.
inline constexpr ExtReal PI_QUARTER_EXT = 0xC90FDAA22168C235p-64L;

// The coprocessor kind found at start-up.
enum class CoprocessorKind : std::uint8_t { None = 0, I8087 = 1, I80287 = 2, I80387 = 3 };

// ---------------------------------------------------------------------------
// x87 primitives: one instruction each, rounded under the control word in
// force, kept in program order. No flag is tested here.

inline std::uint16_t x87_control_word() {
    std::uint16_t cw;
    asm volatile("fnstcw %0" : "=m"(cw));
    return cw;
}

inline void x87_load_control_word(std::uint16_t cw) { asm volatile("fldcw %0" : : "m"(cw)); }

inline std::uint16_t x87_status_word() {
    std::uint16_t sw;
    asm volatile("fnstsw %0" : "=a"(sw));
    return sw;
}

inline void x87_clear_exceptions() { asm volatile("fnclex"); }

inline ExtReal x87_add(ExtReal a, ExtReal b) {
    asm volatile("fadd %%st(1), %%st" : "+t"(a) : "u"(b));
    return a;
}

inline ExtReal x87_sub(ExtReal a, ExtReal b) {  // a - b
    asm volatile("fsub %%st(1), %%st" : "+t"(a) : "u"(b));
    return a;
}

inline ExtReal x87_mul(ExtReal a, ExtReal b) {
    asm volatile("fmul %%st(1), %%st" : "+t"(a) : "u"(b));
    return a;
}

inline ExtReal x87_div(ExtReal a, ExtReal b) {  // a / b
    asm volatile("fdiv %%st(1), %%st" : "+t"(a) : "u"(b));
    return a;
}

// Round to an integer under the rounding control (to nearest, ties to even).
inline ExtReal x87_round_to_integer(ExtReal a) {
    asm volatile("frndint" : "+t"(a));
    return a;
}

inline ExtReal x87_sqrt(ExtReal a) {
    asm volatile("fsqrt" : "+t"(a));
    return a;
}

inline ExtReal x87_negate(ExtReal a) {  // flips the sign bit, exact
    asm volatile("fchs" : "+t"(a));
    return a;
}

inline ExtReal x87_abs(ExtReal a) {  // clears the sign bit, exact
    asm volatile("fabs" : "+t"(a));
    return a;
}

// Exact load of a 64-bit integer (FILD).
inline ExtReal x87_from_int64(std::int64_t v) {
    ExtReal r;
    asm volatile("fildll %1" : "=t"(r) : "m"(v));
    return r;
}

// Store of a value that is already an integer below 2^63 (FISTP); exact.
inline std::int64_t x87_to_int64(ExtReal a) {
    std::int64_t v;
    asm volatile("fistpll %0" : "=m"(v) : "t"(a) : "st");
    return v;
}

// Status word after comparing a with b (FCOM): C3 C2 C0 say equal,
// unordered, less.
inline std::uint16_t x87_compare(ExtReal a, ExtReal b) {
    std::uint16_t sw;
    asm volatile("fcom %%st(1)\n\tfnstsw %0" : "=a"(sw) : "t"(a), "u"(b));
    return sw;
}

// ---------------------------------------------------------------------------
// The bits of an ExtReal, for the conversions and for tests.

struct ExtBits {
    std::uint64_t significand;
    std::uint16_t sign_exponent;  // sign bit 15, biased exponent bits 0-14
};

inline ExtBits ext_bits(ExtReal x) {
    static_assert(sizeof(ExtReal) >= 10);
    ExtBits bits;
    __builtin_memcpy(&bits.significand, &x, 8);
    __builtin_memcpy(&bits.sign_exponent, reinterpret_cast<const unsigned char*>(&x) + 8, 2);
    return bits;
}

inline ExtReal ext_from_bits(std::uint16_t sign_exponent, std::uint64_t significand) {
    ExtReal x = 0;
    __builtin_memcpy(&x, &significand, 8);
    __builtin_memcpy(reinterpret_cast<unsigned char*>(&x) + 8, &sign_exponent, 2);
    return x;
}

// ---------------------------------------------------------------------------
// Clears the exception flags. FNCLEX is slow (it waits for the coprocessor
// to fall idle), and most of the time there is nothing to clear.
inline void clear_exception_flags() {
    if ((x87_status_word() & SW_EXCEPTIONS) != 0) x87_clear_exceptions();
}

// The conversion mode: number reading and number writing run under
// CW_CONVERSION with the flags cleared, and on leaving clear the flags again
// before the caller's control word is restored, so that nothing raised inside
// a conversion can reach the calculator.
//
// Number reading tests the flags its own work raised, so it clears them on
// entry. Number writing tests none while it works: the flags it finds on
// entry can go with those it raises, in the one clear on leaving.
enum class FlagsOnEntry : std::uint8_t { Cleared, ClearedOnLeaving };

class ConversionMode {
public:
    explicit ConversionMode(FlagsOnEntry entry = FlagsOnEntry::Cleared)
        : saved_(x87_control_word()),
          // The calculator's own word already masks everything in the
          // coprocessor, so the load is mostly not needed.
          switched_((saved_ & ~CW_RESERVED_READS_SET) != CW_CONVERSION) {
        if (switched_) x87_load_control_word(CW_CONVERSION);
        if (entry == FlagsOnEntry::Cleared) clear_exception_flags();
    }
    ~ConversionMode() {
        clear_exception_flags();
        if (switched_) x87_load_control_word(saved_);
    }
    ConversionMode(const ConversionMode&) = delete;
    ConversionMode& operator=(const ConversionMode&) = delete;

private:
    std::uint16_t saved_;
    bool switched_;
};

// ---------------------------------------------------------------------------
// The calculator's environment.

// Checks for a coprocessor (or the variable "87"), records its kind and
// control word, and loads it; without one it writes the refusal and ends the
// program with exit code 255.
void start_arithmetic();

CoprocessorKind coprocessor_kind();
std::uint16_t calculator_control_word();

// The statement whose operations run next; a fault is reported at it. The
// calculator names each statement of its formulas before it evaluates it.
void fault_site(ErrorSite site);

// Ends the program with 207, 200 or 205 for the first of invalid, zero
// divide and overflow that `status` shows unmasked in the calculator's word.
[[noreturn]] void arithmetic_fault(std::uint16_t status);

// The exceptions that end the program: invalid operation, zero divide and
// overflow, unmasked in the calculator's control word of either generation.
inline constexpr std::uint16_t CALCULATOR_FAULTS = SW_INVALID | SW_ZERO_DIVIDE | SW_OVERFLOW;
static_assert((~CW_LATER_GEN & SW_EXCEPTIONS & ~SW_DENORMAL) == CALCULATOR_FAULTS &&
              (~CW_OLDER_GEN & SW_EXCEPTIONS & ~SW_DENORMAL) == CALCULATOR_FAULTS);

// The coprocessor itself runs with every exception masked, so that no
// instruction ever traps: a faulting one delivers its default result, and
// the test of its flags right behind it ends the program. Only the masks
// differ from the calculator's word; precision, rounding and infinity
// control are its own.
inline constexpr std::uint16_t host_control_word(std::uint16_t calculator_word) {
    return static_cast<std::uint16_t>(calculator_word | SW_EXCEPTIONS);
}

// ---------------------------------------------------------------------------
// Checked operations: one instruction with its status word read in the same
// asm statement, then the test. Invalid, zero-divide and overflow flags never
// stay raised (they end the program), so whatever the test sees is this
// instruction's; the masked flags (denormal, underflow, inexact) may
// accumulate and are never looked at.

#define TEXTNUM_CHECKED_BINARY(name, insn)                                      \
    inline ExtReal name(ExtReal a, ExtReal b) {                                 \
        std::uint16_t sw;                                                       \
        asm volatile(insn " %%st(1), %%st\n\tfnstsw %%ax"                        \
                     : "+t"(a), "=a"(sw)                                        \
                     : "u"(b));                                                 \
        if (__builtin_expect((sw & CALCULATOR_FAULTS) != 0, 0)) arithmetic_fault(sw); \
        return a;                                                               \
    }
TEXTNUM_CHECKED_BINARY(checked_add, "fadd")
TEXTNUM_CHECKED_BINARY(checked_sub, "fsub")
TEXTNUM_CHECKED_BINARY(checked_mul, "fmul")
TEXTNUM_CHECKED_BINARY(checked_div, "fdiv")
#undef TEXTNUM_CHECKED_BINARY

inline ExtReal checked_sqrt(ExtReal a) {
    std::uint16_t sw;
    asm volatile("fsqrt\n\tfnstsw %%ax" : "+t"(a), "=a"(sw));
    if (__builtin_expect((sw & CALCULATOR_FAULTS) != 0, 0)) arithmetic_fault(sw);
    return a;
}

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
    constexpr Real(ExtReal v = 0) : value(v) {}  // NOLINT: formulas mix in literals
};

inline Real operator+(Real a, Real b) { return checked_add(a.value, b.value); }
inline Real operator-(Real a, Real b) { return checked_sub(a.value, b.value); }
inline Real operator*(Real a, Real b) { return checked_mul(a.value, b.value); }
inline Real operator/(Real a, Real b) { return checked_div(a.value, b.value); }
inline Real sqrt_ext(Real x) { return sqrt_ext(x.value); }
inline Real sin_ext(Real x) { return sin_ext(x.value); }
inline Real cos_ext(Real x) { return cos_ext(x.value); }

}  // namespace textnum
