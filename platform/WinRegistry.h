#pragma once
// The Windows registry names that the library's code is written against. Only the current user's
// root exists here (the settings store stands in for it); any other root key fails like an invalid handle.
#include "WinError.h"
#include "WinTypes.h"

using HKEY = HANDLE;
using REGSAM = DWORD;

inline constexpr HKEY HKEY_CURRENT_USER = HKEY(0x80000001);

// Selects the 64-bit view on Windows; there is a single view here, so it is accepted and changes nothing.
inline constexpr REGSAM KEY_WOW64_64KEY = 0x0100;
