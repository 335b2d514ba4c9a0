// The host layer on Linux: POSIX calls, errno, signals and process exit.
#include "host/host.hpp"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>  // environ too: g++ builds with _GNU_SOURCE
#include <cerrno>
#include <climits>
#include <clocale>
#include <csignal>

#include "host/cp437.hpp"
#include "host/error_numbers.hpp"
#include "host/folder_part.hpp"
#include "host/typed_input.hpp"

namespace host {
namespace {

// The user interrupt (SIGINT, SIGQUIT): the handler records it, and a read
// or write that it cuts short (EINTR, no SA_RESTART) or that finds it
// recorded takes it. Between the look at the record and a read or write
// that waits (for input, or for room), the interrupt is held back: it is
// blocked there and let through only inside ppoll, the wait itself.
// Elsewhere it stays free, so a call that cannot wait costs no extra call.
// Once held (hold_interrupt) it stays blocked to the end, but for a write
// that waits for room.
constexpr int INTERRUPT_SIGNALS[] = {SIGINT, SIGQUIT};
volatile std::sig_atomic_t interrupt_arrived = 0;
sigset_t interrupt_signals;  // the ones the program took at start-up
sigset_t free_mask;          // the start-up mask: lets those through
bool taking_interrupts = false;
bool interrupt_held = false;

void record_interrupt(int /*signal_number*/) { interrupt_arrived = 1; }

// True when an interrupt was recorded, and clears the record: each
// interrupt cuts one call short, so termination, which it starts, still
// hands the buffered report over.
bool claim_interrupt() {
    if (interrupt_arrived == 0) return false;
    interrupt_arrived = 0;
    return true;
}

// What the host keeps of a handle between calls, by handle number. The
// program reads standard input and writes two handles; a handle past the
// table is looked at anew on every call and keeps nothing.
struct HandleState {
    bool known;       // the two answers below were asked
    bool can_wait;    // a terminal, a pipe or a socket (see wait_ready)
    bool terminal;    // its reads hand an Enter over as CR LF
    ReadMemory kept;  // the end of the data, a terminal's line ends
};

constexpr int REMEMBERED_HANDLES = 64;
HandleState handle_states[REMEMBERED_HANDLES];
HandleState unremembered;

HandleState& state_of(Handle handle) {
    const bool remembered = handle >= 0 && handle < REMEMBERED_HANDLES;
    HandleState& state = remembered ? handle_states[handle] : unremembered;
    if (!remembered) state = HandleState{};
    if (!state.known) {
        struct stat status {};
        const bool pipe_or_socket =
            fstat(handle, &status) == 0 && (S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode));
        state.terminal = isatty(handle) == 1;
        state.can_wait = pipe_or_socket || state.terminal;
        state.known = true;
    }
    return state;
}

// The room a write may count on without a look, and its handle (see write).
Handle room_handle = -1;
std::size_t room_known = 0;

void forget(Handle handle) {
    if (handle >= 0 && handle < REMEMBERED_HANDLES) handle_states[handle] = HandleState{};
    if (handle == room_handle) room_known = 0;
}

// Waits until the handle is ready, the interrupt let through only while it
// waits; false when the interrupt came. Only a terminal, a pipe or a socket
// can keep a call waiting: a file, a disk or a device without a wait of its
// own (the null device) is ready at once and goes straight to its call. A
// failing poll is left to the call, which then reports the handle's error.
bool wait_ready(Handle handle, short events) {
    if (!state_of(handle).can_wait) return !claim_interrupt();
    if (taking_interrupts) sigprocmask(SIG_BLOCK, &interrupt_signals, nullptr);
    bool interrupted = claim_interrupt();
    if (!interrupted) {
        struct pollfd ready {};
        ready.fd = handle;
        ready.events = events;
        const sigset_t* mask = taking_interrupts ? &free_mask : nullptr;
        while (ppoll(&ready, 1, nullptr, mask) < 0 && errno == EINTR) {
            interrupted = claim_interrupt();
            if (interrupted) break;
        }
    }
    // A handle found ready at once leaves an interrupt that came meanwhile
    // pending: unblocked, it is recorded now. Held, it stays pending.
    if (taking_interrupts && !interrupt_held) sigprocmask(SIG_UNBLOCK, &interrupt_signals, nullptr);
    return !(interrupted || claim_interrupt());
}

// A look with no wait, and no change of the signal mask: 1 when a write of
// up to PIPE_BUF bytes goes through without waiting or fails at once (a
// reader gone, a bad handle), 0 when it would wait, -1 when a signal cut
// the look short. After a 1 an interrupt can still come, but the write no
// longer waits for anything: the next call takes it.
int room_to_write(Handle handle) {
    struct pollfd ready {};
    ready.fd = handle;
    ready.events = POLLOUT;
    const int looked = poll(&ready, 1, 0);
    if (looked < 0) return errno == EINTR ? -1 : 1;  // a failing look is left to the write
    return looked;
}

constexpr Transfer interrupted_transfer(std::size_t count) { return Transfer{count, 0, true}; }

// One read call, after the wait; a handle set non-blocking that another
// reader emptied meanwhile is waited for again.
Transfer read_once(Handle handle, std::uint8_t* buffer, std::size_t size) {
    for (;;) {
        if (!wait_ready(handle, POLLIN)) return interrupted_transfer(0);
        const ssize_t got = ::read(handle, buffer, size);
        if (got >= 0) return Transfer{static_cast<std::size_t>(got), 0, false};
        if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) {
            return Transfer{0, error_number(errno, Direction::Reading), false};
        }
    }
}

