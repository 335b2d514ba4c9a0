// The two answers of the command line, --help and --version: a fixed text on
// the report stream, which is standard output, and the end of the program.
// They run without the batch: no input is read, no banner is written and no
// arithmetic is prepared, so `87` plays no part in them.
#include <span>
#include <string_view>

#include "calculator/commands.hpp"
#include "calculator/error_sites.hpp"
#include "calculator/version.hpp"
#include "textnum/streams.hpp"
#include "textnum/termination.hpp"

namespace calculator {

namespace {

// Lines of at most 79 characters, for an 80-column terminal. The exit codes
// are the ones the program can end with; the manual page tells them in full.
constexpr std::string_view HELP_TEXT[] = {
    "Usage: stervolr < batch.txt > report.txt",
    "       stervolr --help",
    "       stervolr --version",
    "",
    "Reads a batch of command lines and measurements on standard input, one item",
    "a line, each line ended by CR LF, and writes the report on standard output.",
    "The banner goes to the console: the controlling terminal, or standard error",
    "without one. Any other arguments are ignored: the batch runs.",
    "",
    "Exit codes:",
    "  0                   the batch is complete",
    "  2 to 6              the system refused a stream",
    "  101                 the report file is full",
    "  106                 a measurement is not a number",
    "  152, 160, 161, 162  a device failure",
    "  200, 205, 207       an arithmetic fault: zero divide, overflow, invalid",
    "  255                 interrupted by the user, or no coprocessor",
    "",
    "The commands, the measurements and the report: man stervolr",
};

constexpr std::string_view VERSION_TEXT[] = {
    NAME_AND_VERSION,
    "MIT licence: free software with ABSOLUTELY NO WARRANTY; see LICENSE.",
};

// The same start as a batch, less what only a batch needs: the handlers, so
// that a reader that went away is error 160 and not a death by signal, and
// the standard streams. The end is a batch's normal end: exit code 0, or the
// error of a hand-over that failed anywhere in the text.
[[noreturn]] void show_text(std::span<const std::string_view> lines) {
    textnum::start_termination();
    textnum::open_standard_streams();
    for (std::string_view line : lines) {
        textnum::write_text(textnum::report_stream, line, 0);
        textnum::end_line(textnum::report_stream);
    }
    textnum::halt_program(0, location_of(ErrorSite::AboutEnd));
}

}  // namespace

void show_help() { show_text(HELP_TEXT); }

void show_version() { show_text(VERSION_TEXT); }

}  // namespace calculator
