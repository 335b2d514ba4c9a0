// The program loads its own control word: a thread that starts with the
// x87's precision control at 53 bits (as Windows threads may) still gets
// the 64-bit significand in every formula, from the first command on.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "arithmetic/control.hpp"
#include "arithmetic/ext_real.hpp"
#include "calculator/commands.hpp"
#include "ext_bits_text.hpp"
#include "fake_host.hpp"
#include "report_texts.hpp"
#include "shell/shell.hpp"
#include "x87_only.hpp"

namespace {

constexpr int REPORT = 1;
// Every exception masked, round to nearest, precision control 10b: a
// 53-bit significand.
constexpr std::uint16_t CW_PRECISION_53 = 0x027F;

// Command 8, a rectangular prism's volume: 123456789123 x 987654321987 has
// 77 significant bits, so its rounding to 64 and to 53 bits differ, and the
// report shows 18 digits of it.
constexpr const char* FIRST_COMMAND = "8\r\n123456789123\r\n987654321987\r\n1\r\n";
constexpr const char* PRODUCT_LINE = "  Base area>121932631355968601000000.0000\r\n";

class PrecisionControl : public ::testing::Test {
protected:
    void SetUp() override {
        SKIP_UNLESS_X87_BACKEND();
        saved_control_word_ = arithmetic::arithmetic_control_word();
    }
    void TearDown() override {
        if (IsSkipped()) return;
        arithmetic::clear_arithmetic_flags();
        arithmetic::load_arithmetic_control_word(saved_control_word_);
    }

    // The report of the batch, run from a coprocessor that holds `word`.
    static std::string report_from(std::uint16_t word) {
        fake_host::reset();
        fake_host::set_device(fake_host::CONSOLE_HANDLE, true);
        fake_host::set_input(FIRST_COMMAND);
        arithmetic::load_arithmetic_control_word(word);
        EXPECT_EQ(fake_host::run(shell::run_batch), 0);
        return fake_host::written(REPORT);
    }

private:
    std::uint16_t saved_control_word_ = 0;
};

// The operands tell the two precisions apart: multiplied under each word,
// their products' bits differ.
TEST_F(PrecisionControl, OperandsShowTheDifference) {
    const arithmetic::ExtReal length = arithmetic::ext_from_int64(123456789123);
    const arithmetic::ExtReal width = arithmetic::ext_from_int64(987654321987);
    arithmetic::load_arithmetic_control_word(CW_PRECISION_53);
    const arithmetic::ExtReal narrow = arithmetic::ext_mul(length, width);
    arithmetic::load_arithmetic_control_word(arithmetic::CW_AFTER_RESET);
    const arithmetic::ExtReal full = arithmetic::ext_mul(length, width);
    EXPECT_NE(bits_text(narrow), bits_text(full));
}

TEST_F(PrecisionControl, FirstCommandKeepsItsBits) {
    const std::string from_reset = report_from(arithmetic::CW_AFTER_RESET);
    const std::string from_53_bits = report_from(CW_PRECISION_53);
    EXPECT_NE(from_reset.find(PRODUCT_LINE), std::string::npos) << from_reset;
    EXPECT_EQ(from_53_bits, from_reset);
    EXPECT_EQ(from_53_bits.substr(0, REPORT_HEADER_LINES.size()), REPORT_HEADER_LINES);
}

}  // namespace
