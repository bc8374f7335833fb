/*
 * Keeps icon images in one mutex-guarded table keyed by increasing numbers, and builds those
 * images from an ARGB image with a mask, from icon-resource DIB bytes or from a PNG stream. Every
 * creation path ends in AddIcon, which refuses a null image. Lookups copy the implicitly shared
 * QImage out under the lock, so a caller's image stays valid even if the handle is destroyed
 * meanwhile. A colour image without alpha takes it from the 1-bit mask, and GetIconInfo rebuilds a
 * mask from the alpha. TIcon owns one handle and destroys it when it is replaced or when the TIcon
 * itself is destroyed.
 */
#include "WinIcons.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>

#include <mutex>
#include <unordered_map>

namespace {

struct IconTable {
    std::mutex Lock;
    std::unordered_map<HICON, QImage> Icons;
    // Starts at 1 so that 0 stays free to mean no icon, and only grows, so a destroyed number is
    // not handed out again.
    HICON Next = 1;
};

IconTable &LiveIcons()
{
    static IconTable table;
    return table;
}

HICON AddIcon(QImage image)
{
    if (image.isNull())
        return 0;
    IconTable &table = LiveIcons();
    std::lock_guard lock(table.Lock);
    const HICON handle = table.Next++;
    table.Icons.emplace(handle, std::move(image));
    return handle;
}

// Bit x of row y, most significant bit first: for x = 10 it reads byte 1 shifted right by 7 - 2 =
// 5.
bool MaskBit(const QImage &mask, int x, int y) { return (mask.constScanLine(y)[x >> 3] >> (7 - (x & 7))) & 1; }

// Gives any mask two entries, black as index 0 and white as index 1, so that MaskBit reads 1 for
// light (transparent) pixels; threshold dithering makes each pixel a plain either-or choice.
QImage NormalisedMask(const QImage &mask)
{
    return mask.convertToFormat(QImage::Format_Mono, QList<QRgb>{qRgb(0, 0, 0), qRgb(255, 255, 255)},
                                Qt::ThresholdDither);
}

// A colour image whose alpha bytes are all 0 carries no alpha: the mask decides what is transparent.
void TakeAlphaFromMaskWhenNone(QImage &color, const QImage &mask)
{
    // First pass: a single nonzero alpha byte means the image has its own alpha, and the mask is
    // then ignored.
    for (int y = 0; y < color.height(); ++y) {
        const QRgb *row = reinterpret_cast<const QRgb *>(color.constScanLine(y));
        for (int x = 0; x < color.width(); ++x)
            if (qAlpha(row[x]) != 0)
                return;
    }
    // Second pass keeps the RGB bits and sets alpha 255 where the mask bit is 0 and 0 where it is
    // 1; color must be Format_ARGB32 and mask must be at least as large.
    for (int y = 0; y < color.height(); ++y) {
        QRgb *row = reinterpret_cast<QRgb *>(color.scanLine(y));
        for (int x = 0; x < color.width(); ++x)
            row[x] = (row[x] & 0x00FFFFFFu) | (MaskBit(mask, x, y) ? 0u : 0xFF000000u);
    }
}

uint32_t ReadLE32(const Byte *p)
{
    // Little-endian: the bytes 01 02 03 04 give 0x04030201.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint16_t ReadLE16(const Byte *p) { return uint16_t(p[0] | p[1] << 8); }

bool IsPngStream(const Byte *bits, DWORD size)
{
    static constexpr Byte signature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    return size >= sizeof signature && std::equal(signature, signature + sizeof signature, bits);
}

// Accepts sides from 1 to MaxIconSide, so a zero, negative or invalid size is refused.
bool SideFits(qint64 side) { return side >= 1 && side <= MaxIconSide; }

QImage DecodePng(const Byte *bits, DWORD size)
{
    // fromRawData does not copy the bytes, so Bits must stay valid until the image has been read,
    // which happens before this returns.
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(bits), qsizetype(size));
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer, "png");
    // Only the header is read first, so an image declared too large is refused before its pixels
    // are allocated.
    const QSize imageSize = reader.size();
    if (!SideFits(imageSize.width()) || !SideFits(imageSize.height()))
        return {};
    // A failed read gives a null image, and the caller refuses it.
    return reader.read().convertToFormat(QImage::Format_ARGB32);
}

