#include "zorUni_Lib_Images.h"

#include <QtEndian>

#include <algorithm>

bool GetIconSize(HICON Icon, Integer &Width, Integer &Height)
{
    ICONINFO info;
    if (!GetIconInfo(Icon, &info) || (info.hbmColor.isNull() && info.hbmMask.isNull()))
        return false;
    const Integer maskHeight = info.hbmColor.isNull() ? info.hbmMask.height() / 2 : info.hbmMask.height();
    Width = std::max(info.hbmColor.width(), info.hbmMask.width());
    Height = std::max(info.hbmColor.height(), maskHeight);
    return true;
}

// ---- Icons in icon-resource memory ----

namespace {

void PutLE32(Byte *at, uint32_t v) { qToLittleEndian(v, at); }
void PutLE16(Byte *at, uint16_t v) { qToLittleEndian(v, at); }

} // namespace

bool IconToDib(HICON Icon, QByteArray &Mem, DWORD &Size, DWORD &BitsOffset, DWORD &ColourSize, Integer &Width,
               Integer &Height)
{
    Mem.clear();
    ICONINFO info;
    if (!GetIconInfo(Icon, &info) || info.hbmColor.isNull())
        return false;
    const QImage &color = info.hbmColor;
    const QImage &mask = info.hbmMask;
    const Integer w = color.width(), h = color.height();
    const qsizetype colourStride = qsizetype(w) * 4;
    const qsizetype maskStride = (qsizetype(w) + 31) / 32 * 4;
    const qsizetype colourSize = colourStride * h;
    Mem = QByteArray(BitmapInfoHeaderSize + colourSize + maskStride * h, '\0');
    Byte *out = reinterpret_cast<Byte *>(Mem.data());
    PutLE32(out, BitmapInfoHeaderSize);
    PutLE32(out + 4, uint32_t(w));
    PutLE32(out + 8, uint32_t(2 * h));
    PutLE16(out + 12, 1);
    PutLE16(out + 14, 32);
    PutLE32(out + 20, uint32_t(colourSize));
    Byte *colourBits = out + BitmapInfoHeaderSize;
    Byte *maskBits = colourBits + colourSize;
    const qsizetype maskRowBytes = (w + 7) / 8;
    for (Integer y = 0; y < h; ++y) {
        const Integer row = h - 1 - y; // bottom-up
        const QRgb *pixels = reinterpret_cast<const QRgb *>(color.constScanLine(y));
        for (Integer x = 0; x < w; ++x)
            PutLE32(colourBits + row * colourStride + 4 * x, pixels[x]);
        std::copy_n(mask.constScanLine(y), maskRowBytes, maskBits + row * maskStride);
    }
    Size = DWORD(Mem.size());
    BitsOffset = BitmapInfoHeaderSize;
    ColourSize = DWORD(colourSize);
    Width = w;
    Height = h;
    return true;
}

bool IconToIcoMem(HICON Icon, QByteArray &Mem, DWORD *SizeOut)
{
    DWORD size = 0, bitsOffset = 0, colourSize = 0;
    Integer w = 0, h = 0;
    if (!IconToDib(Icon, Mem, size, bitsOffset, colourSize, w, h))
        return false;
    if (SizeOut) {
        *SizeOut = size;
    } else {
        char prefix[4];
        qToLittleEndian(uint32_t(size), prefix);
        Mem.prepend(prefix, 4);
    }
    return true;
}

bool IconToIcoMem(HICON Icon, TIcoMem &Mem)
{
    Mem.Size = 0;
    return IconToIcoMem(Icon, Mem.Mem, &Mem.Size);
}
