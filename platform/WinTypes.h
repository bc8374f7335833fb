#pragma once
// The integer widths of the Windows and Pascal types that the library's code is written in.
#include <algorithm>
#include <cstdint>
#include <limits>

using Integer = int32_t;
using Cardinal = uint32_t;
using DWORD = uint32_t;
using UINT = uint32_t;
using Word = uint16_t;
using Byte = uint8_t;
using Int64 = int64_t;
using BOOL = int32_t;
using HANDLE = intptr_t;
class QWidget;
using HWND = QWidget *; // a window is its widget; 0 is no window
using HMODULE = intptr_t;

// A 64-bit result brought back to 32 bits, clamped rather than wrapped.
inline Integer ClampToInteger(Int64 v)
{
    return Integer(std::clamp<Int64>(v, std::numeric_limits<Integer>::min(), std::numeric_limits<Integer>::max()));
}
