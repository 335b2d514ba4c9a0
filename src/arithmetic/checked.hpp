// The arithmetic of the calculator's formulas: the checked operations, each
// one operation with its fault test right behind it; Real, whose operators
// they are; the square root, sine and cosine; and where a fault goes (the
// handler the layer above installs).
#pragma once

#include <array>
#include <cstddef>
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

// The same sine, and sine and cosine, inside a stage: the same bits, and no
// fault tested. Each fault they would end the program with is left up in
// the flags instead, for the stage's test at its end, whose replay runs
// sin_ext and sin_and_cos_ext themselves. What they computed is kept by
// the argument's bits and the control word, and given again, flags and
// all, when the same argument comes back.
ExtReal staged_sin_ext(ExtReal x);
SineCosine staged_sin_and_cos_ext(ExtReal x);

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

// ---------------------------------------------------------------------------
// Stages: one fault test for several operations.
//
// The fault flags are sticky, and none of them is ever raised when a stage
// begins: a fault ends the program at the test that sees it, and the
// conversions clear theirs on leaving. So a stage of a formula, its
// operations run with no status read between them, has faulted exactly
// when a fault flag is up at its end. Only then is it evaluated again with
// every operation checked, from the same inputs, under the same control
// word, in the same order, so that the first faulting operation ends the
// program exactly as it would have: the same error, at the same statement.
//
// A stage is written once, as a generic lambda over its operands, so the
// two evaluations cannot differ: over StagedReal its operators are the
// backend's bare operations, over Real the checked ones: the four
// operators, the square root, and the sine and cosine (whose reduction
// leaves what it would end the program with in the flags).

struct StagedReal {
    ExtReal value;
    constexpr StagedReal(ExtReal v) : value(v) {}  // NOLINT: stages mix in constants
};

inline StagedReal operator+(StagedReal a, StagedReal b) { return ext_add(a.value, b.value); }
inline StagedReal operator-(StagedReal a, StagedReal b) { return ext_sub(a.value, b.value); }
inline StagedReal operator*(StagedReal a, StagedReal b) { return ext_mul(a.value, b.value); }
inline StagedReal operator/(StagedReal a, StagedReal b) { return ext_div(a.value, b.value); }
inline StagedReal sqrt_ext(StagedReal x) { return ext_sqrt(x.value); }
inline StagedReal sin_ext(StagedReal x) { return staged_sin_ext(x.value); }

struct StagedSineCosine {
    StagedReal sine;
    StagedReal cosine;
};
inline StagedSineCosine sin_and_cos_ext(StagedReal x) {
    const SineCosine both = staged_sin_and_cos_ext(x.value);
    return StagedSineCosine{both.sine, both.cosine};
}

inline ExtReal stage_operand(Real x) { return x.value; }
inline ExtReal stage_operand(ExtReal x) { return x; }

// The stage evaluated again with every operation checked: it ends the
// program at its first faulting operation. A stage that faults no more
// would mean the flags were raised before it began, which the program
// rules out; it still ends with them, at the statement of the stage.
template <typename Stage, typename... Operands>
[[noreturn, gnu::cold, gnu::noinline]] void replay_stage(std::uint16_t status, Stage stage, Operands... operands) {
    backend::clear_flags();
    stage(Real(stage_operand(operands))...);
    arithmetic_fault(status);
}

// Several statements of a formula as one stage: the lambda names each
// statement's fault site before it, as the statements themselves would,
// and gives back every result as its bits (bits_of_each), taken once, right
// where it is computed: what the report's lines take, and two integers
// where an ExtReal would go through memory. Evaluated once with no status
// read and, only when a fault flag is up at its end, again with every
// operation checked, sites and all: the first faulting operation then ends
// the program at the site named before it, as it would have with every
// statement a stage of its own.
template <typename... Results>
[[gnu::always_inline]] inline std::array<ExtBits, sizeof...(Results)> bits_of_each(Results... results) {
    std::array<ExtBits, sizeof...(Results)> bits;
    std::size_t next = 0;
    (results.value.bits_into(bits[next++]), ...);
    return bits;
}

#if defined(STERVOLR_CHECK_EVERY_OPERATION)
// Every stage as a chain of checked operations: the build the staged one
// is compared with.
template <typename Stage, typename... Operands>
inline Real staged(Stage stage, Operands... operands) {
    return stage(Real(stage_operand(operands))...);
}
template <typename Statements, typename... Operands>
inline auto staged_statements(Statements statements, Operands... operands) {
    return statements(Real(stage_operand(operands))...);
}
#else
template <typename Stage, typename... Operands>
[[gnu::always_inline]] inline Real staged(Stage stage, Operands... operands) {
    const StagedReal result = stage(StagedReal(stage_operand(operands))...);
    const std::uint16_t status = backend::status_word();
    if (__builtin_expect((status & CALCULATOR_FAULTS) != 0, 0)) replay_stage(status, stage, operands...);
    return result.value;
}
template <typename Statements, typename... Operands>
[[gnu::always_inline]] inline auto staged_statements(Statements statements, Operands... operands) {
    const auto results = statements(StagedReal(stage_operand(operands))...);
    const std::uint16_t status = backend::status_word();
    if (__builtin_expect((status & CALCULATOR_FAULTS) != 0, 0)) replay_stage(status, statements, operands...);
    return results;
}
#endif

}  // namespace arithmetic
