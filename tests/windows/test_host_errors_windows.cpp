// The system's error codes (GetLastError) as the program's error numbers,
// one row each: the Windows host's table.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "host/host.hpp"

namespace {

using host::Direction;

// One expected mapping: the system code and the direction of the failing call go in, the program's
// number must come out. The direction belongs to the row because the same code can have two
// answers: ERROR_BROKEN_PIPE gives 160 when writing and 161 when reading.
struct SystemErrorRow {
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores. It points to a string literal, so copies of a row stay
    // valid.
    const char* name;
    // Kept as DWORD, the type GetLastError returns; the tests cast it to int for the call. The
    // largest code here is 65535, so the cast loses nothing.
    DWORD code;
    Direction direction;
    std::uint16_t number;
};

// Both tests below read this table, so a new row is checked for its own direction and, unless its
// code is one of the four skipped there, for giving the same number in both directions. The device
// rows follow the system's consecutive codes 19 to 31: ERROR_CRC is 23, so n is 4 and the number
// 154. Code 18 pins the lower edge: the same sum would give 149, but 162 is expected. Just above
// the range, code 32 is the sharing violation, expected as 5. ERROR_SUCCESS expects 162 too, so a
// failure reported without a code still has a nonzero number.
const SystemErrorRow SYSTEM_ERROR_ROWS[] = {
    // The DOS codes, kept by Windows.
    {"file_not_found", ERROR_FILE_NOT_FOUND, Direction::Writing, 2},
    {"path_not_found", ERROR_PATH_NOT_FOUND, Direction::Writing, 3},
    {"invalid_drive_path_not_found", ERROR_INVALID_DRIVE, Direction::Writing, 3},
    {"invalid_name_path_not_found", ERROR_INVALID_NAME, Direction::Writing, 3},
    {"bad_pathname_path_not_found", ERROR_BAD_PATHNAME, Direction::Writing, 3},
    {"directory_name_path_not_found", ERROR_DIRECTORY, Direction::Writing, 3},
    {"name_too_long_path_not_found", ERROR_FILENAME_EXCED_RANGE, Direction::Reading, 3},
    {"link_loop_path_not_found", 1921, Direction::Reading, 3},
    {"too_many_open_files", ERROR_TOO_MANY_OPEN_FILES, Direction::Writing, 4},
    {"access_denied", ERROR_ACCESS_DENIED, Direction::Writing, 5},
    {"reading_access_denied", ERROR_ACCESS_DENIED, Direction::Reading, 5},
    {"sharing_violation_access_denied", ERROR_SHARING_VIOLATION, Direction::Writing, 5},
    {"lock_violation_access_denied", ERROR_LOCK_VIOLATION, Direction::Writing, 5},
    {"reading_invalid_function_access_denied", ERROR_INVALID_FUNCTION, Direction::Reading, 5},
    {"reading_invalid_handle", ERROR_INVALID_HANDLE, Direction::Reading, 6},
    {"writing_invalid_handle", ERROR_INVALID_HANDLE, Direction::Writing, 6},
    // A full disk, a full handle's disk, a quota, a file too large.
    {"disk_full", ERROR_DISK_FULL, Direction::Writing, 101},
    {"handle_disk_full", ERROR_HANDLE_DISK_FULL, Direction::Writing, 101},
    {"quota_exceeded_disk_full", 1295, Direction::Writing, 101},
    {"file_too_large_disk_full", ERROR_FILE_TOO_LARGE, Direction::Writing, 101},
    // The DOS device conditions 0 to 12: 150 + n.
    {"write_protect_150", ERROR_WRITE_PROTECT, Direction::Writing, 150},
    {"bad_unit_151", ERROR_BAD_UNIT, Direction::Writing, 151},
    {"not_ready_152", ERROR_NOT_READY, Direction::Reading, 152},
    {"bad_command_153", ERROR_BAD_COMMAND, Direction::Writing, 153},
    {"crc_154", ERROR_CRC, Direction::Reading, 154},
    {"bad_length_155", ERROR_BAD_LENGTH, Direction::Writing, 155},
    {"seek_156", ERROR_SEEK, Direction::Reading, 156},
    {"not_dos_disk_157", ERROR_NOT_DOS_DISK, Direction::Reading, 157},
    {"sector_not_found_158", ERROR_SECTOR_NOT_FOUND, Direction::Reading, 158},
    {"out_of_paper_159", ERROR_OUT_OF_PAPER, Direction::Writing, 159},
    {"write_fault_160", ERROR_WRITE_FAULT, Direction::Writing, 160},
    {"read_fault_161", ERROR_READ_FAULT, Direction::Reading, 161},
    {"gen_failure_162", ERROR_GEN_FAILURE, Direction::Writing, 162},
    // A device that is not there.
    {"device_not_there_drive_not_ready", ERROR_DEV_NOT_EXIST, Direction::Writing, 152},
    {"device_not_connected_drive_not_ready", ERROR_DEVICE_NOT_CONNECTED, Direction::Reading, 152},
    // A reader that went away: a write fault; on a read, a read fault.
    {"writing_broken_pipe_write_fault", ERROR_BROKEN_PIPE, Direction::Writing, 160},
    {"writing_no_data_write_fault", ERROR_NO_DATA, Direction::Writing, 160},
    {"writing_pipe_not_connected_write_fault", ERROR_PIPE_NOT_CONNECTED, Direction::Writing, 160},
    {"reading_broken_pipe_read_fault", ERROR_BROKEN_PIPE, Direction::Reading, 161},
    {"reading_no_data_read_fault", ERROR_NO_DATA, Direction::Reading, 161},
    {"writing_io_device_write_fault", ERROR_IO_DEVICE, Direction::Writing, 160},
    {"reading_io_device_read_fault", ERROR_IO_DEVICE, Direction::Reading, 161},
    // Everything else.
    {"not_enough_memory_general_failure", ERROR_NOT_ENOUGH_MEMORY, Direction::Writing, 162},
    {"invalid_parameter_general_failure", ERROR_INVALID_PARAMETER, Direction::Writing, 162},
    {"operation_aborted_general_failure", ERROR_OPERATION_ABORTED, Direction::Reading, 162},
    {"success_general_failure", ERROR_SUCCESS, Direction::Writing, 162},
    {"code_18_below_the_device_range", ERROR_NO_MORE_FILES, Direction::Writing, 162},
    {"sharing_buffer_exceeded_general_failure", ERROR_SHARING_BUFFER_EXCEEDED, Direction::Writing, 162},
    {"unknown_code_general_failure", 0x0000FFFF, Direction::Writing, 162},
};

// Adds no state of its own; the parameter is the whole input, so the rows can run in any order or
// singly by filter.
class SystemErrorNumber : public ::testing::TestWithParam<SystemErrorRow> {};

TEST_P(SystemErrorNumber, MapsToTheProgramsNumber) {
    const SystemErrorRow& row = GetParam();
    EXPECT_EQ(host::error_number(static_cast<int>(row.code), row.direction), row.number);
}

// ValuesIn copies the rows, and the lambda replaces the default numeric suffix with the row's
// name, giving for instance Rows/SystemErrorNumber.MapsToTheProgramsNumber/disk_full.
INSTANTIATE_TEST_SUITE_P(Rows, SystemErrorNumber, ::testing::ValuesIn(SYSTEM_ERROR_ROWS),
                         [](const auto& info) { return std::string(info.param.name); });

// The direction of the call matters only for a pipe and a device I/O error.
TEST(SystemErrorDirection, MattersOnlyForPipesAndDeviceErrors) {
    // The row's own direction and number are ignored here; only the two answers for its code are
    // compared. Together with the test above, this extends a row to the other direction:
    // ERROR_NOT_READY is listed for reading as 152, so writing must give 152 as well.
    for (const SystemErrorRow& row : SYSTEM_ERROR_ROWS) {
        // These codes may answer differently by direction, as ERROR_IO_DEVICE does with 160 and
        // 161, so equality can't be demanded of them. Another code that comes to depend on
        // direction must be added here, or the comparison fails.
        if (row.code == ERROR_BROKEN_PIPE || row.code == ERROR_NO_DATA || row.code == ERROR_PIPE_NOT_CONNECTED ||
            row.code == ERROR_IO_DEVICE) {
            continue;
        }
        // EXPECT rather than ASSERT lets the loop go on after a mismatch, and the row's name is
        // printed because all rows share this one test.
        EXPECT_EQ(host::error_number(static_cast<int>(row.code), Direction::Reading),
                  host::error_number(static_cast<int>(row.code), Direction::Writing))
            << row.name;
    }
}

}  // namespace
