// generate_edge_batch: writes a StervolR batch of edge cases to standard
// output, the same bytes for the same seed on every machine, for running two
// builds of the calculator side by side on the same input
// (batch_differential.sh).
//
//   generate_edge_batch --seed S --commands N [--no-end]
//                       [--stops-per-million M] [--summary]
//   generate_edge_batch --help
//
// The batch is N commands, each a command line and the measurement lines
// its code needs, every line ended by CR LF, then the end code 12 (left out
// with --no-end: the batch then ends at the end of the input). --summary
// tells on standard error how many commands are served and passed over, and
// where the first command that stops the batch stands.
//
// The fifteen served codes, also in their other spellings (" 7", "+7",
// "$0D", 65549, -65523), and codes that are passed over (0, 17, -3, 99999),
// with measurements where reading, arithmetic and number writing are
// hardest: digit strings of up to 30 digits, tokens longer than the 64 bytes
// that are converted, exponents from e-4950 to e4940 (also as $ and hex
// digits), negative values and -0, values at the bottom of the ExtReal range
// and below it, values whose 4-decimal field rounds at a tie, integers next
// to 2^63 and 2^64, values where the field switches to the scientific form,
// polygon sides 1, 2, -6, 1e-18 and fractions; blank lines, blanks and stray
// LF bytes before a number, and text after a blank behind it ("2.5 cm").
// A polygon command (codes 13 to 16) takes its measurements over the whole
// range in one case of three: sides from 3 to 10^4931, whole or not, radii
// and heights up to 10^2400, so that its results are written with 18
// significant digits, where one last bit of the tangent under the sine and
// cosine can show.
//   Most commands are chosen so that they complete: every product of their
// formulas stays below the largest ExtReal (see unsafe_term below; the
// products are the command shapes of batch_writing.hpp, which the unit
// tests check against the calculator). A command that stops the batch
// before its end comes at M per million commands (3000 by default): a
// malformed measurement ("2,5", "1e", "-"), one that overflows or whose
// exponent is out of range (106), measurements whose product overflows
// (205), polygon sides 0 or too close to 0 (200, 205, 207), measurements
// whose faulting statement raises a second fault of another kind after its
// first (205, then what would be 207), or a command line that ends the
// batch ($C, 65548, "7 ", "3.0", an empty line). With
// --stops-per-million 0 a batch runs to its end.
//
// Exit codes: 0 written, 1 the batch could not be written, 2 a wrong
// argument, 3 a table of this program that fails its own check at start-up.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "batch_writing.hpp"

