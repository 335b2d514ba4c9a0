// The command line: stervolr [OPTION]... [FILE], read as GNU programs read
// theirs. Options and the FILE may come in any order; "--" ends the options;
// "-" is standard input. A long option may be cut to any start that names
// one option only (--q is --quiet). --help and --version are answered
// whatever else the line holds, the first of them if both are there. No
// argument at all is the batch on standard input, as the program always ran.
// -o FILE (--output=FILE) writes the report into FILE as `> FILE` would: a
// shell that re-encodes what it redirects (PowerShell 5's `>` writes
// UTF-16) never touches it.
#include "shell/shell.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "calculator/batch.hpp"
#include "shell/about.hpp"
#include "shell/diagnostics.hpp"

namespace shell {

namespace {

// The bytes of `text` from `start` (never past its end here) on, at most
// `count` of them: substr without its range check, whose exception is the
// one thing that would have the program load the C++ library's shared
// object at every start, some 1.5 MiB of resident memory for one argument
// parse.
std::string_view part_of(std::string_view text, std::size_t start, std::size_t count = std::string_view::npos) {
    const std::size_t rest = text.size() - start;
    return std::string_view(text.data() + start, count < rest ? count : rest);
}

enum class LongOption : std::uint8_t { Help, Version, Quiet, Strict, Output, Unknown };

constexpr std::string_view LONG_OPTION_NAMES[] = {"help", "version", "quiet", "strict", "output"};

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

// Whether the argument takes the next one as its own: "-o" (or a cluster
// ending in it, "-qo") and "--output" without "=".
bool takes_next_argument(std::string_view argument) {
    if (is_long_option(argument)) {
        return argument.find('=') == std::string_view::npos && long_option(part_of(argument, 2)) == LongOption::Output;
    }
    if (argument.size() < 2 || argument[0] != '-') return false;
    const std::size_t o = argument.find('o');
    return o != std::string_view::npos && o == argument.size() - 1;
}

// --help or --version, the first of them before "--", or Unknown. The FILE
// of -o is no option, whatever it is named.
LongOption answer_asked(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--") break;
        if (HELP_BY_SLASH && argument == "/?") return LongOption::Help;
        if (takes_next_argument(argument)) {
            ++i;
            continue;
        }
        if (!is_long_option(argument)) continue;
        const LongOption option = long_option(part_of(argument, 2));
        if (option == LongOption::Help || option == LongOption::Version) return option;
    }
    return LongOption::Unknown;
}

// The report's FILE; "-" is standard output, as no -o is.
void take_output(const char* file, calculator::BatchOptions& options) {
    options.output = std::string_view(file) == "-" ? nullptr : file;
}

// One long option: --quiet, --strict or --output (the answers are taken
// before). `next` is the argument after it, null where there is none; the
// result is how many arguments were taken after this one.
int take_long_option(std::string_view argument, char* argument_text, char* next, calculator::BatchOptions& options) {
    const std::string_view body = part_of(argument, 2);
    const std::size_t equals = body.find('=');
    const LongOption option = long_option(part_of(body, 0, equals));
    if (option == LongOption::Unknown) refuse_arguments(UsageMistake::UnrecognizedOption, argument);
    if (option == LongOption::Output) {
        if (equals != std::string_view::npos) {
            take_output(argument_text + 2 + equals + 1, options);
            return 0;
        }
        if (next == nullptr) refuse_arguments(UsageMistake::MissingLongArgument, "--output");
        take_output(next, options);
        return 1;
    }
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
    return 0;
}

// A cluster of short options, "-q", "-qq", "-o FILE", "-oFILE", "-qo FILE":
// what follows -o in its argument is its FILE, else the next argument is.
// The result is how many arguments were taken after this one.
int take_short_options(std::string_view argument, char* argument_text, char* next, calculator::BatchOptions& options) {
    for (std::size_t i = 1; i < argument.size(); ++i) {
        if (argument[i] == 'o') {
            if (i + 1 < argument.size()) {
                take_output(argument_text + i + 1, options);
                return 0;
            }
            if (next == nullptr) refuse_arguments(UsageMistake::MissingShortArgument, "o");
            take_output(next, options);
            return 1;
        }
        if (argument[i] != 'q') refuse_arguments(UsageMistake::InvalidShortOption, part_of(argument, i, 1));
        options.quiet = true;
    }
    return 0;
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
        char* const next = i + 1 < argc ? argv[i + 1] : nullptr;
        if (!options_ended && argument == "--") {
            options_ended = true;
        } else if (!options_ended && is_long_option(argument)) {
            i += take_long_option(argument, argv[i], next, options);
        } else if (!options_ended && argument.size() > 1 && argument[0] == '-') {
            i += take_short_options(argument, argv[i], next, options);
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
