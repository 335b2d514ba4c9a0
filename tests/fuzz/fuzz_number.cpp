// Reading a measurement and writing the value read, fuzzed.
//
// The input is used four ways:
//   - its first ten bytes, when it has them, as the bits of an ExtReal
//     (sign and exponent, then the significand, little-endian), written by
//     format_number and write_number;
//   - its first 64 bytes as one number token for decimal_to_ext;
//   - the whole of it as standard input, read as measurements are read,
//     read_number then skip_rest_of_line, until the end of the input or a
//     malformed number;
//   - every value read is written again.
// Its first byte also picks a count of decimals and its last a field width.
//
// What is checked:
//   - reading: which bytes are skipped and consumed, the grammar of a
//     number (success and the bytes left unconverted, from a parser kept
//     here), the sign, and the value against the exact decimal computed with
//     MPFR, within the error that the order of roundings allows: one
//     rounding of 2^-64 for each accumulation step past 2^64 and for each
//     factor and product of the scaling;
//   - writing: the shape of every text; the 18 digits of the scientific form
//     against the exact value, within half a unit of the 18th digit plus
//     the scaling's error; every other form (fixed with any count of
//     decimals, scientific with fewer digits) derived from those 18 digits
//     by the rounding rules; the scientific text read back within the sum of
//     both errors (an exact round trip does not hold: 18 digits are coarser
//     than 64 bits); the field of write_number;
//   - both conversions bit for bit: the value read and the 18-digit integer
//     written are those of their order of roundings, carried out here in
//     MPFR with 64 bits and the x87's range, over powers of ten computed
//     here rather than taken from the program's table;
//   - both conversions leave the caller's control word in force and no flag
//     raised.
#include <mpfr.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "arithmetic/checked.hpp"
#include "arithmetic/control.hpp"
#include "arithmetic/ext_real.hpp"
#include "fake_host.hpp"
#include "fuzz_support.hpp"
#include "textnum/line_reader.hpp"
#include "textnum/number_reader.hpp"
#include "textnum/number_writer.hpp"
#include "textnum/streams.hpp"
#include "textnum/termination.hpp"

