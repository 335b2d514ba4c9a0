// A stage of a formula, evaluated with one fault test at its end, against
// the same formula with every operation checked: the same fault handed to
// the handler (the first faulting operation's, not the union of the
// flags the stage went on to raise), and on a stage that does not fault the
// same bits and the same silent flags (denormal operand, underflow,
// precision). Then several statements as one stage, a sine among them:
// the fault at the site of the statement that raised it first, as with
// every operation checked. Last, a pi line's quotient as a stage's last
// statement: no fault for any value an operation can give.
#include <gtest/gtest.h>

#include <array>
#include <csetjmp>
#include <cstdint>
#include <ostream>
#include <string>

#include "arithmetic/checked.hpp"
#include "arithmetic/control.hpp"
#include "ext_bits_text.hpp"

namespace {

using arithmetic::ExtReal;
using arithmetic::Real;

constexpr ExtReal ZERO = ExtReal::from_bits(0x0000, 0x0000000000000000);
constexpr ExtReal ONE = ExtReal::from_bits(0x3FFF, 0x8000000000000000);
constexpr ExtReal TWO = ExtReal::from_bits(0x4000, 0x8000000000000000);
constexpr ExtReal THIRD = ExtReal::from_bits(0x3FFD, 0xAAAAAAAAAAAAAAAB);
constexpr ExtReal BIG = ExtReal::from_bits(0x6000, 0x8000000000000000);  // 2^8193: its square overflows
constexpr ExtReal INFINITY_EXT = ExtReal::from_bits(0x7FFF, 0x8000000000000000);
constexpr ExtReal SMALLEST_NORMAL = ExtReal::from_bits(0x0001, 0x8000000000000000);
constexpr ExtReal DENORMAL = ExtReal::from_bits(0x0000, 0x0000000000000001);

enum class Formula { ProductPlus, QuotientTimes, ProductMinus, RootOfDifference };

constexpr auto product_plus = [](auto x, auto y, auto z) { return (x * y) + z; };
constexpr auto quotient_times = [](auto x, auto y, auto z) { return (x / y) * z; };
constexpr auto product_minus = [](auto x, auto y, auto z) { return (x * y) - z; };
constexpr auto root_of_difference = [](auto x, auto y, auto z) { return sqrt_ext((x * y) - z); };

struct Row {
    const char* name;
    Formula formula;
    ExtReal x;
    ExtReal y;
    ExtReal z;
    std::uint16_t fault;  // what the handler is given; 0: the stage completes
};

const Row ROWS[] = {
    {"InvalidAtTheFirstOperation", Formula::ProductPlus, ZERO, INFINITY_EXT, ONE, arithmetic::SW_INVALID},
    {"ZeroDivideBeforeAnInvalid", Formula::QuotientTimes, ONE, ZERO, ZERO, arithmetic::SW_ZERO_DIVIDE},
    {"OverflowBeforeAnInvalid", Formula::ProductMinus, BIG, BIG, INFINITY_EXT, arithmetic::SW_OVERFLOW},
    {"OverflowAtTheLastOperation", Formula::QuotientTimes, BIG, ONE, BIG, arithmetic::SW_OVERFLOW},
    {"InvalidRootOfANegativeDifference", Formula::RootOfDifference, ONE, ONE, TWO, arithmetic::SW_INVALID},
    {"DenormalOperandIsSilent", Formula::ProductPlus, DENORMAL, ONE, ZERO, 0},
    {"UnderflowIsSilent", Formula::ProductPlus, SMALLEST_NORMAL, THIRD, ZERO, 0},
    {"DenormalDifferenceIsSilent", Formula::ProductMinus, SMALLEST_NORMAL, TWO, DENORMAL, 0},
    {"InexactIsSilent", Formula::QuotientTimes, ONE, THIRD, THIRD, 0},
};

struct Outcome {
    bool faulted;
    std::uint16_t fault;  // as the handler was given it
    std::uint16_t flags;  // the exception flags after a stage that completed
    std::string result;   // the bits of a stage that completed
};

std::jmp_buf* fault_target = nullptr;
Outcome recorded{};

void record_fault(std::uint16_t faults) {
    recorded.faulted = true;
    recorded.fault = faults;
    std::longjmp(*fault_target, 1);  // NOLINT(cert-err52-cpp): a handler never returns
}

// The stage from its first operation, the flags clear and the calculator's
// control word loaded, as at any statement of a formula.
template <typename Evaluate>
Outcome evaluated(Evaluate evaluate) {
    recorded = Outcome{};
    arithmetic::load_arithmetic_control_word(arithmetic::host_control_word(arithmetic::calculator_control_word()));
    arithmetic::backend::clear_flags();
    std::jmp_buf target;
    fault_target = &target;
    arithmetic::set_fault_handler(record_fault);
    if (setjmp(target) == 0) {  // NOLINT(cert-err52-cpp): the handler never returns, it jumps back here
        const Real result = evaluate();
        recorded.flags = arithmetic::arithmetic_status() & arithmetic::SW_EXCEPTIONS;
        recorded.result = bits_text(result.value);
    }
    arithmetic::set_fault_handler(nullptr);
    return recorded;
}

template <typename Stage>
Outcome checked_every_operation(Stage stage, const Row& row) {
    return evaluated([&] { return stage(Real(row.x), Real(row.y), Real(row.z)); });
}

template <typename Stage>
Outcome as_one_stage(Stage stage, const Row& row) {
    return evaluated([&] { return arithmetic::staged(stage, row.x, row.y, row.z); });
}

template <typename Stage>
void expect_the_same(Stage stage, const Row& row) {
    const Outcome reference = checked_every_operation(stage, row);
    ASSERT_EQ(reference.faulted, row.fault != 0);
    EXPECT_EQ(reference.fault, row.fault);

    const Outcome staged = as_one_stage(stage, row);
    EXPECT_EQ(staged.faulted, reference.faulted);
    EXPECT_EQ(staged.fault, reference.fault);
    EXPECT_EQ(staged.flags, reference.flags);
    EXPECT_EQ(staged.result, reference.result);
}

void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

class Stage : public ::testing::TestWithParam<Row> {};

TEST_P(Stage, FaultsAndFlagsAsEveryOperationChecked) {
    const Row& row = GetParam();
    switch (row.formula) {
        case Formula::ProductPlus: expect_the_same(product_plus, row); break;
        case Formula::QuotientTimes: expect_the_same(quotient_times, row); break;
        case Formula::ProductMinus: expect_the_same(product_minus, row); break;
        case Formula::RootOfDifference: expect_the_same(root_of_difference, row); break;
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, Stage, ::testing::ValuesIn(ROWS),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Statements: each names its site before it, as a command's statements name
// their fault sites; the sine stands in the third, and what it ends the
// program with (an infinite argument, a reduction that does not complete)
// is left in the flags for the stage's one test.

int site_named = 0;

constexpr auto three_statements = [](auto x, auto y, auto z) {
    site_named = 1;
    const auto product = x * y;
    site_named = 2;
    const auto quotient = product / z;
    site_named = 3;
    const auto sum = sin_ext(quotient) + product;
    return arithmetic::bits_of_each(product, quotient, sum);
};

constexpr ExtReal THREE = ExtReal::from_bits(0x4000, 0xC000000000000000);
constexpr ExtReal MINUS_SEVEN = ExtReal::from_bits(0xC001, 0xE000000000000000);
constexpr ExtReal TWO_TO_THE_70 = ExtReal::from_bits(0x4045, 0x8000000000000000);  // the reduction does not complete
constexpr ExtReal QUIET_NAN = ExtReal::from_bits(0x7FFF, 0xC000000000000000);

struct StatementsRow {
    const char* name;
    ExtReal x;
    ExtReal y;
    ExtReal z;
    std::uint16_t fault;  // 0: the statements complete
    int site;             // the statement the fault is told at
};

const StatementsRow STATEMENTS_ROWS[] = {
    {"OverflowAtTheFirstBeforeTheSineOfItsInfinity", BIG, BIG, ONE, arithmetic::SW_OVERFLOW, 1},
    {"ZeroDivideAtTheSecond", ONE, TWO, ZERO, arithmetic::SW_ZERO_DIVIDE, 2},
    {"InvalidSineOfAnInfiniteOperand", INFINITY_EXT, ONE, ONE, arithmetic::SW_INVALID, 3},
    {"InvalidSineOfAnIncompleteReduction", TWO_TO_THE_70, ONE, ONE, arithmetic::SW_INVALID, 3},
    {"InvalidAtTheFirstBeforeTheSineOfItsNan", ZERO, INFINITY_EXT, ONE, arithmetic::SW_INVALID, 1},
    {"SineOfAnOddOctant", THREE, ONE, ONE, 0, 0},
    {"SineOfANegativeAngle", MINUS_SEVEN, ONE, THIRD, 0, 0},
    {"SineOfADenormalIsItself", DENORMAL, ONE, ONE, 0, 0},
    {"QuietNanGoesThroughSilently", QUIET_NAN, ONE, ONE, 0, 0},
};

struct StatementsOutcome {
    bool faulted;
    std::uint16_t fault;
    int site;
    std::uint16_t flags;
    std::array<std::string, 3> results;
};

StatementsOutcome statements_recorded{};

template <typename Evaluate>
StatementsOutcome evaluated_statements(Evaluate evaluate) {
    site_named = 0;
    const Outcome outcome = evaluated([&] {
        const std::array<arithmetic::ExtBits, 3> bits = evaluate();
        for (std::size_t i = 0; i < bits.size(); ++i)
            statements_recorded.results[i] = bits_text(bits[i].sign_exponent, bits[i].significand);
        return Real(ONE);
    });
    statements_recorded.faulted = outcome.faulted;
    statements_recorded.fault = outcome.fault;
    statements_recorded.site = outcome.faulted ? site_named : 0;
    statements_recorded.flags = outcome.flags;
    if (outcome.faulted) statements_recorded.results = {};
    return statements_recorded;
}

void PrintTo(const StatementsRow& row, std::ostream* out) { *out << row.name; }

class Statements : public ::testing::TestWithParam<StatementsRow> {};

TEST_P(Statements, FaultSiteAndFlagsAsEveryOperationChecked) {
    const StatementsRow& row = GetParam();
    const StatementsOutcome reference =
        evaluated_statements([&] { return three_statements(Real(row.x), Real(row.y), Real(row.z)); });
    ASSERT_EQ(reference.faulted, row.fault != 0);
    EXPECT_EQ(reference.fault, row.fault);
    EXPECT_EQ(reference.site, row.site);

    const StatementsOutcome staged =
        evaluated_statements([&] { return arithmetic::staged_statements(three_statements, row.x, row.y, row.z); });
    EXPECT_EQ(staged.faulted, reference.faulted);
    EXPECT_EQ(staged.fault, reference.fault);
    EXPECT_EQ(staged.site, reference.site);
    EXPECT_EQ(staged.flags, reference.flags);
    EXPECT_EQ(staged.results, reference.results);
}

INSTANTIATE_TEST_SUITE_P(Kinds, Statements, ::testing::ValuesIn(STATEMENTS_ROWS),
                         [](const ::testing::TestParamInfo<StatementsRow>& info) {
                             return std::string(info.param.name);
                         });

// ---------------------------------------------------------------------------
// A pi line's quotient, the last statement of a round solid's stage: the
// value (here a product, as every value a report divides by pi is the
// result of an operation) divided by pi raises no fault for any value an
// operation can give, from the largest finite magnitude down to the
// smallest denormal, infinities and quiet NaNs included; the stage and the
// every-operation path agree on its bits and its silent flags.

constexpr ExtReal PI = ExtReal::from_bits(0x4000, 0xC90FDAA22168C235);
constexpr ExtReal LARGEST = ExtReal::from_bits(0x7FFE, 0xFFFFFFFFFFFFFFFF);
constexpr ExtReal MINUS_LARGEST = ExtReal::from_bits(0xFFFE, 0xFFFFFFFFFFFFFFFF);
constexpr ExtReal LARGEST_DENORMAL = ExtReal::from_bits(0x0000, 0x7FFFFFFFFFFFFFFF);
constexpr ExtReal MINUS_DENORMAL = ExtReal::from_bits(0x8000, 0x0000000000000001);
constexpr ExtReal MINUS_INFINITY = ExtReal::from_bits(0xFFFF, 0x8000000000000000);

constexpr auto value_and_its_pi_quotient = [](auto x, auto y, auto pi) {
    site_named = 1;
    const auto value = x * y;
    site_named = 2;
    const auto quotient = value / pi;
    return arithmetic::bits_of_each(value, quotient, quotient);
};

const StatementsRow PI_QUOTIENT_ROWS[] = {
    {"LargestFinite", LARGEST, ONE, PI, 0, 0},
    {"LargestFiniteNegative", MINUS_LARGEST, ONE, PI, 0, 0},
    {"SmallestNormal", SMALLEST_NORMAL, ONE, PI, 0, 0},
    {"LargestDenormal", LARGEST_DENORMAL, ONE, PI, 0, 0},
    {"SmallestDenormal", DENORMAL, ONE, PI, 0, 0},
    {"SmallestDenormalNegative", MINUS_DENORMAL, ONE, PI, 0, 0},
    {"Zero", ZERO, ONE, PI, 0, 0},
    {"Infinity", INFINITY_EXT, ONE, PI, 0, 0},
    {"MinusInfinity", MINUS_INFINITY, ONE, PI, 0, 0},
    {"QuietNan", QUIET_NAN, ONE, PI, 0, 0},
};

class PiQuotient : public ::testing::TestWithParam<StatementsRow> {};

TEST_P(PiQuotient, RaisesNoFaultAsEveryOperationChecked) {
    const StatementsRow& row = GetParam();
    const StatementsOutcome reference =
        evaluated_statements([&] { return value_and_its_pi_quotient(Real(row.x), Real(row.y), Real(row.z)); });
    EXPECT_FALSE(reference.faulted) << "fault " << reference.fault << " at statement " << reference.site;
    EXPECT_EQ(reference.flags & arithmetic::CALCULATOR_FAULTS, 0);

    const StatementsOutcome staged = evaluated_statements(
        [&] { return arithmetic::staged_statements(value_and_its_pi_quotient, row.x, row.y, row.z); });
    EXPECT_FALSE(staged.faulted);
    EXPECT_EQ(staged.flags, reference.flags);
    EXPECT_EQ(staged.results, reference.results);
}

INSTANTIATE_TEST_SUITE_P(Values, PiQuotient, ::testing::ValuesIn(PI_QUOTIENT_ROWS),
                         [](const ::testing::TestParamInfo<StatementsRow>& info) {
                             return std::string(info.param.name);
                         });

// ---------------------------------------------------------------------------
// A stage's sine, and sine and cosine, kept by their argument: asked for
// again, the same bits and the same flags as computed anew with every
// operation checked, whatever flags were up when it was first computed and
// whatever are up when it is asked for again. The inexact flag a sine
// raises is raised again by a kept one after the flags were cleared; and
// the same argument under another rounding is another result.

enum class Asked { Sine, SineAndCosine };

struct KeptRow {
    const char* name;
    Asked asked;
    ExtReal x;
};

constexpr ExtReal PI_SIXTH = ExtReal::from_bits(0x3FFE, 0x860A91C16B9B2C23);
constexpr ExtReal TINY_NORMAL = ExtReal::from_bits(0x0002, 0x8000000000000000);

const KeptRow KEPT_ROWS[] = {
    {"SineOfOne", Asked::Sine, ONE},
    {"SineOfMinusSeven", Asked::Sine, MINUS_SEVEN},
    {"SineOfATinyNormal", Asked::Sine, TINY_NORMAL},
    {"SineAndCosineOfOne", Asked::SineAndCosine, ONE},
    {"SineAndCosineOfPiSixth", Asked::SineAndCosine, PI_SIXTH},
    {"SineAndCosineOfMinusSeven", Asked::SineAndCosine, MINUS_SEVEN},
};

struct KeptOutcome {
    std::string bits;  // the sine's, then the cosine's
    std::uint16_t flags;
};

// Under the calculator's control word with its rounding replaced, the
// flags cleared and then, when asked, the inexact flag raised by an
// operation of its own.
template <typename Evaluate>
KeptOutcome kept_outcome(std::uint16_t rounding, bool inexact_before, Evaluate evaluate) {
    const std::uint16_t calculator_word = (arithmetic::calculator_control_word() & ~std::uint16_t{0x0C00}) | rounding;
    arithmetic::load_arithmetic_control_word(arithmetic::host_control_word(calculator_word));
    arithmetic::backend::clear_flags();
    if (inexact_before) static_cast<void>(arithmetic::ext_div(ONE, THREE));
    KeptOutcome outcome{evaluate(), 0};
    outcome.flags = arithmetic::arithmetic_status() & arithmetic::SW_EXCEPTIONS;
    // No flag left up for the tests after this one: a fault flag up would
    // end their first checked operation.
    arithmetic::backend::clear_flags();
    arithmetic::load_arithmetic_control_word(arithmetic::host_control_word(arithmetic::calculator_control_word()));
    return outcome;
}

std::string checked_text(const KeptRow& row) {
    if (row.asked == Asked::Sine) return bits_text(arithmetic::sin_ext(row.x));
    const arithmetic::SineCosine both = arithmetic::sin_and_cos_ext(row.x);
    return bits_text(both.sine) + " " + bits_text(both.cosine);
}

std::string staged_text(const KeptRow& row) {
    if (row.asked == Asked::Sine) return bits_text(arithmetic::staged_sin_ext(row.x));
    const arithmetic::SineCosine both = arithmetic::staged_sin_and_cos_ext(row.x);
    return bits_text(both.sine) + " " + bits_text(both.cosine);
}

void PrintTo(const KeptRow& row, std::ostream* out) { *out << row.name; }

class KeptSine : public ::testing::TestWithParam<KeptRow> {};

constexpr std::uint16_t TO_NEAREST = 0x0000;
constexpr std::uint16_t UPWARD = 0x0800;

TEST_P(KeptSine, SameBitsAndFlagsAsComputedAnew) {
    const KeptRow& row = GetParam();
    const KeptOutcome reference = kept_outcome(TO_NEAREST, false, [&] { return checked_text(row); });
    ASSERT_EQ(reference.flags & arithmetic::CALCULATOR_FAULTS, 0);

    // Twice with the inexact flag already up (the second time it is kept),
    // then, kept, with none.
    for (int again = 0; again < 2; ++again) {
        const KeptOutcome first = kept_outcome(TO_NEAREST, true, [&] { return staged_text(row); });
        EXPECT_EQ(first.bits, reference.bits);
        EXPECT_EQ(first.flags, reference.flags | arithmetic::SW_PRECISION);
    }
    for (int again = 0; again < 2; ++again) {
        const KeptOutcome kept = kept_outcome(TO_NEAREST, false, [&] { return staged_text(row); });
        EXPECT_EQ(kept.bits, reference.bits);
        EXPECT_EQ(kept.flags, reference.flags);
    }
}

INSTANTIATE_TEST_SUITE_P(Arguments, KeptSine, ::testing::ValuesIn(KEPT_ROWS),
                         [](const ::testing::TestParamInfo<KeptRow>& info) { return std::string(info.param.name); });

#if defined(STERVOLR_ARITHMETIC_X87)
// Only the x87 rounds otherwise than to nearest.
TEST(KeptSine, KeptForTheRoundingItWasComputedUnder) {
    const KeptRow row{"SineAndCosineOfAHalf", Asked::SineAndCosine, ExtReal::from_bits(0x3FFE, 0x8000000000000000)};
    const KeptOutcome nearest = kept_outcome(TO_NEAREST, false, [&] { return checked_text(row); });
    const KeptOutcome upward = kept_outcome(UPWARD, false, [&] { return checked_text(row); });
    ASSERT_NE(nearest.bits, upward.bits);

    for (int again = 0; again < 3; ++again) {
        EXPECT_EQ(kept_outcome(TO_NEAREST, false, [&] { return staged_text(row); }).bits, nearest.bits);
        EXPECT_EQ(kept_outcome(UPWARD, false, [&] { return staged_text(row); }).bits, upward.bits);
    }
}
#endif

// A run of arguments that never come back makes most calls skip the
// look-up; the results and flags are the same all along, and an argument
// asked for again and again is kept once a call looks it up.
TEST(KeptSine, SameBitsAndFlagsWhileLookUpsAreSkipped) {
    const auto expect_as_computed_anew = [](const KeptRow& row) {
        const KeptOutcome reference = kept_outcome(TO_NEAREST, false, [&] { return checked_text(row); });
        const KeptOutcome staged = kept_outcome(TO_NEAREST, false, [&] { return staged_text(row); });
        EXPECT_EQ(staged.bits, reference.bits) << row.name;
        EXPECT_EQ(staged.flags, reference.flags) << row.name;
    };
    for (std::uint64_t i = 0; i < 300; ++i) {
        const ExtReal once = ExtReal::from_bits(0x3FFE, 0x8000000000000000 + (i << 40));
        expect_as_computed_anew(KeptRow{"AnArgumentMetOnce", i % 2 == 0 ? Asked::Sine : Asked::SineAndCosine, once});
    }
    for (int again = 0; again < 300; ++again)
        expect_as_computed_anew(KeptRow{"OneAgainAndAgain", Asked::Sine, PI_SIXTH});
}

// What ends the program is never kept: the stage's test sees it each time.
TEST(KeptSine, AnIncompleteReductionRaisesItsInvalidEachTime) {
    const KeptRow row{"SineOfTwoToThe70", Asked::Sine, TWO_TO_THE_70};
    for (int again = 0; again < 3; ++again)
        EXPECT_NE(kept_outcome(TO_NEAREST, false, [&] { return staged_text(row); }).flags & arithmetic::SW_INVALID, 0);
}

}  // namespace
