#pragma once
#include "Graphics.h"
#include "WinIcons.h"

#include <QImage>

// An icon of one pixel value (its alpha included) and an opaque mask.
inline HICON SolidIconRgb(int w, int h, QRgb pixel)
{
    ICONINFO info;
    info.hbmColor = QImage(w, h, QImage::Format_ARGB32);
    info.hbmColor.fill(pixel);
    info.hbmMask = QImage(w, h, QImage::Format_Mono);
    info.hbmMask.fill(0);
    return CreateIconIndirect(&info);
}

// An opaque icon of one colour.
inline HICON SolidIcon(int w, int h, TColor color) { return SolidIconRgb(w, h, ColorToQColor(color).rgb()); }
