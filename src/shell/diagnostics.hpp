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
// command line (an unknown option, a second FILE), and under --strict a
// batch that ended well after a diagnostic.
inline constexpr std::uint16_t EXIT_USAGE = 1;
inline constexpr std::uint16_t EXIT_MISTAKE_SEEN = 1;

// Installs the diagnostics as the core's run events, their notes fresh.
// --quiet: nothing is written, but the mistakes are still counted for
// --strict. --strict: a run that would end with exit code 0 after a
// mistake ends with EXIT_MISTAKE_SEEN instead.
void install_diagnostics(bool quiet, bool strict);

// The errors of the command line itself, written whatever --quiet says:
// the two lines of a usage mistake. (A FILE that cannot be opened,
// "stervolr: FILE: <the system's words>", comes as a run event.)
enum class UsageMistake : std::uint8_t { UnrecognizedOption, InvalidShortOption, OptionArgument, ExtraOperand };
void diagnose_usage(UsageMistake mistake, std::string_view argument);

}  // namespace shell
