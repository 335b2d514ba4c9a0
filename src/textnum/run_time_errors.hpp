// Every number the program can end with, named once. The stream errors are
// the DOS numbers the batch files were written against; the exit code is the
// number itself.
#pragma once

#include <cstdint>

namespace textnum {

// The operating system refused a stream: its own error codes.
inline constexpr std::uint16_t ERROR_FILE_NOT_FOUND = 2;
inline constexpr std::uint16_t ERROR_PATH_NOT_FOUND = 3;
inline constexpr std::uint16_t ERROR_TOO_MANY_OPEN_FILES = 4;
inline constexpr std::uint16_t ERROR_ACCESS_DENIED = 5;
inline constexpr std::uint16_t ERROR_INVALID_HANDLE = 6;

// The streams' own.
inline constexpr std::uint16_t ERROR_DISK_FULL = 101;  // a file took fewer bytes than it was handed
// A stream used against its rules; the program itself never makes these
// mistakes: they guard the stream layer's contract.
inline constexpr std::uint16_t ERROR_NAME_NOT_ASSIGNED = 102;
inline constexpr std::uint16_t ERROR_STREAM_NOT_OPEN = 103;
inline constexpr std::uint16_t ERROR_NOT_OPEN_FOR_READING = 104;
inline constexpr std::uint16_t ERROR_NOT_OPEN_FOR_WRITING = 105;
inline constexpr std::uint16_t ERROR_MALFORMED_NUMBER = 106;

// Device failures: 150 + the device condition code.
inline constexpr std::uint16_t ERROR_DRIVE_NOT_READY = 152;
inline constexpr std::uint16_t ERROR_WRITE_FAULT = 160;
inline constexpr std::uint16_t ERROR_READ_FAULT = 161;
inline constexpr std::uint16_t ERROR_GENERAL_FAILURE = 162;

// Arithmetic faults, taken at once.
inline constexpr std::uint16_t ERROR_ZERO_DIVIDE = 200;
inline constexpr std::uint16_t ERROR_OVERFLOW = 205;
inline constexpr std::uint16_t ERROR_INVALID_OPERATION = 207;

// A mistake of the command line (an unknown option, a second FILE), and
// under --strict a batch that ended well after a diagnostic. No run-time
// error has the number 1.
inline constexpr std::uint16_t EXIT_USAGE = 1;
inline constexpr std::uint16_t EXIT_MISTAKE_SEEN = 1;

// Ends without a message: the user interrupt, and no coprocessor at start-up.
inline constexpr std::uint16_t EXIT_INTERRUPTED = 255;
inline constexpr std::uint16_t EXIT_NO_COPROCESSOR = 255;

}  // namespace textnum