// The colour bits of one row as pixels whose alpha is 0, except that 32-bit rows keep theirs.
void DecodeDibRow(const Byte *src, int bitCount, const QList<QRgb> &palette, QRgb *row, int width)
{
    // An index past the palette gives transparent black rather than a read past the list.
    const auto paletteColor = [&palette](unsigned index) {
        return index < unsigned(palette.size()) ? palette[index] : 0u;
    };
    for (int x = 0; x < width; ++x) {
        switch (bitCount) {
        case 1:
            row[x] = (src[x >> 3] >> (7 - (x & 7))) & 1 ? 0x00FFFFFFu : 0u;
            break;
        case 4:
            // Two pixels per byte; the even pixel is the high nibble.
            row[x] = paletteColor((src[x >> 1] >> ((x & 1) ? 0 : 4)) & 0x0F);
            break;
        case 8:
            row[x] = paletteColor(src[x]);
            break;
        case 24:
            // 24-bit pixels are stored blue, green, red.
            row[x] = qRgba(src[3 * x + 2], src[3 * x + 1], src[3 * x], 0);
            break;
        default: // 32
            row[x] = qRgba(src[4 * x + 2], src[4 * x + 1], src[4 * x], src[4 * x + 3]);
            break;
        }
    }
}

QImage DecodeDib(const Byte *bits, DWORD size)
{
    constexpr DWORD infoHeaderSize = 40;
    if (size < infoHeaderSize)
        return {};
    const uint32_t headerSize = ReadLE32(bits);
    const int32_t width = int32_t(ReadLE32(bits + 4));
    const int32_t doubledHeight = int32_t(ReadLE32(bits + 8));
    const int bitCount = ReadLE16(bits + 14);
    const uint32_t compression = ReadLE32(bits + 16);
    const uint32_t colorsUsed = ReadLE32(bits + 32);
    // The header's height covers the colour rows and the mask rows stacked, so 64 means a 32-row
    // icon; a negative (top-down) height stays negative and fails SideFits.
    const qint64 height = doubledHeight / 2;
    if (headerSize < infoHeaderSize || headerSize > size || !SideFits(width) || !SideFits(height) || compression != 0)
        return {};
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24 && bitCount != 32)
        return {};
    // At 8 bits or fewer, a colorsUsed of 0 means the full 2^bitCount entries; at 24 or 32 bits
    // the table has colorsUsed entries, usually none.
    const uint32_t paletteSize = bitCount <= 8 && colorsUsed == 0 ? 1u << bitCount : colorsUsed;
    if (paletteSize > 256 || (bitCount <= 8 && paletteSize > (1u << bitCount)))
        return {};

    // Rows are padded to 4 bytes: a width of 10 at 4 bits is 40 bits, so (40 + 31) / 32 * 4 = 8
    // bytes, and its mask row is 4 bytes.
    const quint64 colorStride = (quint64(width) * quint64(bitCount) + 31) / 32 * 4;
    const quint64 maskStride = (quint64(width) + 31) / 32 * 4;
    // The colour table follows the full header, which may be longer than 40 bytes, with 4 bytes
    // per entry.
    const quint64 colorOffset = quint64(headerSize) + 4ull * paletteSize;
    const quint64 maskOffset = colorOffset + colorStride * quint64(height);
    // The 64-bit sums cannot wrap, and one check covers the header, palette, colour rows and mask
    // rows, since each lies before maskOffset.
    if (maskOffset + maskStride * quint64(height) > size)
        return {};

    QList<QRgb> palette;
    for (uint32_t i = 0; i < paletteSize; ++i) {
        const Byte *entry = bits + headerSize + 4 * i;
        // Palette colours get alpha 0 like the other non-32-bit pixels, so that the mask decides
        // their transparency.
        palette.append(qRgba(entry[2], entry[1], entry[0], 0));
    }
    QImage color(width, int(height), QImage::Format_ARGB32);
    QImage mask(width, int(height), QImage::Format_Mono);
    if (color.isNull() || mask.isNull())
        return {};
    mask.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    // Only the bytes a row really uses are copied, since the padding of the source and of the
    // QImage rows differs.
    const qsizetype maskRowBytes = (width + 7) / 8;
    for (int y = 0; y < height; ++y) {
        // Row 0 of the image is the last row stored.
        const quint64 sourceRow = quint64(height - 1 - y); // bottom-up
        DecodeDibRow(bits + colorOffset + sourceRow * colorStride, bitCount, palette,
                     reinterpret_cast<QRgb *>(color.scanLine(y)), width);
        std::copy_n(bits + maskOffset + sourceRow * maskStride, maskRowBytes, mask.scanLine(y));
    }
    TakeAlphaFromMaskWhenNone(color, mask);
    return color;
}

} // namespace

HICON CreateIconIndirect(const ICONINFO *Info)
{
    // A null mask has size 0x0, so it fails the size check against any non-null colour image.
    if (!Info || Info->hbmColor.isNull() || Info->hbmMask.size() != Info->hbmColor.size())
        return 0;
    QImage color = Info->hbmColor.convertToFormat(QImage::Format_ARGB32);
    TakeAlphaFromMaskWhenNone(color, NormalisedMask(Info->hbmMask));
    return AddIcon(std::move(color));
}

