// The modern shell around the DOS program: the command line, the answers
// about the program, the diagnostics. It installs its hooks into the core
// (textnum/run_events.hpp) and runs the batch.
#pragma once

// The batch's options are the calculator's (calculator/batch.hpp); main.cpp,
// which sees the shell alone, needs only run.
namespace calculator {
struct BatchOptions;
}

namespace shell {

// The command line, stervolr [OPTION]... [FILE]: answered, refused, or run
// as a batch. Never returns.
[[noreturn]] void run(int argc, char** argv);

// A batch run as the command line runs it: the diagnostics installed for
// these options, then the batch calculator's run. Without options: the
// program run without arguments.
[[noreturn]] void run_batch();
[[noreturn]] void run_batch(const calculator::BatchOptions& options);

}  // namespace shell
