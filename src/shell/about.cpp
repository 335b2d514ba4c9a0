// The answers of the command line, --help and --version, and its refusal: a
// fixed text on the report stream (standard output) or on standard error,
// and the end of the program. They run without the batch: no input is read,
// no banner is written and no arithmetic is prepared, so `87` plays no part
// in them. Their lines end as the host's text files do (LF, CR LF on
// Windows): they are read by a person, not by a batch file's tools.
#include "shell/about.hpp"

#include <cstdint>
#include <span>
#include <string_view>

#include "calculator/commands.hpp"
#include "shell/diagnostics.hpp"
#include "shell/version.hpp"
#include "textnum/run_state.hpp"
#include "textnum/run_time_errors.hpp"
#include "textnum/streams.hpp"
#include "textnum/termination.hpp"

namespace shell {

using calculator::COMMAND_DESCRIPTIONS;
using calculator::CommandDescription;
using calculator::FIRST_COMMAND;
using calculator::LAST_COMMAND;

namespace {

#if defined(_WIN32)
constexpr std::string_view MANUAL_LINE = "The manual: stervolr.txt, in the folder of stervolr.exe.";
#else
constexpr std::string_view MANUAL_LINE = "The manual: man stervolr";
#endif

// Lines of at most 79 characters, for an 80-column terminal. The command
// table follows the options, from COMMAND_DESCRIPTIONS; the exit codes are
// the ones the program can end with, told in full by the manual.
constexpr std::string_view HELP_HEAD[] = {
    "Usage: stervolr [OPTION]... [FILE]",
    "Reads a batch from FILE, or from standard input when FILE is - or absent,",
    "and writes the report on standard output. A batch is command lines and",
    "measurements, one a line, each line ended by CR LF. The banner goes to the",
    "console: the controlling terminal, or standard error without one.",
    "Mistakes in the batch are told on standard error, line by line.",
    "",
    "  -o, --output=REPORT",
    "                 write the report into the file REPORT, as > REPORT would:",
    "                 byte for byte where a shell re-encodes what > writes",
    "  -q, --quiet    no banner and no warnings on standard error; why a run",
    "                 ended with a run-time error is still said",
    "      --strict   exit code 1 where a diagnostic was given and the batch",
    "                 would end with 0",
    "      --help     show this help and exit",
    "      --version  show the version and exit",
    "",
    "Command codes, each followed by its measurements, one a line:",
};

constexpr std::string_view HELP_TAIL[] = {
    "A line that is not an integer and the end of the input end the batch too.",
    "",
    "Exit codes:",
    "  0              the batch is complete",
    "  1              a mistake in the arguments; with --strict, a diagnostic",
    "  2 to 6         the system refused a stream (2: no such FILE)",
    "  101            the report's disk is full",
    "  106            a measurement is not a number",
    "  150 to 162     a device failure",
    "  200, 205, 207  an arithmetic fault: zero divide, overflow, invalid",
    "  255            interrupted by the user, or no coprocessor",
    "",
    MANUAL_LINE,
};

void write_line(std::string_view text) {
    textnum::write_text(textnum::report_stream, text, 0);
    textnum::write_text(textnum::report_stream, textnum::PERSON_LINE_END, 0);
}

void write_lines(std::span<const std::string_view> lines) {
    for (std::string_view line : lines) write_line(line);
}

// "  3  cylinder, surface area: radius, height"; code 12 reads nothing. A
// line that would pass 79 columns puts the measurements on one of their own.
void write_command_lines() {
    constexpr std::size_t COLUMNS = 79;
    constexpr std::string_view INDENT = "       ";
    for (std::uint8_t code = FIRST_COMMAND; code <= LAST_COMMAND; ++code) {
        const CommandDescription& command = COMMAND_DESCRIPTIONS[code - 1];
        const char number[] = {' ', code < 10 ? ' ' : static_cast<char>('0' + code / 10),
                               static_cast<char>('0' + code % 10), ' ', ' '};
        textnum::write_text(textnum::report_stream, std::string_view(number, sizeof number), 0);
        textnum::write_text(textnum::report_stream, command.name, 0);
        if (command.measurement_count != 0) {
            textnum::write_text(textnum::report_stream, ":", 0);
            if (sizeof number + command.name.size() + 2 + command.measurements.size() > COLUMNS) {
                write_line("");
                textnum::write_text(textnum::report_stream, INDENT, 0);
            } else {
                textnum::write_text(textnum::report_stream, " ", 0);
            }
            textnum::write_text(textnum::report_stream, command.measurements, 0);
        }
        write_line("");
    }
}

// The text is written whole and checked once, at the end: a failed
// hand-over leaves every later write undone, so a check after each line
// would find the same error, only at more places.
//
// The same start as a batch, less what only a batch needs: the diagnostics,
// which say a write error in words; the handlers, so that a reader that
// went away is a refused write and not a death by signal; and the standard
// streams. The end hands the rest of the text over and ends with exit code
// 0; a text that standard output refused anywhere (a full disk) is no
// answer given: "write error" and the system's words on standard error,
// and exit code 1, as GNU programs end theirs. It is no batch, so no
// run-time error message goes into it.
void start_text() {
    install_diagnostics(false, false);
    textnum::start_run();
    textnum::open_standard_streams();
}

[[noreturn]] void end_text() {
    textnum::hand_over(textnum::report_stream);
    if (textnum::pending_error() != 0) {
        diagnose_write_error();
        textnum::halt_program(EXIT_TEXT_NOT_WRITTEN);
    }
    textnum::halt_program(0);
}

}  // namespace

void show_help() {
    start_text();
    write_lines(HELP_HEAD);
    write_command_lines();
    write_lines(HELP_TAIL);
    end_text();
}

// The GNU form: the name and the version, the copyright, the licence; 121
// bytes, one block of the report stream (124 with CR LF).
void show_version() {
    start_text();
    textnum::write_text(textnum::report_stream, "stervolr (StervolR) ", 0);
    write_line(PROGRAM_VERSION);
    write_line("Copyright (c) 2026 The StervolR project developers");
    write_line("MIT License: free software, with no warranty.");
    end_text();
}

void refuse_arguments(UsageMistake mistake, std::string_view argument) {
    start_text();
    diagnose_usage(mistake, argument);
    textnum::halt_program(EXIT_USAGE);
}

}  // namespace shell
