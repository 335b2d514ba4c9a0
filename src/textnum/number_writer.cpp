#include "textnum/number_writer.hpp"

#include <bit>

#include "arithmetic/control.hpp"
#include "textnum/powers_of_ten.hpp"

namespace textnum {

using arithmetic::clear_arithmetic_flags;
using arithmetic::Comparison;
using arithmetic::ConversionMode;
using arithmetic::ext_abs;
using arithmetic::ext_compare;
using arithmetic::ext_div;
using arithmetic::EXT_EXPONENT_BIAS;
using arithmetic::EXT_EXPONENT_FIELD;
using arithmetic::ext_round_to_integer;
using arithmetic::EXT_SIGN_BIT;
using arithmetic::ext_to_int64;
using arithmetic::ExtBits;
using arithmetic::ExtReal;
using arithmetic::FlagsOnEntry;

namespace {

// The value is reduced to an integer of this many decimal digits before any
// rounding to the decimals shown.
constexpr int DIGIT_COUNT = 18;
constexpr std::int16_t MAX_DECIMALS = 18;
// From a first digit at 10^36 on, the fixed form gives way to the scientific
// form with 18 digits.
constexpr std::int32_t FIRST_SCIENTIFIC_EXPONENT = 36;

// 19728 / 65536 = 0.301025390625, just below log10 2 = 0.30102999566...: the
// estimate of the decimal exponent is never too high for normal magnitudes
// above 2^-680, and never more than one too low.
constexpr std::int32_t LOG10_2_SCALED = 19728;
constexpr std::uint64_t INFINITY_TOP_BITS = 0x8000;

constexpr ExtReal TEN = ExtReal::from_bits(0x4002, 0xA000000000000000);
constexpr ExtReal DIGIT_LIMIT = ExtReal::from_bits(0x403A, 0xDE0B6B3A76400000);  // 10^18, exact

// The 18-digit string with its decimal exponent: the value is
// d1.d2d3... × 10^exponent. Past its end it reads as zeros.
struct DigitString {
    char digits[DIGIT_COUNT];
    int count;
    std::int32_t exponent;
};

// Hands out the digits in order, then zeros.
struct DigitCursor {
    const DigitString& string;
    int next = 0;
    char take() { return next < string.count ? string.digits[next++] : '0'; }
};

struct TextBuilder {
    NumberText& text;
    void put(char c) { text.bytes[text.length++] = c; }
};

constexpr std::uint64_t NINE_DIGIT_LIMIT = 1000000000;  // 10^9

// "00" to "99": two digits a step halve the chain of divisions.
constexpr char DIGIT_PAIRS[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Exactly nine digits of a value below 10^9, with leading zeros.
void put_nine_digits(std::uint32_t value, char* out) {
    for (int i = 7; i >= 1; i -= 2) {
        const std::uint32_t pair = value % 100;
        value /= 100;
        __builtin_memcpy(out + i, DIGIT_PAIRS + std::size_t{2} * pair, 2);
    }
    out[0] = static_cast<char>('0' + value);
}

constexpr std::uint64_t EIGHT_DIGIT_LIMIT = 100000000;            // 10^8
constexpr std::uint64_t SIXTEEN_DIGIT_LIMIT = 10000000000000000;  // 10^16

// The eight digits' values of two halves below 10^4, the first half in the
// low 32 bits, with leading zeros, one a byte, the first digit the word's
// lowest byte: each half's 32-bit lane split into two pairs in 16-bit
// lanes, each pair into two digits in bytes, every lane at once by one
// multiplication. The multipliers divide exactly in their ranges:
// floor(x x 10486 / 2^20) is x / 100 for x below 10^4, floor(x x 103 /
// 2^10) is x / 10 for x below 100, and no lane's product reaches the next
// lane. Always inlined: the link-time optimiser of the mpfr build otherwise
// left it a call, twice a number.
[[gnu::always_inline]] inline std::uint64_t digit_values_of_halves(std::uint64_t halves) {
    // A lane's x / 100 to its low half and x mod 100 to its high half at
    // once: x x 2^16 - q x (100 x 2^16 - 1) is (x - 100 q) x 2^16 + q, which
    // no lane's borrow crosses. The same for the pairs' digits.
    const std::uint64_t hundreds = ((halves * 10486) >> 20) & 0x0000007F0000007F;
    const std::uint64_t pairs = (halves << 16) - hundreds * ((100 << 16) - 1);
    const std::uint64_t tens = ((pairs * 103) >> 10) & 0x000F000F000F000F;
    return (pairs << 8) - tens * ((10 << 8) - 1);
}

constexpr std::uint64_t ZERO_DIGITS = 0x3030303030303030;

// The same eight digits as characters, the bytes of one word in memory
// order.
[[gnu::always_inline]] inline std::uint64_t digits_of_halves(std::uint64_t halves) {
    std::uint64_t ascii = digit_values_of_halves(halves) + ZERO_DIGITS;
    // The first digit is the word's lowest byte: first in memory on a
    // little-endian host.
    if constexpr (std::endian::native == std::endian::big) ascii = __builtin_bswap64(ascii);
    return ascii;
}

// Exactly eight digits of a value below 10^8, with leading zeros: its two
// halves of four digits.
[[gnu::always_inline]] inline std::uint64_t eight_digits(std::uint32_t value) {
    return digits_of_halves((value / 10000) | (std::uint64_t{value % 10000} << 32));
}

bool at_least(ExtReal a, ExtReal b) {
    const Comparison compared = ext_compare(a, b);
    return compared == Comparison::Greater || compared == Comparison::Equal;
}

// y < 10^18 < 2^63: the store of the integer is exact.
std::uint64_t stored_integer(ExtReal y) { return static_cast<std::uint64_t>(ext_to_int64(y)); }

// An estimate one too low, or a y rounded up to exactly 10^18: one digit
// fewer. Rounded to an integer once more; only a y divided here can have a
// fraction, so elsewhere the second rounding would change nothing.
std::uint64_t one_digit_fewer(ExtReal y, std::int32_t& d) {
    y = ext_div(y, TEN);
    ++d;
    return stored_integer(ext_round_to_integer(y));
}

// The scaled magnitude rounded to an integer (ties to even) below 10^18.
std::uint64_t digit_integer(ExtReal scaled, std::int32_t& d) {
    const ExtReal y = ext_round_to_integer(scaled);
    if (at_least(y, DIGIT_LIMIT)) return one_digit_fewer(y, d);
    return stored_integer(y);
}

// The magnitude as 18 decimal digits, reduced in ExtReal arithmetic and
// rounded to an integer there (ties to even), not converted exactly.
void generate_digits(ExtReal magnitude, std::int32_t biased_exponent, DigitString& out) {
    const std::int32_t e = biased_exponent - EXT_EXPONENT_BIAS;
    // The upper 16 bits of the signed 32-bit product, floor(e × 19728 / 65536):
    // |e × 19728| < 2^29, and the shift of a negative product rounds down.
    std::int32_t d = (e * LOG10_2_SCALED) >> 16;

    // Written as two halves of nine digits each.
    const std::uint64_t integer =
        digit_integer(scale_by_power_of_ten(magnitude, static_cast<std::int16_t>(DIGIT_COUNT - 1 - d)), d);
    put_nine_digits(static_cast<std::uint32_t>(integer / NINE_DIGIT_LIMIT), out.digits);
    put_nine_digits(static_cast<std::uint32_t>(integer % NINE_DIGIT_LIMIT), out.digits + 9);
    out.count = DIGIT_COUNT;
    out.exponent = d;
}

// Cuts the string to its first k digits and rounds on the one digit dropped,
// half away from zero: 0.03125 keeps 313, and 2.00005, stored just below the
// tie, still shows the tie in its 18 digits and rounds up. The digits behind
// the dropped one are never looked at.
void round_to_digits(DigitString& s, std::int32_t k) {
    if (k < 0) {  // every digit lies beyond the decimals shown
        s.count = 0;
        return;
    }
    if (k >= DIGIT_COUNT) return;
    const int cut = static_cast<int>(k);
    const char dropped = cut < s.count ? s.digits[cut] : '0';
    if (cut < s.count) s.count = cut;
    if (dropped < '5') return;
    for (int position = cut - 1;; --position) {
        if (position < 0) {  // carry past the first digit: 9.99995 becomes 10
            s.digits[0] = '1';
            s.count = 1;
            ++s.exponent;
            return;
        }
        if (s.digits[position] != '9') {
            ++s.digits[position];
            return;
        }
        s.count = position;  // a digit that became 10 leaves the string
    }
}

void put_fixed(TextBuilder& out, const DigitString& s, bool negative, std::int32_t decimals) {
    DigitCursor cursor{s};
    if (negative) out.put('-');  // negative zero and a value shown as zero too
    if (s.exponent < 0) {
        out.put('0');
    } else {
        for (std::int32_t i = 0; i <= s.exponent; ++i) out.put(cursor.take());
    }
    if (decimals == 0) return;
    out.put('.');
    std::int32_t zeros = 0;
    if (s.exponent < 0) {
        zeros = -s.exponent - 1;
        if (zeros > decimals) zeros = decimals;
    }
    for (std::int32_t i = 0; i < zeros; ++i) out.put('0');
    for (std::int32_t i = zeros; i < decimals; ++i) out.put(cursor.take());
}

// " 1.00000000000000000E+0036": sign or blank, n digits, the exponent in four.
void put_scientific(TextBuilder& out, const DigitString& s, bool negative, std::int32_t significant) {
    DigitCursor cursor{s};
    out.put(negative ? '-' : ' ');
    out.put(cursor.take());
    if (significant > 1) {
        out.put('.');
        for (std::int32_t i = 1; i < significant; ++i) out.put(cursor.take());
    }
    out.put('E');
    out.put(s.exponent < 0 ? '-' : '+');
    std::int32_t magnitude = s.exponent < 0 ? -s.exponent : s.exponent;
    char exponent_digits[4];
    for (int i = 3; i >= 0; --i) {
        exponent_digits[i] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    }
    for (char c : exponent_digits) out.put(c);
}

void put_special(TextBuilder& out, const ExtBits& bits) {
    if ((bits.significand >> 48) == INFINITY_TOP_BITS) {
        if ((bits.sign_exponent & EXT_SIGN_BIT) != 0) out.put('-');
        out.put('I');
        out.put('N');
        out.put('F');
    } else {
        out.put('N');  // never signed
        out.put('A');
        out.put('N');
    }
}

// Half a unit of the last digit kept, for 0 to 17 digits kept of 18:
// 5 x 10^(17 - kept).
constexpr std::uint64_t HALF_UNITS[DIGIT_COUNT] = {
    500000000000000000,
    50000000000000000,
    5000000000000000,
    500000000000000,
    50000000000000,
    5000000000000,
    500000000000,
    50000000000,
    5000000000,
    500000000,
    50000000,
    5000000,
    500000,
    50000,
    5000,
    500,
    50,
    5,
};
constexpr std::uint64_t EIGHTEEN_DIGIT_LIMIT = 1000000000000000000;  // 10^18
constexpr std::uint64_t SEVENTEEN_DIGIT_LIMIT = 100000000000000000;  // 10^17
// The 19 digits and the zeros that the fixed-length copies read beyond them:
// a copy of 19 starts at the 19th digit at most.
constexpr std::size_t COPY_SOURCE_SIZE = std::size_t{2} * (DIGIT_COUNT + 1);
// The furthest a fixed-length copy writes: the sign, 19 integer digits,
// the point and a copy of 19.
static_assert(MAX_NUMBER_TEXT >= 1 + (DIGIT_COUNT + 1) + 1 + (DIGIT_COUNT + 1));

// The general path's 18-digit integer of a normal magnitude, worked out on
// the bits, and the decimal exponent d of its first digit; false where
// more than 18 digits would be shown with `decimals` decimals (d only
// grows). Where the estimate of d is one too low, the general path divides
// that integer by ten (rounded to 64 bits, at least four of them fraction
// bits) and rounds to an integer once more, which is the quotient rounded
// to nearest with ties to even.
[[gnu::always_inline]] inline bool eighteen_digit_integer(ExtBits bits, std::uint16_t field, std::int32_t decimals,
                                                          std::int64_t& stored, std::int32_t& d) {
    d = ((field - EXT_EXPONENT_BIAS) * LOG10_2_SCALED) >> 16;
    if (decimals + d + 1 > DIGIT_COUNT) return false;
    stored = stored_integer_of_scaled_magnitude(bits, static_cast<std::uint32_t>(DIGIT_COUNT - 1 - d));
    if (stored >= static_cast<std::int64_t>(EIGHTEEN_DIGIT_LIMIT)) {
        const std::int64_t quotient = stored / 10;
        const std::int64_t remainder = stored % 10;
        stored = quotient + (remainder > 5 || (remainder == 5 && (quotient & 1) != 0) ? 1 : 0);
        ++d;
    }
    return true;
}

// The fixed form when every digit shown lies among the 18 and the first of
// them is not 0; every other case is left to the general path (false),
// whose bytes this gives. The general path's 18-digit integer comes from
// the bits alone, with no coprocessor operation, and half a unit added at
// the last digit kept rounds on the one digit dropped: its carry reaches the
// kept digits exactly when that digit is 5 or more.
// Measured on 22 December 2026 with bench/ (paired whole-process runs of
// the realistic 2x10^5-command batch, with and without this path): it saves
// 4% of the cpu time (10% of the user time).
bool put_fixed_from_integer(ExtBits bits, std::uint16_t field, bool negative, std::int32_t decimals, NumberText& text) {
    std::int64_t stored = 0;
    std::int32_t d = 0;
    if (!eighteen_digit_integer(bits, field, decimals, stored, d)) return false;
    const std::int32_t kept = decimals + d + 1;  // digits up to the last decimal
    if (kept < 0 || kept > DIGIT_COUNT || stored < static_cast<std::int64_t>(SEVENTEEN_DIGIT_LIMIT) ||
        stored >= static_cast<std::int64_t>(EIGHTEEN_DIGIT_LIMIT))
        return false;

    // 19 digits: a carry past the first of the 18, then the 18. The one at
    // digits[i] stands for 10^(d + 1 - i).
    std::uint64_t rounded = static_cast<std::uint64_t>(stored) + (kept < DIGIT_COUNT ? HALF_UNITS[kept] : 0);
    // Past the 19, zeros: room for the copies of fixed length below.
    char digits[COPY_SOURCE_SIZE];
    __builtin_memset(digits + DIGIT_COUNT + 1, '0', COPY_SOURCE_SIZE - (DIGIT_COUNT + 1));
    digits[0] = '0';
    if (rounded >= EIGHTEEN_DIGIT_LIMIT) {
        digits[0] = '1';
        rounded -= EIGHTEEN_DIGIT_LIMIT;
    }
    const auto first_two = static_cast<std::uint32_t>(rounded / SIXTEEN_DIGIT_LIMIT);
    const std::uint64_t last_sixteen = rounded % SIXTEEN_DIGIT_LIMIT;
    __builtin_memcpy(digits + 1, DIGIT_PAIRS + std::size_t{2} * first_two, 2);
    const std::uint64_t middle = eight_digits(static_cast<std::uint32_t>(last_sixteen / EIGHT_DIGIT_LIMIT));
    const std::uint64_t last = eight_digits(static_cast<std::uint32_t>(last_sixteen % EIGHT_DIGIT_LIMIT));
    __builtin_memcpy(digits + 3, &middle, sizeof middle);
    __builtin_memcpy(digits + 11, &last, sizeof last);

    // Every piece is copied at a fixed length, which its true length never
    // exceeds, and the end moved on by the true length: a copy of varying
    // length branches on it, and the lengths vary from number to number.
    // The bytes past the end are never read.
    char* out = text.bytes;
    if (negative) *out++ = '-';  // negative zero and a value shown as zero too
    if (d >= -1) {
        // The integer digits, the carry digit only where it is one.
        const int first = d >= 0 && digits[0] == '0' ? 1 : 0;
        const int count = d + 2 - first;  // at most 19: d is 17 at most
        __builtin_memcpy(out, digits + first, DIGIT_COUNT + 1);
        out += count;
    } else {
        *out++ = '0';
    }
    if (decimals != 0) {
        *out++ = '.';
        // Decimal places ahead of the first of the 19 digits are zeros:
        // at most 17, and then the integer part is the one 0.
        const std::int32_t zeros = d + 2 < 0 ? -(d + 2) : 0;
        __builtin_memset(out, '0', DIGIT_COUNT);
        out += zeros;
        const std::int32_t from = d + 2 + zeros;
        const auto count = static_cast<std::size_t>(kept + 1 - from);  // the decimals, 18 at most
        __builtin_memcpy(out, digits + from, DIGIT_COUNT + 1);
        out += count;
    }
    text.length = static_cast<std::uint8_t>(out - text.bytes);
    return true;
}

// 10^0 to 10^18.
constexpr std::uint64_t INTEGER_POWERS_OF_TEN[DIGIT_COUNT + 1] = {
    1,
    10,
    100,
    1000,
    10000,
    100000,
    1000000,
    10000000,
    100000000,
    1000000000,
    10000000000,
    100000000000,
    1000000000000,
    10000000000000,
    100000000000000,
    1000000000000000,
    10000000000000000,
    100000000000000000,
    1000000000000000000,
};

// n / 10^k for n below 2^61 by a multiplication, not a division by a
// divisor known only at run time, which holds up the digits behind it:
// floor(n x m / 2^(61 + l)) with m = ceil(2^(61 + l) / 10^k) and l the
// least with 10^k <= 2^l is floor(n / 10^k) (m x 10^k exceeds 2^(61 + l)
// by less than 2^l, so the product errs by less than 1 / 10^k). The shift
// is that of the product's upper half, l - 3: l is 20 at least here.
struct PowerOfTenReciprocal {
    std::uint64_t multiplier;
    std::uint32_t shift;
};

constexpr PowerOfTenReciprocal power_of_ten_reciprocal(std::size_t k) {
    const std::uint64_t divisor = INTEGER_POWERS_OF_TEN[k];
    std::uint32_t l = 0;
    while ((std::uint64_t{1} << l) < divisor) ++l;
    // 2^(61 + l) divided bit by bit: the remainder stays below the divisor.
    std::uint64_t quotient = 0;
    std::uint64_t remainder = 1;
    for (std::uint32_t bit = 0; bit < 61 + l; ++bit) {
        remainder <<= 1;
        quotient <<= 1;
        if (remainder >= divisor) {
            remainder -= divisor;
            quotient |= 1;
        }
    }
    return {quotient + (remainder != 0 ? 1 : 0), l - 3};
}

// A line's number has its first digit at 10^-5 to 10^7 and keeps kept =
// d + 5 of the 18 digits for a first digit at 10^d, 0 to 12. By kept: half
// a unit of the last digit kept, and the reciprocals that cut the rounded
// 18 digits to the number shown times 10^4, to its integer and to the
// integer's first half of four digits. Each is taken from the rounded
// digits at once, not from the one before it: one multiplication each, side
// by side, where a chain of them held up the digits. A quotient that is 0
// for every rounded value (below 1.5 x 10^18) has the reciprocal 0.
constexpr std::int32_t LAST_LINE_DIGIT = 7;  // from 10^8 on, more than 8 digits before the point
constexpr std::size_t MAX_LINE_KEPT = LINE_NUMBER_DECIMALS + LAST_LINE_DIGIT + 1;
struct LineCuts {
    std::uint64_t half_unit;
    PowerOfTenReciprocal shown;
    PowerOfTenReciprocal integer;
    PowerOfTenReciprocal upper_half;
};
struct LineCutTable {
    LineCuts rows[MAX_LINE_KEPT + 1];
};
constexpr PowerOfTenReciprocal cut_by_power_of_ten(std::size_t k) {
    return k <= DIGIT_COUNT ? power_of_ten_reciprocal(k) : PowerOfTenReciprocal{0, 0};
}
constexpr LineCutTable LINE_CUTS = [] {
    LineCutTable table{};
    for (std::size_t kept = 0; kept <= MAX_LINE_KEPT; ++kept) {
        const std::size_t cut = DIGIT_COUNT - kept;
        table.rows[kept] = {HALF_UNITS[kept], cut_by_power_of_ten(cut), cut_by_power_of_ten(cut + 4),
                            cut_by_power_of_ten(cut + 8)};
    }
    return table;
}();
static_assert(LINE_CUTS.rows[5].shown.multiplier == 0x384B84D092ED0385 && LINE_CUTS.rows[5].shown.shift == 41 &&
                  LINE_CUTS.rows[5].half_unit == 5000000000000 && LINE_CUTS.rows[3].upper_half.multiplier == 0,
              "5 digits kept cut 10^13 of the 18; 3 kept leave none for the first half");

// The digits of a line's number: the number shown times 10^4, its integer
// and the integer's first four of eight digits.
struct LineDigits {
    std::uint64_t shown;
    std::uint64_t integer;
    std::uint64_t upper_half;
};

[[gnu::always_inline]] inline std::uint64_t cut(std::uint64_t rounded, PowerOfTenReciprocal reciprocal) {
    return wide_product(rounded, reciprocal.multiplier).high >> reciprocal.shift;
}

// The most integer digits a line's number is put in place with: 11, and a
// sign, for a value below 2^36 (write_long_number_line).
constexpr std::size_t MAX_LINE_INTEGER_DIGITS = 11;

constexpr std::uint64_t EIGHT_BLANKS = 0x2020202020202020;
constexpr std::uint64_t BLANK_TO_MINUS = '-' - ' ';
constexpr std::uint64_t POINT = '.';
constexpr std::uint64_t CR = 0x0D;
constexpr std::uint64_t LF = 0x0A;

// No status read where a line's number goes in place, unlike
// write_number's: no fault flag is up when a line is written (every
// operation's or stage's test ends the program on one, and the reader and
// the writer clear theirs), and these digits come from the bits alone,
// raising none. The program that checks every operation, which the
// differential runs over the edge batches, checks that too and stops at
// once where it fails.
[[gnu::always_inline]] inline void no_fault_flag_up_at_a_line() {
#if defined(STERVOLR_CHECK_EVERY_OPERATION)
    if ((arithmetic::arithmetic_status() & arithmetic::CALCULATOR_FAULTS) != 0) __builtin_trap();
#endif
}

// The count of an integer's digits, of at most MAX of them, by a compare
// with each power of ten: no branch on the count.
template <std::size_t MAX>
[[gnu::always_inline]] inline std::size_t integer_digits(std::uint64_t integer) {
    std::size_t digits = 1;
    for (std::size_t k = 1; k < MAX; ++k) digits += integer >= INTEGER_POWERS_OF_TEN[k] ? 1 : 0;
    return digits;
}

// floor(n / 10^4) for every n: floor(n x 346DC5D63886594Bh / 2^75), the
// multiplier ceil(2^75 / 10^4), written out: a quotient and its remainder
// written as such may become one division instruction, several times as
// slow.
[[gnu::always_inline]] inline std::uint64_t quotient_by_ten_thousand(std::uint64_t n) {
    return wide_product(n, 0x346DC5D63886594B).high >> 11;
}

// floor(n / 10^8) for every n: floor(n x ABCC77118461CEFDh / 2^90), the
// multiplier ceil(2^90 / 10^8), which exceeds 2^90 / 10^8 by less than
// 2^20 / 10^8. Beside the quotient by 10^4, not after it.
[[gnu::always_inline]] inline std::uint64_t quotient_by_ten_to_the_eighth(std::uint64_t n) {
    return wide_product(n, 0xABCC77118461CEFD).high >> 26;
}

// The number shown from the value times 10^4 rounded once, half up, in
// exact integer arithmetic: a few steps where the general path's roundings
// take many after one another. Those roundings (to 64 bits, to the 18
// digits, by ten once more where the estimate of the first digit was low,
// then half up at the last decimal) leave its 18-digit integer within
// 0.61 of a unit of the exact one: 0.61 x 10^(d - 13) of a unit of the
// value times 10^4, below 2^-20 of it for every first digit up to 10^7.
// So both give the same number unless the value times 10^4 lies within
// 2^-20 of a half (the greatest ExtReal below 1.00005 shows 1.0001, its 18
// digits rounded up to the tie): there, for a number shown as 0 (which may
// lie below the fixed path's digits) and for binary exponents outside -19
// to 26 (the estimates of the first digit -6 to 7), false, and the 18
// digits are worked out as the general path works them out. A number with
// a first digit past 10^7 shows 10^8 or more before the point and is left
// to the general path by the caller. The sign is not looked at.
constexpr std::int32_t FIRST_QUICK_EXPONENT = -19;
constexpr std::int32_t LAST_QUICK_EXPONENT = 26;
[[gnu::always_inline]] inline bool quick_line_digits(ExtBits bits, std::uint16_t field, LineDigits& digits) {
    const std::int32_t e = field - EXT_EXPONENT_BIAS;
    if (e < FIRST_QUICK_EXPONENT || e > LAST_QUICK_EXPONENT || (bits.significand & EXT_INTEGER_BIT) == 0) return false;
    // The value is significand x 2^(e - 63), so the product is the value
    // times 10^4 x 2^82, exactly: 10^4 x 2^45 is below 2^59.
    const std::uint64_t multiplier = INTEGER_POWERS_OF_TEN[LINE_NUMBER_DECIMALS]
                                     << static_cast<std::uint32_t>(e - FIRST_QUICK_EXPONENT);
#if defined(__SIZEOF_INT128__)
    // In the compiler's 128-bit integers where it has them: the same
    // arithmetic as below, in fewer instructions (paired runs: 6% of the
    // program's own time).
    __extension__ typedef unsigned __int128 Wide;
    constexpr std::uint32_t BINARY_POINT = 82;
    const Wide rounded = static_cast<Wide>(bits.significand) * multiplier + (Wide{1} << (BINARY_POINT - 1));
    constexpr Wide NEAR = Wide{1} << (BINARY_POINT - 20);
    constexpr Wide FRACTION_BITS = (Wide{1} << BINARY_POINT) - 1;
    const bool near_a_half = ((rounded + NEAR) & FRACTION_BITS) < 2 * NEAR;
    const auto shown = static_cast<std::uint64_t>(rounded >> BINARY_POINT);
#else
    // The half is 2^17 of the product's upper word, and near it means
    // within 2^62 of its low 82 bits: the upper word's low 18 bits and the
    // lower word.
    const WideProduct product = wide_product(bits.significand, multiplier);
    constexpr std::uint32_t POINT_IN_UPPER_WORD = 82 - 64;
    const std::uint64_t upper = product.high + (std::uint64_t{1} << (POINT_IN_UPPER_WORD - 1));
    constexpr std::uint64_t NEAR = std::uint64_t{1} << 62;
    const std::uint64_t near_lower = product.low + NEAR;
    const std::uint64_t near_upper = upper + (near_lower < NEAR ? 1 : 0);
    const bool near_a_half =
        (near_upper & ((std::uint64_t{1} << POINT_IN_UPPER_WORD) - 1)) == 0 && near_lower < 2 * NEAR;
    const std::uint64_t shown = upper >> POINT_IN_UPPER_WORD;
#endif
    if (near_a_half || shown == 0) return false;
    digits = LineDigits{shown, quotient_by_ten_thousand(shown), quotient_by_ten_to_the_eighth(shown)};
    return true;
}

// The same for the numbers past eight columns, of values below 2^36: the
// binary point at 2^78, and near a half within 2^(e - 41) of a unit, the
// general path's 0.61 x 10^(d - 13) of it for a value below 2^(e + 1)
// being below 2^(e - 42.9). False near a half, and the line goes in pieces.
constexpr std::int32_t FIRST_LONG_EXPONENT = -15;
constexpr std::int32_t LAST_LONG_EXPONENT = 35;
bool long_line_digits(ExtBits bits, std::uint16_t field, LineDigits& digits) {
    const std::int32_t e = field - EXT_EXPONENT_BIAS;
    if (e < FIRST_LONG_EXPONENT || e > LAST_LONG_EXPONENT || (bits.significand & EXT_INTEGER_BIT) == 0) return false;
    // The product is the value times 10^4 x 2^78, exactly: 10^4 x 2^50 is
    // below 2^64. The half is 2^13 of its upper word.
    const std::uint64_t multiplier = INTEGER_POWERS_OF_TEN[LINE_NUMBER_DECIMALS]
                                     << static_cast<std::uint32_t>(e - FIRST_LONG_EXPONENT);
    const WideProduct product = wide_product(bits.significand, multiplier);
    constexpr std::uint32_t POINT_IN_UPPER_WORD = 78 - 64;
    const std::uint64_t upper = product.high + (std::uint64_t{1} << (POINT_IN_UPPER_WORD - 1));
    // The fraction's upper 64 bits tell: 2^(e - 41) of a unit is 2^(e + 23)
    // of theirs, a whole number of them.
    const std::uint64_t fraction = (upper << (64 - POINT_IN_UPPER_WORD)) | (product.low >> POINT_IN_UPPER_WORD);
    const std::uint64_t near = std::uint64_t{1} << static_cast<std::uint32_t>(e + 23);
    const std::uint64_t shown = upper >> POINT_IN_UPPER_WORD;
    if (fraction + near < 2 * near) return false;
    digits = LineDigits{shown, quotient_by_ten_thousand(shown), quotient_by_ten_to_the_eighth(shown)};
    return true;
}

// The value shown with LINE_NUMBER_DECIMALS decimals, times 10^decimals, as
// the general path rounds it (put_fixed_from_integer), and its integer:
// false where that path would not give the digits, which are then left to
// the general path.
[[gnu::always_inline]] inline bool line_digits(ExtBits bits, std::uint16_t field, LineDigits& digits) {
    constexpr std::int32_t decimals = LINE_NUMBER_DECIMALS;
    if (field == 0) {  // zero and every denormal are written as zero
        digits = LineDigits{0, 0, 0};
        return true;
    }
    if (quick_line_digits(bits, field, digits)) [[likely]]
        return true;
    std::int64_t stored = 0;
    std::int32_t d = 0;
    if (!eighteen_digit_integer(bits, field, decimals, stored, d)) return false;
    // From a first digit at 10^8 on, more than 8 digits stand before the
    // point: a line's number is then written in pieces.
    const std::int32_t kept = decimals + d + 1;
    if (kept < 0 || d > LAST_LINE_DIGIT || stored < static_cast<std::int64_t>(SEVENTEEN_DIGIT_LIMIT) ||
        stored >= static_cast<std::int64_t>(EIGHTEEN_DIGIT_LIMIT))
        return false;
    // The 18 digits stand for stored x 10^(d - 17); those past the last
    // decimal are cut after the half unit is added. rounded < 1.5 x 10^18,
    // below 2^61.
    const LineCuts& cuts = LINE_CUTS.rows[kept];
    const std::uint64_t rounded = static_cast<std::uint64_t>(stored) + cuts.half_unit;
    digits = LineDigits{cut(rounded, cuts.shown), cut(rounded, cuts.integer), cut(rounded, cuts.upper_half)};
    return true;
}

}  // namespace

// Inlined into the report's line writers, which the whole-program link
// sees (the warning says only that a function not declared inline might
// not be): a block that a line fills reaches the system call one frame
// nearer, one mispredicted return fewer after it.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wattributes"
[[gnu::always_inline]] bool write_number_line(TextStream& stream, std::string_view label, ExtBits bits,
                                              std::uint8_t sign) {
    // The words below are stored in memory order of a little-endian host.
    if constexpr (std::endian::native != std::endian::little) return false;
    const std::size_t label_length = label.size();
    if (!takes_line_in_place(stream, label_length)) return false;
    const std::uint16_t field = bits.sign_exponent & EXT_EXPONENT_FIELD;
    const bool negative = (bits.sign_exponent & EXT_SIGN_BIT) != 0;
    LineDigits line;
    if (!line_digits(bits, field, line)) return false;
    no_fault_flag_up_at_a_line();
    constexpr std::uint64_t DECIMALS_UNIT = INTEGER_POWERS_OF_TEN[LINE_NUMBER_DECIMALS];
    const std::uint64_t integer = line.integer;
    if (integer >= EIGHT_DIGIT_LIMIT) return false;
    const std::uint64_t fraction = line.shown - integer * DECIMALS_UNIT;
    const std::uint64_t lower_half = integer - line.upper_half * DECIMALS_UNIT;
    const std::uint64_t integer_values = digit_values_of_halves(line.upper_half | (lower_half << 32));
    // The count of the digits (1 for 0) from the count of bits: that count
    // times 1233 / 2^12 (log10 2 to within 2^-14) is the count of digits
    // or one fewer, and one compare with a power of ten tells. A few
    // instructions where a compare with each power of ten took three each,
    // and off the chain that makes the digits, where a count taken from
    // their word waits for it.
    const std::uint64_t at_least_one = integer | 1;  // the same count: no power of ten is odd but 1
    const auto fewer = static_cast<std::size_t>((std::bit_width(at_least_one) * 1233) >> 12);
    const std::size_t digits = fewer + (at_least_one >= INTEGER_POWERS_OF_TEN[fewer] ? 1 : 0);
    const auto leading_bits = static_cast<std::uint32_t>(8 * (8 - digits));
    const std::size_t sign_and_digits = digits + (negative ? 1 : 0);
    if (sign_and_digits > 8) return false;

    // The columns ahead of the point: blanks up to the width, the sign, the
    // digits. Written as the last bytes of one word of eight that ends at
    // the point, whose bytes ahead of the number fall on the label's place
    // and are written over by the label after it.
    constexpr std::size_t AFTER_POINT = 1 + LINE_NUMBER_DECIMALS;
    constexpr std::size_t MIN_BEFORE_POINT = LINE_NUMBER_WIDTH - AFTER_POINT;
    const std::size_t before_point = sign_and_digits > MIN_BEFORE_POINT ? sign_and_digits : MIN_BEFORE_POINT;
    const std::size_t start = stream.position;
    const std::size_t point = start + label_length + before_point;
    const std::size_t end = point + AFTER_POINT + (sign != 0 ? 1 : 0) + 2;
    static_assert(MAX_SHORT_TEXT + 8 + AFTER_POINT + 1 + 2 <= MAX_LINE_IN_PLACE,
                  "the longest label, number, sign and line end, and the stores of fixed length");
    static_assert(MIN_SHORT_TEXT + MIN_BEFORE_POINT >= 8, "the word of eight starts at the line's start or after");

    const std::uint64_t leading_mask = (std::uint64_t{1} << leading_bits) - 1;
    std::uint64_t integer_word = ((integer_values + ZERO_DIGITS) & ~leading_mask) | (EIGHT_BLANKS & leading_mask);
    if (negative) integer_word += BLANK_TO_MINUS << (leading_bits - 8);  // one blank ahead at least
    // The four decimals are the second half of eight digits.
    const std::uint64_t decimals_word = digits_of_halves(fraction << 32) >> 32;
    std::uint8_t* buffer = stream.buffer;
    __builtin_memcpy(buffer + point - 8, &integer_word, 8);
    if (sign != 0) {
        const std::uint64_t tail = POINT | (decimals_word << 8) | (std::uint64_t{sign} << 40) | (CR << 48) | (LF << 56);
        __builtin_memcpy(buffer + point, &tail, 8);
    } else {
        // Seven bytes as two words of four, overlapping in the last decimal.
        const std::uint64_t tail = POINT | (decimals_word << 8) | (CR << 40) | (LF << 48);
        const auto first = static_cast<std::uint32_t>(tail);
        const auto second = static_cast<std::uint32_t>(tail >> 24);
        __builtin_memcpy(buffer + point, &first, 4);
        __builtin_memcpy(buffer + point + 3, &second, 4);
    }
    copy_short_text(buffer + start, label);
    // Without the sign, its piece is empty: no end falls past the block's
    // end there before the number's does. One set of pieces either way,
    // which stays in registers, where two merged went through the stack.
    const std::size_t number_end = point + AFTER_POINT;
    end_line_in_place(stream, LinePieces{4, {start + label_length, number_end, number_end + (sign != 0 ? 1 : 0), end}});
    return true;
}
#pragma GCC diagnostic pop

bool write_long_number_line(TextStream& stream, std::string_view label, ExtBits bits, std::uint8_t sign) {
    if constexpr (std::endian::native != std::endian::little) return false;
    const std::size_t label_length = label.size();
    if (!takes_line_in_place(stream, label_length)) return false;
    const bool negative = (bits.sign_exponent & EXT_SIGN_BIT) != 0;
    LineDigits line;
    if (!long_line_digits(bits, bits.sign_exponent & EXT_EXPONENT_FIELD, line)) return false;
    no_fault_flag_up_at_a_line();
    constexpr std::uint64_t DECIMALS_UNIT = INTEGER_POWERS_OF_TEN[LINE_NUMBER_DECIMALS];
    const std::uint64_t integer = line.integer;
    if (integer >= INTEGER_POWERS_OF_TEN[MAX_LINE_INTEGER_DIGITS]) return false;
    const std::size_t digits = integer_digits<MAX_LINE_INTEGER_DIGITS>(integer);
    const std::size_t sign_and_digits = digits + (negative ? 1 : 0);
    if (sign_and_digits <= 8) return false;  // write_number_line's

    // The last eight digits in the word of eight that ends at the point,
    // the sign and the digits ahead of them as the last bytes of the word
    // of eight before it, whose bytes ahead of the number fall on the
    // label's place and are written over by the label after it.
    constexpr std::size_t AFTER_POINT = 1 + LINE_NUMBER_DECIMALS;
    const std::size_t start = stream.position;
    const std::size_t point = start + label_length + sign_and_digits;
    const std::size_t end = point + AFTER_POINT + (sign != 0 ? 1 : 0) + 2;
    static_assert(MAX_SHORT_TEXT + 1 + MAX_LINE_INTEGER_DIGITS + AFTER_POINT + 1 + 2 <= MAX_LINE_IN_PLACE,
                  "the longest label, number, sign and line end, and the stores of fixed length");
    static_assert(MIN_SHORT_TEXT + 9 >= 16, "the word ahead starts at the line's start or after");
    const std::uint64_t ahead = quotient_by_ten_thousand(line.upper_half);  // 0 to 999
    const std::uint64_t upper_half = line.upper_half - ahead * DECIMALS_UNIT;
    const std::uint64_t lower_half = integer - line.upper_half * DECIMALS_UNIT;
    const std::uint64_t integer_word = digits_of_halves(upper_half | (lower_half << 32));
    std::uint64_t ahead_word = digits_of_halves(ahead << 32);
    if (negative) {
        const std::size_t sign_place = 8 * (7 - (digits - 8));
        ahead_word = (ahead_word & ~(std::uint64_t{0xFF} << sign_place)) | (std::uint64_t{'-'} << sign_place);
    }
    const std::uint64_t decimals_word = digits_of_halves((line.shown - integer * DECIMALS_UNIT) << 32) >> 32;
    const std::uint64_t tail =
        POINT | (decimals_word << 8) |
        (sign != 0 ? (std::uint64_t{sign} << 40) | (CR << 48) | (LF << 56) : (CR << 40) | (LF << 48));
    std::uint8_t* buffer = stream.buffer;
    __builtin_memcpy(buffer + point - 16, &ahead_word, 8);
    __builtin_memcpy(buffer + point - 8, &integer_word, 8);
    __builtin_memcpy(buffer + point, &tail, 8);
    copy_short_text(buffer + start, label);
    const std::size_t number_end = point + AFTER_POINT;
    end_line_in_place(stream, LinePieces{4, {start + label_length, number_end, number_end + (sign != 0 ? 1 : 0), end}});
    return true;
}

void format_number(ExtBits bits, std::int16_t decimals, NumberText& text) {
    std::int32_t d = decimals;
    if (d > MAX_DECIMALS) d = MAX_DECIMALS;
    if (d < -MAX_DECIMALS) d = -MAX_DECIMALS;

    const std::uint16_t field = bits.sign_exponent & EXT_EXPONENT_FIELD;
    const bool negative = (bits.sign_exponent & EXT_SIGN_BIT) != 0;

    if (d >= 0 && put_fixed_from_integer(bits, field, negative, d, text)) {
        clear_arithmetic_flags();  // the caller's fault flags go, as after every conversion
        return;
    }

    // Every fault suppressed for the whole conversion; the flags it raises
    // are cleared before the caller's control word comes back.
    const ConversionMode mode(FlagsOnEntry::ClearedOnLeaving);

    text.length = 0;
    TextBuilder out{text};

    if (field == EXT_EXPONENT_FIELD) {
        put_special(out, bits);
        return;
    }

    // Zero and every denormal: an empty string, written as zero with its sign.
    // No digit is read beyond the count, so the digits need no initial value.

    DigitString s;
    s.count = 0;
    s.exponent = 0;
    if (field != 0) generate_digits(ext_abs(ExtReal::from_bits(bits.sign_exponent, bits.significand)), field, s);

    // Decided on the 18-digit string: 10^36 - 10^17 has become 10^36 here.
    if (d >= 0 && s.exponent >= FIRST_SCIENTIFIC_EXPONENT) d = -MAX_DECIMALS;

    const bool fixed = d >= 0;
    round_to_digits(s, fixed ? d + s.exponent + 1 : -d);

    if (fixed)
        put_fixed(out, s, negative, d);
    else
        put_scientific(out, s, negative, -d);
}

void write_number(TextStream& stream, ExtBits value, std::int16_t width, std::int16_t decimals) {
    // The scientific form takes as many digits as fill the width: n digits
    // make n + 8 characters (" 1.2E+0003" for n = 2), and n is 2 at least.
    if (decimals < 0) {
        std::int32_t fitting = 8 - static_cast<std::int32_t>(width);
        if (fitting > -2) fitting = -2;
        if (fitting < -MAX_DECIMALS) fitting = -MAX_DECIMALS;
        decimals = static_cast<std::int16_t>(fitting);
    }
    NumberText text;
    format_number(value, decimals, text);
    write_text(stream, std::string_view(text.bytes, text.length), width);
}

}  // namespace textnum
