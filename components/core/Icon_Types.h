#pragma once
// The records of an icon file (little-endian): a 6-byte header {Reserved, Type, Count: Word}, then Count
// directory entries of 16 bytes: the TIconResInfo below and the 32-bit file position of the image data.
#include "WinTypes.h"

inline constexpr int IconFileHeaderSize = 6;
inline constexpr int IconDirEntrySize = 16;
inline constexpr Word IconFileTypeIcon = 1;

// The first 12 bytes of a directory entry. ColorCount 0 stands for 256 colours or more.
struct TIconResInfo {
    Byte Width = 0;
    Byte Height = 0;
    Byte ColorCount = 0;
    Byte Reserved = 0;
    Word Planes = 0;
    Word BitCount = 0;
    DWORD BytesInRes = 0;
};
