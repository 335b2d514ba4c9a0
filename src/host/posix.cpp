// The host layer on Linux: POSIX calls, errno, signals and process exit.
#include "host/host.hpp"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>  // environ too: g++ builds with _GNU_SOURCE
#include <cerrno>
#include <climits>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "host/cp437.hpp"
#include "host/error_numbers.hpp"
#include "host/folder_part.hpp"
#include "host/handle_table.hpp"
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

// What the host keeps of a handle between calls (handle_table.hpp).
struct HandleState {
    bool can_wait;     // a terminal, a pipe or a socket (see wait_ready)
    bool terminal;     // its reads hand an Enter over as CR LF
    bool pipe;         // a pipe or FIFO: a look finds PIPE_BUF bytes of room
    bool socket;       // a socket: written with send, never waiting, as a screen
    bool screen_only;  // the console's stand-in (see write_to_screen)
    ReadMemory kept;   // the end of the data, a terminal's line ends
};

HandleTable<HandleState, 64> handle_states;

// Whether the process has a controlling terminal: without one, standard
// error stands in for the console.
bool has_controlling_terminal() {
    const int terminal = ::open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (terminal < 0) return errno != ENXIO && errno != ENOENT;
    ::close(terminal);
    return true;
}

void learn_handle(Handle handle, HandleState& state) {
    struct stat status {};
    const bool known = fstat(handle, &status) == 0;
    state.pipe = known && S_ISFIFO(status.st_mode);
    state.socket = known && S_ISSOCK(status.st_mode);
    state.terminal = isatty(handle) == 1;
    state.can_wait = state.pipe || state.socket || state.terminal;
    // Standard error is what the console's stand-in writes on: where there
    // is no terminal, the diagnostics there are for a screen too.
    state.screen_only = handle == STANDARD_ERROR && !state.terminal && !has_controlling_terminal();
}

HandleState& state_of(Handle handle) { return handle_states.of(handle, learn_handle); }

// The room a write may count on without a look, and its handle (see write).
Handle room_handle = -1;
std::size_t room_known = 0;

void forget(Handle handle) {
    handle_states.forget(handle);
    if (handle == room_handle) room_known = 0;
}

Transfer refused_transfer(std::size_t count, int system_error, Direction direction) {
    return Transfer{count, error_number(system_error, direction), false, system_error};
}

