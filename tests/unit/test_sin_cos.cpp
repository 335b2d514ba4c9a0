// Sine, cosine, square root and the fault order of the checked operations,
// all compared by their 80 bits.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "arithmetic/checked.hpp"
#include "arithmetic/control.hpp"
#include "arithmetic/ext_real.hpp"
#include "calculator/error_sites.hpp"
#include "calculator/report_lines.hpp"
#include "fake_host.hpp"

namespace {

using arithmetic::ExtReal;
using calculator::ErrorSite;

struct Bits {
    std::uint16_t sign_exponent;
    std::uint64_t significand;
};

ExtReal from(Bits b) { return ExtReal::from_bits(b.sign_exponent, b.significand); }

Bits of(ExtReal x) {
    const arithmetic::ExtBits b = x.bits();
    return Bits{b.sign_exponent, b.significand};
}

bool operator==(Bits a, Bits b) { return a.sign_exponent == b.sign_exponent && a.significand == b.significand; }

void PrintTo(Bits b, std::ostream* os) {
    char text[40];
    std::snprintf(text, sizeof text, "%04X:%016llX", b.sign_exponent, static_cast<unsigned long long>(b.significand));
    *os << text;
}

Bits negated(Bits b) { return Bits{static_cast<std::uint16_t>(b.sign_exponent ^ 0x8000), b.significand}; }

// Units in the last place between two normal values of the same sign: the
// bit pattern without the integer bit counts up with the magnitude, one
// exponent step being 2^63 units. Values more than one step apart are
// UINT64_MAX apart here.
std::uint64_t ulps_apart(Bits a, Bits b) {
    if ((a.sign_exponent ^ b.sign_exponent) & 0x8000) return UINT64_MAX;
    constexpr std::uint64_t FRACTION = 0x7FFFFFFFFFFFFFFF;
    const int fa = a.sign_exponent & 0x7FFF;
    const int fb = b.sign_exponent & 0x7FFF;
    if (fa == fb) {
        const std::uint64_t x = a.significand & FRACTION;
        const std::uint64_t y = b.significand & FRACTION;
        return x > y ? x - y : y - x;
    }
    const Bits& lower = fa < fb ? a : b;
    const Bits& upper = fa < fb ? b : a;
    if ((upper.sign_exponent & 0x7FFF) - (lower.sign_exponent & 0x7FFF) > 1) return UINT64_MAX;
    // (2^63 - lower's fraction) + upper's fraction, without overflowing.
    const std::uint64_t below = (FRACTION - (lower.significand & FRACTION)) + 1;
    const std::uint64_t above = upper.significand & FRACTION;
    return above > UINT64_MAX - below ? UINT64_MAX : below + above;
}

// Row names for the test list, searchable with --gtest_filter.
template <typename Row>
std::string row_name(const ::testing::TestParamInfo<Row>& info) {
    return info.param.name;
}

constexpr Bits POSITIVE_ZERO{0x0000, 0};
constexpr Bits NEGATIVE_ZERO{0x8000, 0};
constexpr Bits ONE{0x3FFF, 0x8000000000000000};
constexpr Bits MINUS_ONE{0xBFFF, 0x8000000000000000};
constexpr Bits TWO{0x4000, 0x8000000000000000};
constexpr Bits PI{0x4000, 0xC90FDAA22168C235};
constexpr Bits HALF_PI{0x3FFF, 0xC90FDAA22168C235};  // exact: one exponent lower
constexpr Bits TWO_TO_63{0x403E, 0x8000000000000000};
constexpr Bits BELOW_TWO_TO_63{0x403D, 0xFFFFFFFFFFFFFFFF};  // 2^63 - 0.5, the largest accepted
constexpr Bits LARGEST_FINITE{0x7FFE, 0xFFFFFFFFFFFFFFFF};

// The x87 state a fault leaves behind (the calculator's word, reloaded) is
// not the test process's own; put the reset word back.
class ArithmeticTest : public ::testing::Test {
protected:
    void TearDown() override {
        arithmetic::reset_arithmetic();
        arithmetic::clear_arithmetic_flags();
    }
};

// ---------------------------------------------------------------------------
// The argument classes and the exact multiples of PI_QUARTER_EXT.

struct ExactRow {
    const char* name;
    Bits x;
    arithmetic::SinCos selector;
    Bits expected;
};

class SinCosExact : public ::testing::TestWithParam<ExactRow> {};

TEST_P(SinCosExact, Bits) {
    const ExactRow& row = GetParam();
    EXPECT_EQ(of(arithmetic::sin_cos_core(from(row.x), row.selector)), row.expected);
}

using arithmetic::SinCos;
const ExactRow EXACT_ROWS[] = {
    {"sin_plus_zero", POSITIVE_ZERO, SinCos::Sine, POSITIVE_ZERO},
    {"sin_minus_zero", NEGATIVE_ZERO, SinCos::Sine, NEGATIVE_ZERO},
    {"cos_plus_zero", POSITIVE_ZERO, SinCos::Cosine, ONE},
    {"cos_minus_zero", NEGATIVE_ZERO, SinCos::Cosine, ONE},
    // A denormal has no partial remainder to take: the sine is the argument
    // itself, the cosine 1.
    {"sin_denormal", {0x0000, 0x0000000000000003}, SinCos::Sine, {0x0000, 0x0000000000000003}},
    {"sin_negative_denormal", {0x8000, 0x4000000000000000}, SinCos::Sine, {0x8000, 0x4000000000000000}},
    {"cos_denormal", {0x0000, 0x0000000000000003}, SinCos::Cosine, ONE},
    // PI_EXT is 4 x PI_QUARTER_EXT: quotient 4, remainder 0, octant 4.
    {"sin_pi_is_minus_zero", PI, SinCos::Sine, NEGATIVE_ZERO},
    {"cos_pi_is_minus_one", PI, SinCos::Cosine, MINUS_ONE},
    {"sin_half_pi_is_one", HALF_PI, SinCos::Sine, ONE},
    {"cos_half_pi_is_minus_zero", HALF_PI, SinCos::Cosine, NEGATIVE_ZERO},
    // A NaN passes through both.
    {"sin_nan", {0x7FFF, 0xC000000000000000}, SinCos::Sine, {0x7FFF, 0xC000000000000000}},
    {"cos_nan", {0x7FFF, 0xC000000000000000}, SinCos::Cosine, {0x7FFF, 0xC000000000000000}},
};

INSTANTIATE_TEST_SUITE_P(Classes, SinCosExact, ::testing::ValuesIn(EXACT_ROWS), row_name<ExactRow>);

TEST(SinCosEntries, SinExtAndCosExtSelect) {
    const ExtReal half_pi = from(HALF_PI);
    EXPECT_EQ(of(arithmetic::sin_ext(half_pi)), ONE);
    EXPECT_EQ(of(arithmetic::cos_ext(half_pi)), NEGATIVE_ZERO);
    EXPECT_EQ(of(arithmetic::sin_ext(calculator::PI_EXT)), NEGATIVE_ZERO);
    EXPECT_EQ(of(arithmetic::cos_ext(calculator::PI_EXT)), MINUS_ONE);
    EXPECT_EQ(of(calculator::PI_EXT), PI);
}

// ---------------------------------------------------------------------------
// Symmetry: sin(-x) = -sin(x) and cos(-x) = cos(x), bit for bit, because the
// sign is applied only to the final divisor.

struct ArgumentRow {
    const char* name;
    Bits x;
};

class SinCosSymmetry : public ::testing::TestWithParam<ArgumentRow> {};

TEST_P(SinCosSymmetry, OddSineEvenCosine) {
    const ExtReal x = from(GetParam().x);
    const ExtReal minus_x = from(negated(GetParam().x));
    EXPECT_EQ(of(arithmetic::sin_ext(minus_x)), negated(of(arithmetic::sin_ext(x))));
    EXPECT_EQ(of(arithmetic::cos_ext(minus_x)), of(arithmetic::cos_ext(x)));
}

const ArgumentRow SYMMETRY_ROWS[] = {
    {"tiny_1e_minus_4000", {0x0C17, 0x9C3D73864F3805C0}},
    {"small_1e_minus_10", {0x3FDD, 0xDBE6FECEBDEDD5BF}},
    {"half", {0x3FFE, 0x8000000000000000}},
    {"pi_quarter", {0x3FFE, 0xC90FDAA22168C235}},
    {"pi_quarter_less_one_ulp", {0x3FFE, 0xC90FDAA22168C234}},  // octant 0, top of it
    {"pi_quarter_plus_one_ulp", {0x3FFE, 0xC90FDAA22168C236}},  // octant 1, remainder one ulp
    {"half_pi", HALF_PI},
    {"three_pi_quarters", {0x4000, 0x96CBE3F9990E91A8}},  // a hair above 3 x PI_QUARTER_EXT: octant 3
    {"pi", PI},
    {"pi_plus_one_ulp", {0x4000, 0xC90FDAA22168C236}},
    {"seven_pi_quarters", {0x4001, 0xAFEDDF4DDD3BA9EE}},  // 7.0000281 x PI_QUARTER_EXT: octant 7
    {"hundred", {0x4005, 0xC800000000000000}},
    {"thousand", {0x4008, 0xFA00000000000000}},
    {"large_1e18", {0x403A, 0xDE0B6B3A76400000}},
    {"below_two_to_63", BELOW_TWO_TO_63},
};

INSTANTIATE_TEST_SUITE_P(Arguments, SinCosSymmetry, ::testing::ValuesIn(SYMMETRY_ROWS), row_name<ArgumentRow>);

// ---------------------------------------------------------------------------
// Against independent references. The references were computed offline with
// Python's mpmath at 300 bits, from the exact binary value of the argument,
// and rounded to the nearest 64-bit significand.
//
// For 0 < x < pi/4 the reference is the true sine or cosine: the result must
// lie within one unit in the last place of it.
//
// For larger x the reference is the angle as this sine reduces it: the exact
// remainder r = x - q x PI_QUARTER_EXT with the quotient q truncated, then
// r' = r, or PI_QUARTER_EXT - r rounded to 64 bits in the odd octants, and
// the true sine or cosine of r' with the octant's sign. Since PI_QUARTER_EXT
// lies about 1.254e-20 above pi/4, this is not the true sine: at x = 1000 the
// two differ by 165 units in the last place (true sin 1000 ends in ...5AC9h,
// the reduction by PI_QUARTER_EXT gives ...5A24h), and at 1e18 the cosine is
// 0.1025 where the true cos 1e18 is 0.1184.

struct ReferenceRow {
    const char* name;
    Bits x;
    arithmetic::SinCos selector;
    Bits reference;
};

class SinCosReference : public ::testing::TestWithParam<ReferenceRow> {};

TEST_P(SinCosReference, WithinOneUlp) {
    const ReferenceRow& row = GetParam();
    const Bits got = of(arithmetic::sin_cos_core(from(row.x), row.selector));
    EXPECT_LE(ulps_apart(got, row.reference), 1u) << ::testing::PrintToString(got);
}

const ReferenceRow REFERENCE_ROWS[] = {
    // 1e-10: x^3 / 6 is far below half an ulp, so the sine is x itself and
    // the cosine, 1 - 5e-21, rounds to 1.
    {"sin_1e_minus_10", {0x3FDD, 0xDBE6FECEBDEDD5BF}, SinCos::Sine, {0x3FDD, 0xDBE6FECEBDEDD5BF}},
    {"cos_1e_minus_10", {0x3FDD, 0xDBE6FECEBDEDD5BF}, SinCos::Cosine, ONE},
    {"sin_0_1", {0x3FFB, 0xCCCCCCCCCCCCCCCD}, SinCos::Sine, {0x3FFB, 0xCC75765C5E595E98}},
    {"cos_0_1", {0x3FFB, 0xCCCCCCCCCCCCCCCD}, SinCos::Cosine, {0x3FFE, 0xFEB897CD40BE0413}},
    {"sin_0_5", {0x3FFE, 0x8000000000000000}, SinCos::Sine, {0x3FFD, 0xF57743A2582F7F44}},
    {"cos_0_5", {0x3FFE, 0x8000000000000000}, SinCos::Cosine, {0x3FFE, 0xE0A94032DBEA7CEE}},
    {"sin_0_75", {0x3FFE, 0xC000000000000000}, SinCos::Sine, {0x3FFE, 0xAE7FE0B5FC786B2E}},
    {"cos_0_75", {0x3FFE, 0xC000000000000000}, SinCos::Cosine, {0x3FFE, 0xBB4FF632A908F73F}},
    // 0.785, just below pi/4: octant 0 at its top end.
    {"sin_0_785", {0x3FFE, 0xC8F5C28F5C28F5C3}, SinCos::Sine, {0x3FFE, 0xB4F27EBCD63A1530}},
    {"cos_0_785", {0x3FFE, 0xC8F5C28F5C28F5C3}, SinCos::Cosine, {0x3FFE, 0xB51765C9A5ACCFA2}},
    // Reduced by PI_QUARTER_EXT, as described above.
    {"sin_100_reduced", {0x4005, 0xC800000000000000}, SinCos::Sine, {0xBFFE, 0x81A12DBC626DC052}},
    {"cos_100_reduced", {0x4005, 0xC800000000000000}, SinCos::Cosine, {0x3FFE, 0xDCC0EDFB32FEFB11}},
    {"sin_1000_reduced", {0x4008, 0xFA00000000000000}, SinCos::Sine, {0x3FFE, 0xD3AE60A851035A24}},
    {"cos_1000_reduced", {0x4008, 0xFA00000000000000}, SinCos::Cosine, {0x3FFE, 0x8FF8133C9F8DDCAC}},
    {"sin_1e18_reduced", {0x403A, 0xDE0B6B3A76400000}, SinCos::Sine, {0xBFFE, 0xFEA6CFA3A2CCFE75}},
    {"cos_1e18_reduced", {0x403A, 0xDE0B6B3A76400000}, SinCos::Cosine, {0x3FFB, 0xD1EC616BFB01DB4D}},
    {"sin_below_two_to_63_reduced", BELOW_TWO_TO_63, SinCos::Sine, {0x3FFE, 0xCA61D6048F12BA5F}},
    {"cos_below_two_to_63_reduced", BELOW_TWO_TO_63, SinCos::Cosine, {0x3FFE, 0x9CC5A1101D4B852F}},
};

INSTANTIATE_TEST_SUITE_P(Values, SinCosReference, ::testing::ValuesIn(REFERENCE_ROWS), row_name<ReferenceRow>);

// ---------------------------------------------------------------------------
// Faults end the program: the fake host's exit returns the code here, and
// the message is the only thing written.

ExtReal fault_argument;
ErrorSite fault_place;
arithmetic::SinCos fault_selector;

void run_sin_cos() {
    calculator::fault_site(fault_place);
    (void)arithmetic::sin_cos_core(fault_argument, fault_selector);
}

struct FaultRow {
    const char* name;
    Bits x;
    arithmetic::SinCos selector;
    ErrorSite site;
    const char* message;
};

class SinCosFault : public ArithmeticTest, public ::testing::WithParamInterface<FaultRow> {};

TEST_P(SinCosFault, EndsWith207) {
    const FaultRow& row = GetParam();
    fake_host::reset();
    fault_argument = from(row.x);
    fault_selector = row.selector;
    fault_place = row.site;
    EXPECT_EQ(fake_host::run(run_sin_cos), 207);
    EXPECT_EQ(fake_host::written(1), row.message);
    EXPECT_EQ(fake_host::written(fake_host::CONSOLE_HANDLE), "");
}

// One partial-remainder step completes only while the exponent of the
// argument exceeds that of PI_QUARTER_EXT by less than 64, below 2^63.
const FaultRow FAULT_ROWS[] = {
    {"sin_two_to_63", TWO_TO_63, SinCos::Sine, ErrorSite::PyramidAreaSide, "Runtime error 207 at 0000:10EF.\r\n"},
    {"cos_two_to_63", TWO_TO_63, SinCos::Cosine, ErrorSite::PrismVolumeBase, "Runtime error 207 at 0000:1520.\r\n"},
    {"sin_minus_two_to_63",
     {0xC03E, 0x8000000000000000},
     SinCos::Sine,
     ErrorSite::PrismAreaSide,
     "Runtime error 207 at 0000:127B.\r\n"},
    {"cos_largest_finite", LARGEST_FINITE, SinCos::Cosine, ErrorSite::PyramidAreaBase,
     "Runtime error 207 at 0000:111A.\r\n"},
    {"sin_plus_infinity",
     {0x7FFF, 0x8000000000000000},
     SinCos::Sine,
     ErrorSite::PyramidVolumeBase,
     "Runtime error 207 at 0000:1407.\r\n"},
    {"cos_minus_infinity",
     {0xFFFF, 0x8000000000000000},
     SinCos::Cosine,
     ErrorSite::PyramidVolumeBase,
     "Runtime error 207 at 0000:1407.\r\n"},
};

INSTANTIATE_TEST_SUITE_P(Faults, SinCosFault, ::testing::ValuesIn(FAULT_ROWS), row_name<FaultRow>);

// ---------------------------------------------------------------------------
// The pair of one angle: the same bits as the sine and the cosine each on
// its own, in every octant, for both signs, the classes, and the ends of
// the reduction; and the same fault where they fault.

TEST_F(ArithmeticTest, SinAndCosOfOneAngleAreEachAlone) {
    std::uint64_t significand = 0x8000000000000000;
    std::vector<Bits> arguments = {POSITIVE_ZERO,
                                   NEGATIVE_ZERO,
                                   ONE,
                                   MINUS_ONE,
                                   PI,
                                   HALF_PI,
                                   BELOW_TWO_TO_63,
                                   {0x0000, 1},
                                   {0x7FFF, 0xC000000000000001}};
    for (std::uint16_t field = 0x3FB0; field < arithmetic::FIRST_UNREDUCED_TANGENT_FIELD; ++field) {
        for (int i = 0; i < 8; ++i) {
            significand = significand * 6364136223846793005u + 1442695040888963407u;  // any bits
            const auto sign = static_cast<std::uint16_t>((i & 1) != 0 ? 0x8000 : 0);
            arguments.push_back(Bits{static_cast<std::uint16_t>(sign | field), significand | 0x8000000000000000});
        }
    }
    for (const Bits x : arguments) {
        const arithmetic::SineCosine both = arithmetic::sin_and_cos_ext(from(x));
        EXPECT_EQ(of(both.sine), of(arithmetic::sin_ext(from(x)))) << ::testing::PrintToString(x);
        EXPECT_EQ(of(both.cosine), of(arithmetic::cos_ext(from(x)))) << ::testing::PrintToString(x);
    }
}

void run_sin_and_cos() {
    calculator::fault_site(fault_place);
    (void)arithmetic::sin_and_cos_ext(fault_argument);
}

TEST_F(ArithmeticTest, SinAndCosFaultAsEachAlone) {
    for (const Bits x : {TWO_TO_63, LARGEST_FINITE, Bits{0xFFFF, 0x8000000000000000}}) {
        fake_host::reset();
        fault_argument = from(x);
        fault_place = ErrorSite::PrismAreaBase;
        EXPECT_EQ(fake_host::run(run_sin_and_cos), 207) << ::testing::PrintToString(x);
        EXPECT_EQ(fake_host::written(1), "Runtime error 207 at 0000:12A6.\r\n");
    }
}

void run_below_two_to_63() {
    calculator::fault_site(ErrorSite::PyramidAreaSide);
    (void)arithmetic::sin_ext(from(BELOW_TWO_TO_63));
    (void)arithmetic::cos_ext(from(negated(BELOW_TWO_TO_63)));
}

TEST_F(ArithmeticTest, SinCosJustBelowTwoTo63Completes) {
    fake_host::reset();
    EXPECT_EQ(fake_host::run(run_below_two_to_63), -1);
    EXPECT_EQ(fake_host::written(1), "");
}

// ---------------------------------------------------------------------------
// Square root.

struct SqrtRow {
    const char* name;
    Bits x;
    Bits expected;
};

class SqrtExact : public ::testing::TestWithParam<SqrtRow> {};

TEST_P(SqrtExact, Bits) {
    const SqrtRow& row = GetParam();
    EXPECT_EQ(of(arithmetic::sqrt_ext(from(row.x))), row.expected);
}

const SqrtRow SQRT_ROWS[] = {
    {"plus_zero", POSITIVE_ZERO, POSITIVE_ZERO},
    {"minus_zero_keeps_its_sign", NEGATIVE_ZERO, NEGATIVE_ZERO},
    {"one", ONE, ONE},
    {"twenty_five", {0x4003, 0xC800000000000000}, {0x4001, 0xA000000000000000}},  // 3^2 + 4^2
    {"quarter", {0x3FFD, 0x8000000000000000}, {0x3FFE, 0x8000000000000000}},
    // (2^32 - 1)^2 = 2^64 - 2^33 + 1 needs all 64 bits: still exact.
    {"full_width_square", {0x403E, 0xFFFFFFFE00000001}, {0x401E, 0xFFFFFFFF00000000}},
    {"denormal_square", {0x0000, 0x0000000000000008}, {0x1FE2, 0x8000000000000000}},  // 2^-16442 -> 2^-8221
    {"plus_infinity", {0x7FFF, 0x8000000000000000}, {0x7FFF, 0x8000000000000000}},
};

INSTANTIATE_TEST_SUITE_P(Values, SqrtExact, ::testing::ValuesIn(SQRT_ROWS), row_name<SqrtRow>);

// Two is no square: 2^63 x sqrt(2) = 13043817825332782212.3496 (mpmath), so
// the correctly rounded significand is B504F333F9DE6484h, rounded down.
TEST(SqrtRounding, TwoIsCorrectlyRounded) {
    EXPECT_EQ(of(arithmetic::sqrt_ext(from(TWO))), (Bits{0x3FFF, 0xB504F333F9DE6484}));
}

void run_sqrt_of_minus_one() {
    calculator::fault_site(ErrorSite::ConeHeightLateral);
    (void)arithmetic::sqrt_ext(from(MINUS_ONE));
}

TEST_F(ArithmeticTest, SqrtOfNegativeIs207) {
    fake_host::reset();
    EXPECT_EQ(fake_host::run(run_sqrt_of_minus_one), 207);
    EXPECT_EQ(fake_host::written(1), "Runtime error 207 at 0000:061A.\r\n");
}

// ---------------------------------------------------------------------------
// The checked operators: invalid 207, zero divide 200, overflow 205, and
// underflow, inexact and denormal operands silent.

struct CheckedRow {
    const char* name;
    Bits a;
    char op;
    Bits b;
    int code;
};

Bits checked_a;
Bits checked_b;
char checked_op;

void run_checked() {
    calculator::fault_site(ErrorSite::CylinderAreaBase);  // 0354h
    const ExtReal a = from(checked_a);
    const ExtReal b = from(checked_b);
    switch (checked_op) {
        case '+': (void)arithmetic::checked_add(a, b); break;
        case '-': (void)arithmetic::checked_sub(a, b); break;
        case '*': (void)arithmetic::checked_mul(a, b); break;
        default: (void)arithmetic::checked_div(a, b); break;
    }
}

class CheckedFault : public ArithmeticTest, public ::testing::WithParamInterface<CheckedRow> {};

TEST_P(CheckedFault, ExitCodeAndMessage) {
    const CheckedRow& row = GetParam();
    fake_host::reset();
    checked_a = row.a;
    checked_b = row.b;
    checked_op = row.op;
    const int code = fake_host::run(run_checked);
    EXPECT_EQ(code, row.code);
    if (row.code == -1) {
        EXPECT_EQ(fake_host::written(1), "");
    } else {
        char message[64];
        std::snprintf(message, sizeof message, "Runtime error %03d at 0000:0354.\r\n", row.code);
        EXPECT_EQ(fake_host::written(1), message);
    }
}

constexpr Bits SMALLEST_NORMAL{0x0001, 0x8000000000000000};
constexpr Bits DENORMAL{0x0000, 0x0000000000000001};
constexpr Bits PLUS_INFINITY{0x7FFF, 0x8000000000000000};

const CheckedRow CHECKED_ROWS[] = {
    {"zero_by_zero_is_invalid", POSITIVE_ZERO, '/', POSITIVE_ZERO, 207},
    {"one_by_zero_is_zero_divide", ONE, '/', POSITIVE_ZERO, 200},
    {"one_by_minus_zero_is_zero_divide", ONE, '/', NEGATIVE_ZERO, 200},
    {"largest_times_two_overflows", LARGEST_FINITE, '*', TWO, 205},
    {"largest_plus_largest_overflows", LARGEST_FINITE, '+', LARGEST_FINITE, 205},
    {"largest_by_half_overflows", LARGEST_FINITE, '/', {0x3FFE, 0x8000000000000000}, 205},
    // Infinity minus infinity has no value: invalid, not overflow.
    {"infinity_minus_infinity_is_invalid", PLUS_INFINITY, '-', PLUS_INFINITY, 207},
    // Silent: an underflow to a denormal, an underflow to zero, a denormal
    // operand, an inexact quotient, and zero by a non-zero value.
    {"underflow_to_denormal_is_silent", SMALLEST_NORMAL, '/', TWO, -1},
    {"underflow_to_zero_is_silent", DENORMAL, '*', {0x3FFE, 0x8000000000000000}, -1},
    {"denormal_operand_is_silent", DENORMAL, '+', DENORMAL, -1},
    {"inexact_is_silent", ONE, '/', {0x4000, 0xC000000000000000}, -1},
    {"zero_by_one_is_silent", POSITIVE_ZERO, '/', ONE, -1},
};

INSTANTIATE_TEST_SUITE_P(Operators, CheckedFault, ::testing::ValuesIn(CHECKED_ROWS), row_name<CheckedRow>);

// When one status shows several unmasked faults, invalid comes first, then
// zero divide, then overflow; underflow and precision never count.
struct OrderRow {
    const char* name;
    std::uint16_t status;
    int code;
};

std::uint16_t order_status;
void run_order() {
    calculator::fault_site(ErrorSite::SphereAreaSurface);
    arithmetic::arithmetic_fault(order_status);
}

class FaultOrder : public ArithmeticTest, public ::testing::WithParamInterface<OrderRow> {};

TEST_P(FaultOrder, FirstRowWins) {
    fake_host::reset();
    order_status = GetParam().status;
    EXPECT_EQ(fake_host::run(run_order), GetParam().code);
}

using arithmetic::SW_DENORMAL;
using arithmetic::SW_INVALID;
using arithmetic::SW_OVERFLOW;
using arithmetic::SW_PRECISION;
using arithmetic::SW_UNDERFLOW;
using arithmetic::SW_ZERO_DIVIDE;
const OrderRow ORDER_ROWS[] = {
    {"all_three", SW_INVALID | SW_ZERO_DIVIDE | SW_OVERFLOW, 207},
    {"invalid_and_overflow", SW_INVALID | SW_OVERFLOW | SW_PRECISION, 207},
    {"zero_divide_and_overflow", SW_ZERO_DIVIDE | SW_OVERFLOW, 200},
    {"overflow_with_precision_and_underflow", SW_OVERFLOW | SW_PRECISION | SW_UNDERFLOW, 205},
    {"zero_divide_with_denormal", SW_ZERO_DIVIDE | SW_DENORMAL, 200},
};

INSTANTIATE_TEST_SUITE_P(Statuses, FaultOrder, ::testing::ValuesIn(ORDER_ROWS), row_name<OrderRow>);

#if defined(STERVOLR_ARITHMETIC_MPFR)
// MPFR's tangent works with GMP integers: they come from the backend's
// static pool, over the whole domain of the partial tangent (up to 2^63,
// both signs) and through the sine and cosine, never from the heap.
TEST(PartialTangentMemory, NeverComesFromTheHeap) {
    const arithmetic::backend::GmpMemoryCounts before = arithmetic::backend::gmp_memory_counts();
    std::uint64_t significand = 0x8000000000000000;
    for (std::uint16_t field = 0x3F80; field < arithmetic::FIRST_UNREDUCED_TANGENT_FIELD; ++field) {
        significand = significand * 6364136223846793005u + 1442695040888963407u;  // any bits
        for (const std::uint16_t sign : {std::uint16_t{0}, std::uint16_t{0x8000}}) {
            const ExtReal a =
                ExtReal::from_bits(static_cast<std::uint16_t>(sign | field), significand | 0x8000000000000000);
            arithmetic::ext_partial_tangent(a);
            arithmetic::sin_ext(a);
            arithmetic::cos_ext(a);
        }
    }
    arithmetic::clear_arithmetic_flags();
    const arithmetic::backend::GmpMemoryCounts after = arithmetic::backend::gmp_memory_counts();
    EXPECT_GT(after.from_pool, before.from_pool);
    EXPECT_EQ(after.from_heap, before.from_heap);
}
#endif

}  // namespace
