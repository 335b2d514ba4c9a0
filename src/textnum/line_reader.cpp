#include "textnum/line_reader.hpp"

#include <cstring>

#include "textnum/digit_words.hpp"
#include "textnum/run_events.hpp"
#include "textnum/streams.hpp"

namespace textnum {

namespace {

LineNumber lines_ended = 0;
LineNumber last_text_line = 1;
RecentLineEnds line_ends{};
PassedOver passed{};

constexpr std::uint8_t CR = 0x0D;
constexpr std::uint8_t LF = 0x0A;
constexpr std::uint8_t BLANK = 0x20;
// A plain command line's digits at most, and the bytes copied in one piece
// to its text where the block has room for them.
constexpr std::uint32_t PLAIN_CODE_DIGITS = 5;
constexpr std::uint32_t PLAIN_CODE_COPY = 8;
static_assert(PLAIN_CODE_DIGITS <= PLAIN_CODE_COPY && PLAIN_CODE_COPY <= MAX_LINE_TEXT);

int hex_value(std::uint8_t byte) {
    if (byte >= '0' && byte <= '9') return byte - '0';
    if (byte >= 'A' && byte <= 'F') return byte - 'A' + 10;
    if (byte >= 'a' && byte <= 'f') return byte - 'a' + 10;
    return -1;
}

}  // namespace

std::uint8_t peek_byte() {
    TextStream& in = input_stream;
    if (in.position < in.fill_count) return input_block[in.position];
    // If the refill brings nothing, the end mark is returned, so callers treat a real 1Ah byte and
    // the end of the data alike.
    fill_buffer(in);
    if (in.position < in.fill_count) return input_block[in.position];
    return END_OF_INPUT_MARK;
}

// Counts the lines here, where every byte is taken, whichever reader takes
// it: a CR that a measurement's skip passes over ends a line too.
void consume_byte() {
    if (input_block[input_stream.position] == CR) ++lines_ended;
    ++input_stream.position;
}

LineNumber input_line() { return lines_ended + 1; }
LineNumber line_of_last_text() { return last_text_line; }

RecentLineEnds recent_line_ends() { return line_ends; }

const PassedOver& last_passed_over() { return passed; }

void reset_line_count(LineNumber lines_before) {
    lines_ended = lines_before;
    last_text_line = lines_before + 1;
    line_ends = RecentLineEnds{};
    passed = PassedOver{};
}

void read_line_text(LineText& text, std::uint8_t limit) {
    text.length = 0;
    last_text_line = input_line();
    if (!ready_for_reading(input_stream)) return;
    for (;;) {
        const std::uint8_t byte = peek_byte();
        if (byte == CR || byte == END_OF_INPUT_MARK) return;
        consume_byte();
        text.bytes[text.length++] = byte;
        // Tested after the store: at a limit of 255 the length stops before it could wrap to 0.
        if (text.length >= limit) return;  // the rest stays for skip_rest_of_line
    }
}

namespace {

// The bytes before the line end, from `byte` on (looked at, not consumed),
// taken and looked at as PassedOver says; true when a CR ended them, false
// at the end of the input. Off the common path: a measurement's or a
// command's line mostly ends right after its text.
bool pass_over_rest(std::uint8_t byte) {
    passed.line = input_line();
    passed.count = 0;
    passed.line_feed = false;
    passed.number = false;
    // Where a word begins (after a control byte, and at the start: the
    // token before ended at one), and just after a sign or point there.
    enum class Place : std::uint8_t { WordStart, AfterSign, InWord };
    Place place = Place::WordStart;
    for (;; byte = peek_byte()) {
        if (byte == END_OF_INPUT_MARK) return false;
        consume_byte();
        if (byte == CR) return true;
        if (passed.count < PASSED_OVER_KEPT) passed.bytes[passed.count] = byte;
        ++passed.count;
        if (byte <= BLANK) {
            if (byte == LF) passed.line_feed = true;
            place = Place::WordStart;
        } else if (place != Place::InWord) {
            const bool sign = byte == '+' || byte == '-';
            if (byte >= '0' && byte <= '9') {
                passed.number = true;
                place = Place::InWord;
            } else if ((sign && place == Place::WordStart) || byte == '.') {
                place = Place::AfterSign;  // "-.5" too
            } else {
                place = Place::InWord;
            }
        }
    }
}

// A line end skip_rest_of_line consumed: CR alone, or CR LF.
void note_line_end(bool cr_alone) {
    line_ends = RecentLineEnds{cr_alone, line_ends.last_cr_alone, true, line_ends.cr_lf_seen()};
}

}  // namespace

std::uint32_t bytes_at_hand() { return input_stream.delivered; }

void take_cr_lf_at_hand() {
    TextStream& in = input_stream;
    in.position += 2;
    // The line reached past the 128 bytes in use (into the block read
    // ahead): the byte reader's refill when it looked at the first of them.
    if (__builtin_expect(in.position > in.fill_count, 0)) fill_buffer(in);
    ++lines_ended;
    note_line_end(false);
}

void skip_rest_of_line() {
    if (!ready_for_reading(input_stream)) return;
    const std::uint8_t first = peek_byte();
    const bool rest = first != CR && first != END_OF_INPUT_MARK;
    bool ended = first == CR;
    if (ended) {
        consume_byte();
    } else if (rest) {
        ended = pass_over_rest(first);
    }
    if (ended) {
        const bool cr_alone = peek_byte() != LF;
        if (!cr_alone) consume_byte();
        note_line_end(cr_alone);
    } else {
        line_ends.cr_lf_before_last = line_ends.cr_lf_seen();
        line_ends.last_ended = false;
    }
    if (rest && (passed.line_feed || passed.number)) run_events().rest_passed_over(passed);
}

bool scan_integer(const std::uint8_t* bytes, std::size_t length, std::size_t* position, std::int32_t* value) {
    std::size_t i = *position;
    bool minus = false;
    std::uint32_t accumulator = 0;
    auto fail_at = [&](std::size_t at) {
        *position = at;
        return false;
    };

    if (i >= length) return fail_at(length);
    if (bytes[i] == '+' || bytes[i] == '-') {
        minus = bytes[i] == '-';
        ++i;
        if (i >= length) return fail_at(length);
    }
    if (bytes[i] == '$') {
        ++i;
        if (i >= length) return fail_at(length);
        for (int digit; i < length && (digit = hex_value(bytes[i])) >= 0; ++i) {
            if ((accumulator & 0xF0000000u) != 0) return fail_at(i);  // a 1 bit would leave the 32 bits
            accumulator = (accumulator << 4) | static_cast<std::uint32_t>(digit);
        }
    } else {
        for (; i < length && bytes[i] >= '0' && bytes[i] <= '9'; ++i) {
            // Together the two tests fail at the first digit that would take
            // the value past 2147483647.
            if (accumulator >= 0x10000000u) return fail_at(i);
            // Cannot wrap: at most 268435455 * 10 + 9 = 2684354559, which fits 32 bits. The sign
            // is applied later, so -2147483648 fails at its last digit too.
            accumulator = accumulator * 10 + (bytes[i] - '0');
            if (accumulator >= 0x80000000u) return fail_at(i);
        }
    }
    // Unsigned negation is defined for every value: -$FFFFFFFF becomes 1 and -$80000000 keeps its
    // bits.
    if (minus) accumulator = 0u - accumulator;
    *position = i;
    *value = static_cast<std::int32_t>(accumulator);
    return true;
}

namespace {

// A plain command line's digits and its length, or false: by bytes, from
// `start` to `count`.
bool plain_code_by_bytes(std::uint32_t start, std::uint32_t count, std::uint32_t& value, std::uint32_t& length) {
    std::uint32_t end = start;
    value = 0;
    for (; end < count && end - start < PLAIN_CODE_DIGITS; ++end) {
        const auto digit = static_cast<std::uint32_t>(input_block[end] - '0');
        if (digit >= 10) break;
        value = value * 10 + digit;
    }
    if (end == start || end + 1 >= count || input_block[end] != CR || input_block[end + 1] != LF) return false;
    length = end - start;
    return true;
}

// The same from one word of the eight bytes from `start` (within the
// block), which hold the longest plain line whole: its digits end at the
// first other byte, which must be the CR of a CR LF inside the bytes at
// hand, and are read by three multiplications, with no branch on a byte.
bool plain_code_by_word(std::uint32_t start, std::uint32_t count, std::uint32_t& value, std::uint32_t& length) {
    std::uint64_t word;
    std::memcpy(&word, input_block + start, sizeof word);
    const std::uint64_t others = non_digit_bytes(word);
    // 64 where all eight are digits: no plain line.
    const auto end = static_cast<std::uint32_t>(others != 0 ? __builtin_ctzll(others) - 7 : 64);  // in bits
    const bool line_end = end < 56 && ((word >> end) & 0xFFFF) == (std::uint64_t{LF} << 8 | CR);
    if (!(line_end & (end != 0) & (end <= 8 * PLAIN_CODE_DIGITS) & (start + end / 8 + 1 < count))) return false;
    value = static_cast<std::uint32_t>(integer_of_eight_digits(word << (64 - end)));
    length = end / 8;
    return true;
}

}  // namespace

bool read_plain_code_line(LineText& text, IntegerConversion& converted) {
    TextStream& in = input_stream;
    if (pending_error() != 0 || in.mode != StreamMode::Reading) return false;
    const std::uint32_t start = in.position;
    const std::uint32_t count = bytes_at_hand();
    std::uint32_t value;
    std::uint32_t length;
    const bool by_word = DIGIT_WORDS && start + PLAIN_CODE_COPY <= INPUT_BLOCK_SIZE;
    if (!(by_word ? plain_code_by_word(start, count, value, length) : plain_code_by_bytes(start, count, value, length)))
        return false;
    if (start + PLAIN_CODE_COPY <= INPUT_BLOCK_SIZE) {
        std::memcpy(text.bytes, input_block + start, PLAIN_CODE_COPY);
    } else {
        std::memcpy(text.bytes, input_block + start, length);
    }
    text.length = static_cast<std::uint8_t>(length);
    last_text_line = input_line();
    in.position = start + length;
    take_cr_lf_at_hand();
    // As text_to_integer has it: the low 16 bits.
    converted = IntegerConversion{static_cast<CommandCode>(static_cast<std::uint16_t>(value)), 0};
    return true;
}

IntegerConversion text_to_integer(const LineText& text) {
    const std::size_t length = text.length;
    std::size_t i = 0;
    while (i < length && text.bytes[i] == BLANK) ++i;  // blanks only: a tab is not skipped
    std::int32_t value = 0;
    if (!scan_integer(text.bytes, length, &i, &value)) {
        return IntegerConversion{0, static_cast<std::uint16_t>(i + 1)};
    }
    // A text without digits can end here too: for "x" the scan succeeds with 0 at index 0, giving
    // error position 1. A trailing blank also counts: "12 " gives 3.
    if (i < length) return IntegerConversion{0, static_cast<std::uint16_t>(i + 1)};
    // No range error: the code is the low 16 bits, reduced modulo 65536.
    return IntegerConversion{static_cast<CommandCode>(static_cast<std::uint16_t>(value)), 0};
}

}  // namespace textnum
