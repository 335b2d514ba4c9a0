// The command shapes the batch generators write their commands from
// (bench/batch_writing.hpp) against the calculator itself: each code's
// routine in the command table reads exactly as many measurements as its
// shape says, faults on zero sides exactly where the shape puts the sides,
// completes when every product of its shape stays below the bound the edge
// generator keeps, and overflows when the longest product goes beyond the
// largest ExtReal. A shape that drifts from its routine fails here, not as
// an edge batch that stops where it should run on.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "arithmetic/control.hpp"
#include "arithmetic/ext_real.hpp"
#include "batch_writing.hpp"
#include "calculator/commands.hpp"
#include "fake_host.hpp"
#include "shell/shell.hpp"

namespace {

using batch_writing::COMMAND_SHAPES;
using batch_writing::CommandShape;

static_assert(COMMAND_SHAPES.size() == calculator::LAST_COMMAND + 1, "a shape for every code, 0 among them");

// The largest exponent sum of a product the edge generator calls safe, and
// one that no rounding brings below the largest ExtReal (1.19e4932).
constexpr int SAFE_PRODUCT_EXPONENT = 4924;
constexpr int SURE_OVERFLOW_EXPONENT = 4940;
constexpr std::string_view LARGEST_FINITE = "1.189731495357231765e4932";
// Read as a command line it ends the batch; read as a measurement it is
// malformed (106).
constexpr std::string_view MALFORMED_IF_MEASURED = "1e9999";

constexpr int ZERO_DIVIDE = 200;
constexpr int OVERFLOW = 205;

class CommandShapes : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        saved_control_word_ = arithmetic::arithmetic_control_word();
        fake_host::reset();
        fake_host::set_device(fake_host::CONSOLE_HANDLE, true);
    }
    // A batch loads the calculator's control word and ends without putting
    // the test's back.
    void TearDown() override {
        arithmetic::clear_arithmetic_flags();
        arithmetic::load_arithmetic_control_word(saved_control_word_);
    }

    static const CommandShape& shape() { return COMMAND_SHAPES[static_cast<std::size_t>(GetParam())]; }
    static bool is_sides(std::size_t i) { return static_cast<int>(i) == shape().sides_position; }

    // The command with these measurement lines, then a line that ends the
    // batch if it is read as a command line: the exit code.
    int exit_code_of(const std::string& measurements) {
        fake_host::reset();
        fake_host::set_device(fake_host::CONSOLE_HANDLE, true);
        input_ = std::to_string(GetParam()) + "\r\n" + measurements + std::string(MALFORMED_IF_MEASURED) + "\r\n";
        fake_host::set_input(input_);
        return fake_host::run(shell::run_batch);
    }

    // Each measurement's line: `value(i)`.
    template <class Value>
    static std::string lines(Value value) {
        std::string text;
        for (std::size_t i = 0; i < shape().measurements; ++i) text += std::string(value(i)) + "\r\n";
        return text;
    }

    // The first of the longest products of the shape.
    static std::string_view longest_term() {
        std::string_view longest;
        std::string_view terms = shape().terms;
        while (!terms.empty()) {
            const std::size_t blank = terms.find(' ');
            const std::string_view term = terms.substr(0, blank);
            terms = blank == std::string_view::npos ? std::string_view{} : terms.substr(blank + 1);
            if (term.size() > longest.size()) longest = term;
        }
        return longest;
    }

private:
    std::uint16_t saved_control_word_ = 0;
    std::string input_;
};

// The codes served are those whose routine the table holds.
std::vector<int> served_codes() {
    std::vector<int> codes;
    for (int code = calculator::FIRST_COMMAND; code <= calculator::LAST_COMMAND; ++code) {
        if (calculator::COMMAND_TABLE[code - 1] != nullptr) codes.push_back(code);
    }
    return codes;
}

TEST(CommandShapeTable, MeasurementsExactlyWhereTheTableHasARoutine) {
    EXPECT_EQ(COMMAND_SHAPES[0].measurements, 0u);
    for (int code = calculator::FIRST_COMMAND; code <= calculator::LAST_COMMAND; ++code) {
        SCOPED_TRACE(code);
        const CommandShape& shape = COMMAND_SHAPES[static_cast<std::size_t>(code)];
        EXPECT_EQ(shape.measurements > 0, calculator::COMMAND_TABLE[code - 1] != nullptr);
        EXPECT_LE(shape.measurements, batch_writing::MAX_MEASUREMENTS);
    }
}

TEST_P(CommandShapes, ReadsAsManyMeasurementsAsTheShapeSays) {
    // One fewer leaves a line to be read as a command; one more reads the
    // malformed line as a measurement.
    EXPECT_EQ(exit_code_of(lines([](std::size_t) { return "7"; })), 0);
}

TEST_P(CommandShapes, OnlyTheSidesFaultAtZero) {
    for (std::size_t zero = 0; zero < shape().measurements; ++zero) {
        SCOPED_TRACE(zero);
        const int code = exit_code_of(lines([zero](std::size_t i) { return i == zero ? "0" : "7"; }));
        EXPECT_EQ(code, is_sides(zero) ? ZERO_DIVIDE : 0);
    }
}

TEST_P(CommandShapes, CompletesWhenEveryProductIsSafe) {
    const auto factors = static_cast<int>(longest_term().size());
    // Each product of k factors of 10^m has its leading digit at 10^(k(m+1))
    // at most.
    const std::string value = "9e" + std::to_string(SAFE_PRODUCT_EXPONENT / factors - 1);
    EXPECT_EQ(exit_code_of(lines([&value](std::size_t) { return value.c_str(); })), 0) << value;
}

TEST_P(CommandShapes, OverflowsWhenTheLongestProductDoes) {
    const std::string_view term = longest_term();
    int factors = 0;
    for (const char index : term) {
        if (!is_sides(static_cast<std::size_t>(index - '0'))) ++factors;
    }
    ASSERT_GT(factors, 0);
    // A lone factor is one a constant above 1 multiplies.
    const std::string huge =
        factors == 1 ? std::string(LARGEST_FINITE) : "1e" + std::to_string(SURE_OVERFLOW_EXPONENT / factors + 1);
    const auto in_term = [term](std::size_t i) {
        return term.find(static_cast<char>('0' + i)) != std::string_view::npos;
    };
    const int code = exit_code_of(lines([&](std::size_t i) {
        if (is_sides(i)) return "7";
        return in_term(i) ? huge.c_str() : "1";
    }));
    EXPECT_EQ(code, OVERFLOW) << term;
}

INSTANTIATE_TEST_SUITE_P(ServedCodes, CommandShapes, ::testing::ValuesIn(served_codes()),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "code_" + std::to_string(info.param);
                         });

}  // namespace
