// Diagnostics: one line on standard error, "stervolr: line N: ...", for
// each mistake of a batch that the report passes over in silence, and the
// cause in words of a run-time error. They are never part of the report and
// never change an exit code (but for --strict, which asks for that); a
// write failure on standard error is ignored. Every text of them is in
// diagnostics.cpp.
//
// They hear the core through its run events (textnum/run_events.hpp): the
// readers' notes (a number that is none, a measurement read at the end of
// the input), each command line and each command, the ending; the streams
// keep the system's refusal behind their pending error. A command is named
// from the calculator's command table.
#pragma once

#include <cstdint>
#include <string_view>

namespace shell {

// The shell's own exit codes, which no run-time error has: a mistake of the
// command line (an unknown option, a second FILE), under --strict a batch
// that ended well after a diagnostic, and --help or --version whose text
// standard output refused.
inline constexpr std::uint16_t EXIT_USAGE = 1;
inline constexpr std::uint16_t EXIT_MISTAKE_SEEN = 1;
inline constexpr std::uint16_t EXIT_TEXT_NOT_WRITTEN = 1;

// Installs the diagnostics as the core's run events, their notes fresh.
// --quiet: no warning is written, but the mistakes are still counted for
// --strict; the cause of a run-time error is written all the same.
// --strict: a run that would end with exit code 0 after a mistake ends with
// EXIT_MISTAKE_SEEN instead. `batch_name`: the FILE the batch is read from,
// which every line about the batch names ("NAME:7: "), or null for
// standard input ("line 7: ").
void install_diagnostics(bool quiet, bool strict, const char* batch_name = nullptr);

// The errors of the command line itself, written whatever --quiet says:
// the two lines of a usage mistake. (A FILE that cannot be opened,
// "stervolr: FILE: <the system's words>", comes as a run event.)
enum class UsageMistake : std::uint8_t {
    UnrecognizedOption,
    InvalidShortOption,
    OptionArgument,
    MissingShortArgument,
    MissingLongArgument,
    ExtraOperand
};
void diagnose_usage(UsageMistake mistake, std::string_view argument);

// A text for a person (--help, --version) that standard output refused:
// "stervolr: write error: <the system's words>", but not for a reader that
// has gone, which needs no word.
void diagnose_write_error();

}  // namespace shell
