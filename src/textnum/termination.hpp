// Run-time errors and termination: the one way the program ends.
//
// A failing stream operation leaves its number in `pending_error` and carries
// on; the batch calculator checks after every statement that opens, closes,
// reads a command line or writes a line, and the check ends the program.
// Arithmetic faults end it at once. Every ending passes through
// `terminate_program`.
#pragma once

#include <cstdint>
#include <string_view>

#include "textnum/error_locations.hpp"

namespace textnum {

// The pending stream error: 0 for none. Set by the first failing read, write,
// open or close; never cleared. While it is set, reads and writes do nothing.
extern std::uint16_t pending_error;

[[noreturn]] void raise_run_time_error(std::uint16_t number, ErrorLocation where);

// Ends the program with the pending error, if there is one, placing it at
// this check.
inline void check_pending_error(ErrorSite site) {
    if (pending_error != 0) raise_run_time_error(pending_error, location_of(site));
}

// Ends the program with this exit code and no message.
[[noreturn]] void halt_program(std::uint16_t exit_code);

// Closes the input stream, then the report stream (handing its buffer over),
// gives the signals back, writes the message when there is a location, and
// ends the process with the low 8 bits of the exit code.
[[noreturn]] void terminate_program(std::uint16_t exit_code, ErrorLocation where);

// Writes the text to standard output one character at a time, past every
// stream buffer; failures are ignored.
void write_direct(std::string_view text);

// A read or write call was left for the user interrupt: the program ends as
// by halt_program(255). Inside termination itself the interrupted block is
// dropped and termination goes on.
void take_user_interrupt();

// Puts the whole run state (streams, pending error, termination) back to its
// start-up values, for running batches in-process under a test harness.
void reset_run_state();

}  // namespace textnum
