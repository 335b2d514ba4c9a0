// The readers of a plain measurement line and a plain command line against
// the general readers they stand in for: the same value, the same bytes
// consumed, the same line count and line ends, the same token kept, the
// same events and the same flags, wherever the line lies against the
// 128-byte blocks and the blocks read ahead.
#include <gtest/gtest.h>

#include "ext_bits_text.hpp"

#include <cstdint>
#include <string>
#include <vector>

#include "arithmetic/control.hpp"
#include "arithmetic/ext_real.hpp"
#include "fake_host.hpp"
#include "textnum/digit_words.hpp"
#include "textnum/line_reader.hpp"
#include "textnum/number_reader.hpp"
#include "textnum/run_events.hpp"
#include "textnum/streams.hpp"

namespace {

using arithmetic::ExtReal;

// Every event the readers raise, in the order raised.
std::string events;

void count_events() {
    events.clear();
    textnum::RunEvents hooks;
    hooks.measurement_missing = [] { events += "missing "; };
    hooks.number_malformed = [](const textnum::NumberToken&, textnum::NumberFault fault) {
        events += "malformed" + std::to_string(static_cast<int>(fault)) + " ";
    };
    hooks.number_cut = [](const textnum::NumberToken&) { events += "cut "; };
    hooks.line_feed_alone = [] { events += "lf "; };
    hooks.rest_passed_over = [](const textnum::PassedOver& rest) {
        events += "rest" + std::to_string(rest.count) + " ";
    };
    textnum::install_run_events(hooks);
}

struct Setting {
    std::size_t filler;  // bytes of a first line passed over before the line
    bool read_ahead;
    std::size_t chunk;  // the most one read delivers
};

// What the readers leave behind them.
std::string reader_state() {
    const textnum::TextStream& in = textnum::input_stream;
    const textnum::RecentLineEnds ends = textnum::recent_line_ends();
    const textnum::NumberToken token = textnum::last_number_token();
    std::string state =
        "pending " + std::to_string(textnum::pending_error()) + " position " + std::to_string(in.position) + " fill " +
        std::to_string(in.fill_count) + " delivered " + std::to_string(in.delivered) + " reads " +
        std::to_string(fake_host::read_calls()) + " line " + std::to_string(textnum::input_line()) + " text line " +
        std::to_string(textnum::line_of_last_text()) + " ends " + std::to_string(ends.last_cr_alone) +
        std::to_string(ends.before_cr_alone) + std::to_string(ends.last_ended) +
        std::to_string(ends.cr_lf_before_last) + " token '" +
        std::string(reinterpret_cast<const char*>(token.bytes), token.length) + "' of " +
        std::to_string(token.whole_length) + " faults " +
        std::to_string(arithmetic::arithmetic_status() & arithmetic::CALCULATOR_FAULTS) + " events " + events;
    return state;
}

void start(const std::string& line, const Setting& setting) {
    fake_host::reset();
    fake_host::set_read_ahead(setting.read_ahead);
    fake_host::set_input(std::string(setting.filler, 'x') + "\r\n" + line + "7\r\n", setting.chunk);
    textnum::open_standard_streams();
    count_events();
    textnum::skip_rest_of_line();  // the filler's line
}

// The ways a measurement line is read: by the general readers, in one
// pass for any caller, and in one pass as a command reads it (no control
// word or status read on a plain line's way).
enum class Way { General, Plain, InCommand };

ExtReal measurement_read(Way way) {
    if (way == Way::Plain) return textnum::read_number_line();
    if (way == Way::InCommand) return textnum::read_measurement_line();
    const ExtReal value = textnum::read_number();
    textnum::skip_rest_of_line();
    return value;
}

// The line and the measurement after it, each read one way or the other.
std::string measurements_read_by(const std::string& line, const Setting& setting, Way way) {
    start(line, setting);
    std::string values;
    for (int i = 0; i < 2; ++i) {
        const ExtReal value = measurement_read(way);
        values += bits_text(value) + " " + reader_state() + "\n";
    }
    return values;
}

std::string measurements_read(const std::string& line, const Setting& setting, bool plain) {
    return measurements_read_by(line, setting, plain ? Way::Plain : Way::General);
}

std::string measurements_read_in_command(const std::string& line, const Setting& setting, bool plain) {
    return measurements_read_by(line, setting, plain ? Way::InCommand : Way::General);
}

std::string code_lines_read(const std::string& line, const Setting& setting, bool plain) {
    start(line, setting);
    std::string codes;
    for (int i = 0; i < 2; ++i) {
        textnum::LineText text{};
        textnum::IntegerConversion converted{};
        if (!plain || !textnum::read_plain_code_line(text, converted)) {
            textnum::read_line_text(text, 255);
            textnum::skip_rest_of_line();
            converted = textnum::text_to_integer(text);
        }
        codes += "'" + std::string(reinterpret_cast<const char*>(text.bytes), text.length) + "' " +
                 std::to_string(converted.value) + " at " + std::to_string(converted.error_position) + " " +
                 reader_state() + "\n";
    }
    return codes;
}

// Around the end of the first 128-byte block, with reads of 128 bytes, of
// a few, and of a whole block read ahead (which holds the next 128 bytes
// already); around the end of a block read ahead.
std::vector<Setting> settings() {
    std::vector<Setting> all;
    for (std::size_t filler = 100; filler <= 130; ++filler) {
        all.push_back({filler, false, 128});
        all.push_back({filler, true, 3});
        all.push_back({filler, true, 1 << 20});
    }
    for (std::size_t filler = 8150; filler <= 8200; ++filler) all.push_back({filler, true, 1 << 20});
    all.push_back({0, false, 128});
    return all;
}

const std::vector<std::string> MEASUREMENT_LINES = {
    "2.5\r\n", "629\r\n", "133.9769\r\n", "1\r\n", "0\r\n", ".\r\n", "5.\r\n", ".5\r\n", "0.0001\r\n",
    "123456789012345678\r\n",         // 18 digits: the integer stays exact
    "1234567890123456789\r\n",        // 19: the accumulator rounds
    "12345678.9012345678\r\n",        // 18 digits with the point
    "0000000000000000000000001\r\n",  // 25, most of them leading zeros
    "1.2.3\r\n", "2.5.\r\n", "..\r\n", "2.5cm\r\n", "1,5\r\n", "+5\r\n", "-0\r\n", "1e3\r\n", "2.5 cm\r\n", "2 5\r\n",
    "2.5\r", "2.5\r\r\n", "2.5\n3\r\n", "\r\n2.5\r\n", " 2.5\r\n", "2.5\x1A\r\n", "2.5\r\x1A",
    std::string(70, '1') + "\r\n", "5\xE3\r\n",
    // No line end at all: the data ends with the line (the 7 after it
    // joins the token).
    "2.5", "",
    // Bytes next to the digits and the point, and the digits with their
    // high bit set.
    "1/2\r\n", "1:2\r\n", "2-\r\n", "9\xB9\r\n", "\xB0\r\n", "5\x80\r\n", "2.5\xAE\x35\r\n", "2\x8D\x8A\r\n",
    // The line end right behind the sixteen bytes a token is looked at in,
    // and a CR LF after the first line end.
    "12345678901234\r\n", "123456789012345\r\n", "1234567890123.5\r\n", "2.5\r\r\n\r\n"};

// Every length of a plain token's digits, 1 to 19, with no point, and
// with the point at every place among them.
std::vector<std::string> plain_lines_of_every_shape() {
    const std::string digits = "9081726354453627180";
    std::vector<std::string> lines;
    for (std::size_t length = 1; length <= digits.size(); ++length) {
        const std::string token = digits.substr(0, length);
        lines.push_back(token + "\r\n");
        for (std::size_t point = 0; point <= length; ++point) {
            lines.push_back(token.substr(0, point) + "." + token.substr(point) + "\r\n");
        }
    }
    return lines;
}

const std::vector<std::string> CODE_LINES = {
    "9\r\n", "16\r\n", "12\r\n", "0\r\n", "00016\r\n", "99999\r\n", "65537\r\n", "123456\r\n", "000016\r\n", " 9\r\n",
    "9 \r\n", "+9\r\n", "-1\r\n", "9\r", "9\n", "9\r\r\n", "\r\n", "9.0\r\n", "9\x1A", "9\r\x1A", "9x\r\n", "$10\r\n",
    "", "9",
    // Bytes next to the digits, a digit with its high bit set, and the
    // longest line in the word of eight it is looked at in.
    "1/\r\n", "1:\r\n", "\xB1\r\n", "1\xB9\r\n", "1\x8D\x8A\r\n", "16\r\r\n", "12345\r\n"};

// Every line in every setting read both ways by `read` (plain or general):
// the same outcome.
void expect_read_as_the_general_readers_read(const std::vector<std::string>& lines,
                                             std::string (*read)(const std::string&, const Setting&, bool)) {
    for (const Setting& setting : settings()) {
        for (const std::string& line : lines) {
            SCOPED_TRACE("line '" + line + "' after " + std::to_string(setting.filler) + " bytes, read ahead " +
                         std::to_string(setting.read_ahead) + ", reads of " + std::to_string(setting.chunk));
            const std::string general = read(line, setting, false);
            EXPECT_EQ(read(line, setting, true), general);
        }
    }
}

TEST(PlainLines, AMeasurementLineReadsAsReadNumberAndTheSkipReadIt) {
    expect_read_as_the_general_readers_read(MEASUREMENT_LINES, measurements_read);
}

TEST(PlainLines, APlainTokenOfEveryLengthAndPointReadsAsReadNumberReadsIt) {
    expect_read_as_the_general_readers_read(plain_lines_of_every_shape(), measurements_read);
}

// A command's measurement line, read with no control word or status read,
// under the calculator's control word as a command reads it.
TEST(PlainLines, AMeasurementLineInACommandReadsAsTheGeneralReadersReadIt) {
    const std::uint16_t saved = arithmetic::arithmetic_control_word();
    arithmetic::load_arithmetic_control_word(arithmetic::host_control_word(arithmetic::CW_LATER_GEN));
    expect_read_as_the_general_readers_read(MEASUREMENT_LINES, measurements_read_in_command);
    expect_read_as_the_general_readers_read(plain_lines_of_every_shape(), measurements_read_in_command);
    arithmetic::load_arithmetic_control_word(saved);
}

TEST(PlainLines, ACommandLineReadsAsTheLineReadersReadIt) {
    expect_read_as_the_general_readers_read(CODE_LINES, code_lines_read);
}

// A fault flag already up when a plain measurement is read: cleared, as
// the general conversion clears it, and the value is the same.
TEST(PlainLines, AFaultFlagUpBeforeAMeasurementIsClearedAsTheConversionClearsIt) {
    const ExtReal one = ExtReal::from_bits(0x3FFF, 0x8000000000000000);
    for (const bool plain : {false, true}) {
        SCOPED_TRACE(plain ? "plain" : "general");
        start("133.9769\r\n", Setting{0, false, 128});
        (void)arithmetic::ext_div(one, ExtReal());  // zero divide
        ASSERT_NE(arithmetic::arithmetic_status() & arithmetic::CALCULATOR_FAULTS, 0);
        const ExtReal value = measurement_read(plain ? Way::Plain : Way::General);
        EXPECT_EQ(bits_text(value), bits_text(0x4006, 0x85FA161E4F765FD9));
        EXPECT_EQ(arithmetic::arithmetic_status() & arithmetic::CALCULATOR_FAULTS, 0);
        EXPECT_EQ(textnum::input_stream.position, 12u);
    }
}

// Every byte value at every place of a word, beside neighbours that would
// carry or borrow into it (digits, the point, 00h, FFh): told as a digit
// or the point by its own value alone.
TEST(DigitWords, EveryByteIsToldOnItsOwn) {
    for (const std::uint8_t neighbour : {'0', '9', '.', '\0', '\xFF', '/', ':'}) {
        for (unsigned place = 0; place < 8; ++place) {
            for (unsigned byte = 0; byte < 256; ++byte) {
                std::uint64_t word = 0;
                for (unsigned k = 0; k < 8; ++k) word |= std::uint64_t{k == place ? byte : neighbour} << (8 * k);
                std::uint64_t digits = 0;
                std::uint64_t points = 0;
                for (unsigned k = 0; k < 8; ++k) {
                    const unsigned value = k == place ? byte : neighbour;
                    if (value < '0' || value > '9') digits |= std::uint64_t{0x80} << (8 * k);
                    if (value == '.') points |= std::uint64_t{0x80} << (8 * k);
                }
                ASSERT_EQ(textnum::non_digit_bytes(word), digits) << "byte " << byte << " at " << place;
                ASSERT_EQ(textnum::point_bytes(word), points) << "byte " << byte << " at " << place;
            }
        }
    }
}

// Digits shifted up to the top of the word, zero bytes below them: the
// integer they are.
TEST(DigitWords, DigitsReadAsTheirInteger) {
    for (const std::string digits : {"0", "7", "10", "99", "12345", "09876543", "99999999", "10000000"}) {
        std::uint64_t word = 0;
        for (std::size_t k = 0; k < digits.size(); ++k) {
            word |= std::uint64_t{static_cast<std::uint8_t>(digits[k])} << (8 * (8 - digits.size() + k));
        }
        EXPECT_EQ(textnum::integer_of_eight_digits(word), std::stoull(digits)) << digits;
    }
}

}  // namespace
