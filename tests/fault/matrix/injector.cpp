// Faults beneath the POSIX host of a whole program: linked into
// stervolr-under-faults with every system call the host makes wrapped
// (-Wl,--wrap=NAME sends the program's calls of NAME to __wrap_NAME, and
// __real_NAME reaches the system's). Each wrapper counts its kind's calls
// and, where the fault named in STERVOLR_FAULT falls on the call, fails it,
// shortens it, interrupts it, or raises the user interrupt just before it.
//
//   STERVOLR_FAULT="KIND MODE N [ERRNO]"
//     KIND  open read write send ppoll poll fstat stat lseek fcntl dup2
//           close isatty sigaction sigprocmask sigpending, or any (every
//           call of every kind, from the moment the user interrupt's
//           handler is installed)
//     MODE  once      the Nth call fails with ERRNO
//           from      the Nth call and every later one of the kind fail
//           eintr     the Nth call fails with EINTR, without reaching the system
//           eagain    the same with EAGAIN
//           short     the Nth read, write or send is given half its size
//           short-from  every read, write or send from the Nth on is
//           interrupt SIGINT is raised just before the Nth call begins
//   STERVOLR_FAULT_LOG=PATH
//     at _exit, PATH receives the calls of each kind ("count KIND N"), the
//     calls after the interrupt's handler came ("count any N"), and what
//     the fault fell on ("fault KIND TARGET SIZE REPORTED": TARGET one of
//     input, report, error, console, file, other; SIZE the bytes the call
//     asked for; REPORTED the bytes the report had received before it).
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstring>

// NOLINTBEGIN(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
extern "C" {
int __real_open(const char* path, int flags, ...);
ssize_t __real_read(int descriptor, void* buffer, size_t size);
ssize_t __real_write(int descriptor, const void* bytes, size_t size);
ssize_t __real_send(int descriptor, const void* bytes, size_t size, int flags);
int __real_dup2(int descriptor, int new_descriptor);
int __real_sigpending(sigset_t* set);
int __real_ppoll(struct pollfd* descriptors, nfds_t count, const struct timespec* timeout, const sigset_t* mask);
int __real_poll(struct pollfd* descriptors, nfds_t count, int timeout);
int __real_fstat(int descriptor, struct stat* status);
int __real_stat(const char* path, struct stat* status);
off_t __real_lseek(int descriptor, off_t offset, int whence);
int __real_fcntl(int descriptor, int command, ...);
int __real_close(int descriptor);
int __real_isatty(int descriptor);
int __real_sigaction(int signal_number, const struct sigaction* action, struct sigaction* old_action);
int __real_sigprocmask(int how, const sigset_t* set, sigset_t* old_set);
[[noreturn]] void __real__exit(int code);
}
// NOLINTEND(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)