namespace {

using namespace batch_writing;

constexpr std::uint64_t DEFAULT_STOPS_PER_MILLION = 3000;
// Shares of the edge mix, per million commands or measurement lines.
constexpr std::uint64_t PASSED_OVER_PER_MILLION = 120000;
constexpr std::uint64_t OTHER_SPELLING_PER_MILLION = 150000;
constexpr std::uint64_t TRAILING_TEXT_PER_MILLION = 50000;
// Polygon commands with their measurements over the whole range.
constexpr std::uint64_t WIDE_POLYGON_PER_MILLION = 333333;

// What the calculator converts of a measurement token.
constexpr std::size_t CONVERTED_TOKEN_BYTES = 64;
// The exponent range that a number token accepts.
constexpr std::int32_t EXPONENT_LIMIT = 4998;
// A token whose leading digit stands for 10^4931 or less reads as a finite
// ExtReal (the largest is 1.18973e4932); from 10^4933 on it overflows.
constexpr std::int32_t LARGEST_SAFE_MAGNITUDE = 4931;
constexpr std::int32_t SURE_OVERFLOW_MAGNITUDE = 4933;
// A product of k measurements with leading digits at 10^m1 ... 10^mk is
// below 10^(m1 + ... + mk + k). The formulas add constants (2, pi, 4/3,
// 360 x pi/180) and sums of up to three products, together below 10^2; the
// rest of the margin covers the rounding of the reading.
constexpr std::int32_t SAFE_PRODUCT_EXPONENT = 4924;

// ---------------------------------------------------------------------------
// The calculator's reading rules, mirrored in integers: the generator uses
// them to know how many measurement lines a command line asks for, and how
// large a measurement is.

bool is_decimal_digit(char c) { return c >= '0' && c <= '9'; }

int hex_digit_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

struct IntegerReading {
    bool converted;
    std::int32_t value;
    std::size_t end;  // index of the first byte not used
};

// An optional sign, then decimal digits up to 2147483647 or "$" and hex
// digits of at most 32 bits, from position start; no blanks skipped and the
// bytes after the digits not looked at.
IntegerReading read_integer(std::string_view text, std::size_t start) {
    std::size_t i = start;
    if (i == text.size()) return IntegerReading{false, 0, i};
    bool minus = false;
    if (text[i] == '+' || text[i] == '-') {
        minus = text[i] == '-';
        ++i;
        if (i == text.size()) return IntegerReading{false, 0, i};
    }
    std::uint32_t accumulator = 0;
    if (text[i] == '$') {
        ++i;
        if (i == text.size()) return IntegerReading{false, 0, i};
        while (i < text.size() && hex_digit_value(text[i]) >= 0) {
            if ((accumulator & 0xF0000000u) != 0) return IntegerReading{false, 0, i};
            accumulator = (accumulator << 4) | static_cast<std::uint32_t>(hex_digit_value(text[i]));
            ++i;
        }
    } else {
        while (i < text.size() && is_decimal_digit(text[i])) {
            if (accumulator >= 0x10000000u) return IntegerReading{false, 0, i};
            accumulator = accumulator * 10 + static_cast<std::uint32_t>(text[i] - '0');
            if (accumulator >= 0x80000000u) return IntegerReading{false, 0, i};
            ++i;
        }
    }
    if (minus) accumulator = 0u - accumulator;
    return IntegerReading{true, static_cast<std::int32_t>(accumulator), i};
}

struct CodeReading {
    bool is_integer;  // false: the line ends the batch
    std::int16_t code;
};

// A command line: leading blanks, the integer, nothing after it; the code
// is the low 16 bits.
CodeReading read_command_code(std::string_view line) {
    std::size_t start = 0;
    while (start < line.size() && line[start] == ' ') ++start;
    const IntegerReading reading = read_integer(line, start);
    if (!reading.converted || reading.end != line.size()) return CodeReading{false, 0};
    return CodeReading{true, static_cast<std::int16_t>(static_cast<std::uint16_t>(reading.value & 0xFFFF))};
}

bool ends_batch(std::string_view line) {
    const CodeReading reading = read_command_code(line);
    return !reading.is_integer || reading.code == 12;
}

bool is_served(std::int16_t code) { return code >= 1 && code <= 16 && code != 12; }

struct TokenReading {
    bool is_number;
    bool is_zero;
    std::int32_t magnitude;  // the power of ten of the leading digit
    std::int32_t leading;    // the first three significant digits, 100 to 999
};

// A measurement token as the calculator converts it: its first 64 bytes,
// sign, digits, point, digits, exponent, and nothing left over.
TokenReading read_token(std::string_view token) {
    constexpr TokenReading NOT_A_NUMBER{false, false, 0, 0};
    if (token.size() > CONVERTED_TOKEN_BYTES) token = token.substr(0, CONVERTED_TOKEN_BYTES);
    if (token.empty()) return NOT_A_NUMBER;
    std::size_t i = 0;
    if (token[i] == '+' || token[i] == '-') ++i;
    const std::size_t after_sign = i;
    std::int32_t integer_digits = 0;
    std::int32_t digit_count = 0;
    std::int32_t leading = -1;
    std::int32_t leading_digits = 0;
    std::int32_t leading_count = 0;
    const auto take_digit = [&](char digit) {
        if (digit != '0' && leading < 0) leading = digit_count;
        if (leading >= 0 && leading_count < 3) {
            leading_digits = leading_digits * 10 + (digit - '0');
            ++leading_count;
        }
        ++digit_count;
    };
    while (i < token.size() && is_decimal_digit(token[i])) {
        take_digit(token[i]);
        ++integer_digits;
        ++i;
    }
    if (i < token.size() && token[i] == '.') {
        ++i;
        while (i < token.size() && is_decimal_digit(token[i])) {
            take_digit(token[i]);
            ++i;
        }
    }
    for (; leading_count < 3; ++leading_count) leading_digits *= 10;
    if (i == after_sign) return NOT_A_NUMBER;
    std::int32_t exponent = 0;
    if (i < token.size() && (token[i] == 'e' || token[i] == 'E')) {
        const IntegerReading reading = read_integer(token, i + 1);
        if (!reading.converted) return NOT_A_NUMBER;
        if (reading.value < -EXPONENT_LIMIT || reading.value > EXPONENT_LIMIT) return NOT_A_NUMBER;
        exponent = reading.value;
        i = reading.end;
    }
    if (i != token.size()) return NOT_A_NUMBER;
    if (leading < 0) return TokenReading{true, true, 0, 0};
    return TokenReading{true, false, integer_digits - 1 - leading + exponent, leading_digits};
}

// The one token from 10^4932 up that reads as a finite value: the largest
// ExtReal itself.
constexpr std::array<std::string_view, 2> LARGEST_FINITE_TOKENS = {"1.189731495357231765e4932",
                                                                   "-1.189731495357231765e4932"};

bool reads_finite(std::string_view token, const TokenReading& reading) {
    if (!reading.is_number) return false;
    if (reading.is_zero || reading.magnitude <= LARGEST_SAFE_MAGNITUDE) return true;
    return std::ranges::any_of(LARGEST_FINITE_TOKENS, [token](std::string_view largest) { return token == largest; });
}

// Not a number, or a value of 1.19e4932 or more, which no rounding of the
// reading brings under the largest ExtReal.
bool overflows_on_reading(const TokenReading& reading) {
    if (!reading.is_number) return true;
    if (reading.is_zero) return false;
    return reading.magnitude >= SURE_OVERFLOW_MAGNITUDE ||
           (reading.magnitude == SURE_OVERFLOW_MAGNITUDE - 1 && reading.leading >= 119);
}

using Readings = std::array<TokenReading, MAX_MEASUREMENTS>;

// The first term whose product may overflow, as its text; empty if none.
std::string_view unsafe_term(const CommandShape& shape, const Readings& readings) {
    std::string_view terms = shape.terms;
    while (!terms.empty()) {
        const std::size_t blank = terms.find(' ');
        const std::string_view term = terms.substr(0, blank);
        terms = blank == std::string_view::npos ? std::string_view{} : terms.substr(blank + 1);
        bool has_zero = false;
        std::int32_t exponent = 0;
        for (const char index : term) {
            const TokenReading& reading = readings[static_cast<std::size_t>(index - '0')];
            if (reading.is_zero) has_zero = true;
            exponent += reading.magnitude + 1;
        }
        if (!has_zero && exponent > SAFE_PRODUCT_EXPONENT) return term;
    }
    return {};
}

// ---------------------------------------------------------------------------
// Fixed tokens and command lines

// Command lines that are passed over: no measurement follows them.
constexpr std::array<std::string_view, 20> IGNORED_CODE_LINES = {
    "0",   "17", "-3", "-1",    "18",  "99",  "32767", "-32768", "99999",      "$FFFF",
    "$11", "-0", "$0", "65536", "-16", "  0", "+17",   "65535",  "2147483647", "$FFFFFFFF"};

// Command lines that end the batch: code 12 in every spelling, and lines
// that are not an integer.
constexpr std::array<std::string_view, 24> ENDING_LINES = {
    "12",  "$C",  "$c", "65548",      "+12",         "0012",       " 12", "-65524", "$1000C", "",    "12 ",    "7 ",
    "3.0", "\t7", "1x", "2147483648", "-2147483648", "$100000000", "+",   "-$",     "$G",     "1e3", "twelve", "7\t"};

// Tokens that are not numbers: error 106.
constexpr std::array<std::string_view, 24> MALFORMED_TOKENS = {
    "2,5",  "1e",  "-",   "2.5cm", "e5",   "$10", "1.2.3", "--1",   "1e+", "+-2", "0x1A", "1e2.5",
    "five", "3/4", "1e-", "1e$",   "1e$G", "..5", "1e5x",  "1,000", "+",   "-e1", "1ee2", "NaN"};

// Numbers that overflow when read, or whose exponent is out of range: 106.
constexpr std::array<std::string_view, 11> OVERFLOWING_TOKENS = {"1e4940",
                                                                 "1.19e4932",
                                                                 "1e4999",
                                                                 "-1e5000",
                                                                 "1e-4999",
                                                                 "9e4932",
                                                                 "2e4932",
                                                                 "1e4933",
                                                                 "-7.5e4935",
                                                                 "1e$1387",
                                                                 "12345678901234567890e4920"};
// Just above the largest ExtReal: the reading overflows, although the
// rule above cannot tell it.
constexpr std::string_view JUST_ABOVE_LARGEST_TOKEN = "1.18973149535723177e4932";

// Polygon sides that fault: zero (200), so close to zero that 360 / (n x 2)
// or pi / n overflows (205), or that the sine's argument reaches 2^63 (207).
constexpr std::array<std::string_view, 13> FAULTING_SIDES = {
    "0", "-0", "0.0", ".", "1e-19", "-1e-19", "3.3e-19", "2e-19", "1e-100", "1e-4931", "1e-4940", "-1e-4000", "0e5"};

// Polygon sides that complete although they are no polygon: the sine's
// argument stays below 2^63 down to about 3.406e-19.
constexpr std::array<std::string_view, 21> ODD_SIDES = {
    "1",       "2",       "-6",     "-3",     "-4",
    "-12",     "1e-18",   "-1e-18", "5e-19",  "3.5e-19",
    "1.0e-18", "2.5",     "3.5",    "0.5",    "6.000001",
    "4.99995", "1000000", "1e300",  "1e4000", "123456789012345678901234567890",
    "1e4931"};

// Other spellings of a whole number of sides.
constexpr std::array<std::string_view, 8> SIDES_SPELLINGS = {"+4", "4.", "4.0", "04", "4e0", "0.4e1", "40e-1", "4E$0"};

// Where reading and number writing change their course: the bottom of the
// ExtReal range, ...
constexpr std::array<std::string_view, 12> TINY_TOKENS = {"3.6451995318824746025e-4951",
                                                          "3.3621031431120935063e-4932",
                                                          "3.3621031431120935062e-4932",
                                                          "1e-4950",
                                                          "1e-4940",
                                                          "1e-4951",
                                                          "2e-4951",
                                                          "1e-4931",
                                                          "1e-4932",
                                                          "1e-4998",
                                                          "5e-4951",
                                                          "1.8225997659412373012e-4951"};

// ... the switch of the field to the scientific form at 10^36, and values
// whose 18-digit string decides the last places.
constexpr std::array<std::string_view, 14> REPORT_BOUNDARY_TOKENS = {"1000000000000000000",
                                                                     "10000000000000000000",
                                                                     "999999999999999999",
                                                                     "999999999999999999000000000000000000",
                                                                     "999999999999999999900000000000000000",
                                                                     "1e36",
                                                                     "1000000000000000000000000000000000000",
                                                                     "1234567890123456.7891",
                                                                     "12345678.9",
                                                                     "1.5e30",
                                                                     "2e40",
                                                                     "999.99995",
                                                                     "99999999999999999999.99995",
                                                                     "0.03125"};

constexpr std::array<std::string_view, 12> ZERO_TOKENS = {"0",  "-0",  "0.0",    "-0.0",     ".",   "-.",
                                                          "+0", "0e0", "0e4998", "-0e-4998", "000", "0.0000"};

// Text after a blank behind a measurement, which the calculator skips.
constexpr std::array<std::string_view, 8> TRAILING_TEXTS = {" cm",          "\tmm", "  2,5", " m^2",
                                                            " (estimated)", " \t-", " 12",   "    x"};

// A user's value in a spelling that reads the same: ".75", "5.", "007.5".
void append_plain_measurement(std::string& text, Rng& rng) {
    std::string value;
    append_user_measurement(value, rng);
    switch (draw_below(rng, 10)) {
        case 0:
            if (value.size() > 1 && value[0] == '0' && value[1] == '.') value.erase(0, 1);
            break;
        case 1:
            if (value.find('.') == std::string::npos) value.push_back('.');
            break;
        case 2: value.insert(0, "00"); break;
        default: break;
    }
    text += value;
}

// 19 to 30 digits, the point anywhere or nowhere.
void append_long_digits(std::string& text, Rng& rng) {
    const std::uint64_t count = static_cast<std::uint64_t>(draw_between(rng, 19, 30));
    if (draw_chance(rng, 150000)) {
        text += "0.";
        text.append(draw_below(rng, 12), '0');
        append_leading_digits(text, rng, count);
        return;
    }
    std::string digits;
    append_leading_digits(digits, rng, count);
    const std::uint64_t point = draw_below(rng, count + 1);
    if (point < count) digits.insert(point, 1, '.');
    text += digits;
}

// A mantissa and an exponent from e-4950 to e4940, also in the forms "E",
// "e+0042" and "e$1F".
void append_exponent_form(std::string& text, Rng& rng) {
    const std::uint64_t mantissa_digits = static_cast<std::uint64_t>(draw_between(rng, 1, 20));
    std::string mantissa;
    append_leading_digits(mantissa, rng, mantissa_digits);
    if (mantissa_digits > 1 && draw_chance(rng, 600000)) {
        mantissa.insert(1 + draw_below(rng, mantissa_digits - 1), 1, '.');
    }
    text += mantissa;
    text.push_back(draw_chance(rng, 700000) ? 'e' : 'E');
    std::int64_t exponent = 0;
    switch (draw_weighted(rng, std::array<std::uint32_t, 3>{40, 20, 40})) {
        case 0: exponent = draw_between(rng, -40, 40); break;
        case 1: exponent = draw_between(rng, -400, 400); break;
        default: exponent = draw_between(rng, -4950, 4940); break;
    }
    const std::uint64_t size = static_cast<std::uint64_t>(exponent < 0 ? -exponent : exponent);
    if (exponent < 0) {
        text.push_back('-');
    } else if (draw_chance(rng, 250000)) {
        text.push_back('+');
    }
    switch (draw_below(rng, 20)) {
        case 0:
            text.push_back('$');
            append_hex(text, size, draw_chance(rng, 500000));
            break;
        case 1:
            text += "00";
            append_unsigned(text, size);
            break;
        default: append_unsigned(text, size); break;
    }
}

// The bottom of the range, and below it: a listed value or d.ddde-49xx.
void append_tiny(std::string& text, Rng& rng) {
    if (draw_chance(rng, 500000)) {
        text += draw_entry(rng, TINY_TOKENS);
        return;
    }
    append_leading_digits(text, rng, 1);
    text.push_back('.');
    append_random_digits(text, rng, static_cast<std::uint64_t>(draw_between(rng, 1, 19)));
    text += "e-";
    append_unsigned(text, static_cast<std::uint64_t>(draw_between(rng, 4920, 4960)));
}

// Values whose 4-decimal field rounds at a tie: x.xxxx5 and its neighbours
// just below and above, and exact binary ties m/32.
void append_tie(std::string& text, Rng& rng) {
    const std::uint64_t whole = draw_below(rng, power_of_ten(static_cast<std::uint64_t>(draw_between(rng, 1, 6))));
    switch (draw_below(rng, 5)) {
        case 0:
        case 1:
            append_unsigned(text, whole);
            text.push_back('.');
            append_random_digits(text, rng, 4);
            text.push_back('5');
            break;
        case 2: {
            append_unsigned(text, whole);
            text.push_back('.');
            append_random_digits(text, rng, 4);
            constexpr std::array<std::string_view, 4> NEIGHBOURS = {"49999", "50001", "4999999999999999",
                                                                    "5000000000000001"};
            text += draw_entry(rng, NEIGHBOURS);
            break;
        }
        case 3: {
            // whole + m/32 for an odd m: exactly representable, a tie at the
            // fifth decimal.
            const std::uint64_t m = 2 * draw_below(rng, 16) + 1;
            append_unsigned(text, whole);
            text.push_back('.');
            std::string fraction;
            append_unsigned(fraction, m * 3125);
            text.append(5 - fraction.size(), '0');
            text += fraction;
            break;
        }
        default: {
            constexpr std::array<std::string_view, 8> LISTED = {"0.00005",  "0.000049999", "0.00015", "9.99995",
                                                                "99.99995", "999.99995",   "1.03125", "-123.45675"};
            text += draw_entry(rng, LISTED);
            break;
        }
    }
}

// Integers next to 2^63 and 2^64, where the digit accumulation starts to
// round, sometimes with a half behind them.
void append_near_power_of_two(std::string& text, Rng& rng) {
    const std::int64_t offset = draw_between(rng, -4, 4);
    if (draw_chance(rng, 500000)) {
        append_unsigned(text, static_cast<std::uint64_t>(0x8000000000000000ull + static_cast<std::uint64_t>(offset)));
    } else {
        // 2^64 = 18446744073709551616: its last two digits and the offset
        // stay within 12 to 20.
        text += "184467440737095516";
        append_unsigned(text, static_cast<std::uint64_t>(16 + offset));
    }
    if (draw_chance(rng, 200000)) text += ".5";
}

// Longer than the 64 bytes that are converted: the rest is consumed and
// dropped. The point stands within the converted bytes or not at all.
void append_overlong(std::string& text, Rng& rng) {
    if (draw_chance(rng, 300000)) {
        text.push_back('1');
        text.append(69, '0');
        return;
    }
    const std::uint64_t count = static_cast<std::uint64_t>(draw_between(rng, 65, 80));
    std::string digits;
    append_leading_digits(digits, rng, count);
    if (draw_chance(rng, 500000)) digits.insert(1 + draw_below(rng, 60), 1, '.');
    text += digits;
}

enum class EdgeKind : std::uint8_t {
    plain,
    long_digits,
    exponent,
    tiny,
    tie,
    near_power_of_two,
    report_boundary,
    zero,
    overlong
};
constexpr std::array<std::uint32_t, 9> EDGE_KIND_WEIGHTS = {30, 10, 18, 6, 12, 6, 6, 6, 2};

// One measurement of the edge mix, the token alone.
std::string edge_measurement(Rng& rng) {
    std::string token;
    const auto kind = static_cast<EdgeKind>(draw_weighted(rng, EDGE_KIND_WEIGHTS));
    if (kind == EdgeKind::zero) {
        token = draw_entry(rng, ZERO_TOKENS);
        return token;
    }
    switch (draw_weighted(rng, std::array<std::uint32_t, 3>{85, 12, 3})) {
        case 1: token.push_back('-'); break;
        case 2: token.push_back('+'); break;
        default: break;
    }
    switch (kind) {
        case EdgeKind::plain: append_plain_measurement(token, rng); break;
        case EdgeKind::long_digits: append_long_digits(token, rng); break;
        case EdgeKind::exponent: append_exponent_form(token, rng); break;
        case EdgeKind::tiny: append_tiny(token, rng); break;
        case EdgeKind::tie: append_tie(token, rng); break;
        case EdgeKind::near_power_of_two: append_near_power_of_two(token, rng); break;
        case EdgeKind::report_boundary: token += draw_entry(rng, REPORT_BOUNDARY_TOKENS); break;
        case EdgeKind::overlong: append_overlong(token, rng); break;
        case EdgeKind::zero: break;
    }
    // A listed token may carry its own sign: one sign only.
    if (token.size() > 1 && (token[0] == '-' || token[0] == '+') && (token[1] == '-' || token[1] == '+'))
        token.erase(0, 1);
    return token;
}

std::string edge_sides(Rng& rng) {
    std::string token;
    switch (draw_weighted(rng, std::array<std::uint32_t, 3>{60, 30, 10})) {
        case 0: append_user_sides(token, rng); break;
        case 1: token = draw_entry(rng, ODD_SIDES); break;
        default: token = draw_entry(rng, SIDES_SPELLINGS); break;
    }
    return token;
}

// A token of magnitude 10^exponent: d.ddd e exponent, either sign.
std::string token_of_magnitude(Rng& rng, std::int64_t exponent) {
    std::string token;
    if (draw_chance(rng, 300000)) token.push_back('-');
    append_leading_digits(token, rng, 1);
    token.push_back('.');
    append_random_digits(token, rng, static_cast<std::uint64_t>(draw_between(rng, 1, 8)));
    token.push_back('e');
    append_signed(token, exponent);
    return token;
}

// A token of d.ddd...d (1 to 18 digits) times 10^exponent, either sign.
std::string token_with_digits(Rng& rng, std::int64_t exponent) {
    std::string token;
    if (draw_chance(rng, 200000)) token.push_back('-');
    append_leading_digits(token, rng, 1);
    const auto more = static_cast<std::uint64_t>(draw_between(rng, 0, 17));
    if (more > 0) {
        token.push_back('.');
        append_random_digits(token, rng, more);
    }
    token.push_back('e');
    append_signed(token, exponent);
    return token;
}

// Polygon sides over the whole range: whole numbers of a few sides to 19
// digits, values with a long fraction (398.805950000001), and d.ddd e-18 to
// e4931 (from 1e-18 on the sine's argument stays below 2^63).
std::string wide_sides(Rng& rng) {
    std::string token;
    switch (draw_weighted(rng, std::array<std::uint32_t, 4>{40, 20, 20, 20})) {
        case 0: append_unsigned(token, static_cast<std::uint64_t>(draw_between(rng, 3, 999))); break;
        case 1: append_leading_digits(token, rng, static_cast<std::uint64_t>(draw_between(rng, 4, 19))); break;
        case 2:
            append_leading_digits(token, rng, static_cast<std::uint64_t>(draw_between(rng, 1, 6)));
            token.push_back('.');
            append_random_digits(token, rng, static_cast<std::uint64_t>(draw_between(rng, 1, 12)));
            break;
        default: token = token_with_digits(rng, draw_between(rng, -18, LARGEST_SAFE_MAGNITUDE)); break;
    }
    return token;
}

// A radius or a height over the whole range: up to 10^2400, so that a
// square of it stays finite; a user's value, or a long digit string.
std::string wide_measurement(Rng& rng) {
    std::string token;
    switch (draw_weighted(rng, std::array<std::uint32_t, 3>{50, 25, 25})) {
        case 0: token = token_with_digits(rng, draw_between(rng, -5, 2400)); break;
        case 1: append_user_measurement(token, rng); break;
        default: append_long_digits(token, rng); break;
    }
    return token;
}

// ---------------------------------------------------------------------------
// Command lines

// The code written plainly, or another spelling of the same 16-bit code.
std::string served_code_line(Rng& rng, std::int16_t code, bool other_spelling) {
    std::string line;
    const auto value = static_cast<std::uint64_t>(code);
    if (!other_spelling) {
        append_unsigned(line, value);
        return line;
    }
    switch (draw_below(rng, 12)) {
        case 0:
            line = " ";
            append_unsigned(line, value);
            break;
        case 1:
            line = "   ";
            append_unsigned(line, value);
            break;
        case 2:
            line = "+";
            append_unsigned(line, value);
            break;
        case 3:
            line = "0";
            append_unsigned(line, value);
            break;
        case 4:
            line = "000";
            append_unsigned(line, value);
            break;
        case 5:
            line = "$";
            append_hex(line, value, true);
            break;
        case 6:
            line = "$";
            append_hex(line, value, false);
            break;
        case 7:
            line = "$000";
            append_hex(line, value, true);
            break;
        case 8: append_unsigned(line, value + 65536); break;
        case 9: append_signed(line, static_cast<std::int64_t>(value) - 65536); break;
        case 10:
            line = "-$";
            append_hex(line, 65536 - value, true);
            break;
        default: append_unsigned(line, value + 65536 * static_cast<std::uint64_t>(draw_between(rng, 1, 32767))); break;
    }
    return line;
}

// ---------------------------------------------------------------------------
// The batch

// Why an edge command stops the batch before its end.
enum class Stop : std::uint8_t { ending_line, malformed, overflowing, product_overflow, faulting_sides, second_fault };
constexpr std::array<std::uint32_t, 6> STOP_WEIGHTS = {15, 35, 15, 20, 15, 10};

// Commands whose faulting statement, run on from the fault's default result,
// raises a second fault of another kind: an overflow (205) that an infinity
// minus an infinity, or zero times an infinity, follows (207). The error is
// the first operation's.
struct SecondFault {
    std::int16_t code;
    std::array<std::string_view, MAX_MEASUREMENTS> tokens;
};
constexpr std::array<SecondFault, 4> SECOND_FAULTS = {{
    {1, {"-1", "1e2500", "1e2500", "-1e2500"}},  // lateral: t x h overflows, then inf + -inf
    {2, {"1e2466", "1e2466", "-1e2466"}},        // lateral: front x 2 overflows, then inf + -inf
    {5, {"0", "1e3000"}},                        // lateral: h x h overflows, then 0 x inf
    {5, {"-0", "-1e2467"}},
}};

// What was written, for --summary: served and passed-over commands, and
// the first command that stops the batch (0: none).
struct Tally {
    std::uint64_t served = 0;
    std::uint64_t passed_over = 0;
    std::uint64_t stops = 0;
    std::uint64_t first_stop = 0;
    std::uint64_t served_before_stop = 0;
    std::string_view first_stop_kind;
};

struct Batch {
    std::string text;
    Rng rng;
    std::uint64_t stops_per_million;
    Tally tally;
};

constexpr std::array<std::string_view, 6> STOP_NAMES = {
    "a command line that ends the batch", "a malformed measurement",  "a measurement that overflows when read",
    "a product that overflows",           "polygon sides that fault", "a fault followed by another in its statement"};

void write_line(Batch& batch, std::string_view line) { batch_writing::write_line(batch.text, line); }

// A measurement line of the edge mix: blank lines, a stray LF or blanks
// before the token, text after a blank behind it.
void write_edge_measurement_line(Batch& batch, std::string_view token) {
    Rng& rng = batch.rng;
    switch (draw_weighted(rng, std::array<std::uint32_t, 4>{91, 4, 2, 3})) {
        case 1:
            for (std::int64_t i = draw_between(rng, 1, 2); i > 0; --i) batch.text += LINE_END;
            break;
        case 2: batch.text.push_back('\n'); break;
        case 3: {
            constexpr std::array<std::string_view, 4> LEADING = {" ", "   ", "\t", " \t "};
            batch.text += draw_entry(rng, LEADING);
            break;
        }
        default: break;
    }
    batch.text += token;
    if (draw_chance(rng, TRAILING_TEXT_PER_MILLION)) batch.text += draw_entry(rng, TRAILING_TEXTS);
    batch.text += LINE_END;
}

// The measurements of a command that is to complete: drawn from the edge
// pools (or over the whole range, when wide), then, while some product may
// overflow, its largest factor is drawn again as a user's value.
void draw_completing_measurements(Rng& rng, const CommandShape& shape, bool wide,
                                  std::array<std::string, MAX_MEASUREMENTS>& tokens) {
    Readings readings{};
    for (std::size_t i = 0; i < shape.measurements; ++i) {
        const bool sides = static_cast<int>(i) == shape.sides_position;
        for (;;) {
            if (wide) {
                tokens[i] = sides ? wide_sides(rng) : wide_measurement(rng);
            } else {
                tokens[i] = sides ? edge_sides(rng) : edge_measurement(rng);
            }
            readings[i] = read_token(tokens[i]);
            if (reads_finite(tokens[i], readings[i])) break;
        }
    }
    for (;;) {
        const std::string_view term = unsafe_term(shape, readings);
        if (term.empty()) return;
        std::size_t largest = static_cast<std::size_t>(term[0] - '0');
        for (const char index : term) {
            const auto i = static_cast<std::size_t>(index - '0');
            if (readings[i].magnitude > readings[largest].magnitude) largest = i;
        }
        tokens[largest] = static_cast<int>(largest) == shape.sides_position ? user_sides(rng) : user_measurement(rng);
        readings[largest] = read_token(tokens[largest]);
    }
}

// An edge command that stops the batch: its command line, and the
// measurements with the one (or two) that fault.
void write_stopping_command(Batch& batch) {
    Rng& rng = batch.rng;
    const auto stop = static_cast<Stop>(draw_weighted(rng, STOP_WEIGHTS));
    Tally& tally = batch.tally;
    ++tally.stops;
    if (tally.first_stop == 0) {
        tally.first_stop = tally.served + tally.passed_over + tally.stops;
        tally.served_before_stop = tally.served;
        tally.first_stop_kind = STOP_NAMES[static_cast<std::size_t>(stop)];
    }
    if (stop == Stop::ending_line) {
        write_line(batch, draw_entry(rng, ENDING_LINES));
        return;
    }
    if (stop == Stop::second_fault) {
        const SecondFault& fault = SECOND_FAULTS[draw_below(rng, SECOND_FAULTS.size())];
        write_line(batch, served_code_line(rng, fault.code, false));
        const CommandShape& shape = COMMAND_SHAPES[static_cast<std::size_t>(fault.code)];
        for (std::size_t i = 0; i < shape.measurements; ++i) write_edge_measurement_line(batch, fault.tokens[i]);
        return;
    }
    const std::int16_t code = stop == Stop::faulting_sides ? draw_polygon_code(rng) : draw_served_code(rng);
    const CommandShape& shape = COMMAND_SHAPES[static_cast<std::size_t>(code)];
    std::array<std::string, MAX_MEASUREMENTS> tokens;
    for (std::size_t i = 0; i < shape.measurements; ++i) {
        tokens[i] = static_cast<int>(i) == shape.sides_position ? user_sides(rng) : user_measurement(rng);
    }
    switch (stop) {
        case Stop::malformed: tokens[draw_below(rng, shape.measurements)] = draw_entry(rng, MALFORMED_TOKENS); break;
        case Stop::overflowing:
            tokens[draw_below(rng, shape.measurements)] =
                draw_chance(rng, 100000) ? JUST_ABOVE_LARGEST_TOKEN : draw_entry(rng, OVERFLOWING_TOKENS);
            break;
        case Stop::product_overflow: {
            // The first product of two measurements reaches 10^4933 or more.
            const auto first = static_cast<std::size_t>(shape.overflow_pair[0] - '0');
            const auto second = static_cast<std::size_t>(shape.overflow_pair[1] - '0');
            if (first == second) {
                tokens[first] = token_of_magnitude(
                    rng, draw_between(rng, (SURE_OVERFLOW_MAGNITUDE + 1) / 2, LARGEST_SAFE_MAGNITUDE));
            } else {
                const std::int64_t left = draw_between(rng, 3, LARGEST_SAFE_MAGNITUDE);
                const std::int64_t right_low = SURE_OVERFLOW_MAGNITUDE - left > 3 ? SURE_OVERFLOW_MAGNITUDE - left : 3;
                tokens[first] = token_of_magnitude(rng, left);
                tokens[second] = token_of_magnitude(rng, draw_between(rng, right_low, LARGEST_SAFE_MAGNITUDE));
            }
            break;
        }
        case Stop::faulting_sides:
            tokens[static_cast<std::size_t>(static_cast<int>(shape.sides_position))] = draw_entry(rng, FAULTING_SIDES);
            break;
        case Stop::ending_line:
        case Stop::second_fault: break;
    }
    write_line(batch, served_code_line(rng, code, false));
    for (std::size_t i = 0; i < shape.measurements; ++i) write_edge_measurement_line(batch, tokens[i]);
}

void write_edge_command(Batch& batch) {
    Rng& rng = batch.rng;
    if (draw_chance(rng, batch.stops_per_million)) {
        write_stopping_command(batch);
        return;
    }
    if (draw_chance(rng, PASSED_OVER_PER_MILLION)) {
        write_line(batch, draw_entry(rng, IGNORED_CODE_LINES));
        ++batch.tally.passed_over;
        return;
    }
    const std::int16_t code = draw_served_code(rng);
    write_line(batch, served_code_line(rng, code, draw_chance(rng, OTHER_SPELLING_PER_MILLION)));
    ++batch.tally.served;
    const CommandShape& shape = COMMAND_SHAPES[static_cast<std::size_t>(code)];
    const bool wide = shape.sides_position >= 0 && draw_chance(rng, WIDE_POLYGON_PER_MILLION);
    std::array<std::string, MAX_MEASUREMENTS> tokens;
    draw_completing_measurements(rng, shape, wide, tokens);
    for (std::size_t i = 0; i < shape.measurements; ++i) write_edge_measurement_line(batch, tokens[i]);
}

// ---------------------------------------------------------------------------
// The tables checked against the reading rules they stand for: a table that
// says the wrong thing would make a batch stop where it should not, or run
// on where it should stop.

bool check_tables() {
    bool good = true;
    const auto complain = [&good](std::string_view table, std::string_view entry) {
        std::fprintf(stderr, "generate_edge_batch: %.*s holds \"%.*s\", which does not belong there\n",
                     static_cast<int>(table.size()), table.data(), static_cast<int>(entry.size()), entry.data());
        good = false;
    };
    for (const std::string_view line : IGNORED_CODE_LINES) {
        const CodeReading reading = read_command_code(line);
        if (!reading.is_integer || reading.code == 12 || is_served(reading.code)) complain("IGNORED_CODE_LINES", line);
    }
    for (const std::string_view line : ENDING_LINES) {
        if (!ends_batch(line)) complain("ENDING_LINES", line);
    }
    for (const std::string_view token : MALFORMED_TOKENS) {
        if (read_token(token).is_number) complain("MALFORMED_TOKENS", token);
    }
    for (const std::string_view token : OVERFLOWING_TOKENS) {
        if (!overflows_on_reading(read_token(token))) complain("OVERFLOWING_TOKENS", token);
    }
    const auto check_finite = [&](std::string_view table, std::string_view token) {
        if (!reads_finite(token, read_token(token))) complain(table, token);
    };
    for (const std::string_view token : FAULTING_SIDES) check_finite("FAULTING_SIDES", token);
    for (const std::string_view token : ODD_SIDES) check_finite("ODD_SIDES", token);
    for (const std::string_view token : SIDES_SPELLINGS) check_finite("SIDES_SPELLINGS", token);
    for (const std::string_view token : TINY_TOKENS) check_finite("TINY_TOKENS", token);
    for (const std::string_view token : REPORT_BOUNDARY_TOKENS) check_finite("REPORT_BOUNDARY_TOKENS", token);
    for (const std::string_view token : ZERO_TOKENS) {
        if (!read_token(token).is_zero) complain("ZERO_TOKENS", token);
    }
    for (const std::string_view token : LARGEST_FINITE_TOKENS) check_finite("LARGEST_FINITE_TOKENS", token);
    // Every other spelling of every served code reads as that code.
    Rng rng(0);  // NOLINT(cert-msc32-c,cert-msc51-cpp): the same spellings on every run
    for (std::int16_t code = 1; code <= 16; ++code) {
        if (!is_served(code)) continue;
        for (int i = 0; i < 200; ++i) {
            const std::string line = served_code_line(rng, code, true);
            const CodeReading reading = read_command_code(line);
            if (!reading.is_integer || reading.code != code) complain("served_code_line", line);
        }
    }
    return good;
}

// ---------------------------------------------------------------------------
// Arguments

struct Options {
    std::uint64_t seed = 0;
    std::uint64_t commands = 0;
    bool end_line = true;
    bool summary = false;
    bool help = false;
    std::uint64_t stops_per_million = DEFAULT_STOPS_PER_MILLION;
};

constexpr std::string_view USAGE =
    "usage: generate_edge_batch --seed S --commands N [--no-end] [--stops-per-million M] [--summary]\n"
    "       generate_edge_batch --help\n";

constexpr std::string_view HELP =
    "Writes a StervolR batch of edge cases to standard output: N commands, the served codes\n"
    "also in other spellings and codes that are passed over, with measurements where reading,\n"
    "arithmetic and number writing are hardest (up to 30 digits, exponents e-4950 to e4940,\n"
    "-0, denormals, ties of the 4-decimal field, integers next to 2^63 and 2^64, polygon\n"
    "sides and radii over the whole range), blank lines, blanks and text around them; every\n"
    "line ended by CR LF, then the end code 12. Most commands complete; some stop the batch\n"
    "(a malformed or overflowing measurement, an overflowing product, faulting sides, a line\n"
    "that ends the batch). The same seed gives the same bytes on every machine.\n"
    "\n"
    "  --seed S                 the seed of the draws (a whole number)\n"
    "  --commands N             how many commands\n"
    "  --no-end                 leave out the end code: the batch ends at the end of the input\n"
    "  --stops-per-million M    commands that stop the batch, per million (default 3000;\n"
    "                           0: the batch runs to its end)\n"
    "  --summary                tell on standard error what was written and where the first\n"
    "                           command that stops the batch stands\n"
    "  --help                   this text\n"
    "\n"
    "Exit codes: 0 written, 1 the batch could not be written, 2 a wrong argument, 3 a table\n"
    "of this program that fails its own check.\n";

bool parse_options(int argc, char** argv, Options& options) {
    bool have_seed = false;
    bool have_commands = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        const bool has_value = i + 1 < argc;
        if (argument == "--help") {
            options.help = true;
            return true;
        }
        if (argument == "--seed" && has_value) {
            if (!parse_count(argv[++i], options.seed)) return false;
            have_seed = true;
        } else if (argument == "--commands" && has_value) {
            if (!parse_count(argv[++i], options.commands)) return false;
            have_commands = true;
        } else if (argument == "--no-end") {
            options.end_line = false;
        } else if (argument == "--summary") {
            options.summary = true;
        } else if (argument == "--stops-per-million" && has_value) {
            if (!parse_count(argv[++i], options.stops_per_million) || options.stops_per_million > MILLION) return false;
        } else {
            return false;
        }
    }
    return have_seed && have_commands;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse_options(argc, argv, options)) {
        std::fwrite(USAGE.data(), 1, USAGE.size(), stderr);
        return 2;
    }
    if (options.help) {
        std::fwrite(HELP.data(), 1, HELP.size(), stdout);
        return finish_output("generate_edge_batch");
    }
    if (!check_tables()) return 3;
    Batch batch{std::string{}, Rng(options.seed), options.stops_per_million, Tally{}};
    batch.text.reserve(OUTPUT_CHUNK + 4096);
    for (std::uint64_t i = 0; i < options.commands; ++i) {
        write_edge_command(batch);
        if (batch.text.size() >= OUTPUT_CHUNK) flush(batch.text);
    }
    if (options.end_line) write_line(batch, "12");
    flush(batch.text);
    if (options.summary) {
        const Tally& tally = batch.tally;
        std::fprintf(stderr, "served %llu, passed over %llu, stopping %llu",
                     static_cast<unsigned long long>(tally.served), static_cast<unsigned long long>(tally.passed_over),
                     static_cast<unsigned long long>(tally.stops));
        if (tally.first_stop != 0) {
            std::fprintf(stderr, ", the first at command %llu, after %llu served: %.*s",
                         static_cast<unsigned long long>(tally.first_stop),
                         static_cast<unsigned long long>(tally.served_before_stop),
                         static_cast<int>(tally.first_stop_kind.size()), tally.first_stop_kind.data());
        }
        std::fputc('\n', stderr);
    }
    return finish_output("generate_edge_batch");
}