namespace {

using arithmetic::ExtBits;
using arithmetic::ExtReal;
using fuzz_support::bits_text;
using fuzz_support::exponent_field;
using fuzz_support::is_canonical_finite;
using fuzz_support::is_negative;
using fuzz_support::require;

constexpr std::uint8_t CR = 0x0D;
constexpr std::uint8_t LF = 0x0A;
constexpr std::uint8_t END_MARK = 0x1A;
constexpr std::uint8_t LAST_CONTROL_BYTE = 0x20;
constexpr std::size_t BLOCK = 128;
constexpr std::uint16_t MALFORMED_NUMBER = 106;
constexpr int DIGITS = 18;
constexpr int MAX_EXPONENT_WRITTEN = 4998;
// Of the values read from standard input, the first few are written again:
// enough to reach every form, few enough to keep the run fast.
constexpr int WRITTEN_VALUES_PER_INPUT = 6;

constexpr ExtBits LARGEST_FINITE{0xFFFFFFFFFFFFFFFF, 0x7FFE};
constexpr std::int32_t BIAS = 16383;
constexpr std::int32_t DENORMAL_UNIT_EXPONENT = -16445;  // 2^-16445, the least denormal
constexpr std::uint16_t SIGN_BIT_OF_EXT = 0x8000;

// Roundings of 2^-64 each that the scaling by a power of ten may add up: one
// extra factor 10^4096 (the factor's own error and the product), up to ten
// products of the chain with their factors' errors, and the final product or
// quotient; with a margin.
constexpr long SCALING_ROUNDINGS = 24;
// The digit generation's own: the scaling, and the division by ten when the
// estimate was one too low.
constexpr long WRITING_ROUNDINGS = SCALING_ROUNDINGS + 8;

// ---------------------------------------------------------------------------
// MPFR at a precision far beyond the 64 bits compared, over its widest
// exponent range; the mpfr backend narrows the range for its own numbers, so
// the range in force is put back afterwards.

constexpr mpfr_prec_t PRECISION = 512;

// MPFR's exponent range set for a scope, the range in force put back at its
// end.
class ExponentRange {
public:
    ExponentRange(mpfr_exp_t emin, mpfr_exp_t emax) : emin_(mpfr_get_emin()), emax_(mpfr_get_emax()) {
        mpfr_set_emin(emin);
        mpfr_set_emax(emax);
    }
    ~ExponentRange() {
        mpfr_set_emin(emin_);
        mpfr_set_emax(emax_);
    }
    ExponentRange(const ExponentRange&) = delete;
    ExponentRange& operator=(const ExponentRange&) = delete;

private:
    mpfr_exp_t emin_;
    mpfr_exp_t emax_;
};

// MPFR's widest range.
struct WideRange : ExponentRange {
    WideRange() : ExponentRange(mpfr_get_emin_min(), mpfr_get_emax_max()) {}
};

struct Number {
    mpfr_t x;
    Number() { mpfr_init2(x, PRECISION); }
    ~Number() { mpfr_clear(x); }
    Number(const Number&) = delete;
    Number& operator=(const Number&) = delete;
};

static_assert(sizeof(unsigned long) == 8, "significands pass through unsigned long");

// The unbiased exponent of the unit in the last place of a canonical value.
std::int32_t unit_exponent(ExtBits b) {
    const std::int32_t field = exponent_field(b);
    return field <= 1 ? DENORMAL_UNIT_EXPONENT : field - BIAS - 63;
}

void set_ext(mpfr_t to, ExtBits b) {
    mpfr_set_ui_2exp(to, b.significand, unit_exponent(b), MPFR_RNDN);  // exact
    if (is_negative(b)) mpfr_neg(to, to, MPFR_RNDN);
}

// |got - exact| in units of got's last place, against a bound.
bool within_units(ExtBits got, const mpfr_t exact, long units) {
    Number g;
    Number d;
    set_ext(g.x, got);
    mpfr_sub(d.x, g.x, exact, MPFR_RNDN);
    mpfr_abs(d.x, d.x, MPFR_RNDN);
    mpfr_mul_2si(d.x, d.x, -unit_exponent(got), MPFR_RNDN);
    return mpfr_cmp_si(d.x, units) <= 0;
}

// ---------------------------------------------------------------------------
// The conversions' order of roundings, carried out here in MPFR with 64 bits,
// the x87's exponent range and its gradual underflow: the bits they must
// give. The powers 10^(8·2^k) are computed here, each the nearest 64-bit
// value, not taken from the program's table.

constexpr mpfr_exp_t X87_EMIN = -16444;  // 2^-16445 = 0.1b × 2^-16444, the least denormal
constexpr mpfr_exp_t X87_EMAX = 16384;   // below 2^16384

// The x87's range, where MPFR's rounding and subnormalizing give its bits.
struct X87Range : ExponentRange {
    X87Range() : ExponentRange(X87_EMIN, X87_EMAX) {}
};

struct Ext64 {
    mpfr_t x;
    Ext64() {
        mpfr_init2(x, 64);
        mpfr_set_zero(x, 1);
    }
    ~Ext64() { mpfr_clear(x); }
    Ext64(const Ext64&) = delete;
    Ext64& operator=(const Ext64&) = delete;
};

// One x87 operation's rounding: 64 bits, or the denormal grid below the
// normal range; an overflow is noted.
void settle(mpfr_t r, int ternary, bool& overflow) {
    ternary = mpfr_check_range(r, ternary, MPFR_RNDN);
    mpfr_subnormalize(r, ternary, MPFR_RNDN);
    if (mpfr_inf_p(r)) overflow = true;
}

struct LargePowers {
    mpfr_t entry[10];
    LargePowers() {
        for (int k = 0; k < 10; ++k) {
            mpfr_init2(entry[k], 64);
            mpfr_ui_pow_ui(entry[k], 10, 8ul << k, MPFR_RNDN);  // correctly rounded
        }
    }
};

const LargePowers& large_powers() {
    static const LargePowers powers;
    return powers;
}

// value × 10^e as the scaling does it: one extra factor 10^4096 beyond
// 4096, then 10^(n mod 8) times one product for each set bit of n div 8,
// lowest first, and one product or quotient.
void model_scale(mpfr_t value, std::int32_t e, bool& overflow) {
    const LargePowers& large = large_powers();
    if (e > 4096) {
        settle(value, mpfr_mul(value, value, large.entry[9], MPFR_RNDN), overflow);
        e -= 4096;
    }
    if (e < -4096) {
        settle(value, mpfr_div(value, value, large.entry[9], MPFR_RNDN), overflow);
        e += 4096;
    }
    if (e == 0) return;
    const std::uint32_t n = static_cast<std::uint32_t>(e < 0 ? -e : e);
    Ext64 power;
    mpfr_ui_pow_ui(power.x, 10, n % 8, MPFR_RNDN);  // exact
    std::uint32_t bits = n / 8;
    for (int k = 0; bits != 0; ++k, bits >>= 1) {
        if ((bits & 1u) != 0) settle(power.x, mpfr_mul(power.x, power.x, large.entry[k], MPFR_RNDN), overflow);
    }
    settle(value, e > 0 ? mpfr_mul(value, value, power.x, MPFR_RNDN) : mpfr_div(value, value, power.x, MPFR_RNDN),
           overflow);
}

// The bits of a 64-bit MPFR value within the x87's range.
ExtBits bits_of(const mpfr_t v) {
    ExtBits b{0, 0};
    if (mpfr_signbit(v)) b.sign_exponent = SIGN_BIT_OF_EXT;
    if (mpfr_zero_p(v)) return b;
    const std::int32_t e = static_cast<std::int32_t>(mpfr_get_exp(v)) - 1;  // v = 1.f × 2^e
    Number scaled;
    mpfr_abs(scaled.x, v, MPFR_RNDN);
    if (e < 1 - BIAS) {  // a denormal: multiples of 2^-16445
        mpfr_mul_2si(scaled.x, scaled.x, -DENORMAL_UNIT_EXPONENT, MPFR_RNDN);
    } else {
        mpfr_mul_2si(scaled.x, scaled.x, 63 - e, MPFR_RNDN);
        b.sign_exponent = static_cast<std::uint16_t>(b.sign_exponent | (e + BIAS));
    }
    b.significand = mpfr_get_ui(scaled.x, MPFR_RNDN);  // an integer: exact
    return b;
}

struct ModelReading {
    bool overflow;
    ExtBits value;
};

ModelReading model_reading(const std::string& digits, std::int32_t exponent, bool minus) {
    const X87Range range;
    bool overflow = false;
    Ext64 accumulator;
    for (char c : digits) {
        settle(accumulator.x, mpfr_mul_ui(accumulator.x, accumulator.x, 10, MPFR_RNDN), overflow);
        settle(accumulator.x, mpfr_add_ui(accumulator.x, accumulator.x, static_cast<unsigned long>(c - '0'), MPFR_RNDN),
               overflow);
    }
    model_scale(accumulator.x, exponent, overflow);
    if (minus) mpfr_neg(accumulator.x, accumulator.x, MPFR_RNDN);
    if (overflow) return {true, {0, 0}};
    return {false, bits_of(accumulator.x)};
}

// The 18-digit integer and its decimal exponent for a normal value.
struct ModelDigits {
    std::uint64_t integer;
    std::int32_t d;
};

ModelDigits model_digits(ExtBits b) {
    const X87Range range;
    bool overflow = false;
    const std::int32_t e = static_cast<std::int32_t>(exponent_field(b)) - BIAS;
    std::int32_t d = (e * 19728) >> 16;
    Ext64 y;
    set_ext(y.x, ExtBits{b.significand, exponent_field(b)});
    model_scale(y.x, DIGITS - 1 - d, overflow);
    mpfr_rint(y.x, y.x, MPFR_RNDN);  // ties to even
    if (mpfr_cmp_ui(y.x, 1000000000000000000ul) >= 0) {
        settle(y.x, mpfr_div_ui(y.x, y.x, 10, MPFR_RNDN), overflow);
        ++d;
        mpfr_rint(y.x, y.x, MPFR_RNDN);
    }
    require(!overflow, "the digit model overflowed");
    return {mpfr_get_ui(y.x, MPFR_RNDN), d};
}

// ---------------------------------------------------------------------------
// The arithmetic mode around a conversion: a calculator's word in force and
// a flag raised before, the same word and no flag after.

struct ModeBefore {
    std::uint16_t control_word;
};

ModeBefore enter_caller_mode(std::uint16_t word) {
    arithmetic::load_arithmetic_control_word(word);
    // The square of the largest finite value raises overflow (and inexact):
    // a conversion must neither take it for its own nor leave it behind.
    const ExtReal largest = ExtReal::from_bits(LARGEST_FINITE.sign_exponent, LARGEST_FINITE.significand);
    (void)arithmetic::ext_mul(largest, largest);
    return ModeBefore{arithmetic::arithmetic_control_word()};
}

void check_mode_after(const ModeBefore& before, const char* conversion) {
    require(arithmetic::arithmetic_control_word() == before.control_word, conversion);
    require((arithmetic::arithmetic_status() & arithmetic::CALCULATOR_FAULTS) == 0, conversion);
}

// ---------------------------------------------------------------------------
// The number grammar, written here: sign, integer digits, fraction, and an
// exponent of at most 4998 in magnitude, as the command line's digits.

struct ModelToken {
    bool grammatical;
    bool minus;
    std::size_t unconverted;
    std::string digits;         // integer and fraction digits, in order
    std::int32_t exponent = 0;  // of the last digit: written exponent less fraction digits
    long rounded_steps = 0;     // accumulation steps that may round
};

ModelToken model_token(std::string_view t) {
    ModelToken m{false, false, 0, {}};
    if (t.empty()) return m;
    std::size_t i = 0;
    m.minus = t[0] == '-';
    if (t[0] == '+' || t[0] == '-') ++i;
    const std::size_t after_sign = i;
    for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) m.digits.push_back(t[i]);
    std::int32_t fraction_digits = 0;
    if (i < t.size() && t[i] == '.') {
        for (++i; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) {
            m.digits.push_back(t[i]);
            ++fraction_digits;
        }
    }
    if (i == after_sign) return m;
    std::int32_t written = 0;
    if (i < t.size() && (t[i] == 'E' || t[i] == 'e')) {
        const fuzz_support::ModelScan scan = fuzz_support::model_scan_integer(t, i + 1);
        if (!scan.ok) return m;
        written = static_cast<std::int32_t>(scan.value);
        if (written < -MAX_EXPONENT_WRITTEN || written > MAX_EXPONENT_WRITTEN) return m;
        i = scan.position;
    }
    m.grammatical = true;
    m.unconverted = t.size() - i;
    m.exponent = written - fraction_digits;
    // The accumulator is exact below 2^64, so for the first 19 significant
    // digits; after them a product and a sum may round at every digit.
    const std::size_t first_significant = m.digits.find_first_not_of('0');
    if (first_significant != std::string::npos) {
        const long significant = static_cast<long>(m.digits.size() - first_significant);
        if (significant > 19) m.rounded_steps = 2 * (significant - 19);
    }
    return m;
}

