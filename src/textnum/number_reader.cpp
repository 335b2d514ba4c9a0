#include "textnum/number_reader.hpp"

#include <cstring>

#include "arithmetic/control.hpp"
#include "textnum/digit_words.hpp"
#include "textnum/line_reader.hpp"
#include "textnum/powers_of_ten.hpp"
#include "textnum/run_events.hpp"
#include "textnum/run_time_errors.hpp"
#include "textnum/streams.hpp"

namespace textnum {

using arithmetic::arithmetic_status;
using arithmetic::CALCULATOR_FAULTS;
using arithmetic::clear_arithmetic_flags;
using arithmetic::ConversionMode;
using arithmetic::ext_add;
using arithmetic::ext_div;
using arithmetic::ext_from_int64;
using arithmetic::ext_mul;
using arithmetic::ext_negate;
using arithmetic::ExtReal;
using arithmetic::FlagsOnEntry;
using arithmetic::SW_INVALID;
using arithmetic::SW_OVERFLOW;

namespace {

constexpr std::uint8_t LAST_CONTROL_BYTE = 0x20;  // the blank and everything below it
constexpr std::uint8_t CR = 0x0D;
constexpr std::uint8_t LF = 0x0A;
// The exponent of a number may not take its magnitude further than this: the
// scaling table covers every sum of it and the fraction digits of a token.
constexpr std::int32_t MAX_DECIMAL_EXPONENT = 4998;

constexpr ExtReal TEN = ExtReal::from_bits(0x4002, 0xA000000000000000);

bool is_digit(std::uint8_t byte) { return byte >= '0' && byte <= '9'; }

// accumulator × 10 + digit, as two rounded operations: exact while the
// accumulator stays below 2^64, rounding at every step beyond.
ExtReal accumulate_digit(ExtReal accumulator, std::uint8_t digit) {
    accumulator = ext_mul(accumulator, TEN);
    return ext_add(accumulator, ext_from_int64(digit - '0'));
}

// The digits as one value. While it stays below 10^18 the accumulator's
// products and sums are exact integers, so an integer holds it and one exact
// load stands for them; from there on every digit is the two rounded
// operations, on the same exact value. Measured on 22 December 2026 with
// bench/ (paired whole-process runs of the realistic 2x10^5-command batch,
// with and without it): saves 9% of the cpu time with the mpfr backend, 1%
// with the x87's.
class DigitAccumulator {
public:
    void add(std::uint8_t digit) {
        if (!rounding_ && integer_ < INTEGER_LIMIT) {
            integer_ = integer_ * 10 + (digit - '0');
            return;
        }
        if (!rounding_) {
            rounded_ = ext_from_int64(static_cast<std::int64_t>(integer_));
            rounding_ = true;
        }
        rounded_ = accumulate_digit(rounded_, digit);
    }
    ExtReal value() const { return rounding_ ? rounded_ : ext_from_int64(static_cast<std::int64_t>(integer_)); }

private:
    static constexpr std::uint64_t INTEGER_LIMIT = 100000000000000000;  // 10^17: one more digit stays below 10^18
    std::uint64_t integer_ = 0;
    bool rounding_ = false;
    ExtReal rounded_;
};

DecimalConversion failure(NumberFault fault = NumberFault::Malformed) {
    return DecimalConversion{ExtReal(), true, 0, fault};
}

// The last token read, kept for the run events: the rest of its line is
// told of after it was passed over.
std::uint8_t read_token[MAX_NUMBER_TOKEN];
std::size_t token_length = 0;
std::uint64_t token_whole_length = 0;

// The token's value, its operations run with no status read between them.
DecimalConversion converted_token(const std::uint8_t* token, std::size_t length) {
    if (length == 0) return failure();

    std::size_t i = 0;
    const bool minus = token[0] == '-';
    if (token[0] == '+' || token[0] == '-') ++i;
    const std::size_t first_after_sign = i;

    DigitAccumulator accumulator;
    for (; i < length && is_digit(token[i]); ++i) accumulator.add(token[i]);

    // The fraction digits join the same accumulator; the decimal exponent
    // takes them back out.
    std::int32_t exponent = 0;
    if (i < length && token[i] == '.') {
        ++i;
        for (; i < length && is_digit(token[i]); ++i) {
            accumulator.add(token[i]);
            --exponent;
        }
    }

    // A digit or the point must follow the sign: a lone "." is 0, a lone
    // sign is nothing.
    if (i == first_after_sign) return failure();

    if (i < length && (token[i] == 'E' || token[i] == 'e')) {
        ++i;
        std::int32_t written_exponent = 0;
        if (!scan_integer(token, length, &i, &written_exponent)) {
            // It fails short of the token's end only at a digit that takes
            // it past 32 bits.
            return failure(i < length ? NumberFault::ExponentOutOfRange : NumberFault::Malformed);
        }
        if (written_exponent < -MAX_DECIMAL_EXPONENT || written_exponent > MAX_DECIMAL_EXPONENT) {
            return failure(NumberFault::ExponentOutOfRange);
        }
        // |exponent| <= 4998 + 64 fraction digits: well inside the table's 12288.
        exponent += written_exponent;
    }

    ExtReal value = scale_by_power_of_ten(accumulator.value(), static_cast<std::int16_t>(exponent));
    // After the scaling, so that -0 and a negative number that underflows
    // to zero keep their sign.
    if (minus) value = ext_negate(value);

    return DecimalConversion{value, false, length - i};
}

// The token converted again with the fault flags cleared first, so that
// the flags seen at its end are its own: underflow and inexact results are
// accepted; an overflow (1e4998) or an invalid operation makes the token no
// number. The fault flags are cleared again on leaving.
[[gnu::cold, gnu::noinline]] DecimalConversion converted_with_its_own_flags(const std::uint8_t* token,
                                                                            std::size_t length) {
    clear_arithmetic_flags();  // the flags the first conversion found are up: this clears them
    DecimalConversion converted = converted_token(token, length);
    if (!converted.failed) {
        const auto status = arithmetic_status();
        if ((status & SW_OVERFLOW) != 0) {
            converted = failure(NumberFault::Overflow);
        } else if ((status & SW_INVALID) != 0) {
            converted = failure();
        }
    }
    clear_arithmetic_flags();
    return converted;
}

}  // namespace

DecimalConversion decimal_to_ext(const std::uint8_t* token, std::size_t length) {
    // Every fault masked, whatever the calculator's settings: a conversion
    // notes overflow and invalid operation itself and never traps.
    const ConversionMode mode(FlagsOnEntry::LeftToTheConversion);

    // One status read: with no fault flag up at the end, neither the
    // caller's flags nor the conversion's own work raised one, and there
    // is nothing to clear. Otherwise the conversion runs again from the
    // same token under the same control word, and tells its own.
    // One object returned on both paths: the result stays where the caller
    // reads it, with no copy of its 80-bit value through a load wider than
    // the store that wrote it.
    DecimalConversion converted = converted_token(token, length);
    if (__builtin_expect((arithmetic_status() & CALCULATOR_FAULTS) != 0, 0))
        converted = converted_with_its_own_flags(token, length);
    return converted;
}

namespace {

// The token's value for the reader, or 0 with the malformed number's error.
// The token is kept in read_token for the run events, which may look at it
// after the rest of its line was passed over; `dropped` of its bytes lay
// past the 64 converted.
ExtReal number_of_token(std::size_t length, std::uint64_t dropped) {
    token_length = length;
    token_whole_length = length + dropped;
    const DecimalConversion converted = decimal_to_ext(read_token, length);
    if (converted.failed || converted.unconverted != 0) {
        run_events().number_malformed(last_number_token(), converted.failed ? converted.fault : NumberFault::Malformed);
        record_failure(ERROR_MALFORMED_NUMBER);
        return ExtReal();
    }
    if (dropped != 0) run_events().number_cut(last_number_token());
    return converted.value;
}

}  // namespace

ExtReal read_number() {
    if (!ready_for_reading(input_stream)) return ExtReal();

    // Skip control bytes, line ends included, up to the token; the end mark
    // is never consumed and reads as 0 without an error. An LF that no CR
    // comes right before ends no line here either, and is told once.
    bool after_cr = false;
    bool line_feed_told = false;
    for (;;) {
        const std::uint8_t byte = peek_byte();
        if (byte == END_OF_INPUT_MARK) {
            run_events().measurement_missing();
            return ExtReal();
        }
        if (byte > LAST_CONTROL_BYTE) break;
        if (byte == LF && !after_cr && !line_feed_told) {
            run_events().line_feed_alone();
            line_feed_told = true;
        }
        after_cr = byte == CR;
        consume_byte();
    }

    // A token that ends inside the bytes at hand, as nearly all do, is
    // taken where it lies and consumed at once: it holds no control byte,
    // so no CR, and consuming it ends no line.
    TextStream& in = input_stream;
    std::uint32_t end = in.position;
    while (end < in.fill_count && input_block[end] > LAST_CONTROL_BYTE) ++end;
    if (end < in.fill_count && end - in.position <= MAX_NUMBER_TOKEN) {
        const std::uint32_t start = in.position;
        in.position = end;
        std::memcpy(read_token, input_block + start, end - start);
        return number_of_token(end - start, 0);
    }

    // Otherwise byte by byte, across refills. The token is consumed whole;
    // only its first 64 bytes are converted.
    std::size_t length = 0;
    std::uint64_t dropped = 0;
    for (;;) {
        const std::uint8_t byte = peek_byte();
        if (byte <= LAST_CONTROL_BYTE) break;  // the end mark among them
        consume_byte();
        if (length < MAX_NUMBER_TOKEN) {
            read_token[length++] = byte;
        } else {
            ++dropped;
        }
    }
    return number_of_token(length, dropped);
}

namespace {

// Digits a plain token may have: below 10^18 their integer is exact, as
// the digit accumulator has it.
constexpr std::uint32_t PLAIN_DIGITS = 18;
// Copied to the kept token in one piece where the token is no longer and
// the block has room for it: one 16-byte load and store; a longer token
// is copied as long as it is.
constexpr std::uint32_t PLAIN_COPY = 16;
static_assert(PLAIN_COPY <= MAX_NUMBER_TOKEN);

// A plain token found at the stream's position: its length, its digits as
// one integer and how many of them follow the point.
struct PlainToken {
    std::uint64_t integer;
    std::uint32_t length;
    std::uint32_t fraction_digits;
};

// The plain token and its CR LF, byte by byte: any token of at most 18
// digits whose line lies in the bytes at hand, from `start` to `count`.
bool plain_token_by_bytes(std::uint32_t start, std::uint32_t count, PlainToken& token) {
    std::uint64_t integer = 0;
    std::uint32_t digits = 0;
    std::uint32_t after_point = 0;  // the index after the point, 0 for none
    std::uint32_t end = start;
    for (; end < count; ++end) {
        const std::uint8_t byte = input_block[end];
        const auto digit = static_cast<std::uint32_t>(byte - '0');
        if (digit < 10) {
            integer = integer * 10 + digit;
            ++digits;
        } else if (byte == '.' && after_point == 0) {
            after_point = end + 1;
        } else {
            break;
        }
    }
    if (end == start || digits > PLAIN_DIGITS || end + 1 >= count || input_block[end] != CR ||
        input_block[end + 1] != LF)
        return false;
    token = PlainToken{integer, end - start, after_point == 0 ? 0 : end - after_point};
    return true;
}

// The plain token and its CR LF from one word of the eight bytes from
// `start` (within the block, with room for two more), with no branch on
// any byte: the token's end is the first byte that is neither a digit nor
// the first point, no further than the eighth, and its line must end right
// there, inside the bytes at hand. A longer token, a lone ".", or a line
// that ends elsewhere is left to plain_token_by_bytes.
[[gnu::always_inline]] inline bool plain_token_by_word(std::uint32_t start, std::uint32_t count, PlainToken& token) {
    const std::uint8_t* const bytes = input_block + start;
    std::uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    const std::uint64_t others = non_digit_bytes(word);
    const std::uint64_t point = others & (0 - others) & point_bytes(word);  // the first other byte, a point
    const std::uint64_t after_token = others ^ point;
    const std::uint32_t end = after_token != 0 ? static_cast<std::uint32_t>(__builtin_ctzll(after_token)) / 8 : 8;
    std::uint16_t line_end;
    std::memcpy(&line_end, bytes + end, sizeof line_end);
    const std::uint32_t digit_count = end - (point != 0 ? 1 : 0);
    if (!((line_end == (LF << 8 | CR)) & (start + end + 1 < count) & (digit_count != 0))) return false;

    // The digits closed up over the point, then moved to the top of the
    // word, so that the bytes below them are zero.
    const std::uint32_t point_at = static_cast<std::uint32_t>(__builtin_ctzll(point | (std::uint64_t{1} << 63))) / 8;
    const std::uint32_t shift = 8 * point_at;  // below 64 where there is a point
    const std::uint64_t digits =
        point != 0 ? (word & ((std::uint64_t{1} << shift) - 1)) | ((word >> shift >> 8) << shift) : word;
    token = PlainToken{integer_of_eight_digits(digits << (8 * (8 - digit_count))), end,
                       point != 0 ? end - point_at - 1 : 0};
    return true;
}

// The exact load of a plain token's digits and its one division by an
// exact power of ten (by 10^0 for an integer), which raise no fault flag.
[[gnu::always_inline]] inline ExtReal exact_value(const PlainToken& token) {
    return ext_div(ext_from_int64(static_cast<std::int64_t>(token.integer)),
                   EXACT_POWERS_OF_TEN[token.fraction_digits]);
}

// A plain token's value, the conversion's control word in force: the exact
// load and the one scaling converted_token makes of it (a division by 10^0
// for an integer: the value itself, with no branch on whether there is a
// point), and decimal_to_ext's one status read. That read is made first:
// an exact load and one division by an exact power of ten raise no fault
// flag, so a flag is up after them only where it was up before, and the
// read then waits for nothing of this token's. With a flag up (the
// caller's), the token is converted as decimal_to_ext does, with the flags
// cleared first, which cannot fail.
ExtReal plain_token_value(const PlainToken& token) {
    static_assert(PLAIN_DIGITS <= LAST_EXACT_POWER_OF_TEN);
    const ConversionMode mode(FlagsOnEntry::LeftToTheConversion);
    if (__builtin_expect((arithmetic_status() & CALCULATOR_FAULTS) != 0, 0))
        return converted_with_its_own_flags(read_token, token.length).value;
    return exact_value(token);
}

// The calculator's control word masks every exception in the coprocessor,
// whichever generation it was chosen for: in a command it is the
// conversion's word already.
static_assert(arithmetic::host_control_word(arithmetic::CW_LATER_GEN) == arithmetic::CW_CONVERSION &&
              arithmetic::host_control_word(arithmetic::CW_OLDER_GEN) == arithmetic::CW_CONVERSION);

// A plain token's value in a command: the same exact load and division,
// with no control word read or loaded and no status read. The calculator's
// word is in force (start-up loads it, and every conversion and every
// fault's reset puts it back), and it is the conversion's; no fault flag
// is up (every operation's or stage's test ends the program on one, the
// reader and the writer clear theirs, and the lines raise none), and the
// load and the division raise none. The program that checks every
// operation, which the differential runs over the edge batches, checks
// both and stops at once where either fails.
[[gnu::always_inline]] inline ExtReal plain_token_value_in_command(const PlainToken& token) {
#if defined(STERVOLR_CHECK_EVERY_OPERATION)
    if ((arithmetic::arithmetic_control_word() & ~arithmetic::CW_RESERVED_READS_SET) != arithmetic::CW_CONVERSION ||
        (arithmetic_status() & CALCULATOR_FAULTS) != 0)
        __builtin_trap();
#endif
    return exact_value(token);
}

// Any other line: the token read and its line passed over by the general
// readers, from where the line began. Out of line, so that the plain line's
// value goes back in its register and not through the stack.
[[gnu::noinline]] ExtReal number_line_by_the_readers() {
    const ExtReal value = read_number();
    skip_rest_of_line();
    return value;
}

// read_number_line's work, the plain token's value made one way or the
// other: as any caller needs it, or as a command's measurement.
enum class PlainValue : std::uint8_t { AnyCaller, InCommand };

template <PlainValue made>
[[gnu::always_inline]] inline ExtReal number_line() {
    // The line as nearly every measurement has it, all of it in the bytes
    // at hand (with those that a block read ahead holds past the 128 in
    // use): a token of decimal digits with at most one point (no sign, no
    // exponent), at most 18 digits, then CR LF. Its digits become the
    // integer on the way over them; the line is consumed first and the
    // value made last, so that it stays in its register until the caller
    // takes it.
    TextStream& in = input_stream;
    if (pending_error() == 0 && in.mode == StreamMode::Reading) {
        const std::uint32_t start = in.position;
        const std::uint32_t count = bytes_at_hand();
        PlainToken token;
        const bool plain =
            (DIGIT_WORDS && start + PLAIN_COPY <= INPUT_BLOCK_SIZE && plain_token_by_word(start, count, token)) ||
            plain_token_by_bytes(start, count, token);
        if (plain) {
            const std::uint32_t length = token.length;
            if (length <= PLAIN_COPY && start + PLAIN_COPY <= INPUT_BLOCK_SIZE) {
                std::memcpy(read_token, input_block + start, PLAIN_COPY);
            } else {
                std::memcpy(read_token, input_block + start, length);
            }
            token_length = length;
            token_whole_length = length;
            in.position = start + length;
            take_cr_lf_at_hand();
            if constexpr (made == PlainValue::InCommand) return plain_token_value_in_command(token);
            return plain_token_value(token);
        }
    }
    return number_line_by_the_readers();
}

}  // namespace

ExtReal read_number_line() { return number_line<PlainValue::AnyCaller>(); }

ExtReal read_measurement_line() { return number_line<PlainValue::InCommand>(); }

NumberToken last_number_token() { return NumberToken{read_token, token_length, token_whole_length}; }

}  // namespace textnum
