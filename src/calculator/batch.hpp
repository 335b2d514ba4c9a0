// The batch run: what the command line asks of it, and the run from
// start-up to its end.
#pragma once

namespace calculator {

// What the command line asks of a batch run. The defaults are the program
// without arguments: the batch on standard input, the banner, the
// diagnostics, and exit code 0 for a batch that ended. The run itself reads
// `file` and `quiet` (the banner); `quiet` and `strict` are also the shell's,
// whose diagnostics it installs for the run before it starts it.
struct BatchOptions {
    const char* file = nullptr;  // the batch's path; none for standard input
    bool quiet = false;          // no banner, no diagnostics
    bool strict = false;         // exit code 1 for a batch that ended well after a diagnostic
};

// Runs the batch from start-up to its end, raising the run's events
// (textnum/run_events.hpp) to the hooks installed before; never returns.
[[noreturn]] void run_batch();
[[noreturn]] void run_batch(const BatchOptions& options);

}  // namespace calculator
