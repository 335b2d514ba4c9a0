// Each exit code in words a person can act on, for the renderings that
// explain an ending beside the report (the page's run summary). The numbers
// are the ones of run_time_errors.hpp and host/error_numbers.hpp; a device
// failure 150 + n that has no line of its own is told by its range.
#pragma once

#include <cstdint>
#include <string_view>

#include "host/error_numbers.hpp"
#include "shell/diagnostics.hpp"
#include "textnum/run_time_errors.hpp"

namespace shell {

using textnum::ERROR_INVALID_OPERATION;
using textnum::ERROR_MALFORMED_NUMBER;
using textnum::ERROR_OVERFLOW;
using textnum::ERROR_ZERO_DIVIDE;
using textnum::EXIT_INTERRUPTED;

struct ExitMeaning {
    std::uint16_t code;
    std::string_view words;
};

inline constexpr ExitMeaning EXIT_MEANINGS[] = {
    {0, "the batch is complete"},
    {EXIT_USAGE, "a mistake in the arguments, or a diagnostic under --strict"},
    {host::FILE_NOT_FOUND, "the operating system found no such file"},
    {host::PATH_NOT_FOUND, "the operating system found no such path"},
    {host::TOO_MANY_OPEN_FILES, "the operating system had no handle free"},
    {host::ACCESS_DENIED, "the operating system denied access"},
    {host::INVALID_HANDLE, "the operating system knew no such handle"},
    {host::DISK_FULL, "the disk is full"},
    {ERROR_MALFORMED_NUMBER, "a measurement is not a number"},
    {host::DEVICE_FAILURE_BASE, "the disk is write-protected"},
    {host::DRIVE_NOT_READY, "the drive is not ready"},
    {host::WRITE_FAULT, "a device could not be written"},
    {host::READ_FAULT, "a device could not be read"},
    {host::GENERAL_FAILURE, "a device failed"},
    {ERROR_ZERO_DIVIDE, "a division by zero"},
    {ERROR_OVERFLOW, "an overflow: a result too large for the 80-bit arithmetic"},
    {ERROR_INVALID_OPERATION, "an invalid operation, such as the square root of a negative number"},
};

// 150 + n for a device condition n without a line above.
inline constexpr std::uint16_t DEVICE_FAILURE_LAST = host::GENERAL_FAILURE;
inline constexpr std::string_view DEVICE_FAILURE_WORDS = "a device failed";

// 255 has two causes, told apart by the report: the refusal's line
// (calculator/startup.hpp) is its only content.
inline constexpr std::string_view INTERRUPTED_WORDS =
    "stopped by the user interrupt (Ctrl-C); the report so far is kept";
inline constexpr std::string_view NO_COPROCESSOR_WORDS = "no coprocessor: the variable \"87\" says there is none";

// The variable "87" (calculator/startup.hpp), as a person setting it needs
// to know it.
inline constexpr std::string_view COPROCESSOR_VARIABLE_WORDS =
    "The environment variable \"87\" tells the program whether the computer has a numeric coprocessor: "
    "a value starting with Y or y says it has one; any other value says it has none, and the program writes "
    "\"Numeric co-processor required\" and ends with exit code 255. Not set, the program looks for itself "
    "(here it always finds one).";

}  // namespace shell
