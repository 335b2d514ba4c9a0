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

struct Transfer {
    std::size_t count;    // bytes read, or bytes the system took
    std::uint16_t error;  // 0, or the error number of a refused call
    bool interrupted;     // the user interrupt arrived: the call was left
};

struct Opened {
    Handle handle;
    std::uint16_t error;  // 0, or the error number of a refused open
};

// The host's start, the first call of a run. Two jobs: it records SIGINT
// and SIGQUIT as the user interrupt, taken inside the next read or write
// (they stay blocked but while one of them waits), and turns SIGPIPE and
// SIGXFSZ into write errors; and it learns, once, from the locale, whether
// the terminals read UTF-8 (see write).
void start_host();
// From here to the end the user interrupt cuts no call short and ends
// nothing by its signal, so termination's last words reach the output
// whole; only a write that waits for room (a reader that has stopped
// reading) still leaves its wait for it.
void hold_interrupt();
// Gives the operating system its own handling back (a held interrupt
// stays held).
void remove_handlers();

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
// the controlling terminal, or standard error where there is none.
Opened create(const char* name, std::size_t length);

// Opens an existing file (or device, or FIFO) for reading, by its path as it
// is: no shell, and no name of the program's own ("con" is a file here).
Opened open_existing(const char* path);

// Closes a handle the program opened itself; returns 0 or the error number.
std::uint16_t close(Handle handle);

// True for a character device: a terminal, /dev/null, /dev/full.
bool is_device(Handle handle);

// The process environment, "NAME=value" entries in order, ending with null.
const char* const* environment();

[[noreturn]] void exit_process(std::uint8_t code);

enum class Direction : std::uint8_t { Reading, Writing };

// The program's error number for a refused call, from the system's error
// code: errno on Linux (posix_errors.cpp), GetLastError on Windows
// (windows_errors.cpp).
std::uint16_t error_number(int system_error, Direction direction);

// The system's own code of the last call that error_number was asked about,
// 0 for none; taking it forgets it, so that a later failure without one
// (a disk that takes nothing) is not given an old cause.
int take_system_error();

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
