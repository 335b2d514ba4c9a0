// The host's error indications as the program's error numbers: the codes
// of the DOS services the batch files were written against (2 file not found,
// 3 path not found, 4 no handle free, 5 access denied, 6 invalid handle),
// 101 for a full disk, and 150 + n for a device failure with condition n.
#include <cerrno>
#include <cstring>

#include "host/error_numbers.hpp"
#include "host/host.hpp"

namespace host {

std::uint16_t error_number(int system_error, Direction direction) {
    switch (system_error) {
        // The batch FILE whose folder is missing too is path not found:
        // open_existing tells that apart.
        case ENOENT: return FILE_NOT_FOUND;
        // A path that cannot lead anywhere: a part of it no folder, a name
        // longer than the system takes, or links that loop.
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP: return PATH_NOT_FOUND;
        case EMFILE:
        case ENFILE: return TOO_MANY_OPEN_FILES;
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR: return ACCESS_DENIED;
        case EBADF: return INVALID_HANDLE;
        case ENOSPC:
        case EDQUOT:
        case EFBIG: return DISK_FULL;
        case ENXIO:
        case ENODEV: return DRIVE_NOT_READY;
        case EPIPE: return WRITE_FAULT;
        case EIO: return direction == Direction::Reading ? READ_FAULT : WRITE_FAULT;
        default: return GENERAL_FAILURE;
    }
}

// strerror's words are the C locale's: the program never sets LC_MESSAGES.
std::size_t describe_system_error(int system_error, char* text, std::size_t size) {
    if (system_error == 0 || size == 0) return 0;
    const char* words = std::strerror(system_error);
    std::size_t length = 0;
    while (words[length] != '\0' && length < size) {
        text[length] = words[length];
        ++length;
    }
    return length;
}

bool reader_has_gone(int system_error) { return system_error == EPIPE; }

}  // namespace host
