// The error numbers the host answers a refused call with: the codes of the
// DOS services the batch files were written against, 101 for a full disk,
// and 150 + n for a device failure with condition n. They sit here, below
// the text layer, because both the host's tables and the streams name them;
// textnum/run_time_errors.hpp names the program's other numbers. The names
// carry no ERROR_ prefix: <windows.h> takes those for the system's own
// codes, which windows_errors.cpp maps from.
#pragma once

#include <cstdint>

namespace host {

inline constexpr std::uint16_t FILE_NOT_FOUND = 2;
inline constexpr std::uint16_t PATH_NOT_FOUND = 3;
inline constexpr std::uint16_t TOO_MANY_OPEN_FILES = 4;
inline constexpr std::uint16_t ACCESS_DENIED = 5;
inline constexpr std::uint16_t INVALID_HANDLE = 6;

inline constexpr std::uint16_t DISK_FULL = 101;  // a file took fewer bytes than it was handed

// Device failures: 150 + the device condition code.
inline constexpr std::uint16_t DEVICE_FAILURE_BASE = 150;
inline constexpr std::uint16_t DRIVE_NOT_READY = 152;
inline constexpr std::uint16_t WRITE_FAULT = 160;
inline constexpr std::uint16_t READ_FAULT = 161;
inline constexpr std::uint16_t GENERAL_FAILURE = 162;

}  // namespace host
