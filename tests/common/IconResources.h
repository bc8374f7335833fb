#pragma once
// Builders of icon images in icon-resource layout and of whole icon files, written byte by byte as another
// program would write them, so the tests do not read them back through the code under test.
#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QtEndian>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace icontest {

inline void PutLE16(QByteArray &out, uint16_t v)
{
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}

inline void PutLE32(QByteArray &out, uint32_t v)
{
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

// Pixel (x, y) counted from the top: a colour-table index for 1 to 8 bits, 0xAARRGGBB for 24 and 32 bits.
using PixelFn = std::function<uint32_t(int x, int y)>;
// True where the AND mask is 1 (transparent).
using MaskFn = std::function<bool(int x, int y)>;

struct Dib {
    int Width = 1;
    int Height = 1;
    int BitCount = 32;
    QList<QRgb> Palette; // written as the colour table
    PixelFn Pixel = [](int, int) { return 0xFF000000u; };
    MaskFn Transparent = [](int, int) { return false; };
    int32_t HeaderHeight = 0; // 0: twice Height
    uint32_t ColorsUsed = 0;
    uint32_t Compression = 0;
};

inline QByteArray DibResource(const Dib &d)
{
    QByteArray out;
    PutLE32(out, 40);
    PutLE32(out, uint32_t(d.Width));
    PutLE32(out, uint32_t(d.HeaderHeight ? d.HeaderHeight : 2 * d.Height));
    PutLE16(out, 1);
    PutLE16(out, uint16_t(d.BitCount));
    PutLE32(out, d.Compression);
    for (int i = 0; i < 5; ++i)
        PutLE32(out, i == 3 ? d.ColorsUsed : 0);
    for (QRgb c : d.Palette) {
        out.append(char(qBlue(c)));
        out.append(char(qGreen(c)));
        out.append(char(qRed(c)));
        out.append('\0');
    }
    const int colorStride = (d.Width * d.BitCount + 31) / 32 * 4;
    for (int y = d.Height - 1; y >= 0; --y) {
        QByteArray row(colorStride, '\0');
        for (int x = 0; x < d.Width; ++x) {
            const uint32_t v = d.Pixel(x, y);
            switch (d.BitCount) {
            case 1:
                if (v & 1)
                    row[x / 8] = char(row[x / 8] | (0x80 >> (x % 8)));
                break;
            case 4:
                row[x / 2] = char(row[x / 2] | ((v & 0x0F) << (x % 2 ? 0 : 4)));
                break;
            case 8:
                row[x] = char(v);
                break;
            case 24:
                row[3 * x] = char(qBlue(v));
                row[3 * x + 1] = char(qGreen(v));
                row[3 * x + 2] = char(qRed(v));
                break;
            default:
                row[4 * x] = char(qBlue(v));
                row[4 * x + 1] = char(qGreen(v));
                row[4 * x + 2] = char(qRed(v));
                row[4 * x + 3] = char(qAlpha(v));
                break;
            }
        }
        out += row;
    }
    const int maskStride = (d.Width + 31) / 32 * 4;
    for (int y = d.Height - 1; y >= 0; --y) {
        QByteArray row(maskStride, '\0');
        for (int x = 0; x < d.Width; ++x)
            if (d.Transparent(x, y))
                row[x / 8] = char(row[x / 8] | (0x80 >> (x % 8)));
        out += row;
    }
    return out;
}

// A square opaque image of one colour at the given depth (in the colour table from 4 to 8 bits; 1 bit gives
// white for a light colour, else black).
inline QByteArray SolidDib(int side, int bitCount, QRgb color)
{
    Dib d;
    d.Width = d.Height = side;
    d.BitCount = bitCount;
    if (bitCount == 1) { // monochrome: white or black
        d.Palette = {qRgb(0, 0, 0), qRgb(255, 255, 255)};
        d.Pixel = [color](int, int) { return qGray(color) >= 128 ? 1u : 0u; };
    } else if (bitCount <= 8) {
        d.Palette = QList<QRgb>(1 << bitCount, qRgb(0, 0, 0));
        d.Palette[1] = color;
        d.Pixel = [](int, int) { return 1u; };
    } else {
        d.Pixel = [color](int, int) { return uint32_t(color) | 0xFF000000u; };
    }
    return DibResource(d);
}

inline QByteArray PngResource(const QImage &image)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return out;
}

inline QByteArray SolidPng(int width, int height, QRgb color)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(color);
    return PngResource(image);
}

struct Entry {
    QByteArray Data;
    uint8_t Width = 0;
    uint8_t Height = 0;
    uint8_t ColorCount = 0;
    uint16_t BitCount = 32;
    std::optional<uint32_t> BytesInRes;  // default: the data's size
    std::optional<uint32_t> ImageOffset; // default: where the data is written
};

struct IconFileHeader {
    uint16_t Reserved = 0;
    uint16_t Type = 1;
    std::optional<uint16_t> Count; // default: the number of entries
};

// Header, directory, then the entries' data in order.
inline QByteArray IconFile(const std::vector<Entry> &entries, IconFileHeader header = {})
{
    QByteArray out;
    PutLE16(out, header.Reserved);
    PutLE16(out, header.Type);
    PutLE16(out, header.Count.value_or(uint16_t(entries.size())));
    uint32_t offset = uint32_t(6 + 16 * entries.size());
    for (const Entry &e : entries) {
        out.append(char(e.Width));
        out.append(char(e.Height));
        out.append(char(e.ColorCount));
        out.append('\0');
        PutLE16(out, 1);
        PutLE16(out, e.BitCount);
        PutLE32(out, e.BytesInRes.value_or(uint32_t(e.Data.size())));
        PutLE32(out, e.ImageOffset.value_or(offset));
        offset += uint32_t(e.Data.size());
    }
    for (const Entry &e : entries)
        out += e.Data;
    return out;
}

} // namespace icontest
