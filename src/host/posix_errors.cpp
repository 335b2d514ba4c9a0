// The host's error indications as the program's error numbers: the codes
// of the DOS services the batch files were written against (2 file not found,
// 3 path not found, 4 no handle free, 5 access denied, 6 invalid handle),
// 101 for a full disk, and 150 + n for a device failure with condition n.
#include <cerrno>

#include "host/host.hpp"
#include "textnum/run_time_errors.hpp"

namespace textnum::host {

std::uint16_t error_number(int system_error, Direction direction) {
    switch (system_error) {
        case ENOENT: return ERROR_FILE_NOT_FOUND;
        case ENOTDIR: return ERROR_PATH_NOT_FOUND;
        case EMFILE:
        case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR: return ERROR_ACCESS_DENIED;
        case EBADF: return ERROR_INVALID_HANDLE;
        case ENOSPC:
        case EDQUOT:
        case EFBIG: return ERROR_DISK_FULL;
        case ENXIO:
        case ENODEV: return ERROR_DRIVE_NOT_READY;
        case EPIPE: return ERROR_WRITE_FAULT;
        case EIO: return direction == Direction::Reading ? ERROR_READ_FAULT : ERROR_WRITE_FAULT;
        default: return ERROR_GENERAL_FAILURE;
    }
}

}  // namespace textnum::host
