// What the core reports to whoever runs it: the events of a batch run that
// the shell turns into diagnostics (and the page's driver could show), raised
// by the readers, the batch calculator and termination. The core never names
// the shell: it calls the hooks installed here, each a plain function pointer
// that does nothing until the shell installs its own at start-up.
//
// An event is raised where the core meets the thing it reports, before the
// core acts on it; a hook may look at the core's state (the streams, the
// pending error, the line counts) but never changes the report or its bytes.
// Only `ending` answers: the exit code the run ends with.
//
// A hook runs on the per-command path: it allocates nothing and holds no
// object that needs destroying, since termination may end the process from
// inside the next call of the core.
//
// To add an event: a member with its no-op default below, raised through
// run_events() where the core meets it, documented here and given its row
// in the table of hooks of docs/ARCHITECTURE.md (a build test compares the
// two); installers that do not know it keep its default (they install a
// RunEvents built from the defaults and set what they handle).
#pragma once

#include <cstddef>
#include <cstdint>

#include "textnum/line_reader.hpp"
#include "textnum/number_token.hpp"

namespace textnum {

struct RunEvents {
    // A command line was read and converted (raised by the batch
    // calculator, once per command line, before it acts on the code).
    void (*command_line_read)(const LineText& text, IntegerConversion converted) = [](const LineText&,
                                                                                      IntegerConversion) {};

    // A command of the batch begins and ends (raised by the batch
    // calculator around the command's routine): its code, 1 to 16 and not
    // 12. The shell names it from the calculator's command table.
    void (*command_begun)(CommandCode code) = [](CommandCode) {};
    void (*command_ended)() = [] {};

    // A measurement was read at the end of the input: it reads as 0
    // (raised by the number reader).
    void (*measurement_missing)() = [] {};

    // A token that is not a number (its bytes as read, at most the 64 the
    // reader converts, and its whole length) and why, raised by the number
    // reader just before error 106 becomes pending; the token's line is
    // input_line() then.
    void (*number_malformed)(const NumberToken& token, NumberFault fault) = [](const NumberToken&, NumberFault) {};

    // A number read whole but for its bytes past the 64 the reader
    // converts (raised by the number reader; its line is input_line()).
    void (*number_cut)(const NumberToken& token) = [](const NumberToken&) {};

    // An LF that no CR comes right before, met by the number reader while
    // it skips to a measurement: it ends no line (raised once per
    // measurement; its line is input_line()).
    void (*line_feed_alone)() = [] {};

    // skip_rest_of_line passed over an LF, or a word that begins as a number
    // does, before the line end (raised by the line reader after the skip;
    // last_passed_over() holds what it was, last_number_token() the token
    // of a measurement's line).
    void (*rest_passed_over)(const PassedOver& rest) = [](const PassedOver&) {};

    // The batch's FILE, or the report's (-o), could not be opened (raised by
    // the batch calculator before the run ends with `error` as its exit
    // code), with the system's own code of the refusal, 0 for none.
    void (*batch_file_refused)(const char* path, std::uint16_t error, int system_error) = [](const char*, std::uint16_t,
                                                                                             int) {};

    // The run ends (raised by termination once, after the report is closed
    // and the run-time error's message, if any, was written; the user
    // interrupt is held). `run_time_error` says that a message was written
    // for `exit_code`. Returns the exit code the process ends with: the
    // default keeps the core's.
    std::uint16_t (*ending)(std::uint16_t exit_code, bool run_time_error) = [](std::uint16_t exit_code, bool) {
        return exit_code;
    };
};

namespace detail {
extern RunEvents installed_run_events;
}

// The hooks in force.
inline const RunEvents& run_events() { return detail::installed_run_events; }

// Installs the hooks for the run: once, at start-up, before the core runs.
void install_run_events(const RunEvents& events);

}  // namespace textnum
