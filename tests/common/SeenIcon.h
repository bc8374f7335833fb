#pragma once
// What a test sees of an icon it was handed: its size and the colour at its centre, in the solid colours the
// test icons are made of.
#include "WinIcons.h"

#include <QImage>
#include <QSize>

#include <ostream>

namespace icontest {

inline const QRgb Red = qRgb(255, 0, 0), Green = qRgb(0, 255, 0), Blue = qRgb(0, 0, 255), Grey = qRgb(128, 128, 128);

// An empty size for no icon.
struct Seen {
    QSize size;
    QRgb centre = 0;
    bool operator==(const Seen &) const = default;
};

inline std::ostream &operator<<(std::ostream &out, const Seen &s)
{
    return out << s.size.width() << "x" << s.size.height() << " #" << std::hex << s.centre << std::dec;
}

inline Seen Look(HICON icon)
{
    const QImage image = IconImage(icon);
    return image.isNull() ? Seen{} : Seen{image.size(), image.pixel(image.width() / 2, image.height() / 2)};
}

// Looks at the icon and destroys it.
inline Seen Take(HICON icon)
{
    const Seen seen = Look(icon);
    DestroyIcon(icon);
    return seen;
}

} // namespace icontest
