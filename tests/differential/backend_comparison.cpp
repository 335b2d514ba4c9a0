// The mpfr backend against the x87, operation by operation, on a table of
// edge operands: every unary operation on every operand, every binary
// operation on every pair. Both must give the same bits, the same flags
// (all but the denormal-operand one), the same comparison and integer, and of
// FPREM the same completion and, when it completes, the same quotient bits
// (both_backends.hpp). The tangent's Y only has to lie within one unit in
// the last place of the x87's, and only below 1 in magnitude: from there on
// the x87 reduces by its own pi and drifts from the true tangent.
//
// Then the corners one at a time, each with the x87's answer written out, so
// a row that no longer meets its corner shows; and the environment: control
// word, probe, sticky flags.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "arithmetic/mpfr/kept_tangent_slot.hpp"
#include "arithmetic/tangent.hpp"
#include "arithmetic/x87/rounded_tangent_slot.hpp"
#include "both_backends.hpp"

namespace {

using arithmetic::SW_INVALID;
using arithmetic::SW_OVERFLOW;
using arithmetic::SW_ZERO_DIVIDE;
using differential::ext;
using differential::ExtBits;
using differential::Mpfr;
using differential::Operation;
using differential::Outcome;
using differential::X87;

constexpr std::int64_t UNORDERED = static_cast<std::int64_t>(arithmetic::Comparison::Unordered);
constexpr std::int64_t EQUAL = static_cast<std::int64_t>(arithmetic::Comparison::Equal);

struct OperandRow {
    const char* name;
    ExtBits bits;
};

const OperandRow OPERANDS[] = {
    {"positive_zero", ext(0x0000, 0x0000000000000000)},
    {"negative_zero", ext(0x8000, 0x0000000000000000)},
    {"smallest_denormal", ext(0x0000, 0x0000000000000001)},  // 2^-16445
    {"negative_smallest_denormal", ext(0x8000, 0x0000000000000001)},
    {"denormal_three", ext(0x0000, 0x0000000000000003)},  // halved: a tie on the denormal grid
    {"denormal_2_pow_minus_16383", ext(0x0000, 0x4000000000000000)},
    {"largest_denormal", ext(0x0000, 0x7FFFFFFFFFFFFFFF)},  // one unit below the smallest normal
    {"negative_largest_denormal", ext(0x8000, 0x7FFFFFFFFFFFFFFF)},
    {"pseudo_denormal", ext(0x0000, 0x8000000000000000)},  // the value of the smallest normal
    {"negative_largest_pseudo_denormal", ext(0x8000, 0xFFFFFFFFFFFFFFFF)},
    {"smallest_normal", ext(0x0001, 0x8000000000000000)},  // 2^-16382
    {"smallest_normal_next", ext(0x0001, 0x8000000000000001)},
    {"negative_smallest_normal", ext(0x8001, 0x8000000000000000)},
    {"tiny_2_pow_minus_16320", ext(0x003F, 0x8000000000000001)},  // over small divisors: FPREM's limit
    {"half_unit_of_one", ext(0x3FBF, 0x8000000000000000)},        // 2^-64: 1 + this is a tie
    {"just_above_half_unit_of_one", ext(0x3FBF, 0x8000000000000001)},
    {"one_minus_half_unit", ext(0x3FFE, 0xFFFFFFFFFFFFFFFF)},  // 1 - 2^-64, the largest below 1
    {"half", ext(0x3FFE, 0x8000000000000000)},
    {"negative_quarter", ext(0xBFFD, 0x8000000000000000)},
    {"pi_quarter", ext(0x3FFE, 0xC90FDAA22168C235)},
    {"one", ext(0x3FFF, 0x8000000000000000)},
    {"one_next", ext(0x3FFF, 0x8000000000000001)},  // 1 + 2^-63, odd last bit
    {"negative_one", ext(0xBFFF, 0x8000000000000000)},
    {"two", ext(0x4000, 0x8000000000000000)},
    {"two_and_half", ext(0x4000, 0xA000000000000000)},
    {"negative_three", ext(0xC000, 0xC000000000000000)},
    {"three_and_half", ext(0x4000, 0xE000000000000000)},
    {"pi", ext(0x4000, 0xC90FDAA22168C235)},
    {"two_pow_62_plus_half", ext(0x403D, 0x8000000000000001)},          // FISTP tie: to 2^62
    {"two_pow_62_plus_one_and_half", ext(0x403D, 0x8000000000000003)},  // FISTP tie: to 2^62 + 2
    {"two_pow_63_minus_one", ext(0x403D, 0xFFFFFFFFFFFFFFFE)},          // INT64_MAX
    {"two_pow_63_minus_half", ext(0x403D, 0xFFFFFFFFFFFFFFFF)},         // rounds to 2^63: out of range
    {"two_pow_63", ext(0x403E, 0x8000000000000000)},
    {"two_pow_63_plus_one", ext(0x403E, 0x8000000000000001)},            // over 1: exponent difference 63
    {"negative_two_pow_63_plus_half", ext(0xC03D, 0xFFFFFFFFFFFFFFFF)},  // rounds to -2^63: in range
    {"negative_two_pow_63", ext(0xC03E, 0x8000000000000000)},            // INT64_MIN
    {"negative_two_pow_63_minus_one", ext(0xC03E, 0x8000000000000001)},
    {"two_pow_64_minus_one", ext(0x403E, 0xFFFFFFFFFFFFFFFF)},
    {"two_pow_64_plus_two", ext(0x403F, 0x8000000000000001)},  // over 1: exponent difference 64
    {"below_half_unit_of_largest", ext(0x7FBD, 0xFFFFFFFFFFFFFFFF)},
    {"half_unit_of_largest", ext(0x7FBE, 0x8000000000000000)},  // 2^16319
    {"largest_finite_previous", ext(0x7FFE, 0xFFFFFFFFFFFFFFFE)},
    {"largest_finite", ext(0x7FFE, 0xFFFFFFFFFFFFFFFF)},  // (2 - 2^-63) * 2^16383
    {"negative_largest_finite", ext(0xFFFE, 0xFFFFFFFFFFFFFFFF)},
    {"positive_infinity", ext(0x7FFF, 0x8000000000000000)},
    {"negative_infinity", ext(0xFFFF, 0x8000000000000000)},
    {"quiet_nan", ext(0x7FFF, 0xC000000000000001)},
    {"negative_quiet_nan", ext(0xFFFF, 0xC000000000000001)},  // ties quiet_nan's significand
    {"quiet_nan_larger", ext(0x7FFF, 0xC000000000000002)},
    {"default_nan", ext(0xFFFF, 0xC000000000000000)},
    {"signalling_nan", ext(0x7FFF, 0x8000000000000001)},
    {"negative_signalling_nan", ext(0xFFFF, 0x8000000000000001)},
    {"signalling_nan_largest", ext(0x7FFF, 0xBFFFFFFFFFFFFFFF)},
    {"unnormal", ext(0x3FFF, 0x4000000000000000)},
    {"negative_unnormal", ext(0xC000, 0x7FFFFFFFFFFFFFFF)},
    {"pseudo_zero", ext(0x3FFF, 0x0000000000000000)},  // an unnormal with no bit set
    {"huge_unnormal", ext(0x7FFE, 0x4000000000000000)},
    {"pseudo_infinity", ext(0x7FFF, 0x0000000000000000)},
    {"pseudo_nan", ext(0xFFFF, 0x4000000000000001)},
};

// ---------------------------------------------------------------------------
// Checks.

void expect_same_outcome(Operation op, ExtBits a, ExtBits b) {
    const Outcome on_x87 = differential::run_on<X87>(op, a, b);
    const Outcome on_mpfr = differential::run_on<Mpfr>(op, a, b);
    EXPECT_TRUE(differential::outcomes_agree(op, on_x87, on_mpfr))
        << differential::mismatch_text(op, a, b, on_x87, on_mpfr);
    if (op == Operation::PartialTangent) {
        EXPECT_LE(differential::ulp_distance(on_x87.value, on_mpfr.value), 1u)
            << differential::mismatch_text(op, a, b, on_x87, on_mpfr);
    }
}

// A failing case names its row, not its bytes.
// Both backends start from the reset state: 037Fh, no flag raised. The
// x87 must not run the calculator's unmasked word here: a masked fault
// delivers the result compared.
template <class Param>
class BothBackends : public ::testing::TestWithParam<Param> {
protected:
    void SetUp() override {
        arithmetic::x87::reset();
        arithmetic::mpfr::reset();
    }
};

// ---------------------------------------------------------------------------
// Every binary operation with a first operand against every second one.

struct BinaryCase {
    Operation op;
    OperandRow first;
};

std::vector<BinaryCase> binary_cases() {
    std::vector<BinaryCase> cases;
    for (const Operation op : differential::BINARY_OPERATIONS)
        for (const OperandRow& first : OPERANDS) cases.push_back(BinaryCase{op, first});
    return cases;
}

void PrintTo(const BinaryCase& c, std::ostream* os) {
    *os << differential::operation_name(c.op) << " " << c.first.name;
}

using BinaryOperation = BothBackends<BinaryCase>;

TEST_P(BinaryOperation, AgreesWithEverySecondOperand) {
    const BinaryCase& c = GetParam();
    for (const OperandRow& second : OPERANDS) {
        SCOPED_TRACE(second.name);
        expect_same_outcome(c.op, c.first.bits, second.bits);
    }
}

INSTANTIATE_TEST_SUITE_P(EdgeOperands, BinaryOperation, ::testing::ValuesIn(binary_cases()),
                         [](const ::testing::TestParamInfo<BinaryCase>& info) {
                             return std::string(differential::operation_name(info.param.op)) + "__" +
                                    info.param.first.name;
                         });

// ---------------------------------------------------------------------------
// Every unary operation on every operand; the tangent only where the x87
// takes no reduction step (below 1 in magnitude, or not reduced at all).

struct UnaryCase {
    Operation op;
    OperandRow operand;
};

bool x87_reduces_tangent(ExtBits a) {
    const unsigned field = a.sign_exponent & arithmetic::EXT_EXPONENT_FIELD;
    const bool refused = field != 0 && (a.significand & arithmetic::EXT_INTEGER_BIT) == 0;
    return !refused && field >= arithmetic::EXT_EXPONENT_BIAS && field < arithmetic::FIRST_UNREDUCED_TANGENT_FIELD;
}

std::vector<UnaryCase> unary_cases() {
    std::vector<UnaryCase> cases;
    for (const Operation op : differential::UNARY_OPERATIONS)
        for (const OperandRow& operand : OPERANDS)
            if (op != Operation::PartialTangent || !x87_reduces_tangent(operand.bits))
                cases.push_back(UnaryCase{op, operand});
    return cases;
}

void PrintTo(const UnaryCase& c, std::ostream* os) {
    *os << differential::operation_name(c.op) << " " << c.operand.name;
}

using UnaryOperation = BothBackends<UnaryCase>;

TEST_P(UnaryOperation, Agrees) {
    const UnaryCase& c = GetParam();
    expect_same_outcome(c.op, c.operand.bits, ext(0, 0));
}

INSTANTIATE_TEST_SUITE_P(EdgeOperands, UnaryOperation, ::testing::ValuesIn(unary_cases()),
                         [](const ::testing::TestParamInfo<UnaryCase>& info) {
                             return std::string(differential::operation_name(info.param.op)) + "__" +
                                    info.param.operand.name;
                         });

// ---------------------------------------------------------------------------
// FILD: exact on both.

struct IntegerRow {
    const char* name;
    std::int64_t value;
};

const IntegerRow INTEGERS[] = {
    {"zero", 0},  // +0
    {"one", 1},
    {"minus_one", -1},
    {"largest", INT64_MAX},   // 63 significant bits
    {"smallest", INT64_MIN},  // C03E:8000000000000000
    {"two_pow_53_plus_one", (std::int64_t{1} << 53) + 1},
    {"minus_two_pow_62_minus_one", -(std::int64_t{1} << 62) - 1},
    {"mixed_bits", 0x0123456789ABCDEF},
};

void PrintTo(const IntegerRow& row, std::ostream* os) { *os << row.name; }

using FromInt64 = BothBackends<IntegerRow>;

TEST_P(FromInt64, Agrees) {
    const std::int64_t v = GetParam().value;
    const Outcome on_x87 = differential::run_from_int64_on<X87>(v);
    const Outcome on_mpfr = differential::run_from_int64_on<Mpfr>(v);
    EXPECT_EQ(differential::bits_text(on_mpfr.value), differential::bits_text(on_x87.value));
    EXPECT_EQ(on_mpfr.flags, on_x87.flags);
}

INSTANTIATE_TEST_SUITE_P(Integers, FromInt64, ::testing::ValuesIn(INTEGERS),
                         [](const ::testing::TestParamInfo<IntegerRow>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// The corners one at a time, with what the x87 gives.

struct CornerRow {
    const char* name;
    Operation op;
    ExtBits a;
    ExtBits b;
    Outcome x87;  // the fields op delivers; the rest zero
};

constexpr ExtBits ZERO = ext(0x0000, 0x0000000000000000);
constexpr ExtBits NEGATIVE_ZERO = ext(0x8000, 0x0000000000000000);
constexpr ExtBits SMALLEST_DENORMAL = ext(0x0000, 0x0000000000000001);
constexpr ExtBits PSEUDO_DENORMAL = ext(0x0000, 0x8000000000000000);
constexpr ExtBits SMALLEST_NORMAL = ext(0x0001, 0x8000000000000000);
constexpr ExtBits HALF = ext(0x3FFE, 0x8000000000000000);
constexpr ExtBits ONE = ext(0x3FFF, 0x8000000000000000);
constexpr ExtBits ONE_NEXT = ext(0x3FFF, 0x8000000000000001);
constexpr ExtBits ONE_MINUS_HALF_UNIT = ext(0x3FFE, 0xFFFFFFFFFFFFFFFF);
constexpr ExtBits TWO = ext(0x4000, 0x8000000000000000);
constexpr ExtBits LARGEST = ext(0x7FFE, 0xFFFFFFFFFFFFFFFF);
constexpr ExtBits INFINITY_BITS = ext(0x7FFF, 0x8000000000000000);
constexpr ExtBits NEGATIVE_INFINITY = ext(0xFFFF, 0x8000000000000000);
constexpr ExtBits DEFAULT_NAN = ext(0xFFFF, 0xC000000000000000);
constexpr ExtBits QUIET_NAN = ext(0x7FFF, 0xC000000000000001);
constexpr ExtBits NEGATIVE_QUIET_NAN = ext(0xFFFF, 0xC000000000000001);
constexpr ExtBits UNNORMAL = ext(0x3FFF, 0x4000000000000000);
constexpr ExtBits UNUSED = ZERO;                                       // the second operand of a unary row
constexpr ExtBits HALF_UNIT_OF_ONE = ext(0x3FBF, 0x8000000000000000);  // 2^-64

using enum Operation;

const CornerRow CORNERS[] = {
    // Ties in the normal range. 1 + 2^-64 lies halfway between 1 (even) and
    // 1 + 2^-63; one unit up the even neighbour is above.
    {"add_tie_stays_on_even", Add, ONE, HALF_UNIT_OF_ONE, {.value = ONE}},
    {"add_tie_goes_up_to_even", Add, ONE_NEXT, HALF_UNIT_OF_ONE, {.value = ext(0x3FFF, 0x8000000000000002)}},
    {"add_just_above_tie_goes_up", Add, ONE, ext(0x3FBF, 0x8000000000000001), {.value = ONE_NEXT}},
    // 1 - 2^-65: halfway between 1 - 2^-64 (odd) and 1.
    {"sub_tie_below_a_power_of_two", Sub, ONE, ext(0x3FBE, 0x8000000000000000), {.value = ONE}},
    // (2^32 + 3)(2^32 - 1) = 2^64 + 2^33 - 3, 65 bits ending in a one: the
    // kept 2^63 + 2^32 - 2 is even and stays. With 2^32 + 5 the kept
    // 2^63 + 2^33 - 3 is odd and goes up.
    {"mul_tie_stays_on_even",
     Mul,
     ext(0x3FFF, 0x8000000180000000),
     ext(0x3FFF, 0xFFFFFFFF00000000),
     {.value = ext(0x4000, 0x80000000FFFFFFFE)}},
    {"mul_tie_goes_up_to_even",
     Mul,
     ext(0x3FFF, 0x8000000280000000),
     ext(0x3FFF, 0xFFFFFFFF00000000),
     {.value = ext(0x4000, 0x80000001FFFFFFFE)}},

    // Where the sums of normal operands stop being formed whole: 63
    // exponents apart the smaller still fits beside the larger (1 + 2^-63 +
    // 2^-126, the last below half a unit); 64 apart it does not (1 - 2^-64 -
    // 2^-127, just below 1 - 2^-64, which it rounds to).
    {"add_exponents_63_apart", Add, ONE, ext(0x3FC0, 0x8000000000000001), {.value = ONE_NEXT}},
    {"sub_exponents_64_apart", Sub, ONE, ext(0x3FBF, 0x8000000000000001), {.value = ONE_MINUS_HALF_UNIT}},
    // 2 - 2^-63 + 2^-64 = 2 - 2^-64: a tie whose even neighbour is 2, the
    // carry out of the significand into the next exponent.
    {"add_tie_carries_into_next_exponent", Add, ext(0x3FFF, 0xFFFFFFFFFFFFFFFF), HALF_UNIT_OF_ONE, {.value = TWO}},
    // 1 - (1 - 2^-64) = 2^-64, exactly: the cancelled sum normalized 64 bits up.
    {"sub_cancels_all_but_the_last_bit", Sub, ONE, ONE_MINUS_HALF_UNIT, {.value = HALF_UNIT_OF_ONE}},
    // The smallest normal less one unit of the denormal grid: a denormal,
    // exact, left to MPFR.
    {"sub_cancels_into_the_denormals",
     Sub,
     ext(0x0001, 0x8000000000000001),
     ext(0x0001, 0x8000000000000002),
     {.value = ext(0x8000, 0x0000000000000001)}},
    // (2 - 2^-63)^2 = 4 - 2^-61 + 2^-126: the kept part ends in ...FE with
    // a small dropped part, on the exponent of 2.
    {"mul_largest_significands",
     Mul,
     ext(0x3FFF, 0xFFFFFFFFFFFFFFFF),
     ext(0x3FFF, 0xFFFFFFFFFFFFFFFF),
     {.value = ext(0x4000, 0xFFFFFFFFFFFFFFFE)}},
    // The largest finite over a number just below 1: beyond it, an overflow
    // left to MPFR.
    {"div_largest_by_just_below_one",
     Div,
     LARGEST,
     ONE_MINUS_HALF_UNIT,
     {.value = INFINITY_BITS, .faults = SW_OVERFLOW}},
    // 1 / (2 - 2^-63) = (1/2)(1 + 2^-64 + 2^-128 + ...): just above the tie
    // between 1/2 and 1/2 + 2^-64, so up, on the exponent of 1/2.
    {"div_smaller_significand_by_larger",
     Div,
     ONE,
     ext(0x3FFF, 0xFFFFFFFFFFFFFFFF),
     {.value = ext(0x3FFE, 0x8000000000000001)}},
    // The square roots of 2 (an odd exponent: B504F333F9DE6484h, the rest
    // 597Dh... below half) and of 4 (an even one, exact).
    {"sqrt_two", Sqrt, TWO, UNUSED, {.value = ext(0x3FFF, 0xB504F333F9DE6484)}},
    {"sqrt_four", Sqrt, ext(0x4001, 0x8000000000000000), UNUSED, {.value = TWO}},
    // 2^63 - 1/2: a tie between the odd 2^63 - 1 and 2^63, which it rounds to.
    {"round_tie_up_to_2_pow_63",
     RoundToInteger,
     ext(0x403D, 0xFFFFFFFFFFFFFFFF),
     UNUSED,
     {.value = ext(0x403E, 0x8000000000000000)}},

    // Ties on the denormal grid (multiples of 2^-16445): one rounding, to
    // the even multiple.
    {"mul_denormal_tie_goes_up_to_even",
     Mul,
     ext(0x0000, 0x0000000000000003),
     HALF,
     {.value = ext(0x0000, 0x0000000000000002)}},
    {"mul_denormal_tie_stays_on_even",
     Mul,
     ext(0x0000, 0x0000000000000005),
     HALF,
     {.value = ext(0x0000, 0x0000000000000002)}},
    {"mul_smallest_denormal_halved_is_zero", Mul, SMALLEST_DENORMAL, HALF, {.value = ZERO}},
    {"mul_smallest_denormal_just_above_half",
     Mul,
     SMALLEST_DENORMAL,
     ext(0x3FFE, 0x8000000000000001),
     {.value = SMALLEST_DENORMAL}},
    {"div_negative_denormal_tie",
     Div,
     ext(0x8000, 0x0000000000000003),
     TWO,
     {.value = ext(0x8000, 0x0000000000000002)}},
    // Products whose 64-bit rounding lands exactly on a grid midpoint: from
    // just above it (the kept ...6C is even; a second rounding would stay)
    // and from just below (the kept ...9B is odd; a second rounding would go
    // up). Rounded once, the first goes up and the second stays.
    {"mul_denormal_just_above_midpoint",
     Mul,
     ext(0x0001, 0xF1E0C07E9E115E4B),
     ext(0x3FFD, 0xA1DA8978206F5C66),
     {.value = ext(0x0000, 0x4C766A2B2A1F6A6D)}},
    {"mul_denormal_just_below_midpoint",
     Mul,
     ext(0x0001, 0xB06DBEE0B89C4E56),
     ext(0x3FFD, 0xFF297D0E40000000),
     {.value = ext(0x0000, 0x57ECF47269186E9B)}},
    {"mul_underflows_to_zero", Mul, SMALLEST_DENORMAL, SMALLEST_DENORMAL, {.value = ZERO}},
    // (2^-16382 + 2^-16445)(1 - 2^-64): just below 1 + 2^-64 units, rounds
    // to the smallest normal.
    {"mul_rounds_up_to_smallest_normal",
     Mul,
     ext(0x0001, 0x8000000000000001),
     ONE_MINUS_HALF_UNIT,
     {.value = SMALLEST_NORMAL}},

    // The overflow threshold: the largest finite plus half a unit is a tie
    // that goes to the even neighbour 2^16384, an overflow; just below half
    // a unit it stays.
    {"mul_overflows_by_a_hair", Mul, LARGEST, ONE_NEXT, {.value = INFINITY_BITS, .faults = SW_OVERFLOW}},
    {"mul_negative_overflows_by_a_hair",
     Mul,
     ext(0xFFFE, 0xFFFFFFFFFFFFFFFF),
     ONE_NEXT,
     {.value = NEGATIVE_INFINITY, .faults = SW_OVERFLOW}},
    {"mul_just_fails_to_overflow", Mul, LARGEST, ONE_MINUS_HALF_UNIT, {.value = ext(0x7FFE, 0xFFFFFFFFFFFFFFFE)}},
    {"add_half_unit_overflows",
     Add,
     LARGEST,
     ext(0x7FBE, 0x8000000000000000),
     {.value = INFINITY_BITS, .faults = SW_OVERFLOW}},
    {"add_below_half_unit_stays", Add, LARGEST, ext(0x7FBD, 0xFFFFFFFFFFFFFFFF), {.value = LARGEST}},
    // (2 - 2^-63) / (1 - 2^-64) = 2 - 2^-127 + ...: above the midpoint to 2.
    {"div_overflows_by_a_hair", Div, LARGEST, ONE_MINUS_HALF_UNIT, {.value = INFINITY_BITS, .faults = SW_OVERFLOW}},
    {"div_reporting_overflow",
     DivReporting,
     LARGEST,
     HALF,
     {.value = INFINITY_BITS, .faults = SW_OVERFLOW, .reported = SW_OVERFLOW}},

    // Signs of zero under rounding to nearest.
    {"add_exact_cancellation_is_positive", Add, ONE, ext(0xBFFF, 0x8000000000000000), {.value = ZERO}},
    {"add_negative_zeros", Add, NEGATIVE_ZERO, NEGATIVE_ZERO, {.value = NEGATIVE_ZERO}},
    {"sub_zero_from_negative_zero", Sub, NEGATIVE_ZERO, ZERO, {.value = NEGATIVE_ZERO}},
    {"sub_zero_from_zero", Sub, ZERO, ZERO, {.value = ZERO}},
    {"sqrt_negative_zero", Sqrt, NEGATIVE_ZERO, UNUSED, {.value = NEGATIVE_ZERO}},
    {"round_negative_quarter_to_negative_zero",
     RoundToInteger,
     ext(0xBFFD, 0x8000000000000000),
     UNUSED,
     {.value = NEGATIVE_ZERO}},
    {"round_half_to_even_zero", RoundToInteger, HALF, UNUSED, {.value = ZERO}},
    {"round_two_and_half_to_two", RoundToInteger, ext(0x4000, 0xA000000000000000), UNUSED, {.value = TWO}},
    {"round_three_and_half_to_four",
     RoundToInteger,
     ext(0x4000, 0xE000000000000000),
     UNUSED,
     {.value = ext(0x4001, 0x8000000000000000)}},

    // Division by zero and the invalid operations.
    {"div_by_negative_zero", Div, ONE, NEGATIVE_ZERO, {.value = NEGATIVE_INFINITY, .faults = SW_ZERO_DIVIDE}},
    {"div_denormal_by_zero", Div, SMALLEST_DENORMAL, ZERO, {.value = INFINITY_BITS, .faults = SW_ZERO_DIVIDE}},
    {"div_infinity_by_zero_is_no_fault", Div, INFINITY_BITS, ZERO, {.value = INFINITY_BITS}},
    {"div_zero_by_zero", Div, ZERO, ZERO, {.value = DEFAULT_NAN, .faults = SW_INVALID}},
    {"div_infinity_by_infinity", Div, INFINITY_BITS, NEGATIVE_INFINITY, {.value = DEFAULT_NAN, .faults = SW_INVALID}},
    {"mul_zero_by_infinity", Mul, ZERO, INFINITY_BITS, {.value = DEFAULT_NAN, .faults = SW_INVALID}},
    {"add_opposite_infinities", Add, INFINITY_BITS, NEGATIVE_INFINITY, {.value = DEFAULT_NAN, .faults = SW_INVALID}},
    {"sqrt_negative_denormal",
     Sqrt,
     ext(0x8000, 0x0000000000000001),
     UNUSED,
     {.value = DEFAULT_NAN, .faults = SW_INVALID}},
    {"sqrt_reporting_negative_infinity",
     SqrtReporting,
     NEGATIVE_INFINITY,
     UNUSED,
     {.value = DEFAULT_NAN, .faults = SW_INVALID, .reported = SW_INVALID}},
    {"add_unnormal", Add, ONE, UNNORMAL, {.value = DEFAULT_NAN, .faults = SW_INVALID}},
    {"add_unnormal_beats_quiet_nan", Add, QUIET_NAN, UNNORMAL, {.value = DEFAULT_NAN, .faults = SW_INVALID}},
    {"mul_pseudo_infinity", Mul, ext(0x7FFF, 0x0000000000000000), ONE, {.value = DEFAULT_NAN, .faults = SW_INVALID}},

    // Which NaN: the larger significand, quiet or not; of equal
    // significands the one with the sign clear, in either order.
    {"add_nans_tie_positive_second", Add, NEGATIVE_QUIET_NAN, QUIET_NAN, {.value = QUIET_NAN}},
    {"add_nans_tie_positive_first", Add, QUIET_NAN, NEGATIVE_QUIET_NAN, {.value = QUIET_NAN}},
    {"mul_negative_nans_tie_negative", Mul, NEGATIVE_QUIET_NAN, NEGATIVE_QUIET_NAN, {.value = NEGATIVE_QUIET_NAN}},
    {"add_larger_significand_wins",
     Add,
     QUIET_NAN,
     ext(0xFFFF, 0xC000000000000002),
     {.value = ext(0xFFFF, 0xC000000000000002)}},
    {"add_quiet_beats_larger_signalling",
     Add,
     ext(0x7FFF, 0xBFFFFFFFFFFFFFFF),
     QUIET_NAN,
     {.value = QUIET_NAN, .faults = SW_INVALID}},
    {"add_signalling_nans_larger_quieted",
     Add,
     ext(0x7FFF, 0x8000000000000001),
     ext(0xFFFF, 0x8000000000000002),
     {.value = ext(0xFFFF, 0xC000000000000002), .faults = SW_INVALID}},
    {"sub_nan_keeps_its_sign", Sub, ONE, NEGATIVE_QUIET_NAN, {.value = NEGATIVE_QUIET_NAN}},
    {"div_infinity_by_nan", Div, INFINITY_BITS, QUIET_NAN, {.value = QUIET_NAN}},
    {"sqrt_signalling_nan_quieted",
     Sqrt,
     ext(0xFFFF, 0x8000000000000001),
     UNUSED,
     {.value = NEGATIVE_QUIET_NAN, .faults = SW_INVALID}},
    {"negate_signalling_nan_is_no_fault",
     Negate,
     ext(0x7FFF, 0x8000000000000001),
     UNUSED,
     {.value = ext(0xFFFF, 0x8000000000000001)}},
    {"abs_unnormal_is_no_fault", Abs, ext(0xBFFF, 0x4000000000000000), UNUSED, {.value = UNNORMAL}},

    // FCOM.
    {"compare_quiet_nan", Compare, ONE, QUIET_NAN, {.integer = UNORDERED, .faults = SW_INVALID}},
    {"compare_unnormal", Compare, UNNORMAL, ONE, {.integer = UNORDERED, .faults = SW_INVALID}},
    {"compare_zeros", Compare, NEGATIVE_ZERO, ZERO, {.integer = EQUAL}},
    {"compare_pseudo_denormal_with_smallest_normal", Compare, PSEUDO_DENORMAL, SMALLEST_NORMAL, {.integer = EQUAL}},

    // FISTP at the edges of the 64-bit range, ties to even.
    {"to_int64_tie_to_two_pow_63_is_out_of_range",
     ToInt64,
     ext(0x403D, 0xFFFFFFFFFFFFFFFF),
     UNUSED,
     {.integer = INT64_MIN, .faults = SW_INVALID}},
    {"to_int64_tie_to_minus_two_pow_63_is_in_range",
     ToInt64,
     ext(0xC03D, 0xFFFFFFFFFFFFFFFF),
     UNUSED,
     {.integer = INT64_MIN}},
    {"to_int64_minus_two_pow_63", ToInt64, ext(0xC03E, 0x8000000000000000), UNUSED, {.integer = INT64_MIN}},
    {"to_int64_minus_two_pow_63_minus_one",
     ToInt64,
     ext(0xC03E, 0x8000000000000001),
     UNUSED,
     {.integer = INT64_MIN, .faults = SW_INVALID}},
    {"to_int64_largest", ToInt64, ext(0x403D, 0xFFFFFFFFFFFFFFFE), UNUSED, {.integer = INT64_MAX}},
    {"to_int64_two_pow_64_minus_one",
     ToInt64,
     ext(0x403E, 0xFFFFFFFFFFFFFFFF),
     UNUSED,
     {.integer = INT64_MIN, .faults = SW_INVALID}},
    {"to_int64_tie_stays_on_two_pow_62",
     ToInt64,
     ext(0x403D, 0x8000000000000001),
     UNUSED,
     {.integer = std::int64_t{1} << 62}},
    {"to_int64_tie_goes_up_to_even",
     ToInt64,
     ext(0x403D, 0x8000000000000003),
     UNUSED,
     {.integer = (std::int64_t{1} << 62) + 2}},
    {"to_int64_minus_half_is_zero", ToInt64, ext(0xBFFE, 0x8000000000000000), UNUSED, {.integer = 0}},
    {"to_int64_infinity", ToInt64, INFINITY_BITS, UNUSED, {.integer = INT64_MIN, .faults = SW_INVALID}},
    {"to_int64_quiet_nan", ToInt64, QUIET_NAN, UNUSED, {.integer = INT64_MIN, .faults = SW_INVALID}},

    // FPREM: complete up to an exponent difference of 63, a denormal
    // counting with the exponent of its leading one (0000:4000000000000000h
    // is 2^-16383, a pseudo-denormal 2^-16382).
    {"remainder_difference_63_completes",
     PartialRemainder,
     ext(0x403E, 0x8000000000000001),
     ONE,
     {.value = ZERO, .integer = 1}},
    {"remainder_difference_64_is_incomplete",
     PartialRemainder,
     ext(0x403F, 0x8000000000000001),
     ONE,
     {.incomplete = true}},
    {"remainder_denormal_divisor_difference_63",
     PartialRemainder,
     ext(0x003F, 0x8000000000000001),
     ext(0x0000, 0x4000000000000000),
     {.value = ZERO, .integer = 1}},
    {"remainder_denormal_divisor_difference_64",
     PartialRemainder,
     ext(0x0040, 0x8000000000000001),
     ext(0x0000, 0x4000000000000000),
     {.incomplete = true}},
    // Fields 3Fh and 0 differ by 63, but 2^-16445 lies 125 below 2^-16320.
    {"remainder_smallest_denormal_divisor",
     PartialRemainder,
     ext(0x003F, 0x8000000000000001),
     SMALLEST_DENORMAL,
     {.incomplete = true}},
    {"remainder_pseudo_denormal_divisor_difference_63",
     PartialRemainder,
     ext(0x0040, 0x8000000000000001),
     PSEUDO_DENORMAL,
     {.value = ZERO, .integer = 1}},
    {"remainder_pseudo_denormal_divisor_difference_64",
     PartialRemainder,
     ext(0x0041, 0x8000000000000001),
     PSEUDO_DENORMAL,
     {.incomplete = true}},
    // A dividend below the divisor is its own remainder; 2^64 - 1 over 3 is
    // 5555555555555555h exactly (low bits 101b); a remainder of one unit of
    // the smallest normal is the smallest denormal.
    {"remainder_smaller_dividend_is_itself",
     PartialRemainder,
     ONE_MINUS_HALF_UNIT,
     ONE,
     {.value = ONE_MINUS_HALF_UNIT, .integer = 0}},
    {"remainder_quotient_of_64_bits",
     PartialRemainder,
     ext(0x403E, 0xFFFFFFFFFFFFFFFF),
     ext(0x4000, 0xC000000000000000),
     {.value = ZERO, .integer = 5}},
    {"remainder_into_the_denormals",
     PartialRemainder,
     ext(0x0001, 0x8000000000000001),
     SMALLEST_NORMAL,
     {.value = SMALLEST_DENORMAL, .integer = 1}},
    {"remainder_seven_by_two", PartialRemainder, ext(0x4001, 0xE000000000000000), TWO, {.value = ONE, .integer = 3}},
    {"remainder_sign_of_dividend",
     PartialRemainder,
     ext(0xC001, 0xE000000000000000),
     ext(0xC000, 0x8000000000000000),
     {.value = ext(0xBFFF, 0x8000000000000000), .integer = 3}},
    {"remainder_negative_zero",
     PartialRemainder,
     ext(0xC002, 0x8000000000000000),
     TWO,
     {.value = NEGATIVE_ZERO, .integer = 4}},
    {"remainder_of_zero_dividend", PartialRemainder, NEGATIVE_ZERO, ONE, {.value = NEGATIVE_ZERO}},
    {"remainder_by_infinity_keeps_dividend",
     PartialRemainder,
     PSEUDO_DENORMAL,
     NEGATIVE_INFINITY,
     {.value = SMALLEST_NORMAL}},
    {"remainder_by_zero_is_invalid", PartialRemainder, ONE, ZERO, {.value = DEFAULT_NAN, .faults = SW_INVALID}},
    {"remainder_of_infinity_is_invalid",
     PartialRemainder,
     INFINITY_BITS,
     ONE,
     {.value = DEFAULT_NAN, .faults = SW_INVALID}},
    {"remainder_signalling_nan",
     PartialRemainder,
     ext(0x7FFF, 0x8000000000000001),
     ONE,
     {.value = QUIET_NAN, .faults = SW_INVALID}},

    // FPTAN of a refused encoding fills Y and X with the default NaN.
    {"tangent_of_unnormal",
     PartialTangent,
     UNNORMAL,
     UNUSED,
     {.value = DEFAULT_NAN, .x = DEFAULT_NAN, .faults = SW_INVALID}},
};

void PrintTo(const CornerRow& row, std::ostream* os) { *os << row.name; }

using Corner = BothBackends<CornerRow>;

TEST_P(Corner, X87MeetsItAndMpfrAgrees) {
    const CornerRow& row = GetParam();
    const Outcome on_x87 = differential::run_on<X87>(row.op, row.a, row.b);
    EXPECT_TRUE(differential::outcomes_agree(row.op, row.x87, on_x87, differential::FlagsCompared::FaultsOnly))
        << "the row says " << differential::outcome_text(row.op, row.x87) << "\nthe x87 gives "
        << differential::outcome_text(row.op, on_x87);
    if (row.op == Operation::PartialTangent) {
        EXPECT_EQ(differential::bits_text(on_x87.value), differential::bits_text(row.x87.value));
    }
    expect_same_outcome(row.op, row.a, row.b);
}

INSTANTIATE_TEST_SUITE_P(Corners, Corner, ::testing::ValuesIn(CORNERS),
                         [](const ::testing::TestParamInfo<CornerRow>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// The environment.

class Environment : public ::testing::Test {
protected:
    void SetUp() override {
        arithmetic::x87::reset();
        arithmetic::mpfr::reset();
    }
    // The calculator's words unmask faults on the x87: back to 037Fh.
    void TearDown() override { arithmetic::x87::reset(); }
};

TEST_F(Environment, ResetLeaves037F) {
    EXPECT_EQ(arithmetic::mpfr::control_word(), arithmetic::CW_AFTER_RESET);
    EXPECT_EQ(arithmetic::mpfr::control_word(), arithmetic::x87::control_word());
}

TEST_F(Environment, ControlWordReadsBackWithReservedBitSet) {
    for (const std::uint16_t word : {arithmetic::CW_OLDER_GEN, arithmetic::CW_LATER_GEN, arithmetic::CW_CONVERSION}) {
        arithmetic::x87::load_control_word(word);
        arithmetic::mpfr::load_control_word(word);
        EXPECT_EQ(arithmetic::mpfr::control_word(), word | arithmetic::CW_RESERVED_READS_SET);
        EXPECT_EQ(arithmetic::mpfr::control_word(), arithmetic::x87::control_word());
        arithmetic::x87::reset();
        arithmetic::mpfr::reset();
        EXPECT_EQ(arithmetic::mpfr::control_word(), arithmetic::x87::control_word());
    }
}

TEST_F(Environment, ProbeFindsTheResetValue) {
    arithmetic::mpfr::load_control_word(arithmetic::CW_LATER_GEN);
    EXPECT_EQ(arithmetic::mpfr::probe_control_word(), arithmetic::CW_AFTER_RESET);
    EXPECT_EQ(arithmetic::x87::probe_control_word(), arithmetic::CW_AFTER_RESET);
}

// The flags accumulate over operations until cleared or reset; an
// operation that raises nothing leaves them as they are.
TEST_F(Environment, FlagsAreSticky) {
    const auto x87_value = [](ExtBits x) { return arithmetic::x87::value_from_bits(x); };
    const auto mpfr_value = [](ExtBits x) { return arithmetic::mpfr::value_from_bits(x); };
    const auto expect_flags = [](std::uint16_t faults) {
        EXPECT_EQ(arithmetic::x87::status_word() & differential::FAULTS, faults);
        EXPECT_EQ(arithmetic::mpfr::status_word() & differential::FAULTS, faults);
    };
    arithmetic::x87::div(x87_value(ONE), x87_value(ZERO));
    arithmetic::mpfr::div(mpfr_value(ONE), mpfr_value(ZERO));
    expect_flags(SW_ZERO_DIVIDE);
    arithmetic::x87::add(x87_value(ONE), x87_value(ONE));
    arithmetic::mpfr::add(mpfr_value(ONE), mpfr_value(ONE));
    expect_flags(SW_ZERO_DIVIDE);
    arithmetic::x87::mul(x87_value(LARGEST), x87_value(TWO));
    arithmetic::mpfr::mul(mpfr_value(LARGEST), mpfr_value(TWO));
    expect_flags(SW_ZERO_DIVIDE | SW_OVERFLOW);
    EXPECT_EQ(arithmetic::mpfr::add_reporting(mpfr_value(ONE), mpfr_value(ONE)).status & differential::FAULTS,
              SW_ZERO_DIVIDE | SW_OVERFLOW);
    arithmetic::x87::compare(x87_value(QUIET_NAN), x87_value(ONE));
    arithmetic::mpfr::compare(mpfr_value(QUIET_NAN), mpfr_value(ONE));
    expect_flags(SW_ZERO_DIVIDE | SW_OVERFLOW | SW_INVALID);
    arithmetic::x87::clear_flags();
    arithmetic::mpfr::clear_flags();
    expect_flags(0);
    arithmetic::x87::to_int64(x87_value(INFINITY_BITS));
    arithmetic::mpfr::to_int64(mpfr_value(INFINITY_BITS));
    expect_flags(SW_INVALID);
    arithmetic::x87::reset();
    arithmetic::mpfr::reset();
    expect_flags(0);
}

}  // namespace

// ---------------------------------------------------------------------------
// The x87 backend's rounded tangent (x87/rounded_tangent.cpp), on every edge
// operand: Y, X and the completion are the mpfr backend's, bit for bit, and
// so are the flags, but for the denormal operand that only the x87 reports.
// Wherever FPTAN takes the operand without a reduction step of its own, the
// flags, the denormal operand among them, are FPTAN's: the sine and cosine
// see the same faults under either tangent.

namespace {

// The rounded tangent of a, with the x87's flags cleared first, against
// the mpfr backend's: Y, X, the completion and the flags but the denormal
// operand the same, and the flags also in the status handed back. What the
// x87 gave comes back as an outcome, with every flag in its flags.
Outcome expect_rounded_is_mpfrs(ExtBits a) {
    arithmetic::x87::clear_flags();
    const arithmetic::x87::Tangent rounded =
        arithmetic::x87::rounded_partial_tangent(arithmetic::x87::value_from_bits(a));
    const auto rounded_flags = static_cast<std::uint16_t>(arithmetic::x87::status_word() & arithmetic::SW_EXCEPTIONS);
    arithmetic::mpfr::clear_flags();
    const arithmetic::mpfr::Tangent reference = arithmetic::mpfr::partial_tangent(arithmetic::mpfr::value_from_bits(a));
    const auto mpfr_flags = static_cast<std::uint16_t>(arithmetic::mpfr::status_word() & arithmetic::SW_EXCEPTIONS);

    EXPECT_EQ(differential::bits_text(X87::bits_of(rounded.y)), differential::bits_text(Mpfr::bits_of(reference.y)));
    EXPECT_EQ(differential::bits_text(X87::bits_of(rounded.x)), differential::bits_text(Mpfr::bits_of(reference.x)));
    EXPECT_EQ(rounded.incomplete, reference.incomplete);
    EXPECT_EQ(rounded_flags & ~arithmetic::SW_DENORMAL, mpfr_flags);
    EXPECT_EQ(rounded.status & arithmetic::SW_EXCEPTIONS, rounded_flags);
    Outcome outcome;
    outcome.value = X87::bits_of(rounded.y);
    outcome.x = X87::bits_of(rounded.x);
    outcome.incomplete = rounded.incomplete;
    outcome.flags = rounded_flags;
    return outcome;
}

std::string tangent_text(const Outcome& o) { return differential::outcome_text(Operation::PartialTangent, o); }

using RoundedTangent = BothBackends<OperandRow>;

TEST_P(RoundedTangent, IsMpfrsWithFptansFlags) {
    const ExtBits a = GetParam().bits;
    const Outcome rounded = expect_rounded_is_mpfrs(a);

    // Once more, from the tangent kept for the operand: the same Y, X,
    // completion and flags, although the flags were cleared in between.
    EXPECT_EQ(tangent_text(expect_rounded_is_mpfrs(a)), tangent_text(rounded));

    if (!x87_reduces_tangent(a)) {
        const arithmetic::x87::Value operand = arithmetic::x87::value_from_bits(a);
        arithmetic::x87::clear_flags();
        const arithmetic::x87::Tangent hardware = arithmetic::x87::partial_tangent(operand);
        EXPECT_EQ(arithmetic::x87::status_word() & arithmetic::SW_EXCEPTIONS, rounded.flags);
        EXPECT_EQ(hardware.incomplete, rounded.incomplete);
        EXPECT_EQ(differential::bits_text(X87::bits_of(hardware.x)), differential::bits_text(rounded.x));
    }
}

INSTANTIATE_TEST_SUITE_P(EdgeOperands, RoundedTangent, ::testing::ValuesIn(OPERANDS),
                         [](const ::testing::TestParamInfo<OperandRow>& info) { return std::string(info.param.name); });

// Two operands whose tangents the cache keeps in the same slot, looked up
// in turn: each must get its own, never the other's. The partners are
// found through the cache's own slot function: another exponent (or sign)
// for the same significand, another significand for the same exponent, and
// both changed so that the 64 bits the slot is taken from stay the same.
struct SlotPair {
    std::string name;
    ExtBits a;
    ExtBits b;
};

void PrintTo(const SlotPair& pair, std::ostream* os) { *os << pair.name; }

// The sign and exponent nearest to a's, as a 16-bit number, whose operand
// with a's significand shares a's slot.
using SlotOf = unsigned (*)(ExtBits);

ExtBits other_exponent_in_slot(ExtBits a, SlotOf slot_of) {
    const unsigned slot = slot_of(a);
    for (unsigned distance = 1; distance <= 0xFFFF; ++distance)
        for (const unsigned sign_exponent : {a.sign_exponent + distance, a.sign_exponent - distance}) {
            const ExtBits b = ext(static_cast<std::uint16_t>(sign_exponent), a.significand);
            if (slot_of(b) == slot) return b;
        }
    return a;
}

// The nearest significand above a's, same exponent, that shares a's slot.
ExtBits other_significand_in_slot(ExtBits a, SlotOf slot_of) {
    const unsigned slot = slot_of(a);
    for (std::uint64_t step = 1;; ++step) {
        const ExtBits b = ext(a.sign_exponent, a.significand + step);
        if (slot_of(b) == slot) return b;
    }
}

std::vector<SlotPair> slot_pairs(SlotOf slot_of) {
    const OperandRow bases[] = {
        {"one", ext(0x3FFF, 0x8000000000000000)},
        {"pi_quarter", ext(0x3FFE, 0xC90FDAA22168C235)},
        {"negative_three", ext(0xC000, 0xC000000000000000)},
        {"largest_denormal", ext(0x0000, 0x7FFFFFFFFFFFFFFF)},
    };
    // The exponent's lowest bit and the significand's 49th flipped
    // together: the same 64 bits for the slot to be taken from.
    constexpr std::uint16_t FOLDED = 1;
    std::vector<SlotPair> pairs;
    for (const OperandRow& base : bases) {
        const ExtBits a = base.bits;
        const std::string name = base.name;
        pairs.push_back({name + "_other_exponent", a, other_exponent_in_slot(a, slot_of)});
        pairs.push_back({name + "_other_significand", a, other_significand_in_slot(a, slot_of)});
        pairs.push_back(
            {name + "_folded", a,
             ext(static_cast<std::uint16_t>(a.sign_exponent ^ FOLDED), a.significand ^ (std::uint64_t{FOLDED} << 48))});
    }
    return pairs;
}

using RoundedTangentCache = BothBackends<SlotPair>;

TEST_P(RoundedTangentCache, OperandsSharingASlotEachGetTheirOwn) {
    const SlotPair& pair = GetParam();
    ASSERT_FALSE(pair.a.sign_exponent == pair.b.sign_exponent && pair.a.significand == pair.b.significand);
    ASSERT_EQ(arithmetic::x87::rounded_tangent_slot(pair.a), arithmetic::x87::rounded_tangent_slot(pair.b))
        << differential::bits_text(pair.a) << " and " << differential::bits_text(pair.b);
    const Outcome first_a = expect_rounded_is_mpfrs(pair.a);
    const Outcome first_b = expect_rounded_is_mpfrs(pair.b);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(tangent_text(expect_rounded_is_mpfrs(pair.a)), tangent_text(first_a))
            << differential::bits_text(pair.a);
        EXPECT_EQ(tangent_text(expect_rounded_is_mpfrs(pair.b)), tangent_text(first_b))
            << differential::bits_text(pair.b);
    }
}

INSTANTIATE_TEST_SUITE_P(SlotPairs, RoundedTangentCache,
                         ::testing::ValuesIn(slot_pairs(arithmetic::x87::rounded_tangent_slot)),
                         [](const ::testing::TestParamInfo<SlotPair>& info) { return info.param.name; });

// The same of the mpfr backend's own table of tangents, whose slots hold
// two entries each: three operands of one slot (a pair as above and the
// nearest significand above b's sharing it), looked up in turn and in
// every order, each with the tangent and the flags the correctly rounded
// tangent computes for it afresh.
void expect_kept_is_computed(ExtBits a) {
    arithmetic::mpfr::clear_flags();
    const arithmetic::mpfr::Tangent kept = arithmetic::mpfr::partial_tangent(arithmetic::mpfr::value_from_bits(a));
    const arithmetic::RoundedTangent computed = arithmetic::correctly_rounded_tangent(a);
    EXPECT_EQ(differential::bits_text(Mpfr::bits_of(kept.y)), differential::bits_text(computed.y))
        << differential::bits_text(a);
    EXPECT_EQ(arithmetic::mpfr::status_word() & arithmetic::SW_EXCEPTIONS, computed.flags)
        << differential::bits_text(a);
    EXPECT_EQ(kept.status & arithmetic::SW_EXCEPTIONS, computed.flags) << differential::bits_text(a);
}

// The table keeps only what MPFR computes: the tangents of finite non-zero
// operands below 2^63 whose encoding the x87 takes. Others have no slot.
constexpr unsigned NO_SLOT = ~0u;

bool is_kept(ExtBits a) {
    const unsigned field = a.sign_exponent & arithmetic::EXT_EXPONENT_FIELD;
    if (field >= arithmetic::FIRST_UNREDUCED_TANGENT_FIELD) return false;
    if (field == 0) return a.significand != 0;
    return (a.significand & arithmetic::EXT_INTEGER_BIT) != 0;
}

unsigned kept_slot(ExtBits a) { return is_kept(a) ? arithmetic::mpfr::kept_tangent_slot(a) : NO_SLOT; }

bool same_bits(ExtBits a, ExtBits b) { return a.sign_exponent == b.sign_exponent && a.significand == b.significand; }

std::vector<SlotPair> kept_slot_pairs() {
    std::vector<SlotPair> pairs;
    // A denormal's significand has no other kept exponent but its negative,
    // which may fall in another slot: then the finder gives a itself back.
    for (const SlotPair& pair : slot_pairs(kept_slot))
        if (is_kept(pair.a) && is_kept(pair.b) && !same_bits(pair.a, pair.b)) pairs.push_back(pair);
    return pairs;
}

using MpfrTangentTable = BothBackends<SlotPair>;

TEST_P(MpfrTangentTable, OperandsSharingASlotEachGetTheirOwn) {
    const SlotPair& pair = GetParam();
    const ExtBits c = other_significand_in_slot(pair.b, kept_slot);
    ASSERT_TRUE(is_kept(c) && !same_bits(c, pair.a) && !same_bits(c, pair.b)) << differential::bits_text(c);
    ASSERT_EQ(kept_slot(pair.a), kept_slot(pair.b))
        << differential::bits_text(pair.a) << " and " << differential::bits_text(pair.b);
    const ExtBits orders[][6] = {
        {pair.a, pair.a, pair.b, pair.a, pair.b, pair.b},  // a hit in front and behind, the flags cleared between
        {c, pair.a, pair.b, c, pair.a, pair.b},            // each pushed out by the other two
        {pair.b, c, c, pair.a, c, pair.b},
    };
    for (const auto& order : orders)
        for (const ExtBits operand : order) expect_kept_is_computed(operand);
}

INSTANTIATE_TEST_SUITE_P(SlotPairs, MpfrTangentTable, ::testing::ValuesIn(kept_slot_pairs()),
                         [](const ::testing::TestParamInfo<SlotPair>& info) { return info.param.name; });

}  // namespace