Opened refused_open(int system_error, Direction direction) {
    return Opened{-1, error_number(system_error, direction), system_error};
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
            return refused_transfer(0, errno, Direction::Reading);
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

// A descriptor above the standard ones, or -1 with errno. F_DUPFD says
// EINVAL where the limit of descriptors lies below LOWEST_OWN_HANDLE
// (`ulimit -n 5`): no handle is free there, as EMFILE says elsewhere.
int descriptor_above_standard(int descriptor) {
    const int moved = fcntl(descriptor, F_DUPFD_CLOEXEC, LOWEST_OWN_HANDLE);
    if (moved < 0 && errno == EINVAL) errno = EMFILE;
    return moved;
}

// Moves a new descriptor above the ones every process owns, so it can never
// stand in for a closed standard input, output or error.
Opened move_above_standard(int descriptor, Direction direction) {
    if (descriptor >= LOWEST_OWN_HANDLE) return Opened{descriptor, 0};
    const int moved = descriptor_above_standard(descriptor);
    const int saved_errno = errno;
    ::close(descriptor);
    if (moved < 0) return refused_open(saved_errno, direction);
    return Opened{moved, 0};
}

Opened open_console() {
    const int terminal = ::open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (terminal >= 0) return move_above_standard(terminal, Direction::Writing);
    if (errno != ENXIO && errno != ENOENT) return refused_open(errno, Direction::Writing);
    // No controlling terminal (cron, CI, a pipeline): standard error stands
    // in for the console, so the banner still reaches a person; closed, it
    // is a screen nobody looks at, the null device.
    Opened stand_in{descriptor_above_standard(STANDARD_ERROR), 0};
    if (stand_in.handle < 0 && errno == EBADF) {
        const int nowhere = ::open("/dev/null", O_WRONLY | O_NOCTTY | O_CLOEXEC);
        stand_in =
            nowhere < 0 ? refused_open(errno, Direction::Writing) : move_above_standard(nowhere, Direction::Writing);
    } else if (stand_in.handle < 0) {
        stand_in = refused_open(errno, Direction::Writing);
    }
    if (stand_in.handle >= 0) {
        forget(stand_in.handle);
        state_of(stand_in.handle).screen_only = true;
    }
    return stand_in;
}

// Whether the terminals of this run read UTF-8: the character set of the
// locale the user chose, asked at the first write to a terminal, so that a
// run whose report and messages go to files and pipes never asks. The
// environment names it as the C library would take it (LC_ALL, then
// LC_CTYPE, then LANG, the first one set and not empty); a name that says
// its character set ("en_US.UTF-8", "C.UTF-8") or is the C locale is
// decided on its text, with no locale loaded (a locale costs some 400 KiB
// of memory and a fifth of the start-up). Only a name without a character
// set ("de_DE", "en_US@euro") has the locale loaded to tell, and the process
// goes back to the C locale at once; nothing else of the program depends on
// it.
enum class TerminalCharacterSet : std::uint8_t { NotAsked, Utf8, Other };
TerminalCharacterSet terminal_character_set = TerminalCharacterSet::NotAsked;

bool names_utf8(const char* codeset, const char* end) {
    if (codeset == nullptr) return false;
    const char* const wanted = "utf8";
    std::size_t matched = 0;
    for (const char* c = codeset; c != end && *c != '\0'; ++c) {
        if (*c == '-') continue;
        if (wanted[matched] == '\0' || (*c | 0x20) != wanted[matched]) return false;
        ++matched;
    }
    return wanted[matched] == '\0';
}

const char* chosen_character_locale() {
    static constexpr const char* VARIABLES[] = {"LC_ALL", "LC_CTYPE", "LANG"};
    for (const char* const variable : VARIABLES) {
        const char* const value = std::getenv(variable);
        if (value != nullptr && value[0] != '\0') return value;
    }
    return "C";
}

bool equals(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

// language[_territory][.codeset][@modifier]
TerminalCharacterSet character_set_of_locale() {
    const char* const name = chosen_character_locale();
    if (equals(name, "C") || equals(name, "POSIX")) return TerminalCharacterSet::Other;
    const char* const dot = std::strchr(name, '.');
    if (dot != nullptr) {
        const char* const at = std::strchr(dot, '@');
        return names_utf8(dot + 1, at) ? TerminalCharacterSet::Utf8 : TerminalCharacterSet::Other;
    }
    if (std::setlocale(LC_CTYPE, "") == nullptr) return TerminalCharacterSet::Other;
    const bool utf8 = names_utf8(nl_langinfo(CODESET), nullptr);
    std::setlocale(LC_CTYPE, "C");
    return utf8 ? TerminalCharacterSet::Utf8 : TerminalCharacterSet::Other;
}

bool terminal_reads_utf8() {
    if (terminal_character_set == TerminalCharacterSet::NotAsked) terminal_character_set = character_set_of_locale();
    return terminal_character_set == TerminalCharacterSet::Utf8;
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

namespace {

// Whether an interrupt was recorded or waits blocked (it came inside a
// wait's held moment, or once it was held); the record is cleared.
bool interrupt_untaken() {
    bool arrived = claim_interrupt();
    sigset_t pending;
    if (taking_interrupts && sigpending(&pending) == 0) {
        for (const int signal_number : INTERRUPT_SIGNALS) {
            if (sigismember(&interrupt_signals, signal_number) == 1 && sigismember(&pending, signal_number) == 1) {
                arrived = true;
            }
        }
    }
    return arrived;
}

}  // namespace

bool hold_interrupt() {
    if (taking_interrupts) sigprocmask(SIG_BLOCK, &interrupt_signals, nullptr);
    interrupt_held = true;
    return interrupt_untaken();
}

// A held interrupt stays blocked: one that came meanwhile ends with the
// process, never by its signal, and is told to the caller. The look comes
// after the dispositions change: a blocked interrupt stays pending under
// the default one, so one that comes during the change is seen too.
bool remove_handlers() {
    for (const int signal_number : INTERRUPT_SIGNALS) {
        if (sigismember(&interrupt_signals, signal_number) == 1) set_disposition(signal_number, SIG_DFL);
    }
    const bool arrived = interrupt_held && interrupt_untaken();
    sigemptyset(&interrupt_signals);
    taking_interrupts = false;
    interrupt_arrived = 0;
    // SIGPIPE and SIGXFSZ stay ignored: termination may still write the
    // message, and a failing write there is ignored, never a death by signal.
    return arrived;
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
// terminal or a socket, whose room can be smaller than PIPE_BUF after a
// look that finds some (a socket with a small send buffer): those are
// looked at before every write.
//
// Kept in its caller's frame: every return up from the system call is
// mispredicted after the kernel (it fills the return predictions on the way
// out), so the report's blocks go out one frame below the stream's
// hand-over, not two.
[[gnu::always_inline]] inline Transfer write_bytes_of(Handle handle, const HandleState& state,
                                                      const std::uint8_t* bytes, std::size_t size) {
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
                // One that came during the look is taken before the bytes
                // go, as one before it is.
                if (room > 0 && !interrupt_held && claim_interrupt()) return interrupted_transfer(done);
                if (state.pipe) room_known = PIPE_BUF;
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
        return refused_transfer(done, errno, Direction::Writing);
    }
    return Transfer{done, 0, false};
}

Transfer write_bytes(Handle handle, const std::uint8_t* bytes, std::size_t size) {
    return write_bytes_of(handle, state_of(handle), bytes, size);
}

// The console's stand-in is only a screen: what it cannot take at once (a
// pipe nobody reads, a full one) is dropped without waiting, and so is what
// it refuses (a full disk, a reader gone). The bytes count as taken: the
// report and the exit code are those of a run with a terminal.
Transfer write_to_screen(Handle handle, const HandleState& state, const std::uint8_t* bytes, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        if (!interrupt_held && claim_interrupt()) return interrupted_transfer(done);
        std::size_t part = size - done;
        if (part > PIPE_BUF) part = PIPE_BUF;
        if (state.can_wait) {
            const int room = room_to_write(handle);
            if (room < 0) continue;  // the interrupt, taken above
            if (room == 0) break;
        }
        const ssize_t put = state.socket ? ::send(handle, bytes + done, part, MSG_DONTWAIT | MSG_NOSIGNAL)
                                         : ::write(handle, bytes + done, part);
        if (put > 0) {
            done += static_cast<std::size_t>(put);
            continue;
        }
        if (put < 0 && errno == EINTR) continue;
        break;
    }
    return Transfer{size, 0, false};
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
        return Transfer{done, put.error, put.interrupted, put.system_error};
    }
    return Transfer{done, 0, false};
}

}  // namespace