void set_disposition(int signal_number, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    sigaction(signal_number, &action, nullptr);
}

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

// Whether the terminals of this run read UTF-8: the character set of the
// locale the user chose (LANG, LC_ALL, LC_CTYPE), asked once at start-up.
// The process itself goes back to the C locale at once; nothing else of
// the program depends on it.
bool terminal_reads_utf8 = false;

bool names_utf8(const char* codeset) {
    if (codeset == nullptr) return false;
    const char* const wanted = "utf8";
    std::size_t matched = 0;
    for (const char* c = codeset; *c != '\0'; ++c) {
        if (*c == '-') continue;
        if (wanted[matched] == '\0' || (*c | 0x20) != wanted[matched]) return false;
        ++matched;
    }
    return wanted[matched] == '\0';
}

void learn_terminal_character_set() {
    if (std::setlocale(LC_CTYPE, "") == nullptr) return;
    terminal_reads_utf8 = names_utf8(nl_langinfo(CODESET));
    std::setlocale(LC_CTYPE, "C");
}

bool is_ignored(int signal_number) {
    struct sigaction current {};
    return sigaction(signal_number, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

}  // namespace

// An interrupt signal the program was started with ignored or blocked
// (`trap '' INT`, nohup-style wrappers) is left as it is: whoever started
// it asked for a run that the keyboard cannot stop.
void start_host() {
    learn_terminal_character_set();
    sigprocmask(SIG_BLOCK, nullptr, &free_mask);
    sigemptyset(&interrupt_signals);
    for (const int signal_number : INTERRUPT_SIGNALS) {
        if (is_ignored(signal_number) || sigismember(&free_mask, signal_number) == 1) continue;
        sigaddset(&interrupt_signals, signal_number);
        set_disposition(signal_number, record_interrupt);
        taking_interrupts = true;
    }
    set_disposition(SIGPIPE, SIG_IGN);
    set_disposition(SIGXFSZ, SIG_IGN);
}

void hold_interrupt() {
    if (taking_interrupts) sigprocmask(SIG_BLOCK, &interrupt_signals, nullptr);
    interrupt_held = true;
    interrupt_arrived = 0;
}

// A held interrupt stays blocked: one that came meanwhile ends with the
// process, never by its signal.
void remove_handlers() {
    for (const int signal_number : INTERRUPT_SIGNALS) {
        if (sigismember(&interrupt_signals, signal_number) == 1) set_disposition(signal_number, SIG_DFL);
    }
    sigemptyset(&interrupt_signals);
    taking_interrupts = false;
    interrupt_arrived = 0;
    // SIGPIPE and SIGXFSZ stay ignored: termination may still write the
    // message, and a failing write there is ignored, never a death by signal.
}

Transfer read(Handle handle, std::uint8_t* buffer, std::size_t size) {
    if (size == 0) return Transfer{0, 0, false};
    HandleState& state = state_of(handle);
    return read_remembering(state.kept, state.terminal, buffer, size,
                            [handle](std::uint8_t* raw, std::size_t asked) { return read_once(handle, raw, asked); });
}

bool can_give_back(Handle handle) {
    struct stat status {};
    return fstat(handle, &status) == 0 && S_ISREG(status.st_mode) && lseek(handle, 0, SEEK_CUR) >= 0;
}

void give_back(Handle handle, std::size_t count) { (void)lseek(handle, -static_cast<off_t>(count), SEEK_CUR); }

namespace {

// A write that would wait (a pipe, a terminal or a socket without room)
// waits in ppoll instead, as a read does, so an interrupt that comes just
// before it still ends the wait. Such a handle is given at most PIPE_BUF
// bytes a call, and is looked at only when the room it is known to have
// falls short: a pipe found with room has a free page, which takes
// PIPE_BUF bytes in all, so a report in 128-byte blocks costs one look per
// 32 writes. The room is known for one handle at a time (the console may
// be the same pipe: a write on another handle forgets it), and never for a
// terminal, whose room can be smaller: it is looked at before every write.
Transfer write_bytes(Handle handle, const std::uint8_t* bytes, std::size_t size) {
    const HandleState& state = state_of(handle);
    if (handle != room_handle) {
        room_handle = handle;
        room_known = 0;
    }
    std::size_t done = 0;
    while (done < size) {
        if (!interrupt_held && claim_interrupt()) return interrupted_transfer(done);
        std::size_t part = size - done;
        if (state.can_wait) {
            if (part > PIPE_BUF) part = PIPE_BUF;
            if (room_known < part) {
                room_known = 0;
                const int room = room_to_write(handle);
                if (room < 0) continue;  // the interrupt, taken above
                if (room == 0 && !wait_ready(handle, POLLOUT)) return interrupted_transfer(done);
                if (!state.terminal) room_known = PIPE_BUF;
            }
        }
        const ssize_t put = ::write(handle, bytes + done, part);
        if (put > 0) {
            done += static_cast<std::size_t>(put);
            room_known = room_known > static_cast<std::size_t>(put) ? room_known - static_cast<std::size_t>(put) : 0;
            continue;
        }
        room_known = 0;
        if (put == 0) break;  // the system took nothing: the caller decides
        if (errno == EINTR) continue;
        // A handle set non-blocking that another writer filled meanwhile:
        // waited for, the interrupt let through while it waits.
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            if (!wait_ready(handle, POLLOUT)) return interrupted_transfer(done);
            continue;
        }
        return Transfer{done, error_number(errno, Direction::Writing), false};
    }
    return Transfer{done, 0, false};
}

// The bytes as a UTF-8 terminal shows code page 437: each block of the
// stream's bytes goes out in one write call, as the bytes themselves would,
// so a line still reaches the screen at its line end. The count is of the
// stream's bytes whose whole rendering the terminal took.
Transfer write_as_utf8(Handle handle, const std::uint8_t* bytes, std::size_t size) {
    constexpr std::size_t BLOCK = 256;
    std::uint8_t shown[BLOCK * CP437_UTF8_MAX];
    std::size_t done = 0;
    while (done < size) {
        const std::size_t block = size - done < BLOCK ? size - done : BLOCK;
        std::size_t length = 0;
        for (std::size_t i = 0; i < block; ++i) length += cp437_to_utf8(bytes[done + i], shown + length);
        const Transfer put = write_bytes(handle, shown, length);
        if (put.count == length && put.error == 0 && !put.interrupted) {
            done += block;
            continue;
        }
        std::uint8_t scratch[CP437_UTF8_MAX];
        for (std::size_t i = 0, rendered = 0; i < block; ++i) {
            rendered += cp437_to_utf8(bytes[done + i], scratch);
            if (rendered > put.count) break;
            ++done;
        }
        return Transfer{done, put.error, put.interrupted};
    }
    return Transfer{done, 0, false};
}

}  // namespace

