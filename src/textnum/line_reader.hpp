// Reading lines and command codes from the input stream.
//
// A line ends at CR; an LF right behind that CR belongs to the line end, an
// LF anywhere else is an ordinary byte. The byte 1Ah and the end of the data
// both end the input, and no operation ever consumes a 1Ah byte.
#pragma once

#include <cstddef>
#include <cstdint>

namespace textnum {

inline constexpr std::uint8_t END_OF_INPUT_MARK = 0x1A;
inline constexpr std::size_t MAX_LINE_TEXT = 255;

using CommandCode = std::int16_t;

// A counted text of 0 to 255 bytes; any byte but CR and 1Ah.
struct LineText {
    std::uint8_t length;
    std::uint8_t bytes[MAX_LINE_TEXT];
};

// The next unconsumed byte of the input stream, or the end mark; refills
// the buffer when it is used up.
std::uint8_t peek_byte();
// Consumes the byte just looked at.
void consume_byte();

void read_line_text(LineText& text, std::uint8_t limit);
void skip_rest_of_line();
// The end of the bytes a line read whole may take, from the stream's
// position on: the end of what the last read delivered. Past fill_count
// where a block was read ahead: the 128 bytes after those in use are there
// already, and take_cr_lf_at_hand makes them in use as the refill of a
// byte reader that reached into them would have.
std::uint32_t bytes_at_hand();
// skip_rest_of_line where the next two bytes at hand, before
// bytes_at_hand(), are CR LF (the caller has looked at them, and has
// consumed the line before them, which is shorter than 128 bytes): both
// consumed, the line end counted, nothing passed over.
void take_cr_lf_at_hand();

// The input's lines as the program reads them, counted from 1: every CR
// consumed ends one (an LF behind it belongs to it; an LF alone ends
// nothing). The line of the next unconsumed byte, and the line on which the
// last read_line_text began. Only the diagnostics look at them. 64 bits: a
// batch of more than 2^32 lines is read to its end like any other.
using LineNumber = std::uint64_t;
LineNumber input_line();
LineNumber line_of_last_text();
// Whether the line end that skip_rest_of_line consumed last, and the one
// before it, was a CR alone (no LF behind it). Only the diagnostics look
// at them: a line end CR CR LF reads as a line end and an empty line.
// Also whether the last skip_rest_of_line met a CR at all (not the end of
// the input), and whether a line before that one ended in CR LF: from the
// first CR LF on the batch is one of CR LF lines, in which an LF alone is a
// mistake.
struct RecentLineEnds {
    bool last_cr_alone;
    bool before_cr_alone;
    bool last_ended;
    bool cr_lf_before_last;
    bool cr_lf_seen() const { return cr_lf_before_last || (last_ended && !last_cr_alone); }
};
RecentLineEnds recent_line_ends();

// What the last skip_rest_of_line passed over before the line end (or the
// end of the input), for the run events: a measurement's line holds one
// number, and what follows it is dropped. Its first bytes as they were, how
// many there were, and two facts about all of them: an LF among them (in a
// batch of CR LF lines it ends no line, though it may have been meant to),
// and a word among them that begins as a number does (a digit, or a sign or
// point before one: "2 5" holds a second number, "2.5 cm" only a word).
inline constexpr std::size_t PASSED_OVER_KEPT = 40;
struct PassedOver {
    LineNumber line;  // the line they were on
    std::uint64_t count;
    std::uint8_t bytes[PASSED_OVER_KEPT];  // the first ones of them
    bool line_feed;
    bool number;
};
const PassedOver& last_passed_over();
// Back to the start, for a new run under a test harness: line 1, or the
// line after `lines_before` lines already ended.
void reset_line_count(LineNumber lines_before = 0);

struct IntegerConversion {
    CommandCode value;
    std::uint16_t error_position;  // 0, or the 1-based index where it stopped
};

IntegerConversion text_to_integer(const LineText& text);

// A command line as nearly every batch has it, all of it in the bytes at
// hand: one to five decimal digits, then CR LF. Reads it as read_line_text,
// skip_rest_of_line and text_to_integer would, and returns true; otherwise
// consumes nothing and returns false, for those three to read it.
bool read_plain_code_line(LineText& text, IntegerConversion& converted);

// The digits of an integer as a command line and an exponent share them:
// an optional sign, then decimal digits up to 2147483647 or "$" and
// hexadecimal digits of at most 32 bits. Scans bytes[*position..length);
// on success leaves *position at the first byte not taken. No digit at all
// is no failure here. On failure *position is the byte it failed at (length
// when it failed for want of a byte).
bool scan_integer(const std::uint8_t* bytes, std::size_t length, std::size_t* position, std::int32_t* value);

}  // namespace textnum