// A terminal that reads UTF-8 is shown the characters of the bytes; every
// other handle, and any terminal in another locale, gets the bytes as they
// are. Inlined into its callers' frames too, which the whole-program link
// sees (the warning says only that a function not declared inline might not
// be): the plain file's and the pipe's blocks reach the system call one
// frame below the stream's hand-over, one mispredicted return fewer a block.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wattributes"
[[gnu::always_inline]] Transfer write(Handle handle, const std::uint8_t* bytes, std::size_t size) {
    const HandleState& state = state_of(handle);
    if (state.screen_only) return write_to_screen(handle, state, bytes, size);
    if (state.terminal && terminal_reads_utf8()) return write_as_utf8(handle, bytes, size);
    return write_bytes_of(handle, state, bytes, size);
}
#pragma GCC diagnostic pop

// The locale's own text: its bytes are what the terminal reads.
Transfer write_native_text(Handle handle, const std::uint8_t* bytes, std::size_t size) {
    const HandleState& state = state_of(handle);
    if (state.screen_only) return write_to_screen(handle, state, bytes, size);
    return write_bytes_of(handle, state, bytes, size);
}

Opened create(const char* name, std::size_t length) {
    if (length == 3 && name[0] == 'c' && name[1] == 'o' && name[2] == 'n') return open_console();
    char path[256];
    if (length >= sizeof path) length = sizeof path - 1;
    for (std::size_t i = 0; i < length; ++i) path[i] = name[i];
    path[length] = '\0';
    const int file = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_NOCTTY | O_CLOEXEC, 0666);
    if (file < 0) return refused_open(errno, Direction::Writing);
    return move_above_standard(file, Direction::Writing);
}

