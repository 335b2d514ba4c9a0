/*
 * Starts a run, or resets one so another can follow in-process.
 */
#include "textnum/run_state.hpp"

#include "textnum/arithmetic_faults.hpp"
#include "textnum/line_reader.hpp"
#include "textnum/run_events.hpp"
#include "textnum/streams.hpp"
#include "textnum/termination.hpp"

namespace textnum {

void start_run() {
    start_termination();
    start_arithmetic_faults();
}

void reset_run_state() {
    reset_termination();
    // Buffered bytes are dropped unwritten and no handle is closed; the interrupt ending stays.
    reset_streams();
    reset_line_count();
    install_run_events(RunEvents{});
    start_arithmetic_faults();
}

}  // namespace textnum
