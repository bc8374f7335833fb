#pragma once
// The Windows error codes that the library's routines and the registry calls return in place of the system's own
// failure numbers. Signed, as on Windows, so that both the DWORD and the registry's Integer results compare with them.
#include "WinTypes.h"

inline constexpr Integer ERROR_SUCCESS = 0;
inline constexpr Integer ERROR_FILE_NOT_FOUND = 2;
inline constexpr Integer ERROR_PATH_NOT_FOUND = 3;
inline constexpr Integer ERROR_ACCESS_DENIED = 5;
inline constexpr Integer ERROR_INVALID_HANDLE = 6;
inline constexpr Integer ERROR_NOT_ENOUGH_MEMORY = 8;
inline constexpr Integer ERROR_WRITE_FAULT = 29;
inline constexpr Integer ERROR_GEN_FAILURE = 31;
inline constexpr Integer ERROR_SHARING_VIOLATION = 32;
inline constexpr Integer ERROR_NOT_SUPPORTED = 50;
inline constexpr Integer ERROR_INVALID_PARAMETER = 87;
inline constexpr Integer ERROR_DISK_FULL = 112;
inline constexpr Integer ERROR_BAD_EXE_FORMAT = 193;
inline constexpr Integer ERROR_FILENAME_EXCED_RANGE = 206;
inline constexpr Integer ERROR_FILE_TOO_LARGE = 223;
inline constexpr Integer ERROR_DIRECTORY = 267;
inline constexpr Integer ERROR_NO_ASSOCIATION = 1155;
inline constexpr Integer ERROR_CANT_RESOLVE_FILENAME = 1921;

// The Windows code that stands for a POSIX errno value.
DWORD WinErrorFromErrno(int Errno);
