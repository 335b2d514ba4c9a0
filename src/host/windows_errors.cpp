// The system's error codes (GetLastError) as the program's error numbers.
// Windows kept the DOS codes: 2 file not found, 3 path not found, 4 no handle
// free, 5 access denied and 6 invalid handle are the same numbers, and 19
// to 31 are the DOS device conditions 0 to 12 (write-protected to general
// failure), which become 150 + n. A full disk is 101; a reader that went
// away is a write fault.
#include <windows.h>

#include "host/error_numbers.hpp"
#include "host/host.hpp"

namespace host {
namespace {

// The first of the system codes that are DOS device conditions.
constexpr DWORD FIRST_DEVICE_CONDITION = ERROR_WRITE_PROTECT;
constexpr DWORD LAST_DEVICE_CONDITION = ERROR_GEN_FAILURE;
// A quota reached: the system's code 1295, which mingw-w64's headers lack.
constexpr DWORD DISK_QUOTA_EXCEEDED = 0x0000050F;
// Links that loop (or lead nowhere): the system's code 1921.
constexpr DWORD CANNOT_RESOLVE_FILENAME = 0x00000781;

}  // namespace

std::uint16_t error_number(int system_error, Direction direction) {
    const auto code = static_cast<DWORD>(system_error);
    if (code >= FIRST_DEVICE_CONDITION && code <= LAST_DEVICE_CONDITION) {
        return static_cast<std::uint16_t>(DEVICE_FAILURE_BASE + (code - FIRST_DEVICE_CONDITION));
    }
    switch (code) {
        case ERROR_FILE_NOT_FOUND: return FILE_NOT_FOUND;
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
        case ERROR_INVALID_NAME:
        case ERROR_BAD_PATHNAME:
        case ERROR_DIRECTORY:
        // A name longer than the system takes, or links that loop.
        case ERROR_FILENAME_EXCED_RANGE:
        case CANNOT_RESOLVE_FILENAME: return PATH_NOT_FOUND;
        case ERROR_TOO_MANY_OPEN_FILES: return TOO_MANY_OPEN_FILES;
        // A handle that cannot do the call (a folder read as a file): DOS
        // refused such a read or write as access denied.
        case ERROR_INVALID_FUNCTION:
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION: return ACCESS_DENIED;
        case ERROR_INVALID_HANDLE: return INVALID_HANDLE;
        case ERROR_HANDLE_DISK_FULL:
        case ERROR_DISK_FULL:
        case DISK_QUOTA_EXCEEDED:
        case ERROR_FILE_TOO_LARGE: return DISK_FULL;
        case ERROR_DEV_NOT_EXIST:
        case ERROR_DEVICE_NOT_CONNECTED: return DRIVE_NOT_READY;
        // A pipe whose reader has gone. On a read it is the end of the data,
        // which the host tells apart before it asks here.
        case ERROR_BROKEN_PIPE:
        case ERROR_NO_DATA:
        case ERROR_PIPE_NOT_CONNECTED: return direction == Direction::Reading ? READ_FAULT : WRITE_FAULT;
        case ERROR_IO_DEVICE: return direction == Direction::Reading ? READ_FAULT : WRITE_FAULT;
        default: return GENERAL_FAILURE;
    }
}

// The system's message in the user's language, its final period and line
// end left out; FormatMessageA writes into the caller's buffer, nothing is
// allocated.
std::size_t describe_system_error(int system_error, char* text, std::size_t size) {
    if (system_error == 0 || size < 2) return 0;
    const DWORD room = size < 0xFFFF ? static_cast<DWORD>(size) : 0xFFFF;
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                  static_cast<DWORD>(system_error), 0, text, room, nullptr);
    while (length > 0 && (text[length - 1] == '\r' || text[length - 1] == '\n' || text[length - 1] == ' ' ||
                          text[length - 1] == '.')) {
        --length;
    }
    return length;
}

bool reader_has_gone(int system_error) {
    return system_error == ERROR_BROKEN_PIPE || system_error == ERROR_NO_DATA ||
           system_error == ERROR_PIPE_NOT_CONNECTED;
}

}  // namespace host
