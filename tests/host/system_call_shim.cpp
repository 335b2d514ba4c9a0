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
}
// NOLINTEND(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)

namespace shim {
namespace {

Script current;
int reads = 0;
int writes = 0;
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
    single_byte_writes = 0;
}

int read_calls() { return reads; }
int write_calls() { return writes; }

}  // namespace shim

// NOLINTBEGIN(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
extern "C" {

ssize_t __wrap_read(int descriptor, void* buffer, size_t size) {
    shim::Script& s = shim::current;
    if (descriptor != s.watched) return __real_read(descriptor, buffer, size);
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
    if (size == 1 && ++shim::single_byte_writes == s.interrupt_at_single_byte) shim::interrupt_now();
    if (s.interrupt_at_write != 0 && shim::writes == s.interrupt_at_write) {
        s.interrupt_at_write = 0;
        shim::interrupt_now();
    }
    if (s.interrupt_before_wait) {
        s.interrupt_before_wait = false;
        shim::interrupt_now();
    }
    if (s.eintr_writes > 0) {
        --s.eintr_writes;
        errno = EINTR;
        return -1;
    }
    if (s.write_limit != 0 && size > s.write_limit) size = s.write_limit;
    return __real_write(descriptor, bytes, size);
}

int __wrap_ppoll(struct pollfd* descriptors, nfds_t count, const struct timespec* timeout, const sigset_t* mask) {
    shim::Script& s = shim::current;
    const bool endless_wait = count == 1 && descriptors[0].fd == s.watched && timeout == nullptr;
    if (endless_wait && (s.interrupt_before_wait || s.interrupt_at_write != 0)) {
        s.interrupt_before_wait = false;
        s.interrupt_at_write = 0;
        shim::interrupt_now();
    }
    return __real_ppoll(descriptors, count, timeout, mask);
}

}  // extern "C"
// NOLINTEND(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
