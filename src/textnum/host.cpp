// The host layer on Linux: POSIX calls, errno, signals and process exit.
#include "textnum/host.hpp"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

extern char** environ;

namespace textnum::host {
namespace {

volatile std::sig_atomic_t interrupt_arrived = 0;

// The handler only records the interrupt; the read or write in progress
// returns with EINTR (no SA_RESTART) and takes it.
void record_interrupt(int) { interrupt_arrived = 1; }

// Takes a recorded interrupt once: after it, termination still hands the
// buffered report over.
bool take_interrupt() {
    if (interrupt_arrived == 0) return false;
    interrupt_arrived = 0;
    return true;
}

void set_disposition(int signal_number, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    sigaction(signal_number, &action, nullptr);
}

// Waits until a non-blocking descriptor is ready; false if interrupted.
bool wait_ready(Handle handle, short events) {
    struct pollfd ready {};
    ready.fd = handle;
    ready.events = events;
    poll(&ready, 1, -1);
    return !take_interrupt();
}

constexpr Transfer interrupted_transfer(std::size_t count) { return Transfer{count, 0, true}; }

// Moves a new descriptor above the ones every process owns, so it can never
// stand in for a closed standard input, output or error.
Opened move_above_standard(int descriptor) {
    if (descriptor >= LOWEST_OWN_HANDLE) return Opened{descriptor, 0};
    const int moved = fcntl(descriptor, F_DUPFD_CLOEXEC, LOWEST_OWN_HANDLE);
    const int saved_errno = errno;
    ::close(descriptor);
    if (moved < 0) return Opened{-1, error_number(saved_errno, Direction::Writing)};
    return Opened{moved, 0};
}

Opened open_console() {
    const int terminal = ::open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (terminal >= 0) return move_above_standard(terminal);
    if (errno != ENXIO && errno != ENOENT) return Opened{-1, error_number(errno, Direction::Writing)};
    // No controlling terminal (cron, CI, a pipeline): standard error stands
    // in for the console, so the banner still reaches a person.
    const int standard_error = fcntl(STANDARD_ERROR, F_DUPFD_CLOEXEC, LOWEST_OWN_HANDLE);
    if (standard_error < 0) return Opened{-1, error_number(errno, Direction::Writing)};
    return Opened{standard_error, 0};
}

bool is_ignored(int signal_number) {
    struct sigaction current {};
    return sigaction(signal_number, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

// An interrupt signal the program was started with ignored (`trap '' INT`,
// nohup-style wrappers) stays ignored: whoever started it asked for a run
// that the keyboard cannot stop. Giving it back leaves it ignored too.
void take_interrupt_signal(int signal_number) {
    if (!is_ignored(signal_number)) set_disposition(signal_number, record_interrupt);
}

void give_interrupt_signal_back(int signal_number) {
    if (!is_ignored(signal_number)) set_disposition(signal_number, SIG_DFL);
}

}  // namespace

void install_handlers() {
    take_interrupt_signal(SIGINT);
    take_interrupt_signal(SIGQUIT);
    set_disposition(SIGPIPE, SIG_IGN);
    set_disposition(SIGXFSZ, SIG_IGN);
}

void remove_handlers() {
    give_interrupt_signal_back(SIGINT);
    give_interrupt_signal_back(SIGQUIT);
    // SIGPIPE and SIGXFSZ stay ignored: termination may still write the
    // message, and a failing write there is ignored, never a death by signal.
}

Transfer read(Handle handle, std::uint8_t* buffer, std::size_t size) {
    for (;;) {
        if (take_interrupt()) return interrupted_transfer(0);
        const ssize_t got = ::read(handle, buffer, size);
        if (got >= 0) return Transfer{static_cast<std::size_t>(got), 0, false};
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            if (!wait_ready(handle, POLLIN)) return interrupted_transfer(0);
            continue;
        }
        return Transfer{0, error_number(errno, Direction::Reading), false};
    }
}

Transfer write(Handle handle, const std::uint8_t* bytes, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        if (take_interrupt()) return interrupted_transfer(done);
        const ssize_t put = ::write(handle, bytes + done, size - done);
        if (put > 0) {
            done += static_cast<std::size_t>(put);
            continue;
        }
        if (put == 0) break;  // the system took nothing: the caller decides
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            if (!wait_ready(handle, POLLOUT)) return interrupted_transfer(done);
            continue;
        }
        return Transfer{done, error_number(errno, Direction::Writing), false};
    }
    return Transfer{done, 0, false};
}

Opened create(const char* name, std::size_t length) {
    if (length == 3 && name[0] == 'c' && name[1] == 'o' && name[2] == 'n') return open_console();
    char path[256];
    if (length >= sizeof path) length = sizeof path - 1;
    for (std::size_t i = 0; i < length; ++i) path[i] = name[i];
    path[length] = '\0';
    const int file = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_NOCTTY | O_CLOEXEC, 0666);
    if (file < 0) return Opened{-1, error_number(errno, Direction::Writing)};
    return move_above_standard(file);
}

std::uint16_t close(Handle handle) {
    if (::close(handle) == 0 || errno == EINTR) return 0;  // after EINTR the descriptor is gone
    return error_number(errno, Direction::Writing);
}

bool is_device(Handle handle) {
    struct stat status {};
    if (fstat(handle, &status) != 0) return false;  // unknown counts as a file
    return S_ISCHR(status.st_mode);
}

const char* const* environment() { return environ; }

void exit_process(std::uint8_t code) { _exit(code); }

}  // namespace textnum::host
