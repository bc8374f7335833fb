#pragma once
#include "Graphics.h"
#include "WinIcons.h"

#include <QImage>

// An opaque icon of one colour.
inline HICON SolidIcon(int w, int h, TColor color)
{
    ICONINFO info;
    info.hbmColor = QImage(w, h, QImage::Format_ARGB32);
    info.hbmColor.fill(ColorToQColor(color));
    info.hbmMask = QImage(w, h, QImage::Format_Mono);
    info.hbmMask.fill(0);
    return CreateIconIndirect(&info);
}
