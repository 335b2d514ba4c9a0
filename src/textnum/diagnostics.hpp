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
#include "textnum/number_reader.hpp"

namespace textnum {

// --quiet: no warning is written, but the mistakes are still counted for
// --strict; the cause of a run-time error is written all the same.
// --strict: a run that would end with exit code 0 after a mistake ends with
// EXIT_MISTAKE_SEEN instead. `batch_name`: the FILE the batch is read from,
// which every line about the batch names ("NAME:7: "), or null for
// standard input ("line 7: ").
void set_diagnostics(bool quiet, bool strict, const char* batch_name = nullptr);

// A command line, after its conversion: the batch ends at a text that is
// not an integer (an empty text at the end of the input is no mistake), a
// code outside 1 to 16 is passed over.
void diagnose_command_line(const LineText& text, IntegerConversion converted);

// A command of the batch begins and ends: its code, its name as the help
// shows it, and how many measurements it reads. Between the two a
// measurement read at the end of the input counts as missing.
void begin_command(CommandCode code, std::string_view name, std::uint8_t measurements);
void end_command();

// The readers' notes. A measurement that met the end of the input; the
// token last read (last_number_token) that is not a number, when it is the
// error that becomes pending, and why; that token, a number, longer than the
// bytes converted; an LF alone before a measurement; a line's rest passed
// over that holds an LF or a number (last_passed_over).
void note_missing_measurement();
void note_malformed_number(NumberFault fault);
void note_number_cut();
void note_line_feed_alone();
void note_rest_passed_over();

// At termination, after the report is closed: a run-time error (its message
// was written) gets its cause in words; a command cut short by it gets its
// missing measurements said first. Returns the exit code that --strict
// makes of `exit_code`.
std::uint16_t diagnose_ending(std::uint16_t exit_code, bool run_time_error);

// The errors of the command line itself, written whatever --quiet says:
// "stervolr: FILE: <the system's words>" for a FILE that cannot be opened
// (`error` is the program's number for it), and the two lines of a usage
// mistake.
void diagnose_unopenable_file(std::string_view path, std::uint16_t error);
enum class UsageMistake : std::uint8_t { UnrecognizedOption, InvalidShortOption, OptionArgument, ExtraOperand };
void diagnose_usage(UsageMistake mistake, std::string_view argument);
// A text for a person (--help, --version) that standard output refused:
// "stervolr: write error: <the system's words>", but not for a reader that
// has gone, which needs no word.
void diagnose_write_error();

// Back to the start-up state, for a new run under a test harness.
void reset_diagnostics();

}  // namespace textnum