// As a shell's `> FILE` opens it; standard output may be closed, and the
// file then opens on its number already.
Refusal redirect_output(const char* path) {
    const int file = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_NOCTTY, 0666);
    if (file < 0) return Refusal{error_number(errno, Direction::Writing), errno};
    forget(STANDARD_OUTPUT);
    if (file == STANDARD_OUTPUT) return Refusal{0};
    const bool moved = dup2(file, STANDARD_OUTPUT) == STANDARD_OUTPUT;
    const int saved_errno = errno;
    ::close(file);
    if (!moved) return Refusal{error_number(saved_errno, Direction::Writing), saved_errno};
    return Refusal{0};
}

// Opened without waiting, then made blocking again: a FIFO without a writer
// would keep a blocking open waiting where no interrupt can be taken in
// safety; opened so, it is waited for by the first read, in ppoll, like a
// pipe. A path that is not there is "path not found" where its folder is
// missing too, and "file not found" where only its last name is: the
// system says ENOENT for both. What no batch can come from is refused at
// the open, before anything is written: a folder, a socket, a device with
// nothing behind it (access denied, as DOS refused them).
Opened open_existing(const char* path) {
    const int file = ::open(path, O_RDONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (file < 0) {
        const int system_error = errno;
        if (system_error == ENOENT && !folder_part_exists(path, [](const char* folder) {
                struct stat status {};
                return stat(folder, &status) == 0 || (errno != ENOENT && errno != ENOTDIR);
            })) {
            return Opened{-1, PATH_NOT_FOUND, system_error};
        }
        if (system_error == ENXIO || system_error == ENODEV || system_error == EOPNOTSUPP) {
            return Opened{-1, ACCESS_DENIED, system_error};
        }
        return refused_open(system_error, Direction::Reading);
    }
    struct stat status {};
    if (fstat(file, &status) == 0 && S_ISDIR(status.st_mode)) {
        ::close(file);
        return Opened{-1, ACCESS_DENIED, EISDIR};
    }
    const int flags = fcntl(file, F_GETFL);
    if (flags < 0 || fcntl(file, F_SETFL, flags & ~O_NONBLOCK) < 0) {
        const int saved_errno = errno;
        ::close(file);
        return refused_open(saved_errno, Direction::Reading);
    }
    return move_above_standard(file, Direction::Reading);
}

Refusal close(Handle handle) {
    // The console's stand-in is only a screen: a refused close of it, as a
    // refused write, is nothing the report or the exit code depend on.
    const HandleState* const known = handle_states.known(handle);
    const bool screen_only = known != nullptr && known->screen_only;
    // A later handle of that number is another file.
    forget(handle);
    if (::close(handle) == 0 || errno == EINTR || screen_only) return Refusal{0};  // after EINTR the descriptor is gone
    return Refusal{error_number(errno, Direction::Writing), errno};
}

bool is_device(Handle handle) {
    struct stat status {};
    if (fstat(handle, &status) != 0) return false;  // unknown counts as a file
    return S_ISCHR(status.st_mode);
}

const char* const* environment() { return environ; }

void exit_process(std::uint8_t code) { _exit(code); }

}  // namespace host
