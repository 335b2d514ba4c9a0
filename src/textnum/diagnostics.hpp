// Diagnostics: one line on standard error, "stervolr: line N: ...", for
// each mistake of a batch that the report passes over in silence, and the
// cause in words of a run-time error. They are never part of the report and
// never change an exit code (but for --strict, which asks for that); a
// write failure on standard error is ignored. Every text of them is in
// diagnostics.cpp.
//
// The readers note what they meet (a number that is none, a measurement
// read at the end of the input), and the streams keep the system's refusal
// behind their pending error; the batch calculator hands over each command
// line and marks each command.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "textnum/line_reader.hpp"

namespace textnum {

// --quiet: nothing is written, but the mistakes are still counted for
// --strict. --strict: a run that would end with exit code 0 after a
// mistake ends with EXIT_MISTAKE_SEEN instead.
void set_diagnostics(bool quiet, bool strict);

// A command line, after its conversion: the batch ends at a text that is
// not an integer (an empty text at the end of the input is no mistake), a
// code outside 1 to 16 is passed over.
void diagnose_command_line(const LineText& text, IntegerConversion converted);

// A command of the batch begins and ends: its code, its name as the help
// shows it, and how many measurements it reads. Between the two a
// measurement read at the end of the input counts as missing.
void begin_command(CommandCode code, std::string_view name, std::uint8_t measurements);
void end_command();

// The readers' notes. A measurement that met the end of the input; a token
// that is not a number (its first bytes, as read), when it is the error
// that becomes pending.
void note_missing_measurement();
void note_malformed_number(const std::uint8_t* token, std::size_t length);

// At termination, after the report is closed: a run-time error (its message
// was written) gets its cause in words; a command cut short by it gets its
// missing measurements said first. Returns the exit code that --strict
// makes of `exit_code`.
std::uint16_t diagnose_ending(std::uint16_t exit_code, bool run_time_error);

// The errors of the command line itself, written whatever --quiet says:
// "stervolr: FILE: <the system's words>" for a FILE that cannot be opened
// (`error` is the program's number for it, `system_error` the system's own
// code, 0 for none), and the two lines of a usage mistake.
void diagnose_unopenable_file(std::string_view path, std::uint16_t error, int system_error);
enum class UsageMistake : std::uint8_t {
    UnrecognizedOption,
    InvalidShortOption,
    OptionArgument,
    MissingShortArgument,
    MissingLongArgument,
    ExtraOperand
};
void diagnose_usage(UsageMistake mistake, std::string_view argument);

// Back to the start-up state, for a new run under a test harness.
void reset_diagnostics();

}  // namespace textnum