// The exact value of the token's digits, when it has any.
void exact_value(mpfr_t to, const ModelToken& m) {
    const std::string text = (m.digits.empty() ? std::string("0") : m.digits) + "e" + std::to_string(m.exponent);
    const int invalid = mpfr_set_str(to, text.c_str(), 10, MPFR_RNDN);
    require(invalid == 0, "the model's decimal did not parse");
    if (m.minus) mpfr_neg(to, to, MPFR_RNDN);
}

textnum::DecimalConversion convert(std::string_view token) {
    return textnum::decimal_to_ext(reinterpret_cast<const std::uint8_t*>(token.data()), token.size());
}

// One token through decimal_to_ext, checked against the grammar and the
// exact value.
textnum::DecimalConversion checked_conversion(std::string_view token, std::uint16_t caller_word) {
    const ModeBefore before = enter_caller_mode(caller_word);
    const textnum::DecimalConversion got = convert(token);
    check_mode_after(before, "decimal_to_ext changed the mode or left a flag");

    const ModelToken m = model_token(token);
    if (!m.grammatical) {
        require(got.failed, "decimal_to_ext took a token the grammar refuses", token);
        return got;
    }

    const WideRange range;
    Number exact;
    exact_value(exact.x, m);
    // Twice the roundings in units: a unit of the last place is at least
    // 2^-64 of the value.
    const long units = 2 * (SCALING_ROUNDINGS + m.rounded_steps) + 1;
    if (got.failed) {
        // Only an overflow: the exact value reaches the largest finite value
        // within the error allowed.
        Number largest;
        set_ext(largest.x, LARGEST_FINITE);
        mpfr_abs(exact.x, exact.x, MPFR_RNDN);
        mpfr_sub(largest.x, largest.x, exact.x, MPFR_RNDN);
        mpfr_mul_2si(largest.x, largest.x, -unit_exponent(LARGEST_FINITE), MPFR_RNDN);
        require(mpfr_cmp_si(largest.x, units) <= 0, "decimal_to_ext failed on a number within range", token);
        require(model_reading(m.digits, m.exponent, m.minus).overflow,
                "decimal_to_ext failed where its order of roundings does not overflow", token);
        return got;
    }
    const ExtBits b = got.value.bits();
    require(got.unconverted == m.unconverted, "decimal_to_ext left another count unconverted", token);
    require(is_canonical_finite(b), "decimal_to_ext yielded no finite canonical value", token);
    require(is_negative(b) == m.minus, "decimal_to_ext's sign is not the token's", token);
    require(within_units(b, exact.x, units), "decimal_to_ext's value too far from the decimal",
            std::string(token) + " -> " + bits_text(b));
    const ModelReading model = model_reading(m.digits, m.exponent, m.minus);
    require(!model.overflow, "decimal_to_ext took a number whose roundings overflow", token);
    require(b.sign_exponent == model.value.sign_exponent && b.significand == model.value.significand,
            "decimal_to_ext's bits are not those of its order of roundings",
            std::string(token) + " -> " + bits_text(b) + " / " + bits_text(model.value));
    return got;
}

