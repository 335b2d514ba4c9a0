// Lines and command codes: which bytes each read takes, which it leaves,
// and how a command line becomes a code.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "fake_host.hpp"
#include "textnum/line_reader.hpp"
#include "textnum/streams.hpp"
#include "textnum/termination.hpp"

namespace {

using textnum::LineText;

LineText line_text(std::string_view bytes) {
    LineText text{};
    text.length = static_cast<std::uint8_t>(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) text.bytes[i] = static_cast<std::uint8_t>(bytes[i]);
    return text;
}

// ---------------------------------------------------------------------------
// text_to_integer

struct ConversionRow {
    const char* name;
    std::string_view text;
    textnum::CommandCode value;
    std::uint16_t error_position;
};

const ConversionRow CONVERSION_ROWS[] = {
    {"empty", "", 0, 1},
    {"plain_12", "12", 12, 0},
    {"leading_blank", " 12", 12, 0},
    {"trailing_blank_fails_at_3", "12 ", 0, 3},
    {"leading_zeros", "0012", 12, 0},
    {"plus_sign", "+3", 3, 0},
    {"minus_zero", "-0", 0, 0},
    {"hex_upper", "$0C", 12, 0},
    {"hex_lower", "$0c", 12, 0},
    {"minus_hex", "-$C", -12, 0},
    {"letter_after_digit", "1x", 0, 2},
    {"decimal_point", "1.0", 0, 2},
    // 99999 = 1869Fh: the low 16 bits 869Fh read as a signed value.
    {"reduced_99999", "99999", -31073, 0},
    // 65548 = 1000Ch: reduces to 12, the end of the batch.
    {"reduced_65548", "65548", 12, 0},
    {"reduced_32768", "32768", -32768, 0},
    // The largest decimal value; its low 16 bits are FFFFh.
    {"decimal_max", "2147483647", -1, 0},
    // One past the largest: the last digit takes the value to 2^31.
    {"decimal_max_plus_1", "2147483648", 0, 10},
    // The minus does not widen the range: 2^31 fails after the sign too.
    {"decimal_min", "-2147483648", 0, 11},
    {"hex_32_bits", "$FFFFFFFF", -1, 0},
    // The ninth significant digit would push a 1 bit out of the 32 bits.
    {"hex_33_bits", "$100000000", 0, 10},
    {"three_blanks", "   ", 0, 4},
    {"sign_alone", "+", 0, 2},
    {"minus_dollar_alone", "-$", 0, 3},
    {"dollar_not_hex", "$G", 0, 2},
    {"tab_is_not_a_blank", "\t7", 0, 1},
    // Leading zeros never count against the limit.
    {"decimal_many_zeros", "0000000000002147483647", -1, 0},
    {"hex_leading_zeros", "$00000000FFFFFFFF", -1, 0},
    {"digits_then_sign", "7-", 0, 2},
    {"blank_after_sign", "- 7", 0, 2},
    {"line_feed_before_digits", "\n7", 0, 1},
};

class TextToInteger : public ::testing::TestWithParam<ConversionRow> {
protected:
    void SetUp() override { fake_host::reset(); }
};

TEST_P(TextToInteger, ValueAndErrorPosition) {
    const ConversionRow& row = GetParam();
    const textnum::IntegerConversion converted = textnum::text_to_integer(line_text(row.text));
    EXPECT_EQ(converted.value, row.value);
    EXPECT_EQ(converted.error_position, row.error_position);
}

INSTANTIATE_TEST_SUITE_P(Rows, TextToInteger, ::testing::ValuesIn(CONVERSION_ROWS),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// read_line_text and skip_rest_of_line, as a command line is read

// One command line as the batch reads it: the text, then the rest of the line.
std::string read_command_line() {
    LineText text{};
    textnum::read_line_text(text, 255);
    textnum::skip_rest_of_line();
    return std::string(reinterpret_cast<const char*>(text.bytes), text.length);
}

struct LineRow {
    const char* name;
    std::string input;
    std::vector<std::string> lines;  // then only empty texts follow
};

const std::string LONG_300 = std::string(300, '7');

std::vector<LineRow> line_rows() {
    return {
        {"cr_lf", "12\r\n3\r\n", {"12", "3"}},
        {"cr_alone", "12\r3\r", {"12", "3"}},
        // The second LF is not part of the line end: it opens the next line.
        {"cr_lf_lf", "1\r\n\n2\r\n", {"1", "\n2"}},
        // Without CR the first line runs to the end of the data.
        {"lf_only", "1\n2\n3\n", {"1\n2\n3\n"}},
        {"lf_only_then_cr", "1\n2\r\n3\r\n", {"1\n2", "3"}},
        {"lf_at_start", "\n7\r\n", {"\n7"}},
        {"empty_line", "\r\n7\r\n", {"", "7"}},
        {"two_bare_crs", "\r\r5", {"", "", "5"}},
        {"last_line_without_end", "1\r\n2", {"1", "2"}},
        // 255 bytes taken, the other 45 and the line end skipped.
        {"line_of_300", LONG_300 + "\r\n5\r\n", {std::string(255, '7'), "5"}},
        {"line_of_255", std::string(255, 'a') + "\r\nb\r\n", {std::string(255, 'a'), "b"}},
        {"line_of_256", std::string(256, 'a') + "\r\nb\r\n", {std::string(255, 'a'), "b"}},
        // A CR right at the limit is still the line's own end.
        {"line_of_255_cr_alone", std::string(255, 'a') + "\rb", {std::string(255, 'a'), "b"}},
        // A line end spread over two 128-byte blocks.
        {"cr_lf_across_blocks", std::string(127, 'x') + "\r\n9\r\n", {std::string(127, 'x'), "9"}},
        {"end_mark_ends_input",
         "1\r\n\x1A"
         "2\r\n3\r\n",
         {"1"}},
        {"end_mark_inside_line",
         "12\x1A"
         "34\r\n5\r\n",
         {"12"}},
        // The skip past the limit stops at the mark as well.
        {"end_mark_in_skipped_rest",
         std::string(258, 'x') + "\x1A"
                                 "\r\n5\r\n",
         {std::string(255, 'x')}},
        {"other_control_bytes_kept", std::string("\x00\t\x7F\xE3", 4) + "\r\n", {std::string("\x00\t\x7F\xE3", 4)}},
        {"no_input", "", {}},
    };
}

struct ChunkedLineRow {
    LineRow row;
    std::size_t chunk;
};

std::vector<ChunkedLineRow> chunked_line_rows() {
    std::vector<ChunkedLineRow> all;
    for (const LineRow& row : line_rows()) {
        for (std::size_t chunk : {std::size_t{128}, std::size_t{1}, std::size_t{2}, std::size_t{5}}) {
            all.push_back({row, chunk});
        }
    }
    return all;
}

class ReadCommandLines : public ::testing::TestWithParam<ChunkedLineRow> {
protected:
    void SetUp() override {
        fake_host::reset();
        fake_host::set_input(GetParam().row.input, GetParam().chunk);
        textnum::open_standard_streams();
    }
};

// However the system cuts the input into read results, the lines are the same.
TEST_P(ReadCommandLines, SameLinesForEveryChunkSize) {
    const LineRow& row = GetParam().row;
    for (const std::string& expected : row.lines) EXPECT_EQ(read_command_line(), expected);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(read_command_line(), "") << "read " << i << " past the last line";
    EXPECT_EQ(textnum::pending_error(), 0);
}

INSTANTIATE_TEST_SUITE_P(Rows, ReadCommandLines, ::testing::ValuesIn(chunked_line_rows()), [](const auto& info) {
    return std::string(info.param.row.name) + "_chunk_" + std::to_string(info.param.chunk);
});

class LineReader : public ::testing::Test {
protected:
    void SetUp() override { fake_host::reset(); }
    static void start(std::string_view input, std::size_t chunk = 128) {
        fake_host::set_input(input, chunk);
        textnum::open_standard_streams();
    }
};

TEST_F(LineReader, NothingIsReadBeforeAByteIsNeeded) {
    start("7\r\n");
    EXPECT_EQ(fake_host::read_calls(), 0);
    EXPECT_EQ(read_command_line(), "7");
    EXPECT_EQ(fake_host::read_calls(), 1);
}

// The end mark stays where it is: every later look finds it again, without
// asking the system for more.
TEST_F(LineReader, EndMarkIsNeverConsumed) {
    start(
        "1\r\n\x1A"
        "2\r\n");
    EXPECT_EQ(read_command_line(), "1");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(read_command_line(), "");
    EXPECT_EQ(textnum::peek_byte(), textnum::END_OF_INPUT_MARK);
    EXPECT_EQ(textnum::input_stream.position, 3);
    EXPECT_EQ(fake_host::read_calls(), 1);
}

// The end of the data is no state: each look at the used-up buffer asks
// again, and bytes that arrive later are read.
TEST_F(LineReader, EndOfDataIsNotRemembered) {
    start("1\r\n");
    EXPECT_EQ(read_command_line(), "1");
    const int before = fake_host::read_calls();
    EXPECT_EQ(read_command_line(), "");
    EXPECT_GT(fake_host::read_calls(), before);
    const int after_first_end = fake_host::read_calls();
    EXPECT_EQ(read_command_line(), "");
    EXPECT_GT(fake_host::read_calls(), after_first_end);

    fake_host::set_input("8\r\n");
    EXPECT_EQ(read_command_line(), "8");
}

TEST_F(LineReader, LimitStopsWithoutLookingFurther) {
    start("abcdef\r\n");
    LineText text{};
    textnum::read_line_text(text, 3);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(text.bytes), text.length), "abc");
    EXPECT_EQ(textnum::peek_byte(), 'd');
}

TEST_F(LineReader, ReadFailureIsPendingAndLooksLikeTheEnd) {
    start("7\r\n");
    fake_host::fail_read(1, 6);
    EXPECT_EQ(read_command_line(), "");
    EXPECT_EQ(textnum::pending_error(), 6);
}

TEST_F(LineReader, PendingErrorReadsNothing) {
    start("7\r\n");
    textnum::record_failure(106);
    EXPECT_EQ(read_command_line(), "");
    EXPECT_EQ(fake_host::read_calls(), 0);
    fake_host::reset();  // nothing else clears an error
    start("7\r\n");
    EXPECT_EQ(read_command_line(), "7");
}

// An interrupted read ends the run with 255 and no message.
TEST_F(LineReader, InterruptedReadEndsTheRun) {
    start("7\r\n");
    fake_host::interrupt_read(1);
    EXPECT_EQ(fake_host::run([] { (void)read_command_line(); }), 255);
    EXPECT_EQ(fake_host::written(1), "");
}

}  // namespace