namespace {

// The kinds of call, in the order of the log.
enum Kind : std::uint8_t {
    Open,
    Read,
    Write,
    Send,
    Ppoll,
    Poll,
    Fstat,
    Stat,
    Lseek,
    Fcntl,
    Dup2,
    Close,
    Isatty,
    Sigaction,
    Sigprocmask,
    Sigpending,
    Any,
    KIND_COUNT
};
constexpr const char* KIND_NAMES[KIND_COUNT] = {"open",   "read",      "write",       "send",       "ppoll", "poll",
                                                "fstat",  "stat",      "lseek",       "fcntl",      "dup2",  "close",
                                                "isatty", "sigaction", "sigprocmask", "sigpending", "any"};

enum class Mode : std::uint8_t { None, Once, From, Eintr, Eagain, Short, ShortFrom, Interrupt };

struct Fault {
    Kind kind = Any;
    Mode mode = Mode::None;
    long n = 0;
    int error = EIO;
};

Fault fault;
bool configured = false;
long calls[KIND_COUNT] = {};
// The user interrupt's handler is in place: from here on an interrupt is
// the program's to take, and every call is a boundary it can come at.
bool interrupt_armed = false;

// What the program's descriptors are, so the log can say what a fault hit.
enum Target : std::uint8_t { Other, Input, Report, Error, Console, File, TARGET_COUNT };
constexpr const char* TARGET_NAMES[TARGET_COUNT] = {"other", "input", "report", "error", "console", "file"};
constexpr int TRACKED = 256;
Target targets[TRACKED] = {Input, Report, Error};

Target target_of(int descriptor) { return descriptor >= 0 && descriptor < TRACKED ? targets[descriptor] : Other; }
void set_target(int descriptor, Target target) {
    if (descriptor >= 0 && descriptor < TRACKED) targets[descriptor] = target;
}

constexpr int MAX_HITS = 64;
struct Hit {
    Kind kind;
    Target target;
    std::size_t size;
    long report_bytes;  // the bytes the report had received by then
};
Hit hits[MAX_HITS];
int hit_count = 0;
long report_bytes = 0;

void note_hit(Kind kind, Target target, std::size_t size) {
    if (hit_count < MAX_HITS) hits[hit_count++] = Hit{kind, target, size, report_bytes};
}

Mode mode_named(const char* name) {
    constexpr struct {
        const char* name;
        Mode mode;
    } MODES[] = {{"once", Mode::Once},          {"from", Mode::From},   {"eintr", Mode::Eintr},
                 {"eagain", Mode::Eagain},      {"short", Mode::Short}, {"short-from", Mode::ShortFrom},
                 {"interrupt", Mode::Interrupt}};
    for (const auto& m : MODES)
        if (std::strcmp(m.name, name) == 0) return m.mode;
    return Mode::None;
}

// Copies the next word of `text` (up to a blank) into `word`; returns what
// follows it.
const char* next_word(const char* text, char* word, std::size_t size) {
    while (*text == ' ') ++text;
    std::size_t length = 0;
    for (; *text != '\0' && *text != ' '; ++text)
        if (length + 1 < size) word[length++] = *text;
    word[length] = '\0';
    return text;
}

// The fault asked for, read once, at the first call.
void configure() {
    if (configured) return;
    configured = true;
    const char* asked = std::getenv("STERVOLR_FAULT");
    if (asked == nullptr) return;
    char kind[32] = {};
    char mode[32] = {};
    const char* at = next_word(asked, kind, sizeof kind);
    at = next_word(at, mode, sizeof mode);
    char* end = nullptr;
    const long n = std::strtol(at, &end, 10);
    if (end == at) return;
    at = end;
    const long error = std::strtol(at, &end, 10);
    const bool error_given = end != at;
    for (int k = 0; k < KIND_COUNT; ++k)
        if (std::strcmp(KIND_NAMES[k], kind) == 0) fault.kind = static_cast<Kind>(k);
    fault.mode = mode_named(mode);
    fault.n = n;
    if (error_given) fault.error = static_cast<int>(error);
}

// What the fault does to this call, the Nth of its kind.
enum class Action : std::uint8_t { Pass, Fail, Shorten };

struct Decision {
    Action action;
    int error;
};

// One more moment the user interrupt can come at: raised there, if it is
// the one asked for.
void pass_boundary(Kind kind, Target target, std::size_t size) {
    if (!interrupt_armed) return;
    const long boundary = ++calls[Any];
    if (fault.mode == Mode::Interrupt && fault.kind == Any && boundary == fault.n) {
        note_hit(kind, target, size);
        raise(SIGINT);
    }
}

Decision decide(Kind kind, Target target, std::size_t size) {
    configure();
    const long nth = ++calls[kind];
    pass_boundary(kind, target, size);
    if (fault.kind != kind || fault.mode == Mode::None) return {Action::Pass, 0};
    const bool at = nth == fault.n;
    const bool from = nth >= fault.n;
    switch (fault.mode) {
        case Mode::Interrupt:
            if (at) {
                note_hit(kind, target, size);
                raise(SIGINT);
            }
            return {Action::Pass, 0};
        case Mode::Once:
            if (!at) break;
            note_hit(kind, target, size);
            return {Action::Fail, fault.error};
        case Mode::From:
            if (!from) break;
            note_hit(kind, target, size);
            return {Action::Fail, fault.error};
        case Mode::Eintr:
        case Mode::Eagain:
            if (!at) break;
            note_hit(kind, target, size);
            return {Action::Fail, fault.mode == Mode::Eintr ? EINTR : EAGAIN};
        case Mode::Short:
        case Mode::ShortFrom:
            if (!(fault.mode == Mode::Short ? at : from) || size < 2) break;
            note_hit(kind, target, size);
            return {Action::Shorten, 0};
        case Mode::None: break;
    }
    return {Action::Pass, 0};
}

int failed(int error) {
    errno = error;
    return -1;
}

void put(int descriptor, const char* text) { (void)__real_write(descriptor, text, std::strlen(text)); }

void put_number(int descriptor, long value) {
    char digits[24];
    int length = 0;
    if (value == 0) digits[length++] = '0';
    for (long v = value; v > 0; v /= 10) digits[length++] = static_cast<char>('0' + v % 10);
    char shown[24];
    for (int i = 0; i < length; ++i) shown[i] = digits[length - 1 - i];
    (void)__real_write(descriptor, shown, static_cast<std::size_t>(length));
}

void write_log() {
    const char* path = std::getenv("STERVOLR_FAULT_LOG");
    if (path == nullptr) return;
    const int log = __real_open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (log < 0) return;
    for (int k = 0; k < KIND_COUNT; ++k) {
        put(log, "count ");
        put(log, KIND_NAMES[k]);
        put(log, " ");
        put_number(log, calls[k]);
        put(log, "\n");
    }
    for (int i = 0; i < hit_count; ++i) {
        put(log, "fault ");
        put(log, KIND_NAMES[hits[i].kind]);
        put(log, " ");
        put(log, TARGET_NAMES[hits[i].target]);
        put(log, " ");
        put_number(log, static_cast<long>(hits[i].size));
        put(log, " ");
        put_number(log, hits[i].report_bytes);
        put(log, "\n");
    }
    (void)__real_close(log);
}

}  // namespace

