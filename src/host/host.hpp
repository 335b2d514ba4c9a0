// The host layer: every call into the operating system, and nothing else.
//
// posix.cpp carries these out with POSIX calls, windows.cpp with Win32
// calls; a build links one of them. Unit tests link a recording
// fake in its place, which is how the hand-over rules and the failure of the
// Nth call are tested without touching the operating system.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace host {

using Handle = int;

inline constexpr Handle STANDARD_INPUT = 0;
inline constexpr Handle STANDARD_OUTPUT = 1;
inline constexpr Handle STANDARD_ERROR = 2;
// Handles 0 to 4 belong to every process and are never closed; a stream the
// program opens itself is given a handle above them.
inline constexpr Handle LOWEST_OWN_HANDLE = 5;

// Every call that the system can refuse answers with the refusal itself:
// the program's error number and, beside it, the system's own code for it
// (errno, GetLastError), so that whoever keeps the one keeps the other,
// and a later call can never be given an earlier call's cause. A refusal
// that is the program's own reading (a disk that took nothing: 101) has
// no system code, 0.
struct Transfer {
    std::size_t count;     // bytes read, or bytes the system took
    std::uint16_t error;   // 0, or the error number of a refused call
    bool interrupted;      // the user interrupt arrived: the call was left
    int system_error = 0;  // the system's code of the refusal, 0 for none
};

struct Opened {
    Handle handle;
    std::uint16_t error;   // 0, or the error number of a refused open
    int system_error = 0;  // the system's code of the refusal, 0 for none
};

// The answer of a call that yields nothing else (close).
struct Refusal {
    std::uint16_t error;   // 0, or the error number of the refused call
    int system_error = 0;  // the system's code of the refusal, 0 for none
};

// The host's start, the first call of a run: it records SIGINT and SIGQUIT
// as the user interrupt, taken inside the next read or write (they stay
// blocked but while one of them waits), and turns SIGPIPE and SIGXFSZ into
// write errors. Whether the terminals read UTF-8 (see write) is learnt at
// the first write to one, not here.
void start_host();
// From here to the end the user interrupt cuts no call short and ends
// nothing by its signal, so termination's last words reach the output
// whole; only a write that waits for room (a reader that has stopped
// reading) still leaves its wait for it. True when an interrupt had come
// that no call took (after the last read or write): the caller ends the
// run as that interrupt.
bool hold_interrupt();
// Gives the operating system its own handling back (a held interrupt
// stays held). True when an interrupt had come since it was held that no
// call took (during the last words, or during this very call).
bool remove_handlers();

// One read request of up to `size` bytes. A count of 0 without an error is
// the end of the data, and the handle answers every later read with it. A
// terminal's LF reaches the reader as CR LF, as the Enter key did on the
// DOS console; other handles deliver their bytes as they are.
Transfer read(Handle handle, std::uint8_t* buffer, std::size_t size);

// True for a handle whose bytes read can be given back (a file on disk):
// it may be read ahead.
bool can_give_back(Handle handle);
// Moves the handle's position back over `count` bytes read and never used.
void give_back(Handle handle, std::size_t count);

// Writes the bytes, continuing a partial write with the rest. It stops short,
// without an error, when the system takes nothing. A terminal is shown what
// the bytes mean in code page 437 where it cannot show them as they are: in
// a UTF-8 locale, or on a Windows console, E3h appears as the character π
// (cp437.hpp); files, pipes and devices get the bytes as they are.
Transfer write(Handle handle, const std::uint8_t* bytes, std::size_t size);

// Writes a text of the system's own character set, as write does but
// without code page 437: the diagnostics, whose file names, arguments and
// system's words are in the locale's encoding (the ANSI code page on
// Windows), and whose bytes of a batch's text from 80h on are written as
// \xNN. A terminal gets the bytes as they are; a Windows console is given
// the characters that the ANSI code page gives them.
Transfer write_native_text(Handle handle, const std::uint8_t* bytes, std::size_t size);

// Creates the named file (cut to length 0) or, for "con", opens the console:
// the controlling terminal, or standard error where there is none. That
// stand-in is only a screen: what it cannot take at once is dropped, never
// waited for, and what it refuses is no error, so the banner's fate never
// changes the report or the exit code (a closed standard error stands in as
// the null device). Standard error itself is such a screen for the
// diagnostics where there is no terminal.
Opened create(const char* name, std::size_t length);

// Opens an existing file (or device, or FIFO) for reading, by its path as it
// is: no shell, and no name of the program's own ("con" is a file here).
Opened open_existing(const char* path);

// Creates the file at `path` (cut to length 0) by its path as it is, and
// puts it in place of standard output, as a shell's `> FILE` does: every
// later write to standard output, the run-time error's message too, goes
// into the file. No name of the program's own ("con" is a file here too).
Refusal redirect_output(const char* path);

// Closes a handle the program opened itself.
Refusal close(Handle handle);

// True for a character device: a terminal, /dev/null, /dev/full.
bool is_device(Handle handle);

// The process environment, "NAME=value" entries in order, ending with null.
const char* const* environment();

[[noreturn]] void exit_process(std::uint8_t code);

enum class Direction : std::uint8_t { Reading, Writing };

// The program's error number for a refused call, from the system's error
// code: errno on Linux (posix_errors.cpp), GetLastError on Windows
// (windows_errors.cpp). A mapping and nothing more: it keeps nothing.
std::uint16_t error_number(int system_error, Direction direction);

// The system's own words for its code (strerror on Linux, FormatMessage on
// Windows), without a final period or line end, cut to `size` bytes; the
// count of bytes written, 0 where the system has none.
std::size_t describe_system_error(int system_error, char* text, std::size_t size);

// True for the system's code of a write whose reader has gone (a pipe
// closed at its other end): no failure a filter says a word about.
bool reader_has_gone(int system_error);

// How a line ends in the texts the program writes for a person rather than
// for a batch file: --help, --version and the diagnostics on standard
// error. The report always ends its lines in CR LF.
#if defined(_WIN32)
inline constexpr std::string_view NATIVE_LINE_END = "\r\n";
#else
inline constexpr std::string_view NATIVE_LINE_END = "\n";
#endif

}  // namespace host
