// The command line: stervolr [OPTION]... [FILE], read as GNU programs read
// theirs. Options and the FILE may come in any order; "--" ends the options;
// "-" is standard input. A long option may be cut to any start that names
// one option only (--q is --quiet). --help and --version are answered
// whatever else the line holds, the first of them if both are there. No
// argument at all is the batch on standard input, as the program always ran.
#include "shell/shell.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "calculator/batch.hpp"
#include "shell/about.hpp"
#include "shell/diagnostics.hpp"

namespace shell {

namespace {

enum class LongOption : std::uint8_t { Help, Version, Quiet, Strict, Unknown };

constexpr std::string_view LONG_OPTION_NAMES[] = {"help", "version", "quiet", "strict"};

// The option that `name` is, or starts, and only that one.
LongOption long_option(std::string_view name) {
    LongOption found = LongOption::Unknown;
    int matches = 0;
    for (std::size_t i = 0; i < std::size(LONG_OPTION_NAMES); ++i) {
        if (LONG_OPTION_NAMES[i] == name) return static_cast<LongOption>(i);
        if (!name.empty() && LONG_OPTION_NAMES[i].starts_with(name)) {
            found = static_cast<LongOption>(i);
            ++matches;
        }
    }
    return matches == 1 ? found : LongOption::Unknown;
}

bool is_long_option(std::string_view argument) { return argument.size() > 2 && argument.starts_with("--"); }

// The help's name on Windows, where its programs answer "/?".
#if defined(_WIN32)
constexpr bool HELP_BY_SLASH = true;
#else
constexpr bool HELP_BY_SLASH = false;  // "/?" is a path like any other
#endif

// --help or --version, the first of them before "--", or Unknown.
LongOption answer_asked(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--") break;
        if (HELP_BY_SLASH && argument == "/?") return LongOption::Help;
        if (!is_long_option(argument)) continue;
        const LongOption option = long_option(argument.substr(2));
        if (option == LongOption::Help || option == LongOption::Version) return option;
    }
    return LongOption::Unknown;
}

// One long option: --quiet or --strict (the answers are taken before).
void take_long_option(std::string_view argument, calculator::BatchOptions& options) {
    const std::string_view body = argument.substr(2);
    const std::size_t equals = body.find('=');
    const LongOption option = long_option(body.substr(0, equals));
    if (option == LongOption::Unknown) refuse_arguments(UsageMistake::UnrecognizedOption, argument);
    if (equals != std::string_view::npos) {
        const std::string_view full_name = LONG_OPTION_NAMES[static_cast<std::size_t>(option)];
        // "--" and the name, as the refusal shows it.
        char shown[16] = {'-', '-'};
        std::size_t length = 2;
        for (char c : full_name) shown[length++] = c;
        refuse_arguments(UsageMistake::OptionArgument, std::string_view(shown, length));
    }
    if (option == LongOption::Quiet) options.quiet = true;
    if (option == LongOption::Strict) options.strict = true;
}

// A cluster of short options, "-q" or "-qq": -q is the only one.
void take_short_options(std::string_view argument, calculator::BatchOptions& options) {
    for (std::size_t i = 1; i < argument.size(); ++i) {
        if (argument[i] != 'q') refuse_arguments(UsageMistake::InvalidShortOption, argument.substr(i, 1));
        options.quiet = true;
    }
}

}  // namespace

void run_batch() { shell::run_batch(calculator::BatchOptions{}); }

void run_batch(const calculator::BatchOptions& options) {
    install_diagnostics(options.quiet, options.strict, options.file);
    calculator::run_batch(options);
}

void run(int argc, char** argv) {
    const LongOption answer = answer_asked(argc, argv);
    if (answer == LongOption::Help) show_help();
    if (answer == LongOption::Version) show_version();

    calculator::BatchOptions options;
    bool operand_seen = false;
    bool options_ended = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (!options_ended && argument == "--") {
            options_ended = true;
        } else if (!options_ended && is_long_option(argument)) {
            take_long_option(argument, options);
        } else if (!options_ended && argument.size() > 1 && argument[0] == '-') {
            take_short_options(argument, options);
        } else if (operand_seen) {
            refuse_arguments(UsageMistake::ExtraOperand, argument);
        } else {
            operand_seen = true;
            // "-" is standard input, as no FILE is.
            if (argument != "-") options.file = argv[i];
        }
    }
    shell::run_batch(options);
}

}  // namespace shell