// NOLINTBEGIN(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
extern "C" {

int __wrap_open(const char* path, int flags, ...) {
    mode_t mode = 0;
    if ((flags & O_CREAT) != 0) {
        va_list rest;
        va_start(rest, flags);
        mode = static_cast<mode_t>(va_arg(rest, int));
        va_end(rest);
    }
    const bool terminal = std::strcmp(path, "/dev/tty") == 0;
    const Decision d = decide(Open, terminal ? Console : File, 0);
    if (d.action == Action::Fail) return failed(d.error);
    const int opened = __real_open(path, flags, mode);
    set_target(opened, terminal ? Console : File);
    return opened;
}

ssize_t __wrap_read(int descriptor, void* buffer, size_t size) {
    const Decision d = decide(Read, target_of(descriptor), size);
    if (d.action == Action::Fail) return failed(d.error);
    if (d.action == Action::Shorten) size /= 2;
    return __real_read(descriptor, buffer, size);
}

ssize_t __wrap_write(int descriptor, const void* bytes, size_t size) {
    const Decision d = decide(Write, target_of(descriptor), size);
    if (d.action == Action::Fail) return failed(d.error);
    if (d.action == Action::Shorten) size /= 2;
    const ssize_t put = __real_write(descriptor, bytes, size);
    if (put > 0 && target_of(descriptor) == Report) report_bytes += put;
    return put;
}

// A socket's writes, as write's.
ssize_t __wrap_send(int descriptor, const void* bytes, size_t size, int flags) {
    const Decision d = decide(Send, target_of(descriptor), size);
    if (d.action == Action::Fail) return failed(d.error);
    if (d.action == Action::Shorten) size /= 2;
    const ssize_t put = __real_send(descriptor, bytes, size, flags);
    if (put > 0 && target_of(descriptor) == Report) report_bytes += put;
    return put;
}

int __wrap_ppoll(struct pollfd* descriptors, nfds_t count, const struct timespec* timeout, const sigset_t* mask) {
    const Decision d = decide(Ppoll, count > 0 ? target_of(descriptors[0].fd) : Other, 0);
    if (d.action == Action::Fail) return failed(d.error);
    return __real_ppoll(descriptors, count, timeout, mask);
}

int __wrap_poll(struct pollfd* descriptors, nfds_t count, int timeout) {
    const Decision d = decide(Poll, count > 0 ? target_of(descriptors[0].fd) : Other, 0);
    if (d.action == Action::Fail) return failed(d.error);
    return __real_poll(descriptors, count, timeout);
}

int __wrap_fstat(int descriptor, struct stat* status) {
    const Decision d = decide(Fstat, target_of(descriptor), 0);
    if (d.action == Action::Fail) return failed(d.error);
    return __real_fstat(descriptor, status);
}

int __wrap_stat(const char* path, struct stat* status) {
    const Decision d = decide(Stat, File, 0);
    if (d.action == Action::Fail) return failed(d.error);
    return __real_stat(path, status);
}

off_t __wrap_lseek(int descriptor, off_t offset, int whence) {
    const Decision d = decide(Lseek, target_of(descriptor), 0);
    if (d.action == Action::Fail) return failed(d.error);
    return __real_lseek(descriptor, offset, whence);
}

// The host asks F_GETFL and sets F_SETFL and F_DUPFD_CLOEXEC: the argument
// is an int where there is one.
int __wrap_fcntl(int descriptor, int command, ...) {
    int argument = 0;
    const bool takes_argument = command != F_GETFL && command != F_GETFD;
    if (takes_argument) {
        va_list rest;
        va_start(rest, command);
        argument = va_arg(rest, int);
        va_end(rest);
    }
    const Target target = target_of(descriptor);
    const Decision d = decide(Fcntl, target, 0);
    if (d.action == Action::Fail) return failed(d.error);
    const int result = takes_argument ? __real_fcntl(descriptor, command, argument) : __real_fcntl(descriptor, command);
    // Standard error raised above the standard handles is the console's
    // stand-in; a file raised so stays that file.
    if ((command == F_DUPFD || command == F_DUPFD_CLOEXEC) && result >= 0)
        set_target(result, target == Error ? Console : target);
    return result;
}

// A file made standard output stays the report's handle.
int __wrap_dup2(int descriptor, int new_descriptor) {
    const Decision d = decide(Dup2, target_of(descriptor), 0);
    if (d.action == Action::Fail) return failed(d.error);
    return __real_dup2(descriptor, new_descriptor);
}

int __wrap_close(int descriptor) {
    const Decision d = decide(Close, target_of(descriptor), 0);
    if (d.action == Action::Fail) return failed(d.error);
    const int result = __real_close(descriptor);
    if (descriptor > 2) set_target(descriptor, Other);
    return result;
}

int __wrap_isatty(int descriptor) {
    const Decision d = decide(Isatty, target_of(descriptor), 0);
    if (d.action == Action::Fail) {
        errno = d.error;
        return 0;
    }
    return __real_isatty(descriptor);
}

int __wrap_sigaction(int signal_number, const struct sigaction* action, struct sigaction* old_action) {
    const Decision d = decide(Sigaction, Other, 0);
    if (d.action == Action::Fail) return failed(d.error);
    const int result = __real_sigaction(signal_number, action, old_action);
    if (result == 0 && signal_number == SIGINT && action != nullptr && action->sa_handler != SIG_DFL &&
        action->sa_handler != SIG_IGN)
        interrupt_armed = true;
    return result;
}

int __wrap_sigprocmask(int how, const sigset_t* set, sigset_t* old_set) {
    const Decision d = decide(Sigprocmask, Other, 0);
    if (d.action == Action::Fail) return failed(d.error);
    return __real_sigprocmask(how, set, old_set);
}

int __wrap_sigpending(sigset_t* set) {
    const Decision d = decide(Sigpending, Other, 0);
    if (d.action == Action::Fail) return failed(d.error);
    return __real_sigpending(set);
}

// The end of every run: the last moment for the interrupt, then the log.
void __wrap__exit(int code) {
    configure();
    pass_boundary(Any, Other, 0);
    write_log();
    __real__exit(code);
}

}  // extern "C"
// NOLINTEND(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
