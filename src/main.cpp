#include <string_view>

#include "calculator/commands.hpp"

// `--help` and `--version` are answered only as the one argument. Every other
// argument list is passed over, as it always was, so that a script that
// happens to pass arguments still gets its report.
int main(int argc, char** argv) {
    if (argc == 2) {
        const std::string_view argument = argv[1];
        if (argument == "--help") calculator::show_help();
        if (argument == "--version") calculator::show_version();
    }
    calculator::run_batch();
}
