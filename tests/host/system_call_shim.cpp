/*
 * Puts one shared script between the program's wrapped system calls and the system, so that a test
 * can place an interruption or a failure at a chosen call. A wrapper first checks whether the call
 * concerns the script, then updates counts and uses up one-shot settings, raises SIGINT if it is
 * due, and last fails the call or forwards it. A test calls reset() before filling in script(),
 * since reset() replaces the script and restarts the counts that the Nth-call settings are
 * compared with.
 */
#include "system_call_shim.hpp"

#include <poll.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>

// The names are the linker's: --wrap=NAME sends the program's calls of NAME
// to __wrap_NAME, and __real_NAME reaches the system's.
// NOLINTBEGIN(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
extern "C" {
ssize_t __real_read(int descriptor, void* buffer, size_t size);
ssize_t __real_write(int descriptor, const void* bytes, size_t size);
int __real_ppoll(struct pollfd* descriptors, nfds_t count, const struct timespec* timeout, const sigset_t* mask);
int __real_poll(struct pollfd* descriptors, nfds_t count, int timeout);
int __real_close(int descriptor);
int __real_sigaction(int signal_number, const struct sigaction* action, struct sigaction* old_action);
}
// NOLINTEND(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)

namespace shim {
namespace {

Script current;
int reads = 0;
int writes = 0;
int looks = 0;
int single_byte_writes = 0;

// The interrupt arrives now: caught (or left pending, where it is blocked)
// before the call that follows begins.
void interrupt_now() { raise(SIGINT); }

}  // namespace

Script& script() { return current; }

void reset() {
    current = Script{};
    reads = 0;
    writes = 0;
    looks = 0;
    single_byte_writes = 0;
}

int read_calls() { return reads; }
int write_calls() { return writes; }
int look_calls() { return looks; }

}  // namespace shim

// NOLINTBEGIN(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
extern "C" {

ssize_t __wrap_read(int descriptor, void* buffer, size_t size) {
    shim::Script& s = shim::current;
    if (descriptor != s.watched) return __real_read(descriptor, buffer, size);
    // Counted before the EINTR check, so refused reads count too: with eintr_reads at 2, the read
    // that first gets through makes read_calls() 3.
    ++shim::reads;
    if (s.eintr_reads > 0) {
        --s.eintr_reads;
        errno = EINTR;
        return -1;
    }
    return __real_read(descriptor, buffer, size);
}

ssize_t __wrap_write(int descriptor, const void* bytes, size_t size) {
    shim::Script& s = shim::current;
    if (descriptor != s.watched) return __real_write(descriptor, bytes, size);
    ++shim::writes;
    // The size test comes first, so longer writes leave this count alone. It is at least 1 when
    // compared, so a setting of 0 matches nothing.
    if (size == 1 && ++shim::single_byte_writes == s.interrupt_at_single_byte) shim::interrupt_now();
    if (s.interrupt_at_write != 0 && shim::writes == s.interrupt_at_write) {
        // Cleared before raising, because an unblocked handler runs inside raise() and its own
        // calls must not set this off again.
        s.interrupt_at_write = 0;
        shim::interrupt_now();
    }
    if (s.interrupt_before_wait) {
        s.interrupt_before_wait = false;
        shim::interrupt_now();
    }
    // Refused writes have already been counted: with eintr_writes at 2 and interrupt_at_write at
    // 3, SIGINT comes on the third attempt, the first to reach the system.
    if (s.eintr_writes > 0) {
        --s.eintr_writes;
        errno = EINTR;
        return -1;
    }
    // A write of 10 bytes under a limit of 4 returns at most 4, leaving the caller to send the
    // rest.
    if (s.write_limit != 0 && size > s.write_limit) size = s.write_limit;
    return __real_write(descriptor, bytes, size);
}

int __wrap_ppoll(struct pollfd* descriptors, nfds_t count, const struct timespec* timeout, const sigset_t* mask) {
    shim::Script& s = shim::current;
    const bool endless_wait = count == 1 && descriptors[0].fd == s.watched && timeout == nullptr;
    // Any pending interrupt_at_write fires here, whatever its N, and both settings are cleared so
    // that one wait raises one SIGINT.
    if (endless_wait && (s.interrupt_before_wait || s.interrupt_at_write != 0)) {
        s.interrupt_before_wait = false;
        s.interrupt_at_write = 0;
        shim::interrupt_now();
    }
    return __real_ppoll(descriptors, count, timeout, mask);
}

int __wrap_poll(struct pollfd* descriptors, nfds_t count, int timeout) {
    shim::Script& s = shim::current;
    if (count == 1 && descriptors[0].fd == s.watched && timeout == 0 && ++shim::looks == s.interrupt_at_look)
        shim::interrupt_now();
    return __real_poll(descriptors, count, timeout);
}

int __wrap_close(int descriptor) {
    shim::Script& s = shim::current;
    // Closed for real first, so the descriptor is released even when an error is reported. A real
    // failure is returned unchanged and keeps close_error for a later close.
    const int closed = __real_close(descriptor);
    if (descriptor != s.watched || s.close_error == 0 || closed != 0) return closed;
    errno = s.close_error;
    s.close_error = 0;
    return -1;
}

int __wrap_sigaction(int signal_number, const struct sigaction* action, struct sigaction* old_action) {
    shim::Script& s = shim::current;
    // Raised before the change takes effect, so an unblocked SIGINT still meets the handling
    // installed until now. A null action only queries and leaves the setting armed.
    if (s.interrupt_at_default && action != nullptr && action->sa_handler == SIG_DFL) {
        s.interrupt_at_default = false;
        shim::interrupt_now();
    }
    return __real_sigaction(signal_number, action, old_action);
}

}  // extern "C"
// NOLINTEND(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