// ---------------------------------------------------------------------------
// The texts of a value.

std::string text_of(ExtReal v, std::int16_t decimals, std::uint16_t caller_word) {
    const ModeBefore before = enter_caller_mode(caller_word);
    textnum::NumberText t;
    textnum::format_number(v, decimals, t);
    check_mode_after(before, "format_number changed the mode or left a flag");
    require(t.length >= 1 && t.length <= textnum::MAX_NUMBER_TEXT, "format_number's text length");
    return std::string(t.bytes, t.length);
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// "-" only for a set sign bit; an integer part without a leading zero
// (but "0" itself); with decimals, one point and exactly that many digits.
void check_fixed_shape(const std::string& t, bool negative, int decimals) {
    std::size_t i = 0;
    if (negative) require(t[i++] == '-', "fixed form without its minus", t);
    const std::size_t integer_start = i;
    while (i < t.size() && is_digit(t[i])) ++i;
    const std::size_t integer_digits = i - integer_start;
    require(integer_digits >= 1 && integer_digits <= 36, "fixed form's integer part", t);
    require(integer_digits == 1 || t[integer_start] != '0', "fixed form's integer part has a leading zero", t);
    if (decimals == 0) {
        require(i == t.size(), "fixed form without decimals has more", t);
        return;
    }
    require(i < t.size() && t[i] == '.', "fixed form's point", t);
    ++i;
    const std::size_t decimal_start = i;
    while (i < t.size() && is_digit(t[i])) ++i;
    require(i == t.size() && i - decimal_start == static_cast<std::size_t>(decimals), "fixed form's decimals", t);
}

// " d.dddE+dddd" or "-d.dddE-dddd" with n digits (no point for one).
void check_scientific_shape(const std::string& t, bool negative, int n) {
    const std::size_t length = n == 1 ? 8 : static_cast<std::size_t>(n) + 8;
    require(t.size() == length, "scientific form's length", t);
    require(t[0] == (negative ? '-' : ' '), "scientific form's sign", t);
    std::size_t i = 1;
    require(is_digit(t[i++]), "scientific form's first digit", t);
    if (n > 1) {
        require(t[i++] == '.', "scientific form's point", t);
        for (int k = 1; k < n; ++k) require(is_digit(t[i++]), "scientific form's digits", t);
    }
    require(t[i++] == 'E', "scientific form's E", t);
    require(t[i] == '+' || t[i] == '-', "scientific form's exponent sign", t);
    ++i;
    for (int k = 0; k < 4; ++k) require(is_digit(t[i++]), "scientific form's exponent digits", t);
}

// The 18-digit string and its decimal exponent, as the scientific form with
// 18 digits shows them unrounded.
struct Digits {
    std::string s;  // 18 digits
    std::int32_t d;
};

Digits digits_of_scientific(const std::string& t) {
    Digits g;
    g.s = t.substr(1, 1) + t.substr(3, DIGITS - 1);
    g.d = std::stoi(t.substr(DIGITS + 4, 4));
    if (t[DIGITS + 3] == '-') g.d = -g.d;
    return g;
}

// The rounding to k digits, half away from zero on the one digit dropped;
// past the string's end every digit reads as 0.
Digits rounded(Digits g, std::int32_t k) {
    if (k < 0) {
        g.s.clear();
        return g;
    }
    if (k >= DIGITS) return g;
    const char dropped = g.s[static_cast<std::size_t>(k)];
    g.s.resize(static_cast<std::size_t>(k));
    if (dropped < '5') return g;
    std::int32_t i = k - 1;
    while (i >= 0 && g.s[static_cast<std::size_t>(i)] == '9') g.s[static_cast<std::size_t>(i--)] = '0';
    if (i < 0) {
        g.s.insert(g.s.begin(), '1');
        ++g.d;
    } else {
        ++g.s[static_cast<std::size_t>(i)];
    }
    return g;
}

char digit_at(const Digits& g, std::size_t i) { return i < g.s.size() ? g.s[i] : '0'; }

// The text that the digit string gives for a count of decimals.
std::string expected_text(bool negative, const Digits& digits, int decimals) {
    if (decimals > DIGITS) decimals = DIGITS;
    if (decimals < -DIGITS) decimals = -DIGITS;
    if (decimals >= 0 && digits.d >= 36) decimals = -DIGITS;
    const bool fixed = decimals >= 0;
    const Digits g = rounded(digits, fixed ? decimals + digits.d + 1 : -decimals);
    std::string t;
    std::size_t next = 0;
    if (fixed) {
        if (negative) t.push_back('-');
        if (g.d < 0)
            t.push_back('0');
        else
            for (std::int32_t i = 0; i <= g.d; ++i) t.push_back(digit_at(g, next++));
        if (decimals == 0) return t;
        t.push_back('.');
        std::int32_t zeros = g.d < 0 ? -g.d - 1 : 0;
        if (zeros > decimals) zeros = decimals;
        t.append(static_cast<std::size_t>(zeros), '0');
        for (std::int32_t i = zeros; i < decimals; ++i) t.push_back(digit_at(g, next++));
        return t;
    }
    const int n = -decimals;
    t.push_back(negative ? '-' : ' ');
    t.push_back(digit_at(g, next++));
    if (n > 1) {
        t.push_back('.');
        for (int i = 1; i < n; ++i) t.push_back(digit_at(g, next++));
    }
    t.push_back('E');
    t.push_back(g.d < 0 ? '-' : '+');
    char exponent[8];
    std::snprintf(exponent, sizeof exponent, "%04d", g.d < 0 ? -g.d : g.d);
    t += exponent;
    return t;
}

// The 18 digits against the exact magnitude: within half a unit of the last
// digit plus the scaling's error.
void check_digits_against_value(ExtBits b, const Digits& g, const std::string& t) {
    const WideRange range;
    Number a;
    Number shown;
    Number power;
    Number bound;
    set_ext(a.x, b);
    mpfr_abs(a.x, a.x, MPFR_RNDN);
    mpfr_set_ui(shown.x, std::stoul(g.s), MPFR_RNDN);
    const std::int32_t scale = g.d - (DIGITS - 1);
    mpfr_ui_pow_ui(power.x, 10, static_cast<unsigned long>(scale < 0 ? -scale : scale), MPFR_RNDN);
    if (scale < 0) mpfr_ui_div(power.x, 1, power.x, MPFR_RNDN);
    mpfr_mul(shown.x, shown.x, power.x, MPFR_RNDN);
    mpfr_sub(shown.x, shown.x, a.x, MPFR_RNDN);
    mpfr_abs(shown.x, shown.x, MPFR_RNDN);  // the error of the digits
    mpfr_mul_2si(bound.x, a.x, -64, MPFR_RNDN);
    mpfr_mul_si(bound.x, bound.x, WRITING_ROUNDINGS, MPFR_RNDN);
    mpfr_div_2ui(power.x, power.x, 1, MPFR_RNDN);
    mpfr_add(bound.x, bound.x, power.x, MPFR_RNDN);
    mpfr_mul_2si(power.x, bound.x, -400, MPFR_RNDN);  // MPFR's own last bits
    mpfr_add(bound.x, bound.x, power.x, MPFR_RNDN);
    require(mpfr_cmp(shown.x, bound.x) <= 0, "the 18 digits are too far from the value", bits_text(b) + " -> " + t);
}

// The scientific text with 18 digits, read back: within the writing's and
// the reading's errors together, in units of the value's last place.
void check_round_trip(ExtBits b, const Digits& g, const std::string& t, std::uint16_t caller_word) {
    const std::string token = t[0] == ' ' ? t.substr(1) : t;
    const textnum::DecimalConversion back = checked_conversion(token, caller_word);
    if (back.failed) {
        // Only the text of a value close to the largest finite one, rounded
        // up past it, overflows.
        require(exponent_field(b) == exponent_field(LARGEST_FINITE) && b.significand >= 0xFFFFFFFFFFFFFE00,
                "a value's own text does not read back", bits_text(b) + " -> " + t);
        return;
    }
    require(back.unconverted == 0, "a value's own text reads back with bytes left", t);
    const ExtBits r = back.value.bits();
    require(is_negative(r) == is_negative(b), "a value's own text reads back with another sign", t);
    // Half a unit of the 18th digit is at most 5e-18 of the value (92
    // roundings of 2^-64), or 5e-17 when the string starts with "0".
    const long digit_roundings = g.s[0] == '0' ? 923 : 93;
    const long units = 2 * (digit_roundings + WRITING_ROUNDINGS + SCALING_ROUNDINGS) + 1;
    const unsigned __int128 distance = fuzz_support::ulp_distance(r, b);
    require(distance <= static_cast<unsigned __int128>(units), "a value's own text reads back too far from it",
            bits_text(b) + " -> " + t + " -> " + bits_text(r));
}

void check_texts(ExtReal v, int decimals, std::uint16_t caller_word) {
    const ExtBits b = v.bits();
    const bool negative = is_negative(b);
    const std::string fixed = text_of(v, 4, caller_word);
    const std::string scientific = text_of(v, -DIGITS, caller_word);
    const std::string other = text_of(v, static_cast<std::int16_t>(decimals), caller_word);

    if (exponent_field(b) == fuzz_support::EXPONENT_FIELD) {
        const bool infinity = (b.significand >> 48) == 0x8000;
        const std::string special = infinity ? (negative ? "-INF" : "INF") : "NAN";
        require(fixed == special && scientific == special && other == special, "special text", fixed);
        return;
    }
    // An unnormal never arises from the arithmetic; its text is free.
    if (exponent_field(b) != 0 && !is_canonical_finite(b)) return;

    check_scientific_shape(scientific, negative, DIGITS);
    const Digits g = digits_of_scientific(scientific);
    if (exponent_field(b) == 0) {
        // Zero, denormals and pseudo-denormals: written as zero with the sign.
        require(g.s == std::string(DIGITS, '0') && g.d == 0, "a zero or denormal not written as zero", scientific);
    } else {
        // The estimate of the exponent is one too high only far below 1.
        if (g.s[0] == '0') {
            require(static_cast<std::int32_t>(exponent_field(b)) - BIAS < -680 && g.s[1] != '0',
                    "the digit string starts with 0", scientific);
        }
        check_digits_against_value(b, g, scientific);
        const ModelDigits model = model_digits(b);
        require(std::stoull(g.s) == model.integer && g.d == model.d,
                "the 18 digits are not those of the reduction's order of roundings",
                scientific + " / " + std::to_string(model.integer) + " E" + std::to_string(model.d));
        check_round_trip(b, g, scientific, caller_word);
    }

    if (g.d >= 36)
        check_scientific_shape(fixed, negative, DIGITS);
    else
        check_fixed_shape(fixed, negative, 4);
    require(fixed == expected_text(negative, g, 4), "4 decimals differ from the rounded digit string",
            fixed + " / " + scientific);
    require(other == expected_text(negative, g, decimals), "the text differs from the rounded digit string",
            other + " / " + scientific + " / " + std::to_string(decimals));
}

// write_number on the report stream: the text right-justified in the field;
// a scientific text takes as many digits as fill it, 2 to 18.
void check_written(ExtReal v, std::int16_t width, bool scientific) {
    fake_host::reset();
    textnum::open_standard_streams();
    textnum::write_number(textnum::report_stream, v, width, scientific ? -1 : 4);
    textnum::close_stream(textnum::report_stream);
    const std::string written = fake_host::written(1);
    const std::uint16_t word = arithmetic::arithmetic_control_word();
    std::string text;
    if (!scientific) {
        text = text_of(v, 4, word);
    } else {
        int digits = width - 8;
        if (digits < 2) digits = 2;
        if (digits > DIGITS) digits = DIGITS;
        text = text_of(v, static_cast<std::int16_t>(-digits), word);
    }
    const std::size_t blanks =
        width > static_cast<int>(text.size()) ? static_cast<std::size_t>(width) - text.size() : 0;
    require(written == std::string(blanks, ' ') + text, "write_number's field", written);
    if (scientific && width >= 10 && width <= 26 && exponent_field(v.bits()) != fuzz_support::EXPONENT_FIELD)
        require(written.size() == static_cast<std::size_t>(width), "a scientific number does not fill its field",
                written);
}

// ---------------------------------------------------------------------------
// Reading measurements from standard input.

std::size_t consumed_by_program(std::size_t input_size) {
    const textnum::TextStream& in = textnum::input_stream;
    std::size_t delivered = static_cast<std::size_t>(fake_host::read_calls()) * BLOCK;
    if (delivered > input_size) delivered = input_size;
    require(in.position <= in.fill_count && in.fill_count <= BLOCK, "input buffer counts out of range");
    return delivered - (in.fill_count - in.position);
}

void read_measurements(std::string_view input, int decimals, std::uint16_t caller_word) {
    fake_host::reset();
    fake_host::set_input(input);
    textnum::open_standard_streams();
    int written_values = 0;
    std::size_t p = 0;  // bytes consumed, by the reading rules
    const auto byte_at = [&input](std::size_t i) { return static_cast<std::uint8_t>(input[i]); };
    for (;;) {
        const ExtReal value = textnum::read_number();
        while (p < input.size() && byte_at(p) != END_MARK && byte_at(p) <= LAST_CONTROL_BYTE) ++p;
        if (p == input.size() || byte_at(p) == END_MARK) {
            // The end of the input: +0, no error, the end mark left in place.
            require(value.bits().sign_exponent == 0 && value.bits().significand == 0, "the end of the input is not +0");
            require(textnum::pending_error() == 0, "an error at the end of the input");
            require(consumed_by_program(input.size()) == p, "bytes consumed before the end of the input");
            return;
        }
        std::size_t q = p;
        while (q < input.size() && byte_at(q) > LAST_CONTROL_BYTE) ++q;
        const std::string_view token =
            input.substr(p, q - p > textnum::MAX_NUMBER_TOKEN ? textnum::MAX_NUMBER_TOKEN : q - p);
        p = q;  // consumed whole, converted only in its first 64 bytes
        require(consumed_by_program(input.size()) == p, "the token is not consumed whole", token);

        const textnum::DecimalConversion converted = checked_conversion(token, caller_word);
        if (converted.failed || converted.unconverted != 0) {
            require(textnum::pending_error() == MALFORMED_NUMBER, "a malformed number leaves no 106", token);
            require(value.bits().sign_exponent == 0 && value.bits().significand == 0, "a malformed number is not +0",
                    token);
            // Nothing more is consumed: not the rest of the line, not another number.
            textnum::skip_rest_of_line();
            const ExtReal after = textnum::read_number();
            require(after.bits().sign_exponent == 0 && after.bits().significand == 0,
                    "a read after an error is not +0");
            require(consumed_by_program(input.size()) == p, "bytes consumed after a malformed number", token);
            return;
        }
        require(textnum::pending_error() == 0, "an error pending after a good number", token);
        const ExtBits b = value.bits();
        const ExtBits c = converted.value.bits();
        require(b.sign_exponent == c.sign_exponent && b.significand == c.significand,
                "read_number differs from decimal_to_ext", token);
        if (written_values++ < WRITTEN_VALUES_PER_INPUT) check_texts(value, decimals, caller_word);

        textnum::skip_rest_of_line();
        while (p < input.size() && byte_at(p) != END_MARK) {
            if (byte_at(p++) == CR) {
                if (p < input.size() && byte_at(p) == LF) ++p;
                break;
            }
        }
        require(consumed_by_program(input.size()) == p, "skip_rest_of_line after a number", token);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view input = fuzz_support::as_text(data, size);
    const int decimals = static_cast<int>(data[0] % 41) - 20;  // -20 to 20: the limits too
    const auto width = static_cast<std::int16_t>(static_cast<int>(data[size - 1] % 34) - 2);
    // The calculator's own word, or the word a reset leaves: a conversion
    // puts either back.
    arithmetic::reset_arithmetic();
    const std::uint16_t caller_word = (data[size - 1] & 0x80) != 0
                                          ? arithmetic::CW_AFTER_RESET
                                          : arithmetic::host_control_word(arithmetic::CW_LATER_GEN);

    if (size >= 10) {
        ExtBits b{};
        b.sign_exponent = static_cast<std::uint16_t>(data[0] | data[1] << 8);
        for (int i = 0; i < 8; ++i) b.significand |= static_cast<std::uint64_t>(data[2 + i]) << (8 * i);
        const ExtReal v = ExtReal::from_bits(b.sign_exponent, b.significand);
        check_texts(v, decimals, caller_word);
        check_written(v, width, (data[1] & 0x01) != 0);
    }

    const textnum::DecimalConversion direct =
        checked_conversion(input.substr(0, textnum::MAX_NUMBER_TOKEN), caller_word);
    if (!direct.failed) check_texts(direct.value, decimals, caller_word);

    read_measurements(input, decimals, caller_word);
    arithmetic::reset_arithmetic();
    return 0;
}
