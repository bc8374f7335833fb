#pragma once
// The Windows registry names that the library's code is written against. Only the current user's
// root exists here (the settings store stands in for it); any other root key fails like an invalid handle.
#include "WinTypes.h"

using HKEY = HANDLE;
using REGSAM = DWORD;

inline constexpr HKEY HKEY_CURRENT_USER = HKEY(0x80000001);

// Selects the 64-bit view on Windows; there is a single view here, so it is accepted and changes nothing.
inline constexpr REGSAM KEY_WOW64_64KEY = 0x0100;

// Result codes of the registry calls.
inline constexpr Integer ERROR_SUCCESS = 0;
inline constexpr Integer ERROR_FILE_NOT_FOUND = 2;
inline constexpr Integer ERROR_ACCESS_DENIED = 5;
inline constexpr Integer ERROR_INVALID_HANDLE = 6;
inline constexpr Integer ERROR_WRITE_FAULT = 29;
inline constexpr Integer ERROR_INVALID_PARAMETER = 87;
inline constexpr Integer ERROR_DISK_FULL = 112;
inline constexpr Integer ERROR_FILE_TOO_LARGE = 223;
