#include <gtest/gtest.h>

#include "ext_bits_text.hpp"
#include "x87_only.hpp"

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "arithmetic/control.hpp"
#include "arithmetic/ext_real.hpp"
#include "fake_host.hpp"
#include "textnum/line_reader.hpp"
#include "textnum/number_reader.hpp"
#include "textnum/streams.hpp"
#include "textnum/termination.hpp"

namespace {

using arithmetic::ExtReal;

textnum::DecimalConversion convert(std::string_view token) {
    return textnum::decimal_to_ext(reinterpret_cast<const std::uint8_t*>(token.data()), token.size());
}

constexpr std::uint64_t ONE = 0x8000000000000000;

// ---------------------------------------------------------------------------
// decimal_to_ext: the value bits, or a failure.

struct ConversionRow {
    const char* name;
    const char* token;
    bool failed;
    std::uint16_t sign_exponent;  // expected value, when it does not fail
    std::uint64_t significand;
    std::size_t unconverted;
};

const ConversionRow CONVERSION_ROWS[] = {
    // The value table: the last bit follows the order of roundings, which is
    // not always the nearest ExtReal.
    {"tenth", "0.1", false, 0x3FFB, 0xCCCCCCCCCCCCCCCD, 0},
    {"inch", "2.54", false, 0x4000, 0xA28F5C28F5C28F5C, 0},
    {"e29_below_nearest", "2.5e29", false, 0x4060, 0xC9F2C9CD04674EDE, 0},  // nearest ...EDF
    // 21 digits: the accumulator rounds once past 2^64. Nearest ...235.
    {"pi_21_digits", "3.14159265358979323846", false, 0x4000, 0xC90FDAA22168C234, 0},
    {"thirty_digits", "123456789012345678901234567890", false, 0x405F, 0xC77487FB61B9F076, 0},  // nearest ...077
    {"e_minus_16", "1.7976931348623157e-16", false, 0x3FCA, 0xCF42894A5DCE2F2C, 0},             // nearest ...2D
    {"denormal_three_units", "1e-4950", false, 0x0000, 0x0000000000000003, 0},                  // 3 × 2^-16445
    {"underflow_to_plus_zero", "1e-4998", false, 0x0000, 0, 0},
    {"underflow_to_minus_zero", "-1e-4998", false, 0x8000, 0, 0},
    {"largest_finite", "1.189731495357231765e4932", false, 0x7FFE, 0xFFFFFFFFFFFFFFFF, 0},
    // Just past the largest finite value once rounded: no number.
    {"overflow_past_largest", "1.18973149535723177e4932", true, 0, 0, 0},
    {"overflow_e4998", "1e4998", true, 0, 0, 0},
    {"exponent_out_of_range", "1e4999", true, 0, 0, 0},
    {"exponent_out_of_range_below", "1e-4999", true, 0, 0, 0},

    // The grammar.
    {"empty", "", true, 0, 0, 0},
    {"lone_point_is_zero", ".", false, 0x0000, 0, 0},
    {"point_with_exponent_is_zero", ".e5", false, 0x0000, 0, 0},
    {"plus_sign", "+5", false, 0x4001, 0xA000000000000000, 0},
    {"trailing_point", "5.", false, 0x4001, 0xA000000000000000, 0},
    {"leading_point", ".5", false, 0x3FFE, ONE, 0},
    {"minus_zero", "-0", false, 0x8000, 0, 0},
    {"minus_two_and_half", "-2.5", false, 0xC000, 0xA000000000000000, 0},
    {"upper_e_signed", "1E+3", false, 0x4008, 0xFA00000000000000, 0},
    {"hex_exponent", "1e$A", false, 0x4020, 0x9502F90000000000, 0},
    {"minus_hex_exponent", "1e-$A", false, 0x3FDD, 0xDBE6FECEBDEDD5BF, 0},
    // The exponent is taken as a 32-bit two's-complement number: $FFFFFFFF is -1.
    {"hex_exponent_wraps_negative", "1e$FFFFFFFF", false, 0x3FFB, 0xCCCCCCCCCCCCCCCD, 0},
    {"hex_exponent_at_lower_limit", "0e$FFFFEC7A", false, 0x0000, 0, 0},  // -4998
    {"hex_exponent_above_range", "1e$1387", true, 0, 0, 0},               // 4999
    {"exponent_beyond_32_bits", "1e2147483648", true, 0, 0, 0},
    {"lone_minus", "-", true, 0, 0, 0},
    {"lone_plus", "+", true, 0, 0, 0},
    {"missing_exponent", "1e", true, 0, 0, 0},
    {"exponent_sign_only", "1e+", true, 0, 0, 0},
    {"exponent_dollar_only", "1e$", true, 0, 0, 0},
    {"exponent_first", "e5", true, 0, 0, 0},
    {"dollar_mantissa", "$10", true, 0, 0, 0},
    {"sign_then_exponent", "-e5", true, 0, 0, 0},
    // What follows the number is left unconverted; the value is still formed.
    {"unit_behind", "2.5cm", false, 0x4000, 0xA000000000000000, 2},
    {"comma_decimal", "1,5", false, 0x3FFF, ONE, 2},
    {"second_point", "1.2.3", false, 0x3FFF, 0x999999999999999A, 2},
    // An exponent without digits reads as 0; the byte after it is left.
    {"exponent_without_digits", "1ex", false, 0x3FFF, ONE, 1},
    {"byte_after_exponent", "1e2x", false, 0x4005, 0xC800000000000000, 1},
    // Digits gathered as an integer up to 18 of them, then each rounded:
    // either side of the switch, beyond 2^64 and past leading zeros.
    {"seventeen_nines", "99999999999999999", false, 0x4037, 0xB1A2BC2EC4FFFF80, 0},
    {"eighteen_digits", "123456789012345678", false, 0x4037, 0xDB4DA5D31879A700, 0},
    {"nineteen_digits", "1234567890123456789", false, 0x403B, 0x891087A3EF4C08A8, 0},
    {"two_pow_64_minus_one", "18446744073709551615", false, 0x403E, 0xFFFFFFFFFFFFFFFF, 0},
    {"twenty_nines_rounded", "99999999999999999999", false, 0x4041, 0xAD78EBC5AC620000, 0},
    {"past_two_pow_64_with_fraction", "18446744073709551616.5", false, 0x403F, ONE, 0},
    {"eighteen_digits_with_fraction", "-999999999999999999.9", false, 0xC03A, 0xDE0B6B3A763FFFFE, 0},
    {"leading_zeros", "0000000000000000000000000001.5", false, 0x3FFF, 0xC000000000000000, 0},
    {"long_fraction", "0.000000000000000000001234567890123456789", false, 0x3FB9, 0xBA90082DDFFFD681, 0},
    // 64 fraction digits and the lowest exponent: e = -5062, inside the table.
    {"longest_fraction_lowest_exponent", "0.0000000000000000000000000000000000000000000000000000000000000001e-4998",
     false, 0x0000, 0, 0},
};

class DecimalToExt : public testing::TestWithParam<ConversionRow> {};

TEST_P(DecimalToExt, ConvertsBitForBit) {
    const ConversionRow& row = GetParam();
    const textnum::DecimalConversion result = convert(row.token);
    ASSERT_EQ(result.failed, row.failed);
    if (row.failed) return;
    EXPECT_EQ(bits_text(result.value), bits_text(row.sign_exponent, row.significand));
    EXPECT_EQ(result.unconverted, row.unconverted);
}

INSTANTIATE_TEST_SUITE_P(Rows, DecimalToExt, testing::ValuesIn(CONVERSION_ROWS),
                         [](const testing::TestParamInfo<ConversionRow>& info) {
                             return std::string(info.param.name);
                         });

// The conversion's own flags and control word never reach the calculator:
// an overflow flag left raised would end the program at its next operation,
// and under the calculator's own word (1332h, faults unmasked) it would trap.
TEST(DecimalToExtEnvironment, AnOverflowInsideLeavesControlWordAndFlags) {
    arithmetic::clear_arithmetic_flags();
    arithmetic::load_arithmetic_control_word(arithmetic::CW_LATER_GEN);
    const std::uint16_t control_before = arithmetic::arithmetic_control_word();  // reserved bit 6 reads as set
    const textnum::DecimalConversion result = convert("1e4998");
    const std::uint16_t control = arithmetic::arithmetic_control_word();
    const std::uint16_t status = arithmetic::arithmetic_status();
    arithmetic::load_arithmetic_control_word(0x037F);  // the host's default, for the other tests
    EXPECT_TRUE(result.failed);
    EXPECT_EQ(control, control_before);
    EXPECT_EQ(status & arithmetic::CALCULATOR_FAULTS, 0);
}

TEST(DecimalToExtEnvironment, RoundsToNearestWhateverTheCallersRounding) {
    SKIP_UNLESS_X87_BACKEND();
    // Round toward zero, 53-bit precision: 0.1 must still come out ...CCD.
    arithmetic::clear_arithmetic_flags();
    arithmetic::load_arithmetic_control_word(0x0E7F);
    const std::uint16_t control_before = arithmetic::arithmetic_control_word();
    const textnum::DecimalConversion result = convert("0.1");
    const std::uint16_t control = arithmetic::arithmetic_control_word();
    arithmetic::load_arithmetic_control_word(0x037F);
    EXPECT_EQ(bits_text(result.value), "3FFB:CCCCCCCCCCCCCCCD");
    EXPECT_EQ(control, control_before);
}

// ---------------------------------------------------------------------------
// read_number on the input stream, followed by skip_rest_of_line as a
// measurement is read. Every input ends in a line "NEXT" that is never
// reached, so the read position tells how many bytes were consumed.

void start_input(std::string_view bytes) {
    fake_host::reset();
    fake_host::set_input(bytes);
    textnum::open_standard_streams();
}

std::size_t consumed() { return textnum::input_stream.position; }

struct MeasurementRow {
    const char* name;
    std::string_view input;
    std::uint16_t pending;  // after the read
    std::uint16_t sign_exponent;
    std::uint64_t significand;
    std::size_t consumed;  // by read_number and skip_rest_of_line
};

using namespace std::string_view_literals;

const MeasurementRow MEASUREMENT_ROWS[] = {
    {"unit_after_blank_is_skipped", "2.5 cm\r\nNEXT\r\n"sv, 0, 0x4000, 0xA000000000000000, 8},
    // The token runs to the first control byte: "2.5cm" is no number, and
    // with the error pending the rest of the line stays unread.
    {"unit_glued_on", "2.5cm\r\nNEXT\r\n"sv, 106, 0x0000, 0, 5},
    {"decimal_comma", "1,5\r\nNEXT\r\n"sv, 106, 0x0000, 0, 3},
    {"plus_five", "+5\r\nNEXT\r\n"sv, 0, 0x4001, 0xA000000000000000, 4},
    {"five_point", "5.\r\nNEXT\r\n"sv, 0, 0x4001, 0xA000000000000000, 4},
    {"point_five", ".5\r\nNEXT\r\n"sv, 0, 0x3FFE, ONE, 4},
    {"lone_point", ".\r\nNEXT\r\n"sv, 0, 0x0000, 0, 3},
    {"minus_zero", "-0\r\nNEXT\r\n"sv, 0, 0x8000, 0, 4},
    {"thousand", "1E+3\r\nNEXT\r\n"sv, 0, 0x4008, 0xFA00000000000000, 6},
    {"hex_exponent", "1e$A\r\nNEXT\r\n"sv, 0, 0x4020, 0x9502F90000000000, 6},
    {"lone_minus", "-\r\nNEXT\r\n"sv, 106, 0x0000, 0, 1},
    {"missing_exponent", "1e\r\nNEXT\r\n"sv, 106, 0x0000, 0, 2},
    {"exponent_alone", "e5\r\nNEXT\r\n"sv, 106, 0x0000, 0, 2},
    {"hex_mantissa", "$10\r\nNEXT\r\n"sv, 106, 0x0000, 0, 3},
    {"overflow", "1e4998\r\nNEXT\r\n"sv, 106, 0x0000, 0, 6},
    // Control bytes before the token are skipped, line ends included.
    {"empty_lines_before", "\r\n\r\n7\r\nNEXT\r\n"sv, 0, 0x4001, 0xE000000000000000, 7},
    {"blank_and_tab_lines_before", "   \r\n\t\t\r\n 7\r\nNEXT\r\n"sv, 0, 0x4001, 0xE000000000000000, 13},
    {"tab_before", "\t7\r\nNEXT\r\n"sv, 0, 0x4001, 0xE000000000000000, 4},
    {"lone_lf_and_nul_before",
     "\n\x00"
     "7\r\nNEXT\r\n"sv,
     0, 0x4001, 0xE000000000000000, 5},
    // A blank ends the token like a line end; the rest of the line is skipped.
    {"two_numbers_on_a_line", "3 4\r\nNEXT\r\n"sv, 0, 0x4000, 0xC000000000000000, 5},
    // Bytes above 7Fh are token bytes, not control bytes.
    {"byte_above_7f", "5\xE3\r\nNEXT\r\n"sv, 106, 0x0000, 0, 2},
};

class ReadMeasurement : public testing::TestWithParam<MeasurementRow> {};

TEST_P(ReadMeasurement, ValueErrorAndBytesConsumed) {
    const MeasurementRow& row = GetParam();
    start_input(row.input);
    const ExtReal value = textnum::read_number();
    textnum::skip_rest_of_line();
    EXPECT_EQ(bits_text(value), bits_text(row.sign_exponent, row.significand));
    EXPECT_EQ(textnum::pending_error(), row.pending);
    EXPECT_EQ(consumed(), row.consumed);
}

INSTANTIATE_TEST_SUITE_P(Rows, ReadMeasurement, testing::ValuesIn(MEASUREMENT_ROWS),
                         [](const testing::TestParamInfo<MeasurementRow>& info) {
                             return std::string(info.param.name);
                         });

TEST(ReadNumber, ConsumesALongTokenWholeAndConvertsItsFirst64Bytes) {
    // A 1 and 69 zeros: the 1 and 63 zeros are converted. The accumulation
    // rounds at every digit beyond 2^64, so the value is one unit above the
    // nearest ExtReal to 10^63 (...8577).
    const std::string token = "1" + std::string(69, '0');
    start_input(token + "\r\nNEXT\r\n");
    const ExtReal value = textnum::read_number();
    EXPECT_EQ(consumed(), 70u);
    EXPECT_EQ(textnum::pending_error(), 0);
    EXPECT_EQ(bits_text(value), bits_text(209 + 16383, 0x9B934C3B330C8578));
}

TEST(ReadNumber, TheEndMarkInsideALineEndsTheInput) {
    start_input(
        "5\x1A"
        "7\r\nNEXT\r\n"sv);
    EXPECT_EQ(bits_text(textnum::read_number()), bits_text(0x4001, 0xA000000000000000));
    textnum::skip_rest_of_line();
    // Every later read sees the end of the input: 0, no error, nothing consumed.
    EXPECT_EQ(bits_text(textnum::read_number()), "0000:0000000000000000");
    textnum::skip_rest_of_line();
    textnum::LineText line;
    textnum::read_line_text(line, 255);
    EXPECT_EQ(line.length, 0);
    EXPECT_EQ(textnum::pending_error(), 0);
    EXPECT_EQ(consumed(), 1u);
}

TEST(ReadNumber, AMissingMeasurementAtTheEndReadsAsZero) {
    start_input("\r\n"sv);
    EXPECT_EQ(bits_text(textnum::read_number()), "0000:0000000000000000");
    EXPECT_EQ(textnum::pending_error(), 0);
}

TEST(ReadNumber, ATokenEndingTheDataIsConverted) {
    start_input("12"sv);
    EXPECT_EQ(bits_text(textnum::read_number()), bits_text(0x4002, 0xC000000000000000));
    EXPECT_EQ(textnum::pending_error(), 0);
}

TEST(ReadNumber, AfterAMalformedNumberNothingMoreIsConsumed) {
    start_input("2,5\r\n3\r\n4\r\nNEXT\r\n"sv);
    EXPECT_EQ(bits_text(textnum::read_number()), "0000:0000000000000000");
    textnum::skip_rest_of_line();
    EXPECT_EQ(bits_text(textnum::read_number()), "0000:0000000000000000");
    textnum::skip_rest_of_line();
    EXPECT_EQ(textnum::pending_error(), 106);
    EXPECT_EQ(consumed(), 3u);
}

TEST(ReadNumber, WithAnErrorPendingYieldsZeroAndConsumesNothing) {
    start_input("5\r\nNEXT\r\n"sv);
    textnum::record_failure(101);
    EXPECT_EQ(bits_text(textnum::read_number()), "0000:0000000000000000");
    EXPECT_EQ(textnum::pending_error(), 101);
    EXPECT_EQ(fake_host::read_calls(), 0);
    EXPECT_EQ(consumed(), 0u);
}

TEST(ReadNumber, AFailedReadKeepsItsOwnNumber) {
    // The failing read looks like the end of the input: 0, and the read's
    // number stays pending rather than 106.
    start_input("5\r\n"sv);
    fake_host::fail_read(1, 6);
    EXPECT_EQ(bits_text(textnum::read_number()), "0000:0000000000000000");
    EXPECT_EQ(textnum::pending_error(), 6);
}

TEST(ReadNumber, ATokenSplitAcrossReadsIsReadWhole) {
    start_input("  123.25\r\n"sv);
    fake_host::set_input("  123.25\r\n"sv, 3);
    EXPECT_EQ(bits_text(textnum::read_number()), bits_text(0x4005, 0xF680000000000000));
    EXPECT_EQ(textnum::pending_error(), 0);
}

// A token taken where it lies inside the 128 bytes at hand, one that ends
// on their last byte, and one that runs on into the next 128: each is read
// whole, and the next read starts at the next line.
TEST(ReadNumber, ATokenIsReadWholeWhereverItLiesAgainstThe128BytesAtHand) {
    for (std::size_t blanks = 118; blanks <= 130; ++blanks) {
        const std::string input = std::string(blanks, ' ') + "123.25\r\n7\r\n";
        start_input(input);
        const textnum::LineNumber first_line = textnum::input_line();
        EXPECT_EQ(bits_text(textnum::read_number()), bits_text(0x4005, 0xF680000000000000)) << blanks << " blanks";
        textnum::skip_rest_of_line();
        EXPECT_EQ(bits_text(textnum::read_number()), bits_text(0x4001, 0xE000000000000000)) << blanks << " blanks";
        EXPECT_EQ(textnum::input_line(), first_line + 1) << blanks << " blanks";
        EXPECT_EQ(textnum::pending_error(), 0) << blanks << " blanks";
    }
}

}  // namespace
