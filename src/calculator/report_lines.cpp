#include "calculator/report_lines.hpp"

#include "calculator/error_sites.hpp"

#include "textnum/line_reader.hpp"
#include "textnum/number_reader.hpp"
#include "textnum/number_writer.hpp"
#include "textnum/streams.hpp"
#include "textnum/termination.hpp"

namespace calculator {

using textnum::report_stream;

namespace {

constexpr std::int16_t NUMBER_WIDTH = textnum::LINE_NUMBER_WIDTH;
constexpr std::int16_t NUMBER_DECIMALS = textnum::LINE_NUMBER_DECIMALS;

// The single check follows the line end, so an error names the form of line, not the command that
// wrote it.
void end_report_line(ErrorSite site) {
    textnum::end_line(report_stream);
    check_pending_error(site);
}

}  // namespace

Real read_measurement() { return textnum::read_measurement_line(); }

namespace {

// The lines piece by piece: where a line does not go straight into the
// buffer (an error pending, the stream not open for writing, a text or a
// number the line writers in place do not take; a number past eight
// columns first goes to the writer of long numbers in place). Out of line
// and cold: their calls and their stack room stay out of the common path's
// frame.
[[gnu::cold, gnu::noinline]] void write_text_line_in_pieces(std::string_view text, ErrorSite site) {
    textnum::write_text(report_stream, text, 0);
    end_report_line(site);
}

[[gnu::cold, gnu::noinline]] void write_number_line_in_pieces(std::string_view label, arithmetic::ExtBits value,
                                                              std::uint8_t sign, ErrorSite site) {
    if (textnum::write_long_number_line(report_stream, label, value, sign)) {
        check_pending_error(site);
        return;
    }
    textnum::write_text(report_stream, label, 0);
    textnum::write_number(report_stream, value, NUMBER_WIDTH, NUMBER_DECIMALS);
    if (sign != 0) textnum::write_char(report_stream, sign, 0);
    end_report_line(site);
}

}  // namespace

// The line writers below stay calls, one copy each: inlined into the
// commands, which the whole-program link would otherwise do once the lines
// in pieces went out of line, they made the program twice its size and
// slower (paired runs: 7% more of its own time).
[[gnu::noinline]] void write_title_line(std::string_view text) {
    if (textnum::write_short_line(report_stream, text)) {
        check_pending_error(ErrorSite::TitleLine);
        return;
    }
    write_text_line_in_pieces(text, ErrorSite::TitleLine);
}

[[gnu::noinline]] void write_value_line_of_bits(std::string_view label, arithmetic::ExtBits value) {
    if (textnum::write_number_line(report_stream, label, value, 0)) {
        check_pending_error(ErrorSite::ValueLine);
        return;
    }
    write_number_line_in_pieces(label, value, 0, ErrorSite::ValueLine);
}

// The quotient computed and its bits taken in the command's stage, where
// the site of the division is named too (see the round solids).
[[gnu::noinline]] void write_pi_line_of_bits(std::string_view label, arithmetic::ExtBits quotient) {
    constexpr auto sign = static_cast<std::uint8_t>(PI_SIGN);
    if (textnum::write_number_line(report_stream, label, quotient, sign)) {
        check_pending_error(ErrorSite::PiLine);
        return;
    }
    write_number_line_in_pieces(label, quotient, sign, ErrorSite::PiLine);
}

[[gnu::noinline]] void write_rule_line() {
    if (textnum::write_short_line(report_stream, REPORT_RULE)) {
        check_pending_error(ErrorSite::RuleLine);
        return;
    }
    write_text_line_in_pieces(REPORT_RULE, ErrorSite::RuleLine);
}

[[gnu::noinline]] void write_text_line(std::string_view text) {
    if (textnum::write_short_line(report_stream, text)) {
        check_pending_error(ErrorSite::TextLine);
        return;
    }
    write_text_line_in_pieces(text, ErrorSite::TextLine);
}

}  // namespace calculator
