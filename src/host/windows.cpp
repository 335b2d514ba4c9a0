// The host layer on Windows: Win32 calls on raw handles, GetLastError, the
// console control handler and process exit. Every stream is bytes as they
// are: ReadFile and WriteFile on the system's handles, with no C run-time
// text mode and no CR LF translation on the way.
#include <windows.h>

#include "host/cp437.hpp"
#include "host/handle_table.hpp"
#include "host/host.hpp"

namespace host {
namespace {

// The program's handles are small numbers: 0 to 2 stand for the process's
// standard handles, whose system handles are asked for at every call, and
// the handles the program opens itself are slots of a table from
// LOWEST_OWN_HANDLE on.
constexpr int OWN_HANDLE_SLOTS = 16;
HANDLE own_handles[OWN_HANDLE_SLOTS];

constexpr DWORD STANDARD_HANDLE_IDS[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};

// The system's handle behind a program handle; INVALID_HANDLE_VALUE for a
// number that stands for none, which every call refuses as an invalid
// handle.
HANDLE system_handle(Handle handle) {
    if (handle >= STANDARD_INPUT && handle <= STANDARD_ERROR) return GetStdHandle(STANDARD_HANDLE_IDS[handle]);
    const int slot = handle - LOWEST_OWN_HANDLE;
    if (slot >= 0 && slot < OWN_HANDLE_SLOTS && own_handles[slot] != nullptr) return own_handles[slot];
    return INVALID_HANDLE_VALUE;
}

// What the host keeps of a handle between calls (handle_table.hpp).
struct HandleState {
    bool pipe;         // a pipe: its reads wait in wait_for_pipe_data
    bool console;      // a console: written as characters (write_console)
    bool ended;        // a read returned the end of the data
    bool screen_only;  // the console's stand-in (see write_to_screen)
};

HandleTable<HandleState, LOWEST_OWN_HANDLE + OWN_HANDLE_SLOTS> handle_states;

bool no_console_here(DWORD error);

// Whether the process has a console: without one, standard error stands in
// for it.
bool has_console() {
    const HANDLE console = CreateFileA("CONOUT$", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (console == INVALID_HANDLE_VALUE) return !no_console_here(GetLastError());
    CloseHandle(console);
    return true;
}

HandleState& state_of(Handle handle) {
    return handle_states.of(handle, [](Handle known, HandleState& state) {
        const HANDLE system = system_handle(known);
        state.pipe = GetFileType(system) == FILE_TYPE_PIPE;
        DWORD mode = 0;
        state.console = GetConsoleMode(system, &mode) != 0;
        // Standard error is what the console's stand-in writes on: where
        // there is no console, the diagnostics there are for a screen too.
        state.screen_only = known == STANDARD_ERROR && !state.console && !has_console();
    });
}

void forget(Handle handle) { handle_states.forget(handle); }

Transfer refused_transfer(std::size_t count, DWORD system_error, Direction direction) {
    const int code = static_cast<int>(system_error);
    return Transfer{count, error_number(code, direction), false, code};
}

Opened refused_open(DWORD system_error, Direction direction) {
    const int code = static_cast<int>(system_error);
    return Opened{-1, error_number(code, direction), code};
}

// The user interrupt (Ctrl-C, Ctrl-Break): the system calls the handler on
// a thread of its own. The handler records it, and a read or write that
// finds it recorded takes it. A call that waits for input or for room when
// it comes is cut short by cancelling the main thread's call, so the
// interrupt is taken inside it; the cancel is repeated for a while, since
// the main thread may have entered its call just after an earlier one.
// The handler's look at the record and its cancel are one step under
// interrupt_lock, and so is the main thread's taking of the record: a
// cancel cuts a call only while its interrupt is still untaken, so the call
// it cuts takes it, and no call after the taking (termination's last
// block) is ever cancelled. Held (hold_interrupt), an interrupt is only
// recorded and nothing is cancelled.
SRWLOCK interrupt_lock = SRWLOCK_INIT;
volatile LONG interrupt_arrived = 0;
volatile LONG taking_interrupts = 0;
volatile LONG interrupt_held = 0;
HANDLE main_thread = nullptr;      // the thread that makes every call
HANDLE interrupt_event = nullptr;  // set with the record: a console read waits on it
UINT error_mode_at_start = 0;

constexpr int CANCEL_ROUNDS = 200;
constexpr DWORD CANCEL_PAUSE_MS = 10;
// A console read that Ctrl-C cut short may return before the handler ran:
// it waits this long for the record.
constexpr DWORD CONSOLE_INTERRUPT_WAIT_MS = 1000;

// One round of the handler: cancels the main thread's call if the
// interrupt is still untaken; false when there is nothing more to cancel.
bool cancel_for_untaken_interrupt() {
    AcquireSRWLockExclusive(&interrupt_lock);
    const bool untaken = interrupt_arrived != 0 && taking_interrupts != 0 && interrupt_held == 0;
    if (untaken && main_thread != nullptr) CancelSynchronousIo(main_thread);
    ReleaseSRWLockExclusive(&interrupt_lock);
    return untaken;
}

}  // namespace

// Named outside this file only for the host's test, which drives it as the
// system does, on a thread of its own.
BOOL WINAPI record_interrupt(DWORD event);
BOOL WINAPI record_interrupt(DWORD event) {
    // Closing the console, logging off and shutting down keep the system's
    // handling: the process is ended.
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
    AcquireSRWLockExclusive(&interrupt_lock);
    const bool held = interrupt_held != 0;
    // A second interrupt while the last words are held up (a pipe that
    // takes nothing more) gets the system's handling: the process ends.
    const bool again_while_held = held && interrupt_arrived != 0;
    InterlockedExchange(&interrupt_arrived, 1);
    if (interrupt_event != nullptr) SetEvent(interrupt_event);
    ReleaseSRWLockExclusive(&interrupt_lock);
    if (again_while_held) return FALSE;
    if (held) return TRUE;
    for (int round = 0; round < CANCEL_ROUNDS && cancel_for_untaken_interrupt(); ++round) Sleep(CANCEL_PAUSE_MS);
    return TRUE;
}

namespace {

// True when an interrupt was recorded, and clears the record: each
// interrupt cuts one call short, so termination, which it starts, still
// hands the buffered report over.
bool claim_interrupt() {
    AcquireSRWLockExclusive(&interrupt_lock);
    const bool arrived = InterlockedExchange(&interrupt_arrived, 0) != 0;
    if (arrived && interrupt_event != nullptr) ResetEvent(interrupt_event);
    ReleaseSRWLockExclusive(&interrupt_lock);
    return arrived;
}

constexpr Transfer interrupted_transfer(std::size_t count) { return Transfer{count, 0, true}; }

// A read that returned nothing because Ctrl-C reached the console: the
// console's cooked mode gives up the line and says ERROR_OPERATION_ABORTED.
// It is the interrupt once the handler has recorded it; a process that
// ignores Ctrl-C gets no record and reads again.
bool console_read_interrupted() {
    if (interrupt_event != nullptr) WaitForSingleObject(interrupt_event, CONSOLE_INTERRUPT_WAIT_MS);
    return claim_interrupt();
}

// A pipe is waited on here, not inside ReadFile: until it holds data (or
// says why it cannot), the wait looks again every PIPE_LOOK_MS and wakes at
// once for the interrupt. False when the interrupt came. A pipe that cannot
// be looked into goes straight to its read.
constexpr DWORD PIPE_LOOK_MS = 10;

bool wait_for_pipe_data(HANDLE pipe) {
    for (;;) {
        if (claim_interrupt()) return false;
        DWORD available = 0;
        if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr) || available > 0) return true;
        if (interrupt_event != nullptr) {
            WaitForSingleObject(interrupt_event, PIPE_LOOK_MS);
        } else {
            Sleep(PIPE_LOOK_MS);
        }
    }
}

// The first free slot of the table, or -1.
int free_slot() {
    for (int slot = 0; slot < OWN_HANDLE_SLOTS; ++slot) {
        if (own_handles[slot] == nullptr) return slot;
    }
    return -1;
}

Opened keep_own(HANDLE opened) {
    const int slot = free_slot();
    if (slot < 0) {
        CloseHandle(opened);
        return refused_open(ERROR_TOO_MANY_OPEN_FILES, Direction::Writing);
    }
    own_handles[slot] = opened;
    const Handle handle = LOWEST_OWN_HANDLE + slot;
    forget(handle);
    return Opened{handle, 0};
}

// The answers of a system without a console for this process: detached,
// started by a service, or under another program that gave it none.
bool no_console_here(DWORD error) {
    return error == ERROR_INVALID_HANDLE || error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
           error == ERROR_INVALID_PARAMETER;
}

Opened open_console() {
    const HANDLE console = CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                       nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (console != INVALID_HANDLE_VALUE) return keep_own(console);
    const DWORD error = GetLastError();
    if (!no_console_here(error)) return refused_open(error, Direction::Writing);
    // No console: standard error stands in for it, so the banner still
    // reaches a person. A copy of the handle, so that closing the console
    // stream leaves standard error open; where the process has none, a
    // screen nobody looks at, the null device. The stand-in is only a
    // screen: what it refuses is dropped (see write).
    HANDLE copy = nullptr;
    const HANDLE process = GetCurrentProcess();
    const HANDLE standard_error = GetStdHandle(STD_ERROR_HANDLE);
    if (standard_error == nullptr || standard_error == INVALID_HANDLE_VALUE) {
        copy = CreateFileA("NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
        if (copy == INVALID_HANDLE_VALUE) return refused_open(GetLastError(), Direction::Writing);
    } else if (!DuplicateHandle(process, standard_error, process, &copy, 0, FALSE, DUPLICATE_SAME_ACCESS)) {
        return refused_open(GetLastError(), Direction::Writing);
    }
    const Opened kept = keep_own(copy);
    if (kept.handle >= 0) state_of(kept.handle).screen_only = true;
    return kept;
}

bool is_console_name(const char* name, std::size_t length) {
    return length == 3 && (name[0] | 0x20) == 'c' && (name[1] | 0x20) == 'o' && (name[2] | 0x20) == 'n';
}

}  // namespace

// Ctrl-C and Ctrl-Break become the user interrupt. A process started with
// Ctrl-C ignored (a process group of its own, `start /b` and the like)
// keeps it ignored: the system calls no handler for it there. Critical
// device errors fail the call at once instead of asking the user, as the
// DOS program's own handler did.
void start_host() {
    // SetErrorMode answers with the mode it replaces: the start-up mode is
    // kept, with these two added, and given back at the end.
    error_mode_at_start = SetErrorMode(0);
    SetErrorMode(error_mode_at_start | SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    if (main_thread == nullptr) main_thread = OpenThread(THREAD_TERMINATE, FALSE, GetCurrentThreadId());
    if (interrupt_event == nullptr) interrupt_event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    InterlockedExchange(&taking_interrupts, 1);
    SetConsoleCtrlHandler(record_interrupt, TRUE);
}

bool hold_interrupt() {
    AcquireSRWLockExclusive(&interrupt_lock);
    InterlockedExchange(&interrupt_held, 1);
    const bool arrived = InterlockedExchange(&interrupt_arrived, 0) != 0;
    if (interrupt_event != nullptr) ResetEvent(interrupt_event);
    ReleaseSRWLockExclusive(&interrupt_lock);
    return arrived;
}

// A held interrupt stays held: the handler stays, recording it, so the
// process still ends with its own exit code; one recorded since it was
// held, that no call took, is told to the caller.
bool remove_handlers() {
    if (interrupt_held == 0) SetConsoleCtrlHandler(record_interrupt, FALSE);
    InterlockedExchange(&taking_interrupts, 0);
    const bool arrived = InterlockedExchange(&interrupt_arrived, 0) != 0 && interrupt_held != 0;
    SetErrorMode(error_mode_at_start);
    return arrived;
}

// The end of the data is kept: once a read returned it (a file or a pipe at
// its end, Ctrl-Z Enter on the console), the handle is not read again. A
// pipe whose writer has gone answers ERROR_BROKEN_PIPE: that is its end too.
Transfer read(Handle handle, std::uint8_t* buffer, std::size_t size) {
    if (size == 0) return Transfer{0, 0, false};
    const HANDLE system = system_handle(handle);
    HandleState& state = state_of(handle);
    if (state.ended) return Transfer{0, 0, false};
    const DWORD asked = size < MAXDWORD ? static_cast<DWORD>(size) : MAXDWORD;
    for (;;) {
        if (claim_interrupt()) return interrupted_transfer(0);
        if (state.pipe && !wait_for_pipe_data(system)) return interrupted_transfer(0);
        DWORD got = 0;
        SetLastError(ERROR_SUCCESS);
        const BOOL done = ReadFile(system, buffer, asked, &got, nullptr);
        const DWORD error = GetLastError();
        if (done && got > 0) return Transfer{got, 0, false};
        if (error == ERROR_OPERATION_ABORTED) {
            if (console_read_interrupted()) return interrupted_transfer(0);
            continue;
        }
        if (!done && error != ERROR_BROKEN_PIPE) return refused_transfer(0, error, Direction::Reading);
        state.ended = true;
        return Transfer{0, 0, false};
    }
}

bool can_give_back(Handle handle) {
    const HANDLE system = system_handle(handle);
    LARGE_INTEGER here{};
    return GetFileType(system) == FILE_TYPE_DISK && SetFilePointerEx(system, LARGE_INTEGER{}, &here, FILE_CURRENT);
}

void give_back(Handle handle, std::size_t count) {
    LARGE_INTEGER back{};
    back.QuadPart = -static_cast<LONGLONG>(count);
    (void)SetFilePointerEx(system_handle(handle), back, nullptr, FILE_CURRENT);
}

namespace {

// The characters a console took of `count`, and the system's error where it
// refused them (ERROR_SUCCESS where it took them all, or stopped taking).
struct ConsoleTaken {
    std::size_t characters;
    DWORD error;
};

ConsoleTaken put_characters(HANDLE console, const wchar_t* shown, std::size_t count) {
    std::size_t taken = 0;
    while (taken < count) {
        DWORD put = 0;
        if (!WriteConsoleW(console, shown + taken, static_cast<DWORD>(count - taken), &put, nullptr)) {
            return ConsoleTaken{taken + put, GetLastError()};
        }
        if (put == 0) break;
        taken += put;
    }
    return ConsoleTaken{taken, ERROR_SUCCESS};
}

// A refused write after `done` bytes: the interrupt that cut it, or its error.
Transfer refused_write(std::size_t done, DWORD error) {
    if (error == ERROR_OPERATION_ABORTED && claim_interrupt()) return interrupted_transfer(done);
    return refused_transfer(done, error, Direction::Writing);
}

// A console shows what it is given in its own code page, which need not be
// 437 (850, 1252, 65001 ...): it is given characters instead, code page
// 437's for the bytes from 80h on, so that π and ÷ show on every one. Each
// block of the stream's bytes goes out in one call, as the bytes would; the
// count is of the stream's bytes whose characters the console took.
Transfer write_console(HANDLE console, const std::uint8_t* bytes, std::size_t size) {
    constexpr std::size_t BLOCK = 256;
    wchar_t shown[BLOCK];
    std::size_t done = 0;
    while (done < size) {
        if (interrupt_held == 0 && claim_interrupt()) return interrupted_transfer(done);
        const std::size_t block = size - done < BLOCK ? size - done : BLOCK;
        for (std::size_t i = 0; i < block; ++i) {
            const std::uint8_t byte = bytes[done + i];
            shown[i] = byte < CP437_UPPER_HALF_START
                           ? static_cast<wchar_t>(byte)
                           : static_cast<wchar_t>(CP437_UPPER_HALF[byte - CP437_UPPER_HALF_START]);
        }
        const ConsoleTaken put = put_characters(console, shown, block);
        if (put.error != ERROR_SUCCESS) return refused_write(done + put.characters, put.error);
        if (put.characters < block) return Transfer{done + put.characters, 0, false};
        done += block;
    }
    return Transfer{done, 0, false};
}

// A text of the ANSI code page (the program's arguments, FormatMessageA's
// words) on a console: the characters that code page gives its bytes, in
// blocks that end after a byte below 40h where there is one, which in every
// ANSI code page (single-byte, double-byte, UTF-8) is a character of its
// own, so that no character is cut in two. A diagnostic line fits in one
// block. The count is of the bytes whose blocks the console took whole.
Transfer write_console_native(HANDLE console, const std::uint8_t* bytes, std::size_t size) {
    constexpr std::size_t BLOCK = 4096;
    constexpr std::uint8_t WHOLE_CHARACTERS_BELOW = 0x40;
    wchar_t shown[BLOCK];
    std::size_t done = 0;
    while (done < size) {
        if (interrupt_held == 0 && claim_interrupt()) return interrupted_transfer(done);
        std::size_t block = size - done < BLOCK ? size - done : BLOCK;
        if (done + block < size) {
            std::size_t whole = block;
            while (whole > 0 && bytes[done + whole - 1] >= WHOLE_CHARACTERS_BELOW) --whole;
            if (whole > 0) block = whole;
        }
        // No byte gives more than one UTF-16 unit: the block's room holds
        // them all. Bytes the code page lacks become its default character.
        int count = MultiByteToWideChar(CP_ACP, 0, reinterpret_cast<const char*>(bytes + done), static_cast<int>(block),
                                        shown, static_cast<int>(BLOCK));
        if (count <= 0) {
            for (std::size_t i = 0; i < block; ++i) shown[i] = static_cast<wchar_t>(bytes[done + i]);
            count = static_cast<int>(block);
        }
        const auto characters = static_cast<std::size_t>(count);
        const ConsoleTaken put = put_characters(console, shown, characters);
        if (put.error != ERROR_SUCCESS) return refused_write(done, put.error);
        if (put.characters < characters) return Transfer{done, 0, false};
        done += block;
    }
    return Transfer{done, 0, false};
}

// The bytes as they are, on a file, a pipe or a device, continuing a
// partial write with the rest; a write that takes nothing ends it short,
// for the caller to judge.
Transfer write_bytes(HANDLE system, const std::uint8_t* bytes, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        if (interrupt_held == 0 && claim_interrupt()) return interrupted_transfer(done);
        const std::size_t rest = size - done;
        const DWORD offered = rest < MAXDWORD ? static_cast<DWORD>(rest) : MAXDWORD;
        DWORD put = 0;
        if (WriteFile(system, bytes + done, offered, &put, nullptr)) {
            if (put == 0) break;
            done += put;
            continue;
        }
        const DWORD error = GetLastError();
        return refused_write(done + put, error);
    }
    return Transfer{done, 0, false};
}

}  // namespace

namespace {

// The console's stand-in is only a screen: what it cannot take at once (a
// pipe nobody reads, a full one) is dropped without waiting, and so is what
// it refuses (a full disk, a reader gone). The bytes count as taken: the
// report and the exit code are those of a run with a console. A pipe is
// made non-blocking for the write alone (PIPE_NOWAIT: a write takes what
// its room holds, maybe nothing, and returns), then given back the mode it
// had, since the handle is shared with whoever started the process. A
// writing end that may not ask its mode (asking takes the right to read its
// attributes) has the mode every pipe starts with, blocking and of bytes. A
// pipe whose mode cannot be switched is written as it is.
Transfer write_to_screen(HANDLE system, const HandleState& state, const std::uint8_t* bytes, std::size_t size) {
    DWORD mode_found = PIPE_WAIT | PIPE_READMODE_BYTE;
    bool switched = false;
    if (state.pipe && !GetNamedPipeHandleState(system, &mode_found, nullptr, nullptr, nullptr, nullptr, 0)) {
        mode_found = PIPE_WAIT | PIPE_READMODE_BYTE;
    }
    if (state.pipe && (mode_found & PIPE_NOWAIT) == 0) {
        DWORD without_wait = (mode_found & PIPE_READMODE_MESSAGE) | PIPE_NOWAIT;
        switched = SetNamedPipeHandleState(system, &without_wait, nullptr, nullptr) != 0;
    }
    const Transfer written = write_bytes(system, bytes, size);
    if (switched) {
        DWORD with_wait = mode_found & PIPE_READMODE_MESSAGE;
        (void)SetNamedPipeHandleState(system, &with_wait, nullptr, nullptr);
    }
    if (written.interrupted) return written;
    return Transfer{size, 0, false};
}

}  // namespace

Transfer write(Handle handle, const std::uint8_t* bytes, std::size_t size) {
    const HANDLE system = system_handle(handle);
    const HandleState& state = state_of(handle);
    if (state.console) return write_console(system, bytes, size);
    if (state.screen_only) return write_to_screen(system, state, bytes, size);
    return write_bytes(system, bytes, size);
}

Transfer write_native_text(Handle handle, const std::uint8_t* bytes, std::size_t size) {
    const HANDLE system = system_handle(handle);
    const HandleState& state = state_of(handle);
    if (state.console) return write_console_native(system, bytes, size);
    if (state.screen_only) return write_to_screen(system, state, bytes, size);
    return write_bytes(system, bytes, size);
}

// "con" in any case is the console, as the system itself names it.
Opened create(const char* name, std::size_t length) {
    if (is_console_name(name, length)) return open_console();
    char path[256];
    if (length >= sizeof path) length = sizeof path - 1;
    for (std::size_t i = 0; i < length; ++i) path[i] = name[i];
    path[length] = '\0';
    const HANDLE file = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return refused_open(GetLastError(), Direction::Writing);
    return keep_own(file);
}

// As cmd's `> FILE` opens it, and made the process's standard output: the
// program's handle 1 asks for it at every call. (The system's device names
// still name their devices, as they do for cmd.)
Refusal redirect_output(const char* path) {
    const HANDLE file = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD error = file == INVALID_HANDLE_VALUE ? GetLastError() : ERROR_SUCCESS;
    if (error == ERROR_SUCCESS && !SetStdHandle(STD_OUTPUT_HANDLE, file)) {
        error = GetLastError();
        CloseHandle(file);
    }
    if (error != ERROR_SUCCESS) {
        return Refusal{error_number(static_cast<int>(error), Direction::Writing), static_cast<int>(error)};
    }
    forget(STANDARD_OUTPUT);
    return Refusal{0};
}

// Any path the system opens, shared with other readers and writers. A
// folder is refused at the open, before anything is written, as access
// denied (it opens with backup semantics, so that it is told apart).
Opened open_existing(const char* path) {
    const HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return refused_open(GetLastError(), Direction::Reading);
    BY_HANDLE_FILE_INFORMATION information{};
    if (GetFileInformationByHandle(file, &information) &&
        (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        CloseHandle(file);
        return refused_open(ERROR_ACCESS_DENIED, Direction::Reading);
    }
    return keep_own(file);
}

Refusal close(Handle handle) {
    const int slot = handle - LOWEST_OWN_HANDLE;
    if (slot < 0 || slot >= OWN_HANDLE_SLOTS || own_handles[slot] == nullptr) {
        return Refusal{error_number(ERROR_INVALID_HANDLE, Direction::Writing), ERROR_INVALID_HANDLE};
    }
    const HANDLE system = own_handles[slot];
    // A later handle of that number is another file.
    own_handles[slot] = nullptr;
    forget(handle);
    if (CloseHandle(system)) return Refusal{0};
    const DWORD error = GetLastError();
    return Refusal{error_number(static_cast<int>(error), Direction::Writing), static_cast<int>(error)};
}

// A character device: the console, NUL, a serial port or a printer.
bool is_device(Handle handle) { return GetFileType(system_handle(handle)) == FILE_TYPE_CHAR; }

// The environment block ("NAME=value", each ended by a null character, an
// empty entry at the end) as the array of entries the interface returns,
// made once, on the first call.
const char* const* environment() {
    static const char* const NO_ENTRIES[] = {nullptr};
    static const char* const* entries = nullptr;
    if (entries != nullptr) return entries;
    const char* block = GetEnvironmentStringsA();
    if (block == nullptr) return NO_ENTRIES;
    std::size_t count = 0;
    for (const char* e = block; *e != '\0'; ++count) {
        while (*e != '\0') ++e;
        ++e;
    }
    auto* table = static_cast<const char**>(HeapAlloc(GetProcessHeap(), 0, (count + 1) * sizeof(const char*)));
    if (table == nullptr) return NO_ENTRIES;
    std::size_t i = 0;
    for (const char* e = block; *e != '\0'; ++i) {
        table[i] = e;
        while (*e != '\0') ++e;
        ++e;
    }
    table[count] = nullptr;
    entries = table;
    return entries;
}

void exit_process(std::uint8_t code) { ExitProcess(code); }

}  // namespace host
