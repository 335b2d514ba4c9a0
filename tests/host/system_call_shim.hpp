// A shim of the system calls beneath the POSIX host: the test links
// posix.cpp with read, write, ppoll, poll, close and sigaction wrapped
// (-Wl,--wrap), and each wrapper passes the call on to the system unless
// the script below asks it to fail once with EINTR, to take fewer bytes, to
// refuse a close, or to raise the user interrupt at the exact moment a call
// begins.
#pragma once

#include <cstddef>

namespace shim {

struct Script {
    int watched = -1;                    // the descriptor the script acts on; others pass untouched
    int eintr_reads = 0;                 // this many reads fail with EINTR first
    int eintr_writes = 0;                // this many writes fail with EINTR first
    std::size_t write_limit = 0;         // a write takes at most this many bytes (0: all)
    bool interrupt_before_wait = false;  // SIGINT as the first call that can wait begins:
                                         // a write, or a ppoll without a time limit
    int interrupt_at_single_byte = 0;    // SIGINT as the Nth write of one byte begins
    int interrupt_at_write = 0;          // SIGINT as the Nth write begins, or as a ppoll
                                         // without a time limit begins before it (once)
    int interrupt_at_look = 0;           // SIGINT as the Nth look at the room begins
                                         // (a poll of no time)
    int close_error = 0;                 // a close fails with this error (after closing)
    bool interrupt_at_default = false;   // SIGINT as the first sigaction that gives
                                         // a signal its default handling begins
};

// The script for the calls to come; reset() clears it and the counts.
Script& script();
void reset();

// Calls that reached the system on the watched descriptor.
int read_calls();
int write_calls();
int look_calls();

}  // namespace shim
