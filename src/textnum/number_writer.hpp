// Writing numbers: an ExtReal as a fixed-point or scientific text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "arithmetic/ext_real.hpp"
#include "textnum/streams.hpp"

namespace textnum {

using arithmetic::ExtReal;

// A sign, 36 integer digits, the point and 18 decimals.
inline constexpr std::size_t MAX_NUMBER_TEXT = 56;

struct NumberText {
    std::uint8_t length;
    char bytes[MAX_NUMBER_TEXT];
};

// The text of the value without leading blanks. Decimals 0 to 18: the fixed
// form (from 10^36 up the scientific form with 18 digits); -n: the
// scientific form with n significant digits. Limited to -18..18 first.
//
// The value comes as its bits, in two integer registers: a long double
// argument goes through memory, and the writer's common path reads the bits
// alone, so an ExtReal handed over would be stored, loaded and stored again.
void format_number(arithmetic::ExtBits bits, std::int16_t decimals, NumberText& text);
inline void format_number(ExtReal value, std::int16_t decimals, NumberText& text) {
    format_number(value.bits(), decimals, text);
}

// The text right-justified in `width` columns; a longer text is written whole.
void write_number(TextStream& stream, arithmetic::ExtBits value, std::int16_t width, std::int16_t decimals);
inline void write_number(TextStream& stream, ExtReal value, std::int16_t width, std::int16_t decimals) {
    write_number(stream, value.bits(), width, decimals);
}

// The form of a report's value line: the number in 8 columns with 4
// decimals.
inline constexpr std::int16_t LINE_NUMBER_WIDTH = 8;
inline constexpr std::int16_t LINE_NUMBER_DECIMALS = 4;

// The label, the value of `bits` as write_number writes it in
// LINE_NUMBER_WIDTH columns with LINE_NUMBER_DECIMALS decimals, the byte
// `sign` when it is not 0, and CR LF, put straight into the buffer: when no
// error is pending, the stream is open for writing, the label is a short
// text (copy_short_text) and the number is one whose digits come from its
// bits alone, with at most 8 columns before the point. The bytes and the
// hand-overs are those of write_text, write_number, write_char and
// end_line; false, and nothing done, otherwise. The fault flags are not
// looked at: the caller has none up, as everywhere a line is written
// (write_number clears them all the same, at the cost of a status read).
bool write_number_line(TextStream& stream, std::string_view label, arithmetic::ExtBits bits, std::uint8_t sign);
// The same for a number that write_number_line leaves for having more than
// 8 columns before the point, up to a sign and 11 digits: false, and
// nothing done, for every other line. Out of line: such numbers are few.
bool write_long_number_line(TextStream& stream, std::string_view label, arithmetic::ExtBits bits, std::uint8_t sign);

}  // namespace textnum