// A terminal that reads UTF-8 is shown the characters of the bytes; every
// other handle, and any terminal in another locale, gets the bytes as they
// are.
Transfer write(Handle handle, const std::uint8_t* bytes, std::size_t size) {
    if (terminal_reads_utf8 && state_of(handle).terminal) return write_as_utf8(handle, bytes, size);
    return write_bytes(handle, bytes, size);
}

// The locale's own text: its bytes are what the terminal reads.
Transfer write_native_text(Handle handle, const std::uint8_t* bytes, std::size_t size) {
    return write_bytes(handle, bytes, size);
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

namespace {

// Whether the folder part of the path (all before its last name) is there:
// no folder part is the current folder, which is. A folder part too long
// to look at counts as there.
bool folder_part_exists(const char* path) {
    char folder[PATH_MAX];
    if (!copy_folder_part(path, folder, sizeof folder)) return true;
    struct stat status {};
    return stat(folder, &status) == 0 || (errno != ENOENT && errno != ENOTDIR);
}

}  // namespace

// Opened without waiting, then made blocking again: a FIFO without a writer
// would keep a blocking open waiting where no interrupt can be taken in
// safety; opened so, it is waited for by the first read, in ppoll, like a
// pipe. A path that is not there is "path not found" where its folder is
// missing too, and "file not found" where only its last name is: the
// system says ENOENT for both.
Opened open_existing(const char* path) {
    const int file = ::open(path, O_RDONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (file < 0) {
        const int system_error = errno;
        const bool folder_missing = system_error == ENOENT && !folder_part_exists(path);
        const std::uint16_t number = error_number(system_error, Direction::Reading);
        return Opened{-1, folder_missing ? PATH_NOT_FOUND : number};
    }
    const int flags = fcntl(file, F_GETFL);
    if (flags < 0 || fcntl(file, F_SETFL, flags & ~O_NONBLOCK) < 0) {
        const int saved_errno = errno;
        ::close(file);
        return Opened{-1, error_number(saved_errno, Direction::Reading)};
    }
    return move_above_standard(file);
}

std::uint16_t close(Handle handle) {
    // A later handle of that number is another file.
    forget(handle);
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

}  // namespace host
