// The host's errno values as the program's error numbers, one row each.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "fake_host.hpp"
#include "host/host.hpp"

namespace {

using host::Direction;

// One errno value with the direction of the failing call and the number expected for it. The
// parameterized test uses the whole row; the direction test takes only the errno value and the
// name.
struct ErrnoRow {
    // Becomes the end of the test's name, so it must be unique among the rows and hold only
    // letters, digits and underscores.
    const char* name;
    int errno_value;
    Direction direction;
    std::uint16_t number;
};

// EIO and EBADF have a row for each direction: EIO gives 161 reading and 160 writing, EBADF gives
// 6 both ways. The last row's 100000 checks the fallback to 162.
const ErrnoRow ERRNO_ROWS[] = {
    {"ENOENT_file_not_found", ENOENT, Direction::Writing, 2},
    {"ENOTDIR_path_not_found", ENOTDIR, Direction::Writing, 3},
    {"ENAMETOOLONG_path_not_found", ENAMETOOLONG, Direction::Reading, 3},
    {"ELOOP_path_not_found", ELOOP, Direction::Reading, 3},
    {"EMFILE_no_handle_free", EMFILE, Direction::Writing, 4},
    {"ENFILE_no_handle_free", ENFILE, Direction::Writing, 4},
    {"EACCES_access_denied", EACCES, Direction::Writing, 5},
    {"EPERM_access_denied", EPERM, Direction::Writing, 5},
    {"EROFS_access_denied", EROFS, Direction::Writing, 5},
    {"EISDIR_reading_access_denied", EISDIR, Direction::Reading, 5},
    {"EBADF_reading_invalid_handle", EBADF, Direction::Reading, 6},
    {"EBADF_writing_invalid_handle", EBADF, Direction::Writing, 6},
    {"ENOSPC_disk_full", ENOSPC, Direction::Writing, 101},
    {"EDQUOT_disk_full", EDQUOT, Direction::Writing, 101},
    {"EFBIG_disk_full", EFBIG, Direction::Writing, 101},
    {"EIO_reading_read_fault", EIO, Direction::Reading, 161},
    {"EIO_writing_write_fault", EIO, Direction::Writing, 160},
    {"EPIPE_write_fault", EPIPE, Direction::Writing, 160},
    {"ENXIO_drive_not_ready", ENXIO, Direction::Writing, 152},
    {"ENODEV_drive_not_ready", ENODEV, Direction::Reading, 152},
    {"EINVAL_general_failure", EINVAL, Direction::Reading, 162},
    {"ENOMEM_general_failure", ENOMEM, Direction::Writing, 162},
    {"unknown_errno_general_failure", 100000, Direction::Writing, 162},
};

class HostErrorNumber : public ::testing::TestWithParam<ErrnoRow> {
protected:
    void SetUp() override { fake_host::reset(); }
};

TEST_P(HostErrorNumber, MapsToTheProgramsNumber) {
    const ErrnoRow& row = GetParam();
    EXPECT_EQ(host::error_number(row.errno_value, row.direction), row.number);
}

INSTANTIATE_TEST_SUITE_P(Rows, HostErrorNumber, ::testing::ValuesIn(ERRNO_ROWS),
                         [](const auto& info) { return std::string(info.param.name); });

// Apart from EIO, the direction of the call changes nothing.
TEST(HostErrorDirection, MattersOnlyForEio) {
    // A plain TEST has no fixture to reset the fake host, so it is done here.
    fake_host::reset();
    for (const ErrnoRow& row : ERRNO_ROWS) {
        // Its two numbers differ, so the comparison below would fail.
        if (row.errno_value == EIO) continue;
        // Compares the directions with each other, not with the row's number. Together with the
        // parameterized test this covers the direction a row leaves out: EROFS, listed for writing
        // as 5, must give 5 for reading too.
        EXPECT_EQ(host::error_number(row.errno_value, Direction::Reading),
                  host::error_number(row.errno_value, Direction::Writing))
            << row.name;
    }
}

}  // namespace
