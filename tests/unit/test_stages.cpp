// A stage of a formula, evaluated with one fault test at its end, against
// the same formula with every operation checked: the same fault handed to
// the handler (the first faulting operation's, not the union of the
// flags the stage went on to raise), and on a stage that does not fault the
// same bits and the same silent flags (denormal operand, underflow,
// precision).
#include <gtest/gtest.h>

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

}  // namespace
