// Every number the program can end with, named once. The stream errors are
// the DOS numbers the batch files were written against; the exit code is the
// number itself.
#pragma once

#include <cstdint>

#include "host/error_numbers.hpp"

namespace textnum {

// The operating system's refusals (2 to 6), a full disk (101) and the device
// failures (150 + n) are the host's answers: host/error_numbers.hpp.

// A stream used against its rules; the program itself never makes these
// mistakes: they guard the stream layer's contract.
inline constexpr std::uint16_t ERROR_NAME_NOT_ASSIGNED = 102;
inline constexpr std::uint16_t ERROR_STREAM_NOT_OPEN = 103;
inline constexpr std::uint16_t ERROR_NOT_OPEN_FOR_READING = 104;
inline constexpr std::uint16_t ERROR_NOT_OPEN_FOR_WRITING = 105;
inline constexpr std::uint16_t ERROR_MALFORMED_NUMBER = 106;

// Arithmetic faults, taken at once.
inline constexpr std::uint16_t ERROR_ZERO_DIVIDE = 200;
inline constexpr std::uint16_t ERROR_OVERFLOW = 205;
inline constexpr std::uint16_t ERROR_INVALID_OPERATION = 207;

// No run-time error has the number 1: the shell's own endings take it
// (shell/diagnostics.hpp).

// Ends without a message: the user interrupt, and no coprocessor at start-up.
inline constexpr std::uint16_t EXIT_INTERRUPTED = 255;
inline constexpr std::uint16_t EXIT_NO_COPROCESSOR = 255;

}  // namespace textnum
