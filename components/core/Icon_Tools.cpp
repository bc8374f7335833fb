/*
 * A TIcon that measures its handle lazily: Changed marks the size stale, and the next GetWidth,
 * GetHeight or Draw reads it from the handle's bitmaps.
 */
#include "Icon_Tools.h"

#include <QPainter>

// Until a handle is read, the graphic reports the system icon size.
THiResIcon::THiResIcon() : fHeight(SystemIconSize), fWidth(SystemIconSize) {}

void THiResIcon::Changed()
{
    TIcon::Changed();
    fIconChanged = true;
}

void THiResIcon::UpdateIconSize()
{
    if (!fIconChanged)
        return;
    // Cleared before reading, so an unreadable handle is not retried until the next change.
    fIconChanged = false;
    ICONINFO info;
    if (!GetIconInfo(Handle(), &info))
        return;
    const QImage &image = info.hbmColor.isNull() ? info.hbmMask : info.hbmColor;
    if (image.isNull())
        return;
    fWidth = image.width();
    fHeight = image.width();
}

Integer THiResIcon::GetWidth()
{
    UpdateIconSize();
    return fWidth;
}

Integer THiResIcon::GetHeight()
{
    UpdateIconSize();
    return fHeight;
}

void THiResIcon::Draw(QPainter &Canvas, const TRect &Rect)
{
    UpdateIconSize();
    if (Canvas.isActive())
        DrawIconEx(Canvas, Rect.Left, Rect.Top, Handle(), fWidth, fHeight);
}
