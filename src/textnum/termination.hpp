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

#include "textnum/streams.hpp"

namespace textnum {

// The place in the program that detected a run-time error, printed in its
// message as "SSSS:OOOO". 0000:0000 is no place: the normal end and the user
// interrupt have none.
struct ErrorLocation {
    std::uint16_t segment;
    std::uint16_t offset;
};

inline constexpr ErrorLocation NO_LOCATION{0x0000, 0x0000};

// Starts the host (its handlers for the user interrupt and for device
// failures, and what it learns of its terminals) and installs the streams'
// ending for an interrupted call. A batch run
// starts with start_run (run_state.hpp), which does this and installs the
// arithmetic's fault handler.
void start_termination();

[[noreturn]] void raise_run_time_error(std::uint16_t number, ErrorLocation where);

// Ends the program with the pending error, if there is one, placing it at
// this check.
inline void check_pending_error(ErrorLocation where) {
    if (pending_error() != 0) raise_run_time_error(pending_error(), where);
}

// Ends the program with this exit code and no message. At the normal end
// (exit code 0) a report whose last block could not be handed over is no
// success: the end becomes that error, reported at `lost_tail_site`.
[[noreturn]] void halt_program(std::uint16_t exit_code, ErrorLocation lost_tail_site = NO_LOCATION);

// Closes the input stream, then the report stream (handing its buffer over,
// whole even where the user interrupt comes meanwhile: the run then ends
// as interrupted, 255 and no message, as does one that came after the last
// call and that no call took), holds the interrupt, writes the message when
// there is a location, raises
// the ending event (run_events.hpp: the shell's diagnostics, which may
// change a good end's exit code), gives the signals back, and ends the
// process with the low 8 bits of the exit code.
[[noreturn]] void terminate_program(std::uint16_t exit_code, ErrorLocation where,
                                    ErrorLocation lost_tail_site = NO_LOCATION);

// Writes the text to standard output one character at a time, past every
// stream buffer; failures are ignored, and an interrupt that leaves a write
// ends the text: false then.
bool write_direct(std::string_view text);

// Termination's own state back to its start-up values, the streams'
// interrupt ending installed (reset_run_state in run_state.hpp resets the
// whole run).
void reset_termination();

}  // namespace textnum
