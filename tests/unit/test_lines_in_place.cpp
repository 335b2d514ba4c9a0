// A report line put straight into the report stream's buffer: the same
// bytes, the same hand-overs and the same pending error as the line written
// piece by piece (write_text, write_number, write_char, end_line), from
// every place in the buffer (across its end too), on a file and on a
// device, and with the hand-over in the line or at its end refused.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "arithmetic/ext_real.hpp"
#include "fake_host.hpp"
#include "textnum/number_writer.hpp"
#include "textnum/streams.hpp"

namespace {

using arithmetic::ExtBits;
using arithmetic::ExtReal;
using textnum::report_stream;

constexpr int REPORT = 1;
constexpr std::uint16_t WRITE_REFUSED = 101;
constexpr std::uint8_t PI_SIGN = 0xE3;

struct Outcome {
    bool in_place = false;
    std::vector<fake_host::WriteCall> calls;
    std::uint16_t pending_error = 0;

    bool operator==(const Outcome& other) const {
        if (calls.size() != other.calls.size() || pending_error != other.pending_error) return false;
        for (std::size_t i = 0; i < calls.size(); ++i) {
            if (calls[i].handle != other.calls[i].handle || calls[i].bytes != other.calls[i].bytes) return false;
        }
        return true;
    }
};

std::ostream& operator<<(std::ostream& out, const Outcome& outcome) {
    out << "pending " << outcome.pending_error << ", calls:";
    for (const fake_host::WriteCall& call : outcome.calls) out << " [" << call.bytes << "]";
    return out;
}

struct Setting {
    std::size_t start;  // bytes in the buffer ahead of the line
    bool device;
    int refused_write;  // 0: none
};

// `start` bytes ahead of the line, the line, then a second line and the
// close: what the buffer held after the line reaches the system too.
template <typename Line>
Outcome run(const Setting& setting, Line line) {
    fake_host::reset();
    fake_host::set_device(REPORT, setting.device);
    if (setting.refused_write != 0) fake_host::fail_write(setting.refused_write, WRITE_REFUSED);
    textnum::open_standard_streams();
    if (setting.start != 0) {
        // Handed over at once on a device: the start is that of an empty
        // buffer there.
        textnum::write_text(report_stream, std::string(setting.start, 'x'), 0);
    }
    Outcome outcome;
    outcome.in_place = line();
    textnum::write_text(report_stream, "after", 0);
    textnum::close_stream(report_stream);
    outcome.calls = fake_host::write_calls();
    outcome.pending_error = textnum::pending_error();
    return outcome;
}

// As the report's lines try them: a number past eight columns goes to the
// writer of long numbers.
bool number_line_put_in_place(std::string_view label, ExtBits value, std::uint8_t sign) {
    return textnum::write_number_line(report_stream, label, value, sign) ||
           textnum::write_long_number_line(report_stream, label, value, sign);
}

Outcome number_line_in_place(const Setting& setting, std::string_view label, ExtBits value, std::uint8_t sign) {
    return run(setting, [&] { return number_line_put_in_place(label, value, sign); });
}

Outcome number_line_in_pieces(const Setting& setting, std::string_view label, ExtBits value, std::uint8_t sign) {
    return run(setting, [&] {
        textnum::write_text(report_stream, label, 0);
        textnum::write_number(report_stream, value, textnum::LINE_NUMBER_WIDTH, textnum::LINE_NUMBER_DECIMALS);
        if (sign != 0) textnum::write_char(report_stream, sign, 0);
        textnum::end_line(report_stream);
        return false;
    });
}

// Where the line went in place, it gave the bytes of the pieces; where it
// did not, it left the stream untouched, so that the pieces give them.
// Yields how many of the settings went in place.
int compare_number_line(std::string_view label, ExtBits value, std::uint8_t sign,
                        const std::vector<Setting>& settings) {
    int in_place = 0;
    for (const Setting& setting : settings) {
        const Outcome pieces = number_line_in_pieces(setting, label, value, sign);
        const Outcome placed = number_line_in_place(setting, label, value, sign);
        if (placed.in_place) {
            ++in_place;
            EXPECT_EQ(placed, pieces) << "start " << setting.start << (setting.device ? " device" : " file")
                                      << " refused write " << setting.refused_write;
        } else {
            const Outcome untouched = run(setting, [] { return false; });
            const Outcome without_line = run(setting, [&] {
                number_line_put_in_place(label, value, sign);
                return false;
            });
            EXPECT_EQ(without_line, untouched) << "start " << setting.start;
        }
    }
    return in_place;
}

// Every start on a file, with and without the refusal of the hand-over
// the line may end with; a few on a device, where every line is handed over.
std::vector<Setting> every_setting() {
    std::vector<Setting> settings;
    for (std::size_t start = 0; start < textnum::TEXT_BUFFER_SIZE; ++start) {
        settings.push_back({start, false, 0});
        settings.push_back({start, false, 1});
    }
    for (const std::size_t start : {0, 1, 60}) {
        settings.push_back({start, true, 0});
        settings.push_back({start, true, start == 0 ? 1 : 2});
    }
    return settings;
}

struct NumberRow {
    const char* name;
    std::uint16_t sign_exponent;
    std::uint64_t significand;
    bool in_place;  // from every start
};

constexpr std::uint64_t ONE = 0x8000000000000000;

// "nearest x": the ExtReal nearest to the decimal x.
const NumberRow NUMBER_ROWS[] = {
    {"zero", 0x0000, 0, true},
    {"minus_zero", 0x8000, 0, true},
    {"denormal_as_zero", 0x0000, 0x0000000000000001, true},
    {"negative_denormal_as_minus_zero", 0x8000, 0x4000000000000000, true},
    {"one", 0x3FFF, ONE, true},
    {"minus_one", 0xBFFF, ONE, true},
    {"twelve_and_a_half_two_digits", 0x4002, 0xC800000000000000, true},
    {"minus_123_25_three_digits", 0xC005, 0xF680000000000000, true},
    {"nearest_1234_5", 0x4009, 0x9A50000000000000, true},
    {"12345_5_five_digits", 0x400C, 0xC0E6000000000000, true},
    {"123456_25_six_digits", 0x400F, 0xF120200000000000, true},
    // The first digit one place above the estimate from the exponent: the
    // 18-digit integer divided by ten once more.
    {"ten_estimate_one_too_low", 0x4002, 0xA000000000000000, true},
    {"minus_ten_estimate_one_too_low", 0xC002, 0xA000000000000000, true},
    {"nearest_99999_99995_carries_to_six_digits", 0x400F, 0xC34FFFFE5C91D14E, true},
    {"nearest_minus_0_00005_rounds_to_minus_0_0001", 0xBFF0, 0xD1B71758E219652C, true},
    {"half_way_0_03125_rounds_up", 0x3FFA, ONE, true},
    {"nearest_0_00005_rounds_up", 0x3FF0, 0xD1B71758E219652C, true},
    {"nearest_0_00001_rounds_down", 0x3FEE, 0xA7C5AC471B478423, true},
    {"nearest_9_99995_carries", 0x4002, 0x9FFFCB923A29C77A, true},
    // "nearest below x": the greatest ExtReal below x. Just below a half at
    // the last decimal, by less than a unit of the 18 digits: they round up
    // to the half, which rounds up again (rounded once, the number would
    // show 1.0000 and 1234567.8999).
    {"nearest_below_1_00005_rounds_up_twice", 0x3FFF, 0x8001A36E2EB1C432, true},
    {"nearest_below_1234567_89995_rounds_up_twice", 0x4013, 0x96B43F3318FC5048, true},
    {"nearest_999_99996_carries_to_four_digits", 0x4008, 0xF9FFFF583A53B8E5, true},
    {"nearest_12345678_9_eight_digits", 0x4016, 0xBC614EE666666666, true},
    {"nearest_minus_1234567_8_seven_digits", 0xC013, 0x96B43E6666666666, true},
    {"nearest_minus_12345678_9_sign_past_eight_columns", 0xC016, 0xBC614EE666666666, true},
    {"nearest_9999999_99995_carries_to_eight_digits", 0x4016, 0x98967FFFFCB923A3, true},
    // The rounding carries past eight columns: near a half, the long
    // numbers' writer leaves it to the pieces.
    {"nearest_minus_9999999_99995_sign_and_eight_digits_past_eight_columns", 0xC016, 0x98967FFFFCB923A3, false},
    {"ten_to_8_nine_digits", 0x4019, 0xBEBC200000000000, true},
    {"nearest_99999999_99999_carries_to_nine_digits", 0x4019, 0xBEBC1FFFFFEB074A, true},
    {"nearest_1234567890_12344_ten_digits", 0x401D, 0x932C05A43F338716, true},
    // Within 2^(e - 41) of a half at the last decimal: past eight columns,
    // written in pieces.
    {"nearest_1234567890_12345_near_a_half", 0x401D, 0x932C05A43F34D6A1, false},
    {"minus_two_to_35_sign_and_eleven_digits", 0xC022, ONE, true},
    {"nearest_below_two_to_36_eleven_digits", 0x4022, 0xFFFFFFFFFFFFFFFF, true},
    {"two_to_36_twelve_digits", 0x4023, ONE, false},
    {"two_to_minus_14_rounds_up_at_the_last_decimal", 0x3FF1, ONE, true},
    {"two_to_minus_20_below_the_last_decimal", 0x3FEB, ONE, false},
    {"two_to_minus_681", 0x3D56, ONE, false},
    {"ten_to_18", 0x403A, 0xDE0B6B3A76400000, false},
    {"unnormal", 0x3FFF, 0x4000000000000000, false},
    {"quiet_nan", 0x7FFF, 0xC000000000000000, false},
    {"minus_infinity", 0xFFFF, ONE, false},
};

class NumberLineInPlace : public testing::TestWithParam<NumberRow> {};

TEST_P(NumberLineInPlace, GivesTheBytesOfThePiecesFromEveryStart) {
    const NumberRow& row = GetParam();
    const ExtBits value = ExtReal::from_bits(row.sign_exponent, row.significand).bits();
    const std::vector<Setting> settings = every_setting();
    for (const std::string_view label :
         {"  Width>", "  Volume>", "  Third Side of Triangle>", "  1234567890123456789012345678>"}) {
        for (const std::uint8_t sign : {std::uint8_t{0}, PI_SIGN}) {
            const int in_place = compare_number_line(label, value, sign, settings);
            if (row.in_place) {
                EXPECT_EQ(in_place, static_cast<int>(settings.size())) << label;
            } else {
                EXPECT_EQ(in_place, 0) << label;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, NumberLineInPlace, testing::ValuesIn(NUMBER_ROWS),
                         [](const testing::TestParamInfo<NumberRow>& info) { return std::string(info.param.name); });

// Labels the copies of fixed length do not take go in pieces.
TEST(NumberLineInPlace, LeavesLabelsOutsideTheShortTextsToThePieces) {
    const ExtBits one = ExtReal::from_bits(0x3FFF, ONE).bits();
    const std::vector<Setting> start_only{{0, false, 0}};
    EXPECT_EQ(compare_number_line("Width>", one, 0, start_only), 0);
    EXPECT_EQ(compare_number_line("", one, 0, start_only), 0);
    EXPECT_EQ(compare_number_line(std::string(33, '>'), one, 0, start_only), 0);
    EXPECT_EQ(compare_number_line(std::string(32, '>'), one, 0, start_only), 1);
}

// Magnitudes from 2^-24 to 2^36 with every kind of significand, both signs,
// at starts spread over the buffer: each text as the pieces write it.
TEST(NumberLineInPlace, GivesTheTextOfThePiecesForSpreadValues) {
    std::uint64_t state = 0x9E3779B97F4A7C15;
    auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    int in_place = 0;
    for (int i = 0; i < 3000; ++i) {
        const std::uint64_t draw = next();
        const auto exponent = static_cast<std::uint16_t>(0x3FFF - 24 + static_cast<int>(draw % 61));
        const auto sign = static_cast<std::uint16_t>((draw >> 8) & 1 ? 0x8000 : 0);
        const std::uint64_t significand = next() | ONE;
        const ExtBits value = ExtReal::from_bits(static_cast<std::uint16_t>(sign | exponent), significand).bits();
        const Setting setting{static_cast<std::size_t>((draw >> 16) % 100), false, 0};
        in_place += compare_number_line("  Surface area>", value, (draw >> 24) & 1 ? PI_SIGN : 0, {setting});
    }
    EXPECT_GT(in_place, 2500);  // from 10^-5 to 2^36 of them: about 2600
}

// The ExtReal of an odd or even integer divided by 2^halvings, exactly.
ExtBits exact_quotient(std::uint64_t integer, int halvings, bool negative) {
    const auto width = static_cast<int>(std::bit_width(integer));
    const auto exponent = static_cast<std::uint16_t>(0x3FFF + width - 1 - halvings);
    return ExtReal::from_bits(static_cast<std::uint16_t>(exponent | (negative ? 0x8000 : 0)), integer << (64 - width))
        .bits();
}

// The count of a number's digits before the point at every power of ten up
// to 10^8: 10^k, 10^k - 1 and 10^k - 0.5, either sign, each put in place
// (the sign and eight digits by the writer of long numbers).
TEST(NumberLineInPlace, CountsTheDigitsAtEveryPowerOfTen) {
    const std::vector<Setting> settings{{0, false, 0}, {100, false, 0}, {115, false, 1}};
    const int all = static_cast<int>(settings.size());
    std::uint64_t power = 1;
    for (int k = 0; k <= 8; ++k, power *= 10) {
        for (const bool negative : {false, true}) {
            for (const ExtBits value :
                 {exact_quotient(power, 0, negative), exact_quotient(2 * power - 1, 1, negative)}) {
                EXPECT_EQ(compare_number_line("  Volume>", value, 0, settings), all) << power;
                EXPECT_EQ(compare_number_line("  Third Side of Triangle>", value, PI_SIGN, settings), all) << power;
            }
            if (power > 1) {
                EXPECT_EQ(compare_number_line("  Volume>", exact_quotient(power - 1, 0, negative), 0, settings), all)
                    << power;
            }
        }
    }
}

// ---------------------------------------------------------------------------
// A text line.

TEST(ShortLineInPlace, GivesTheBytesOfThePiecesFromEveryStart) {
    const std::vector<Setting> settings = every_setting();
    for (const std::string_view text : {"12345678", "Pyramid (SA):", "1234567890123456", "12345678901234567",
                                        "------------------------", "12345678901234567890123456789012"}) {
        int in_place = 0;
        for (const Setting& setting : settings) {
            const Outcome pieces = run(setting, [&] {
                textnum::write_text(report_stream, text, 0);
                textnum::end_line(report_stream);
                return false;
            });
            const Outcome placed = run(setting, [&] { return textnum::write_short_line(report_stream, text); });
            if (placed.in_place) {
                ++in_place;
                EXPECT_EQ(placed, pieces) << text << " start " << setting.start;
            } else {
                EXPECT_EQ(placed, run(setting, [] { return false; })) << text << " start " << setting.start;
            }
        }
        EXPECT_EQ(in_place, static_cast<int>(settings.size())) << text;
    }
}

TEST(ShortLineInPlace, LeavesOtherTextsAndAPendingErrorToThePieces) {
    fake_host::reset();
    textnum::open_standard_streams();
    EXPECT_FALSE(textnum::write_short_line(report_stream, "1234567"));
    EXPECT_FALSE(textnum::write_short_line(report_stream, std::string(33, '-')));
    textnum::record_failure(WRITE_REFUSED);
    EXPECT_FALSE(textnum::write_short_line(report_stream, "Pyramid (SA):"));
    EXPECT_FALSE(textnum::write_number_line(report_stream, "  Volume>", ExtReal::from_bits(0x3FFF, ONE).bits(), 0));
    EXPECT_EQ(report_stream.position, 0u);
}

TEST(ShortLineInPlace, LeavesAStreamNotOpenForWritingToThePieces) {
    fake_host::reset();
    textnum::open_standard_streams();
    textnum::close_stream(report_stream);
    EXPECT_FALSE(textnum::write_short_line(report_stream, "Pyramid (SA):"));
    EXPECT_FALSE(textnum::write_number_line(report_stream, "  Volume>", ExtReal::from_bits(0x3FFF, ONE).bits(), 0));
    EXPECT_EQ(textnum::pending_error(), 0);
}

}  // namespace