HICON CreateIconFromResourceEx(const Byte *Bits, DWORD Size, BOOL IsIcon, DWORD Version, Integer Width, Integer Height,
                               UINT Flags)
{
    if (!Bits || !IsIcon || Version != 0x30000 || Flags != LR_DEFAULTCOLOR || Width < 0 || Height < 0 ||
        Width > MaxIconSide || Height > MaxIconSide)
        return 0;
    // A PNG is recognised by its signature alone; anything else is parsed as a DIB.
    QImage image = IsPngStream(Bits, Size) ? DecodePng(Bits, Size) : DecodeDib(Bits, Size);
    if (image.isNull())
        return 0;
    // Each side of 0 keeps the image's own size; a 16x16 image with Width 32 and Height 0 becomes
    // 32x16, ignoring aspect. The scaled image is converted back because scaling may change its
    // format.
    const QSize wanted(Width > 0 ? Width : image.width(), Height > 0 ? Height : image.height());
    if (wanted != image.size())
        image = image.scaled(wanted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                    .convertToFormat(QImage::Format_ARGB32);
    return AddIcon(std::move(image));
}

QImage IconImage(HICON Icon)
{
    IconTable &table = LiveIcons();
    std::lock_guard lock(table.Lock);
    const auto found = table.Icons.find(Icon);
    return found == table.Icons.end() ? QImage() : found->second;
}

// An unknown handle gives a null image, which AddIcon turns into 0; a known one gets a new number
// that shares the same image data.
HICON CopyIcon(HICON Icon) { return AddIcon(IconImage(Icon)); }

BOOL DestroyIcon(HICON Icon)
{
    IconTable &table = LiveIcons();
    std::lock_guard lock(table.Lock);
    return table.Icons.erase(Icon) == 1;
}

BOOL GetIconInfo(HICON Icon, ICONINFO *Info)
{
    const QImage color = IconImage(Icon);
    if (color.isNull() || !Info)
        return false;
    // Only pixels with alpha exactly 0 become transparent mask bits; partly transparent pixels
    // count as opaque.
    QImage mask(color.size(), QImage::Format_Mono);
    mask.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    // Clears every byte, the row padding included, before single bits are set.
    mask.fill(0);
    for (int y = 0; y < color.height(); ++y) {
        const QRgb *row = reinterpret_cast<const QRgb *>(color.constScanLine(y));
        uchar *maskRow = mask.scanLine(y);
        for (int x = 0; x < color.width(); ++x)
            if (qAlpha(row[x]) == 0)
                maskRow[x >> 3] |= uchar(0x80 >> (x & 7));
    }
    Info->fIcon = true;
    Info->hbmColor = color;
    Info->hbmMask = mask;
    return true;
}

Integer LiveIconCount()
{
    IconTable &table = LiveIcons();
    std::lock_guard lock(table.Lock);
    return Integer(table.Icons.size());
}

BOOL DrawIconEx(QPainter &Canvas, Integer X, Integer Y, HICON Icon, Integer Width, Integer Height)
{
    const QImage image = IconImage(Icon);
    if (image.isNull() || !Canvas.isActive() || Width < 0 || Height < 0)
        return false;
    const QRect target(X, Y, Width > 0 ? Width : image.width(), Height > 0 ? Height : image.height());
    // The painter's own state is saved and restored, so the composition mode set here does not
    // leak to the caller.
    Canvas.save();
    Canvas.setCompositionMode(QPainter::CompositionMode_SourceOver);
    Canvas.drawImage(target, image);
    Canvas.restore();
    return true;
}

BOOL DrawIconEx(QImage &Canvas, Integer X, Integer Y, HICON Icon, Integer Width, Integer Height)
{
    if (Canvas.isNull())
        return false;
    // The painter draws on Canvas only while it exists, and it ends when this function returns.
    QPainter painter(&Canvas);
    return DrawIconEx(painter, X, Y, Icon, Width, Height);
}

TIcon::~TIcon()
{
    // A handle given away by ReleaseHandle is 0 here and is not destroyed.
    if (FHandle)
        DestroyIcon(FHandle);
}

void TIcon::SetHandle(HICON Value)
{
    // Setting the handle already held does not destroy it; Changed runs in either case.
    if (FHandle && FHandle != Value)
        DestroyIcon(FHandle);
    FHandle = Value;
    Changed();
}

HICON TIcon::ReleaseHandle()
{
    const HICON handle = FHandle;
    FHandle = 0;
    Changed();
    return handle;
}

void TIcon::Draw(QPainter &Canvas, const TRect &Rect)
{
    // Sizes of 0 draw the image at its own pixel size, not at the reported SystemIconSize.
    if (FHandle)
        DrawIconEx(Canvas, Rect.Left, Rect.Top, FHandle, 0, 0);
}
