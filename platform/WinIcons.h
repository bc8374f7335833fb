#pragma once
// Icon handles. An icon is an immutable Format_ARGB32 image kept in a process-wide table; its handle is the
// image's number in that table, never an address, so a number that came from a text or a stale handle can be
// looked up safely: an unknown number names no icon, and every call given one fails or draws nothing.
// Numbers are never reused within a process.
#include "WinGeometry.h"
#include "WinTypes.h"

#include <QImage>

class QPainter;

using HICON = intptr_t;

inline constexpr UINT LR_DEFAULTCOLOR = 0;
// The large-icon size of the system (SM_CXICON, SM_CYICON).
inline constexpr Integer SystemIconSize = 32;
// Longest side of an icon decoded from resource bytes; larger images are refused.
inline constexpr Integer MaxIconSide = 4096;

// The two images of an icon, standing in for the bitmap handles of the same names (nothing to delete).
struct ICONINFO {
    BOOL fIcon = 1;
    QImage hbmMask;  // Format_Mono, one bit per pixel, 1 where the icon is transparent
    QImage hbmColor; // Format_ARGB32
};

// An icon of hbmColor. When the colour image carries no alpha (every alpha byte 0), the mask gives it: bit 1
// transparent, 0 opaque; otherwise the alpha is used as it is and the mask only has to be there. 0 without a
// colour image, without a mask or with a mask of another size.
HICON CreateIconIndirect(const ICONINFO *Info);

// An icon of an image in icon-resource layout: a BITMAPINFOHEADER (height doubled) with 1, 4, 8, 24 or 32 bits
// per pixel and no compression, its colour table, the colour bits and the 1-bit AND mask, bottom-up; or a PNG
// stream. Images of 1 bit are monochrome (bit 1 white, the colour table is not used); pixels the mask makes
// transparent are transparent whatever their colour. Width and Height above 0 scale the image to that size; 0
// keeps the image's own. IsIcon must be true, Version 0x30000 and Flags LR_DEFAULTCOLOR. 0 for anything that
// does not decode within Size bytes.
HICON CreateIconFromResourceEx(const Byte *Bits, DWORD Size, BOOL IsIcon, DWORD Version, Integer Width, Integer Height,
                               UINT Flags);

// A new icon of the same image; 0 for an unknown handle.
HICON CopyIcon(HICON Icon);
// Frees the handle; false for an unknown one.
BOOL DestroyIcon(HICON Icon);
// The icon's images; false for an unknown handle.
BOOL GetIconInfo(HICON Icon, ICONINFO *Info);
// The icon's image (shared, not copied); a null image for an unknown handle.
QImage IconImage(HICON Icon);
// How many icon handles are alive (a leak shows as a count that keeps growing).
Integer LiveIconCount();

// Draws the icon with its alpha over what is there, its top-left at X, Y, scaled to Width x Height; a width or
// height of 0 takes the icon's own. False, drawing nothing, for an unknown handle, a negative size or an
// inactive painter.
BOOL DrawIconEx(QPainter &Canvas, Integer X, Integer Y, HICON Icon, Integer Width, Integer Height);
BOOL DrawIconEx(QImage &Canvas, Integer X, Integer Y, HICON Icon, Integer Width, Integer Height);

// The graphic that holds one icon handle and owns it: a new handle frees the previous one, and so does the
// destructor. Like its namesake it reports the system's icon size, whatever the handle holds.
class TIcon {
public:
    TIcon() = default;
    TIcon(const TIcon &) = delete;
    TIcon &operator=(const TIcon &) = delete;
    virtual ~TIcon();

    HICON Handle() const { return FHandle; }
    void SetHandle(HICON Value);
    // Gives the handle away: the icon no longer frees it.
    HICON ReleaseHandle();
    bool Empty() const { return FHandle == 0; }
    Integer Width() { return GetWidth(); }
    Integer Height() { return GetHeight(); }

    // The icon in its own size at Rect's top-left.
    virtual void Draw(QPainter &Canvas, const TRect &Rect);

protected:
    virtual void Changed() {}
    virtual Integer GetWidth() { return SystemIconSize; }
    virtual Integer GetHeight() { return SystemIconSize; }

private:
    HICON FHandle = 0;
};
