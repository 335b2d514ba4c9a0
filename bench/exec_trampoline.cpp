// exec_trampoline: runs PATH ARG... as a child of its own, waits for it,
// hands the child's struct rusage over on file descriptor 3, and ends with
// the child's exit code (128 + the signal for a child killed by one). Built
// static and without the C library: raw system calls only.
//
//   exec_trampoline PATH ARG...     (descriptor 3 open for writing)
//
// Why: ru_maxrss of a process is the largest resident set it ever had, and
// at an exec the kernel counts in the memory the process leaves behind. A
// child the benchmark runner spawns leaves the runner's memory (shared with
// it until the exec, or a copy of it), so its ru_maxrss would be at least
// the runner's own. Spawned from this trampoline, the child leaves a copy of
// the trampoline's few pages: its ru_maxrss is the program's own peak. The
// trampoline's own figure still holds the runner's, which is why it hands
// the child's figures over itself instead of letting its parent read them
// from its own exit.
//
// Exit code 127 when there is nothing to run or it cannot be run; 126 when
// the child cannot be created or waited for.
#include <sys/resource.h>

namespace {

constexpr long EXIT_NOT_RUN = 127;
constexpr long EXIT_NO_CHILD = 126;
constexpr long SIGNAL_EXIT_BASE = 128;
constexpr long RUSAGE_DESCRIPTOR = 3;
constexpr long SIGCHLD_NUMBER = 17;  // the same on x86-64 and aarch64
constexpr long EINTR_RESULT = -4;

#if defined(__x86_64__)
constexpr long SYS_WRITE = 1;
constexpr long SYS_CLOSE = 3;
constexpr long SYS_CLONE = 56;
constexpr long SYS_EXECVE = 59;
constexpr long SYS_EXIT = 60;
constexpr long SYS_WAIT4 = 61;

long system_call(long number, long a, long b, long c, long d) {
    register long r10 asm("r10") = d;
    long result;
    asm volatile("syscall" : "=a"(result) : "a"(number), "D"(a), "S"(b), "d"(c), "r"(r10) : "rcx", "r11", "memory");
    return result;
}
#elif defined(__aarch64__)
constexpr long SYS_WRITE = 64;
constexpr long SYS_CLOSE = 57;
constexpr long SYS_CLONE = 220;
constexpr long SYS_EXECVE = 221;
constexpr long SYS_EXIT = 93;
constexpr long SYS_WAIT4 = 260;

long system_call(long number, long a, long b, long c, long d) {
    register long x8 asm("x8") = number;
    register long x0 asm("x0") = a;
    register long x1 asm("x1") = b;
    register long x2 asm("x2") = c;
    register long x3 asm("x3") = d;
    asm volatile("svc 0" : "+r"(x0) : "r"(x8), "r"(x1), "r"(x2), "r"(x3) : "memory");
    return x0;
}
#else
#error "exec_trampoline: no system call sequence for this processor"
#endif

[[noreturn]] void exit_with(long code) {
    for (;;) system_call(SYS_EXIT, code, 0, 0, 0);
}

template <typename T>
long address(T* p) {
    return reinterpret_cast<long>(p);
}

}  // namespace

// The initial stack: argc, argv[0..argc-1], a null, envp[...], a null.
// Called only from _start below, so kept whatever the optimiser sees.
extern "C" [[noreturn, gnu::used]] void trampoline_main(long* stack) {
    const long argc = stack[0];
    char** const argv = reinterpret_cast<char**>(stack + 1);
    char** const envp = argv + argc + 1;
    if (argc < 2) exit_with(EXIT_NOT_RUN);

    // A plain fork: the child gets a copy of this memory, a page or two.
    const long child = system_call(SYS_CLONE, SIGCHLD_NUMBER, 0, 0, 0);
    if (child < 0) exit_with(EXIT_NO_CHILD);
    if (child == 0) {
        // The program starts with the descriptors it would have without the
        // trampoline.
        system_call(SYS_CLOSE, RUSAGE_DESCRIPTOR, 0, 0, 0);
        system_call(SYS_EXECVE, address(argv[1]), address(argv + 1), address(envp), 0);
        exit_with(EXIT_NOT_RUN);
    }

    int status = 0;
    struct rusage usage;  // filled by wait4; no zeroing, which would call memset
    long waited;
    do {
        waited = system_call(SYS_WAIT4, child, address(&status), 0, address(&usage));
    } while (waited == EINTR_RESULT);
    if (waited != child) exit_with(EXIT_NO_CHILD);

    const char* bytes = reinterpret_cast<const char*>(&usage);
    long left = static_cast<long>(sizeof usage);
    while (left > 0) {
        const long put = system_call(SYS_WRITE, RUSAGE_DESCRIPTOR, address(bytes), left, 0);
        if (put == EINTR_RESULT) continue;
        if (put <= 0) break;
        bytes += put;
        left -= put;
    }

    // Exit status: the code in bits 8-15 for a normal end, else the signal.
    const int signal = status & 0x7F;
    exit_with(signal == 0 ? (status >> 8) & 0xFF : SIGNAL_EXIT_BASE + signal);
}

#if defined(__x86_64__)
asm(".globl _start\n"
    "_start:\n"
    "  mov %rsp, %rdi\n"
    "  and $-16, %rsp\n"
    "  call trampoline_main\n");
#elif defined(__aarch64__)
asm(".globl _start\n"
    "_start:\n"
    "  mov x0, sp\n"
    "  bl trampoline_main\n");
#endif
