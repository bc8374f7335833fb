#pragma once
// Images and icons from files and icons derived from icons.
#include "WinIcons.h"
#include "WinTypes.h"

#include <QByteArray>

// The real size of an icon: each side the larger of its colour image's and its mask's (a mask without colour
// image holds two images one above the other, so its height counts halved). False for an unknown handle.
bool GetIconSize(HICON Icon, Integer &Width, Integer &Height);

// ---- Icons in icon-resource memory ----

inline constexpr Integer BitmapInfoHeaderSize = 40;

// An icon image in icon-resource layout: a BITMAPINFOHEADER whose height is twice the icon's, the 32-bit
// colour bits (blue, green, red, alpha) and the 1-bit mask (1 = transparent), both bottom-up with rows padded to
// four bytes. CreateIconFromResourceEx makes an icon of it again.
struct TIcoMem {
    QByteArray Mem;
    DWORD Size = 0;
};

// The icon in icon-resource layout, width, height, where its colour bits start in Mem and how many bytes they
// take. False, with Mem empty, for an unknown handle.
bool IconToDib(HICON Icon, QByteArray &Mem, DWORD &Size, DWORD &BitsOffset, DWORD &ColourSize, Integer &Width,
               Integer &Height);
// The icon in icon-resource layout. With SizeOut, Mem holds just the resource and SizeOut its size; without,
// Mem's first four bytes hold the resource's size (little-endian) and the resource follows them. False, with
// Mem empty, for an unknown handle.
bool IconToIcoMem(HICON Icon, QByteArray &Mem, DWORD *SizeOut = nullptr);
bool IconToIcoMem(HICON Icon, TIcoMem &Mem);
