// The host's error indications as the program's error numbers: the codes
// of the DOS services the batch files were written against (2 file not found,
// 3 path not found, 4 no handle free, 5 access denied, 6 invalid handle),
// 101 for a full disk, and 150 + n for a device failure with condition n.
#include <cerrno>

#include "textnum/host.hpp"

namespace textnum::host {

std::uint16_t error_number(int errno_value, Direction direction) {
    switch (errno_value) {
        case ENOENT: return 2;
        case ENOTDIR: return 3;
        case EMFILE:
        case ENFILE: return 4;
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR: return 5;
        case EBADF: return 6;
        case ENOSPC:
        case EDQUOT:
        case EFBIG: return 101;
        case ENXIO:
        case ENODEV: return 152;                                    // drive not ready
        case EPIPE: return 160;                                     // write fault
        case EIO: return direction == Direction::Reading ? 161 : 160;  // read or write fault
        default: return 162;                                        // general failure
    }
}

}  // namespace textnum::host
