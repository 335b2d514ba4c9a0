#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "arithmetic/control.hpp"
#include "arithmetic/ext_real.hpp"
#include "ext_bits_text.hpp"
#include "fake_host.hpp"
#include "textnum/number_writer.hpp"
#include "textnum/powers_of_ten.hpp"
#include "textnum/streams.hpp"
#include "textnum/termination.hpp"
#include "x87_only.hpp"

namespace {

using arithmetic::ExtReal;

// Every input is built from its bits. "nearest x" is the ExtReal nearest to
// the decimal x, worked out with exact rational arithmetic; for 10^36 - 10^18
// and 10^36 - 10^17 that is not what reading the decimal gives, so none of
// these rows goes through the number reader.
struct Input {
    std::uint16_t sign_exponent;
    std::uint64_t significand;
    ExtReal value() const { return arithmetic::ExtReal::from_bits(sign_exponent, significand); }
};

constexpr std::uint64_t ONE = 0x8000000000000000;

constexpr Input ZERO{0x0000, 0};
constexpr Input MINUS_ZERO{0x8000, 0};
constexpr Input ONE_VALUE{0x3FFF, ONE};
constexpr Input TWO_AND_HALF{0x4000, 0xA000000000000000};
constexpr Input HALF_WAY_0_03125{0x3FFA, ONE};  // 2^-5, exact
constexpr Input NEAREST_0_00005{0x3FF0, 0xD1B71758E219652C};
constexpr Input NEAREST_9_99995{0x4002, 0x9FFFCB923A29C77A};
constexpr Input NEAREST_12345678_9{0x4016, 0xBC614EE666666666};
constexpr Input TEN_TO_18{0x403A, 0xDE0B6B3A76400000};       // exact
constexpr Input NEAREST_1234_5{0x4009, 0x9A50000000000000};  // exact
constexpr Input SMALL_FOR_ITS_BINADE{0x3D56, ONE};           // 2^-681

std::string format(const Input& input, std::int16_t decimals) {
    textnum::NumberText text;
    textnum::format_number(input.value(), decimals, text);
    return std::string(text.bytes, text.length);
}

// What write_number puts on the report stream, handed over at once.
std::string written(const Input& input, std::int16_t width, std::int16_t decimals) {
    fake_host::reset();
    textnum::open_standard_streams();
    textnum::write_number(textnum::report_stream, input.value(), width, decimals);
    textnum::hand_over(textnum::report_stream);
    return fake_host::written(1);
}

// ---------------------------------------------------------------------------
// The report's layout: width 8, 4 decimals.

struct ReportRow {
    const char* name;
    Input input;
    const char* text;
};

const ReportRow REPORT_ROWS[] = {
    {"zero", ZERO, "  0.0000"},
    {"minus_zero", MINUS_ZERO, " -0.0000"},
    {"one", ONE_VALUE, "  1.0000"},
    {"two_and_half", TWO_AND_HALF, "  2.5000"},
    {"nearest_minus_3_14159265", {0xC000, 0xC90FDA9E46A7843E}, " -3.1416"},
    // Exact ties at the fifth decimal go away from zero.
    {"tie_0_03125", HALF_WAY_0_03125, "  0.0313"},
    {"tie_minus_0_03125", {0xBFFA, ONE}, " -0.0313"},
    {"tie_1_03125", {0x3FFF, 0x8400000000000000}, "  1.0313"},
    // Stored just below the tie, but its 18 digits show the tie.
    {"nearest_2_00005_below_tie", {0x4000, 0x8000D1B71758E219}, "  2.0001"},
    // k = 0: the first digit itself is dropped, and its carry makes "1".
    {"nearest_0_00005", NEAREST_0_00005, "  0.0001"},
    {"nearest_0_000049999", {0x3FF0, 0xD1B604782396F7C3}, "  0.0000"},
    // Written as zero, and still with its sign.
    {"nearest_minus_0_00004", {0xBFF0, 0xA7C5AC471B478423}, " -0.0000"},
    // The carry runs through every digit and adds an integer digit.
    {"nearest_9_99995", NEAREST_9_99995, " 10.0000"},
    {"thousand_wider_than_field", {0x4008, 0xFA00000000000000}, "1000.0000"},
    {"nearest_minus_123_45675", {0xC005, 0xF6E9DB22D0E56042}, "-123.4568"},
    // y reaches 10^18 in the first scaling: the estimate of D was one low.
    {"nearest_12345678_9", NEAREST_12345678_9, "12345678.9000"},
    // The digits shown cut and rounded on the integer: a carry that reaches
    // a new first digit, from each side of the point.
    {"nearest_0_099995_carry", {0x3FFB, 0xCCCA2DB61BB05FAF}, "  0.1000"},
    {"nearest_0_99995_carry", {0x3FFE, 0xFFFCB923A29C779A}, "  1.0000"},
    {"nearest_99_99995_carry", {0x4005, 0xC7FFF972474538EF}, "100.0000"},
    // The estimate one low where every digit shown is among the 18, and a y
    // that rounds up to exactly 10^18: the largest value below 10.
    {"nearest_0_0123_estimate_one_low", {0x3FF8, 0xC985F06F69446738}, "  0.0123"},
    {"largest_below_ten", {0x4002, 0x9FFFFFFFFFFFFFFF}, " 10.0000"},
    // 13 integer digits: the 18th digit dropped and rounded on; 14: the
    // last of the 18 at the fourth decimal; 15: the fourth decimal lies
    // beyond the 18 and reads as zero.
    {"nearest_1234567890123_45678_cut_at_17", {0x4027, 0x8FB8FD8265BA77C4}, "1234567890123.4568"},
    {"nearest_12345678901234_5678_all_18", {0x402A, 0xB3A73CE2FF2915B5}, "12345678901234.5678"},
    {"nearest_123456789012345_6789_past_18", {0x402D, 0xE0910C1BBEF35B99}, "123456789012345.6790"},
    // 16 integer digits: the 18 digits end at the second decimal.
    {"nearest_1234567890123456_7891", {0x4031, 0x8C5AA79157581940}, "1234567890123456.7900"},
    {"ten_to_18_no_scaling", TEN_TO_18, "1000000000000000000.0000"},
    {"ten_to_19", {0x403E, 0x8AC7230489E80000}, "10000000000000000000.0000"},
    {"nearest_1_5e30", {0x4063, 0x97761759C34D7B27}, "1500000000000000000000000000000.0000"},
    // The last value below 10^36 that keeps the fixed form...
    {"nearest_1e36_minus_1e18", {0x4076, 0xC097CE7BC90715A5}, "999999999999999999000000000000000000.0000"},
    // ...while this one becomes 10^36 at the 18-digit stage.
    {"nearest_1e36_minus_1e17", {0x4076, 0xC097CE7BC90715B2}, " 1.00000000000000000E+0036"},
    {"nearest_1e36", {0x4076, 0xC097CE7BC90715B3}, " 1.00000000000000000E+0036"},
    {"nearest_minus_2e40", {0xC084, 0xEB194F8E1AE525FD}, "-2.00000000000000000E+0040"},
    {"nearest_1e_minus_10", {0x3FDD, 0xDBE6FECEBDEDD5BF}, "  0.0000"},
    {"nearest_minus_1e_minus_10", {0xBFDD, 0xDBE6FECEBDEDD5BF}, " -0.0000"},
    {"smallest_denormal", {0x0000, 0x0000000000000001}, "  0.0000"},
    {"largest_denormal", {0x0000, 0x7FFFFFFFFFFFFFFF}, "  0.0000"},
    {"negative_denormal", {0x8000, 0x0000000000000001}, " -0.0000"},
    {"smallest_normal", {0x0001, ONE}, "  0.0000"},
    {"plus_infinity", {0x7FFF, ONE}, "     INF"},
    {"minus_infinity", {0xFFFF, ONE}, "    -INF"},
    {"quiet_nan", {0x7FFF, 0xC000000000000000}, "     NAN"},
    {"negative_nan_unsigned", {0xFFFF, 0xC000000000000000}, "     NAN"},
    {"signalling_nan", {0x7FFF, 0xA000000000000000}, "     NAN"},
    // Only the top 16 bits of the significand tell an infinity: a NaN whose
    // payload lies below them is written as one.
    {"nan_with_low_payload_as_infinity", {0x7FFF, 0x8000000000000001}, "     INF"},
};

class WriteNumberInReportLayout : public testing::TestWithParam<ReportRow> {};

TEST_P(WriteNumberInReportLayout, WritesExactlyTheText) {
    const ReportRow& row = GetParam();
    EXPECT_EQ(written(row.input, 8, 4), row.text);
}

INSTANTIATE_TEST_SUITE_P(Rows, WriteNumberInReportLayout, testing::ValuesIn(REPORT_ROWS),
                         [](const testing::TestParamInfo<ReportRow>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// format_number with other counts of decimals. With -18 the text shows the
// whole 18-digit string and its exponent as they stand before any rounding
// to the decimals shown.

struct FormatRow {
    const char* name;
    Input input;
    std::int16_t decimals;
    const char* text;
};

const FormatRow FORMAT_ROWS[] = {
    // The digit strings of the worked traces, after the reduction to 18 digits.
    {"digits_0_03125", HALF_WAY_0_03125, -18, " 3.12500000000000000E-0002"},
    {"digits_12345678_9_after_division", NEAREST_12345678_9, -18, " 1.23456789000000000E+0007"},
    {"digits_0_00005", NEAREST_0_00005, -18, " 5.00000000000000000E-0005"},
    {"digits_9_99995", NEAREST_9_99995, -18, " 9.99995000000000000E+0000"},
    {"digits_ten_to_18", TEN_TO_18, -18, " 1.00000000000000000E+0018"},
    {"digits_nearest_tenth", {0x3FFB, 0xCCCCCCCCCCCCCCCD}, -18, " 1.00000000000000000E-0001"},
    {"digits_below_1e36", {0x4076, 0xC097CE7BC90715A5}, -18, " 9.99999999999999999E+0035"},
    // Below 2^-680 the estimate can be one too high: the string then starts
    // with "0", and the exponent is one higher.
    {"estimate_one_high", SMALL_FOR_ITS_BINADE, -18, " 0.99671949510975675E-0205"},
    {"estimate_one_high_short", SMALL_FOR_ITS_BINADE, -5, " 0.9967E-0205"},
    {"largest_finite", {0x7FFE, 0xFFFFFFFFFFFFFFFF}, -18, " 1.18973149535723176E+4932"},
    {"smallest_normal", {0x0001, ONE}, -3, " 3.36E-4932"},

    // The scientific form.
    {"one_two_digits", ONE_VALUE, -2, " 1.0E+0000"},
    {"one_single_digit_no_point", ONE_VALUE, -1, " 1E+0000"},
    {"zero_scientific", ZERO, -3, " 0.00E+0000"},
    {"minus_zero_single_digit", MINUS_ZERO, -1, "-0E+0000"},
    {"denormal_scientific", {0x0000, 0x0000000000000001}, -3, " 0.00E+0000"},
    {"carry_into_exponent", NEAREST_9_99995, -5, " 1.0000E+0001"},
    {"tie_away_scientific", NEAREST_1234_5, -4, " 1.235E+0003"},
    {"decimals_below_limit", NEAREST_1234_5, -20, " 1.23450000000000000E+0003"},
    {"minus_scientific", {0xC000, 0xA000000000000000}, -3, "-2.50E+0000"},

    // The fixed form with other counts.
    {"no_decimals_no_point_tie_up", TWO_AND_HALF, 0, "3"},
    {"no_decimals_half", {0x3FFE, ONE}, 0, "1"},
    {"no_decimals_minus_half", {0xBFFE, ONE}, 0, "-1"},
    {"no_decimals_one_and_half", {0x3FFF, 0xC000000000000000}, 0, "2"},
    {"no_decimals_nearest_0_4", {0x3FFD, 0xCCCCCCCCCCCCCCCD}, 0, "0"},
    // k < 0: every digit lies beyond the point shown.
    {"no_decimals_tiny", NEAREST_0_00005, 0, "0"},
    {"two_decimals_minus_tiny", {0xBFDD, 0xDBE6FECEBDEDD5BF}, 2, "-0.00"},
    {"eighteen_decimals", ONE_VALUE, 18, "1.000000000000000000"},
    {"decimals_above_limit", ONE_VALUE, 25, "1.000000000000000000"},
    {"eighteen_decimals_of_1e_minus_10", {0x3FDD, 0xDBE6FECEBDEDD5BF}, 18, "0.000000000100000000"},
    // From 10^36 on the count asked for plays no part.
    {"no_decimals_at_1e36", {0x4076, 0xC097CE7BC90715B3}, 0, " 1.00000000000000000E+0036"},

    // Either side of the single product with an exact power (scaling
    // exponents 1 to 27) and the general scaling.
    {"scaled_by_ten_to_27", {0x3FDE, 0x87BDFF2F129C581F}, -18, " 1.23456789012345678E-0010"},
    {"minus_scaled_by_ten_to_27", {0xBFE0, 0xD5CB3ED738A73A6A}, 18, "-0.000000000777777778"},
    {"scaled_by_ten_to_28", {0x3FDB, 0xCE53FE3D9D2B6C3B}, -18, " 2.34567890123456789E-0011"},
    {"scaled_by_ten", {0x4037, 0xAF7151907FA29F9A}, 4, "98765432109876543.2000"},
    {"not_scaled", {0x4038, 0xD0569035A1604540}, 4, "234567890123456789.0000"},
    {"divided_by_ten", {0x403B, 0xA688906BD8B00000}, 4, "1500000000000000000.0000"},
    {"infinity_ignores_decimals", {0x7FFF, ONE}, -5, "INF"},
};

class FormatNumber : public testing::TestWithParam<FormatRow> {};

TEST_P(FormatNumber, GivesExactlyTheText) {
    const FormatRow& row = GetParam();
    EXPECT_EQ(format(row.input, row.decimals), row.text);
}

INSTANTIATE_TEST_SUITE_P(Rows, FormatNumber, testing::ValuesIn(FORMAT_ROWS),
                         [](const testing::TestParamInfo<FormatRow>& info) { return std::string(info.param.name); });

// The digit generation takes the powers 10^0 to 10^27 from a table; each
// entry must be what the chain of products gives, and the chain must round
// nothing there.
TEST(ExactPowersOfTen, AreTheChainOfProductsWithoutAFlag) {
    // The calculator's clear leaves the inexact flag up; exactness needs all cleared.
    for (std::uint32_t n = 0; n <= textnum::LAST_EXACT_POWER_OF_TEN; ++n) {
        arithmetic::backend::clear_flags();
        const ExtReal chain = textnum::power_of_ten_by_products(n);
        const std::uint16_t status = arithmetic::arithmetic_status();
        EXPECT_EQ(bits_text(textnum::EXACT_POWERS_OF_TEN[n]), bits_text(chain)) << "10^" << n;
        EXPECT_EQ(status & arithmetic::SW_EXCEPTIONS, 0) << "10^" << n;
        EXPECT_EQ(bits_text(textnum::power_of_ten(n)), bits_text(chain)) << "10^" << n;
    }
    // The first power past the table rounds in the chain.
    arithmetic::backend::clear_flags();
    const ExtReal past = textnum::power_of_ten_by_products(textnum::LAST_EXACT_POWER_OF_TEN + 1);
    EXPECT_NE(arithmetic::arithmetic_status() & arithmetic::SW_PRECISION, 0);
    EXPECT_EQ(bits_text(textnum::power_of_ten(textnum::LAST_EXACT_POWER_OF_TEN + 1)), bits_text(past));
    arithmetic::clear_arithmetic_flags();
}

// The caller's own fault flags are no concern of the conversion's but are
// gone after it as well.
TEST(FormatNumberEnvironment, LeavesNoFaultFlagTheCallerRaised) {
    arithmetic::clear_arithmetic_flags();
    const ExtReal third = arithmetic::ext_div(
        ONE_VALUE.value(),
        arithmetic::ExtReal::from_bits(0x4000, 0xC000000000000000));             // 1 / 3 raises the inexact flag
    const ExtReal infinity = arithmetic::ext_div(ONE_VALUE.value(), ExtReal());  // 1 / 0 raises zero divide
    ASSERT_NE(arithmetic::arithmetic_status() & arithmetic::SW_PRECISION, 0);
    ASSERT_NE(arithmetic::arithmetic_status() & arithmetic::SW_ZERO_DIVIDE, 0);
    textnum::NumberText text;
    textnum::format_number(ONE_VALUE.value(), 4, text);  // exact: raises nothing itself
    EXPECT_EQ(arithmetic::arithmetic_status() & arithmetic::CALCULATOR_FAULTS, 0);
    EXPECT_EQ(std::string(text.bytes, text.length), "1.0000");
    EXPECT_EQ(bits_text(third), "3FFD:AAAAAAAAAAAAAAAB");
    EXPECT_EQ(bits_text(infinity), "7FFF:8000000000000000");
}

// ---------------------------------------------------------------------------
// Widths: a negative count of decimals fills the width with digits.

struct WidthRow {
    const char* name;
    Input input;
    std::int16_t width;
    std::int16_t decimals;
    const char* text;
};

const WidthRow WIDTH_ROWS[] = {
    {"scientific_fills_12", NEAREST_1234_5, 12, -1, " 1.235E+0003"},
    {"scientific_fills_16", NEAREST_1234_5, 16, -7, " 1.2345000E+0003"},
    // At least two digits: the text is longer than the width and written whole.
    {"scientific_in_3_written_whole", NEAREST_1234_5, 3, -1, " 1.2E+0003"},
    {"scientific_in_8_two_digits", NEAREST_1234_5, 8, -3, " 1.2E+0003"},
    // At most 18 digits: the rest of the width is blanks.
    {"scientific_in_30", NEAREST_1234_5, 30, -1, "     1.23450000000000000E+0003"},
    {"fixed_in_12", TWO_AND_HALF, 12, 2, "        2.50"},
    {"fixed_in_zero_width", TWO_AND_HALF, 0, 4, "2.5000"},
    {"fixed_in_negative_width", TWO_AND_HALF, -3, 4, "2.5000"},
};

class WriteNumberWidth : public testing::TestWithParam<WidthRow> {};

TEST_P(WriteNumberWidth, WritesExactlyTheText) {
    const WidthRow& row = GetParam();
    EXPECT_EQ(written(row.input, row.width, row.decimals), row.text);
}

INSTANTIATE_TEST_SUITE_P(Rows, WriteNumberWidth, testing::ValuesIn(WIDTH_ROWS),
                         [](const testing::TestParamInfo<WidthRow>& info) { return std::string(info.param.name); });

TEST(WriteNumber, WritesNothingWhileAnErrorIsPending) {
    fake_host::reset();
    textnum::open_standard_streams();
    textnum::record_failure(106);
    textnum::write_number(textnum::report_stream, TWO_AND_HALF.value(), 8, 4);
    EXPECT_EQ(textnum::report_stream.position, 0);
}

// The conversion's control word and fault flags never reach the calculator: the
// reduction of the largest finite value divides by 10^4096 first, and every
// step of it raises the inexact flag at least.
TEST(FormatNumberEnvironment, LeavesControlWordAndFlagsAsTheyWere) {
    arithmetic::clear_arithmetic_flags();
    arithmetic::load_arithmetic_control_word(arithmetic::CW_LATER_GEN);
    const std::uint16_t control_before = arithmetic::arithmetic_control_word();  // reserved bit 6 reads as set
    textnum::NumberText text;
    textnum::format_number(arithmetic::ExtReal::from_bits(0x7FFE, 0xFFFFFFFFFFFFFFFF), 4, text);
    const std::uint16_t control = arithmetic::arithmetic_control_word();
    const std::uint16_t status = arithmetic::arithmetic_status();
    arithmetic::load_arithmetic_control_word(0x037F);  // the host's default, for the other tests
    EXPECT_EQ(std::string(text.bytes, text.length), " 1.18973149535723176E+4932");
    EXPECT_EQ(control, control_before);
    EXPECT_EQ(status & arithmetic::CALCULATOR_FAULTS, 0);
}

TEST(FormatNumberEnvironment, RoundsToNearestWhateverTheCallersRounding) {
    SKIP_UNLESS_X87_BACKEND();
    // Under round toward zero the reduction of 12345678.9 (stored just below
    // it) would end in ...88999999999; the conversion's own mode rounds to
    // nearest and gets ...89000000000.
    arithmetic::clear_arithmetic_flags();
    arithmetic::load_arithmetic_control_word(0x0E7F);
    const std::uint16_t control_before = arithmetic::arithmetic_control_word();
    const std::string text = format(NEAREST_12345678_9, -18);
    const std::uint16_t control = arithmetic::arithmetic_control_word();
    arithmetic::load_arithmetic_control_word(0x037F);
    EXPECT_EQ(text, " 1.23456789000000000E+0007");
    EXPECT_EQ(control, control_before);
}

}  // namespace
