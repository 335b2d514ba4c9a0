// The answers of the command line, --help and --version, and its refusal
// of a command line it cannot follow.
#pragma once

#include <string_view>

#include "shell/diagnostics.hpp"

namespace shell {

// The answers to `stervolr --help` and `stervolr --version`: a fixed text on
// standard output, then the end with exit code 0, or the run-time error of a
// stream that failed. Neither reads the batch nor writes the banner.
[[noreturn]] void show_help();
[[noreturn]] void show_version();

// A command line the program cannot follow: its mistake and the pointer to
// --help on standard error, nothing on standard output, exit code 1.
[[noreturn]] void refuse_arguments(UsageMistake mistake, std::string_view argument);

}  // namespace shell
