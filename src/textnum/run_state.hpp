// The start of a run and, for running batches in-process under a test
// harness, its reset: the one place that sets up termination, the streams'
// interrupt ending and the arithmetic's fault handler together, so that
// termination and the fault handler need not know each other.
#pragma once

namespace textnum {

// Termination's start (start_termination) and the arithmetic's fault
// handler (raise_arithmetic_fault): the first thing a batch run does.
void start_run();

// Puts the whole run state (streams, pending error, line counts,
// termination, the fault site, the installed run events) back to its
// start-up values, with the interrupt ending and the fault handler
// installed as a run has them.
void reset_run_state();

}  // namespace textnum
