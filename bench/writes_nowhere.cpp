// The program's own time, without what its writes cost: linked with
// --wrap=write, as the fault matrix wraps the host's calls, so that every
// write(2) to standard output takes all its bytes and writes none. With the
// report sent to a regular file the stream fills its 128-byte blocks and
// hands them over exactly as in a run that writes, the report stays empty,
// and two builds compare in paired runs of their own work alone:
//
//   pair_runner --program NEW/bench/stervolr-writes-nowhere
//               --versus OLD/bench/stervolr-writes-nowhere --input BATCH --work DIR
//
// Every other handle's writes go through.
#include <unistd.h>

#include <cstddef>

// The linker's names for the wrapped call and the C library's own.
// NOLINTBEGIN(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
extern "C" ssize_t __real_write(int handle, const void* bytes, std::size_t size);

extern "C" ssize_t __wrap_write(int handle, const void* bytes, std::size_t size) {
    if (handle == STDOUT_FILENO) {
        asm volatile("" ::: "memory");  // the bytes count as read
        return static_cast<ssize_t>(size);
    }
    return __real_write(handle, bytes, size);
}
// NOLINTEND(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
