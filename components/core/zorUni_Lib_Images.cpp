/*
 * Converts icons between handles and icon-resource memory, loads image files into bitmaps with
 * EXIF orientation and optional down-scaling, finds icons for files, folders, theme names and MIME
 * types, derives shadow and reflection icons, and parses icon locations and colour texts.
 * IconToDib writes the layout that IconFromDib and DeriveIcon read back, so the three must agree
 * on header size, bottom-up rows and strides. IconInSize destroys the handle it replaces, and the
 * drawing helpers destroy the shadow and reflection icons they create. ReadPlatformInteger serves
 * both SplitIconLocation and ColorTextToColor.
 */
#include "zorUni_Lib_Images.h"

#include "DesktopEntry.h"
#include "Icon_Handle.h"
#include "Icon_Tools.h"
#include "zorUni_LibArrStr.h"
#include "zorUni_Lib_Program.h"
#include "zorUni_Lib_Strings.h"
#include "zorUtilsLib_Url.h"

#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QImageReader>
#include <QMimeDatabase>
#include <QPainter>
#include <QPolygonF>
#include <QTransform>
#include <QtEndian>

#include <algorithm>
#include <cmath>

// Without a colour image the mask holds two images one above the other, so only half its height
// counts; otherwise the larger of the two sizes is taken.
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
    // Colour rows take 4 bytes a pixel; mask rows 1 bit a pixel padded to 32 bits: width 20 gives
    // 80 and 4 bytes a row.
    const qsizetype maskStride = (qsizetype(w) + 31) / 32 * 4;
    const qsizetype colourSize = colourStride * h;
    Mem = QByteArray(BitmapInfoHeaderSize + colourSize + maskStride * h, '\0');
    Byte *out = reinterpret_cast<Byte *>(Mem.data());
    PutLE32(out, BitmapInfoHeaderSize);
    PutLE32(out + 4, uint32_t(w));
    // The header height counts the colour and the mask images together, hence twice h.
    PutLE32(out + 8, uint32_t(2 * h));
    PutLE16(out + 12, 1);
    PutLE16(out + 14, 32);
    // The fields after the image size stay zero from the buffer's fill.
    PutLE32(out + 20, uint32_t(colourSize));
    Byte *colourBits = out + BitmapInfoHeaderSize;
    Byte *maskBits = colourBits + colourSize;
    const qsizetype maskRowBytes = (w + 7) / 8;
    for (Integer y = 0; y < h; ++y) {
        // Rows are written bottom-up, so the top row of the QImage lands last in the buffer.
        const Integer row = h - 1 - y; // bottom-up
        const QRgb *pixels = reinterpret_cast<const QRgb *>(color.constScanLine(y));
        for (Integer x = 0; x < w; ++x)
            PutLE32(colourBits + row * colourStride + 4 * x, pixels[x]);
        // Only the (w + 7) / 8 bytes that hold the row's bits are copied; the padding keeps its
        // zeros.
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
        // Without SizeOut the size goes in front of the data as four little-endian bytes.
        Mem.prepend(prefix, 4);
    }
    return true;
}

bool IconToIcoMem(HICON Icon, TIcoMem &Mem)
{
    Mem.Size = 0;
    // Mem.Size is zeroed first so it reads 0 when no icon could be converted.
    return IconToIcoMem(Icon, Mem.Mem, &Mem.Size);
}

HICON IconFromDib(QByteArray &Mem, Integer Width, Integer Height)
{
    const qsizetype colourStride = qsizetype(Width) * 4;
    const qsizetype maskStride = (qsizetype(Width) + 31) / 32 * 4;
    // The buffer must have exactly the layout IconToDib writes for that size; any other length or
    // a non-positive size gives 0.
    if (Width <= 0 || Height <= 0 || Mem.size() != BitmapInfoHeaderSize + (colourStride + maskStride) * Height)
        return 0;
    Byte *colour = reinterpret_cast<Byte *>(Mem.data()) + BitmapInfoHeaderSize;
    Byte *mask = colour + colourStride * Height;
    for (Integer row = 0; row < Height; ++row) {
        Byte *maskRow = mask + maskStride * row;
        // The mask is rebuilt from alpha, in place in Mem: each pixel with alpha 0 gets its bit
        // set, most significant bit first. Example: x = 9 sets bit 0x40 of byte 1.
        std::fill_n(maskRow, maskStride, Byte(0));
        for (Integer x = 0; x < Width; ++x)
            if (colour[colourStride * row + 4 * x + 3] == 0)
                maskRow[x >> 3] |= Byte(0x80 >> (x & 7));
    }
    return CreateIconFromResourceEx(reinterpret_cast<const Byte *>(Mem.constData()), DWORD(Mem.size()), true, 0x30000,
                                    Width, Height, LR_DEFAULTCOLOR);
}

// ---- Image files ----

TWicTransform ExifOrientationTransform(Word Orientation)
{
    // Orientations 5 and 7 and any unknown value map to wtNone, as does 1.
    switch (Orientation) {
    case 2:
        return wtFlipHorizontal;
    case 3:
        return wtRotate180;
    case 4:
        return wtFlipVertical;
    case 6:
        return wtRotate90;
    case 8:
        return wtRotate270;
    default:
        return wtNone;
    }
}

namespace {

// Reads within [Begin, End) of a file: the TIFF structure of an EXIF block, every offset checked.
class TTiffReader {
public:
    TTiffReader(QIODevice &Device, qint64 Begin, qint64 End) : FDevice(Device), FBegin(Begin), FEnd(End) {}

    // The first directory's orientation entry; 0 when there is none.
    Word Orientation()
    {
        // The first two bytes choose the byte order for every later number.
        uchar order[2];
        if (!Read(0, order, 2))
            return 0;
        if (order[0] == 'I' && order[1] == 'I')
            FLittleEndian = true;
        else if (order[0] == 'M' && order[1] == 'M')
            FLittleEndian = false;
        else
            return 0;
        Word magic = 0, count = 0;
        uint32_t directory = 0;
        // After the byte order come 42 and the offset of the first directory, both in that order;
        // the directory begins with its entry count.
        if (!Number(2, magic) || magic != 42 || !Number(4, directory) || !Number(directory, count))
            return 0;
        for (uint32_t i = 0; i < count; ++i) {
            // Entries are 12 bytes each after the 2-byte count: tag, type, then the value field at
            // offset 8.
            const qint64 entry = qint64(directory) + 2 + 12 * qint64(i);
            Word tag = 0, type = 0, value = 0;
            if (!Number(entry, tag) || !Number(entry + 2, type))
                return 0;
            if (tag == 274)
                return type == 3 && Number(entry + 8, value) ? value : 0;
        }
        return 0;
    }

private:
    bool Read(qint64 Offset, uchar *Out, qint64 N)
    {
        const qint64 at = FBegin + Offset;
        // Offsets count from FBegin; a read that would pass FEnd or start before the block fails
        // instead of reading outside it.
        return Offset >= 0 && at + N <= FEnd && FDevice.seek(at) && FDevice.read(reinterpret_cast<char *>(Out), N) == N;
    }
    // An unsigned number as wide as V, in the block's byte order.
    template <class T>
    bool Number(qint64 Offset, T &V)
    {
        uchar b[sizeof(T)];
        if (!Read(Offset, b, sizeof(T)))
            return false;
        // Word and uint32_t read as 2 and 4 bytes, each in the order chosen by Orientation.
        V = FLittleEndian ? qFromLittleEndian<T>(b) : qFromBigEndian<T>(b);
        return true;
    }

    QIODevice &FDevice;
    qint64 FBegin, FEnd;
    bool FLittleEndian = true;
};

// The orientation in a JPEG stream's "Exif" APP1 segment, found by walking the segments up to the image data.
Word JpegOrientation(QIODevice &Device)
{
    const qint64 size = Device.size();
    auto byteAt = [&](qint64 at, uchar &b) {
        char c = 0;
        // Reads past the device's size fail, which ends every walk at the end of the file.
        if (at >= size || !Device.seek(at) || !Device.getChar(&c))
            return false;
        b = uchar(c);
        return true;
    };
    uchar b0 = 0, b1 = 0;
    // The stream must start with FF D8.
    if (!byteAt(0, b0) || !byteAt(1, b1) || b0 != 0xFF || b1 != 0xD8)
        return 0;
    qint64 pos = 2;
    for (;;) {
        uchar b = 0;
        if (!byteAt(pos, b) || b != 0xFF)
            return 0;
        // pos advances through repeated FF bytes, leaving it on the marker byte.
        while (b == 0xFF) // fill bytes before the marker
            if (!byteAt(++pos, b))
                return 0;
        const uchar marker = b;
        ++pos;
        if (marker == 0xD9 || marker == 0xDA) // the end, or the image data
            return 0;
        // Markers without a length field are followed directly by the next marker.
        if ((marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) // no length
            continue;
        uchar hi = 0, lo = 0;
        if (!byteAt(pos, hi) || !byteAt(pos + 1, lo))
            return 0;
        // The length counts its own two bytes, so pos + length is the next marker; a length below
        // 2 would not move forward and ends the search.
        const qint64 length = (qint64(hi) << 8) | lo;
        if (length < 2)
            return 0;
        if (marker == 0xE1 && length >= 8 && Device.seek(pos + 2)) {
            const QByteArray id = Device.read(6);
            if (id == QByteArray("Exif\0\0", 6))
                return TTiffReader(Device, pos + 8, std::min(pos + length, size)).Orientation();
        }
        pos += length;
    }
}

QImage ToArgb32(const QImage &image) { return image.convertToFormat(QImage::Format_ARGB32); }

// The loaded image as a bitmap: 24-bit without alpha, 32-bit with it.
void AssignLoaded(TBitmap &Dest, const QImage &Image)
{
    Dest.Assign(Image);
    // Only images without an alpha channel have their format changed, to pf24bit.
    if (!Image.hasAlphaChannel())
        Dest.SetPixelFormat(pf24bit);
}

// The image smoothly scaled to w x h, its colours taken as they are (alpha left out).
QImage SmoothColours(const QImage &image, Integer w, Integer h)
{
    QImage colours = ToArgb32(image);
    for (int y = 0; y < colours.height(); ++y) {
        QRgb *row = reinterpret_cast<QRgb *>(colours.scanLine(y));
        for (int x = 0; x < colours.width(); ++x)
            row[x] |= 0xFF000000u;
    }
    return ToArgb32(colours.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

} // namespace

Word ReadExifOrientation(const QString &FileName, bool IsJpeg)
{
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    // TIFF files are read as one block from the start of the file.
    return IsJpeg ? JpegOrientation(file) : TTiffReader(file, 0, file.size()).Orientation();
}

bool ApplyWicTransform(QImage &Image, TWicTransform Options)
{
    if (Image.isNull())
        return false;
    switch (Options) {
    case wtNone:
        // wtNone returns at once; every other case is tested for a null result of the transform.
        return true;
    case wtRotate90:
        Image = Image.transformed(QTransform().rotate(90));
        break;
    case wtRotate180:
        Image = Image.transformed(QTransform().rotate(180));
        break;
    case wtRotate270:
        Image = Image.transformed(QTransform().rotate(270));
        break;
    case wtFlipHorizontal:
        Image = Image.mirrored(true, false);
        break;
    case wtFlipVertical:
        Image = Image.mirrored(false, true);
        break;
    }
    return !Image.isNull();
}

bool LoadWicImage(const QString &FileName, TBitmap &Dest)
{
    QImageReader reader(FileName);
    // Qt's own orientation handling is turned off so the EXIF orientation is applied only once,
    // below, and only for JPEG.
    reader.setAutoTransform(false);
    const QByteArray format = reader.format();
    QImage image = reader.read();
    if (image.isNull())
        return false;
    if (format == "jpeg" || format == "jpg") {
        const Word orientation = ReadExifOrientation(FileName, true);
        // 0 means no orientation was found and 1 is upright, so neither transforms.
        if (orientation != 0 && orientation != 1 && !ApplyWicTransform(image, ExifOrientationTransform(orientation)))
            return false;
    }
    AssignLoaded(Dest, image);
    return true;
}

bool StretchWithAlpha(TBitmap &Dest, const TBitmap &Src)
{
    if (Src.Empty() || Dest.Empty())
        return false;
    const Integer w = Dest.Width(), h = Dest.Height();
    const QImage source = ToArgb32(Src.Image());
    // The alpha channel becomes a grey picture so it can be scaled smoothly on its own.
    QImage alpha(source.size(), QImage::Format_RGB32);
    for (int y = 0; y < source.height(); ++y) {
        const QRgb *from = reinterpret_cast<const QRgb *>(source.constScanLine(y));
        QRgb *to = reinterpret_cast<QRgb *>(alpha.scanLine(y));
        for (int x = 0; x < source.width(); ++x)
            to[x] = 0xFF000000u | (qAlpha(from[x]) * 0x010101u);
    }
    QImage result = SmoothColours(source, w, h);
    // Colours and alpha are scaled separately to the destination's size; the new alpha is taken
    // from the blue channel of the scaled grey.
    const QImage smoothAlpha = ToArgb32(alpha.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    for (int y = 0; y < h; ++y) {
        QRgb *row = reinterpret_cast<QRgb *>(result.scanLine(y));
        const QRgb *grey = reinterpret_cast<const QRgb *>(smoothAlpha.constScanLine(y));
        for (int x = 0; x < w; ++x)
            row[x] = (row[x] & 0x00FFFFFFu) | (uint32_t(qBlue(grey[x])) << 24);
    }
    Dest.Assign(result);
    return true;
}

bool LoadBitmapFromFile(const QString &FileName, std::unique_ptr<TBitmap> &Bitmap, bool Smooth, Integer MaxSize)
{
    // Bitmap is always replaced by a new bitmap, even when loading fails.
    Bitmap = std::make_unique<TBitmap>();
    if (FileName.isEmpty() || !IsFileExist(FileName))
        return false;
    QImage bmp;
    // BMP is tried first; anything else goes through LoadWicImage with its EXIF handling.
    if (bmp.load(FileName, "BMP"))
        AssignLoaded(*Bitmap, bmp);
    else if (!LoadWicImage(FileName, *Bitmap))
        return false;
    const Integer w = Bitmap->Width(), h = Bitmap->Height();
    // No limit, an image already within it, or an empty image is returned unscaled.
    if (MaxSize <= 0 || (w <= MaxSize && h <= MaxSize) || w < 1 || h < 1)
        return true;
    // The longer side becomes MaxSize; the shorter keeps the proportion, at least one pixel.
    const Integer shorter = Integer(std::max<Int64>(1, Int64(MaxSize) * std::min(w, h) / std::max(w, h)));
    // Example: 400 x 100 with MaxSize 64 gives 64 x 16; 1000 x 1 gives 64 x 1, the shorter side
    // floored at one pixel.
    const Integer nw = w >= h ? MaxSize : shorter, nh = w >= h ? shorter : MaxSize;
    auto scaled = std::make_unique<TBitmap>(nw, nh, Bitmap->PixelFormat());
    // Without Smooth the canvas stretches; 32-bit bitmaps scale colour and alpha apart; other
    // formats scale their colours and drop alpha.
    if (!Smooth)
        scaled->Canvas().StretchDraw({0, 0, nw, nh}, *Bitmap);
    else if (Bitmap->PixelFormat() == pf32bit)
        StretchWithAlpha(*scaled, *Bitmap);
    else
        AssignLoaded(*scaled, SmoothColours(Bitmap->Image(), nw, nh).convertToFormat(QImage::Format_RGB32));
    Bitmap = std::move(scaled);
    return true;
}

namespace {

// A new icon of an image, transparent where its alpha is 0.
HICON IconOfImage(const QImage &image)
{
    ICONINFO info;
    info.hbmColor = ToArgb32(image);
    // The mask is one bit a pixel: 0 where the image shows, 1 where alpha is 0.
    info.hbmMask = QImage(info.hbmColor.size(), QImage::Format_Mono);
    info.hbmMask.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    info.hbmMask.fill(0);
    for (int y = 0; y < info.hbmColor.height(); ++y) {
        const QRgb *row = reinterpret_cast<const QRgb *>(info.hbmColor.constScanLine(y));
        uchar *mask = info.hbmMask.scanLine(y);
        for (int x = 0; x < info.hbmColor.width(); ++x)
            if (qAlpha(row[x]) == 0)
                mask[x >> 3] |= uchar(0x80 >> (x & 7));
    }
    return CreateIconIndirect(&info);
}

std::unique_ptr<TIcon> IconObject(HICON handle)
{
    auto icon = std::make_unique<THiResIcon>();
    icon->SetHandle(handle);
    return icon;
}

// Only the suffix decides, ignoring case.
bool IsIconFileName(const QString &FileName) { return QFileInfo(FileName).suffix().toLower() == u"ico"; }

// The image of an icon file nearest the size; 0 when the file cannot be read or holds no image.
HICON IconFromIconFile(const QString &FileName, Integer Size)
{
    // Errors of the icon file reader arrive as exceptions and become 0.
    try {
        TProcIcon reader;
        Integer w = 0, h = 0;
        return reader.LoadFromFile_WithDesirableSize(FileName, Size, w, h);
    } catch (const std::exception &) {
        return 0;
    }
}

// An icon of the image in Size x Size: scaled to fit, keeping its proportions, in the middle of the square.
HICON IconOfImageInSize(const QImage &Image, Integer Size)
{
    // An image already Size x Size is used unchanged.
    if (Image.size() == QSize(Size, Size))
        return IconOfImage(Image);
    const QImage scaled = ToArgb32(Image.scaled(Size, Size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    QImage square(Size, Size, QImage::Format_ARGB32);
    square.fill(Qt::transparent);
    QPainter painter(&square);
    // Source mode copies the scaled pixels with their alpha instead of blending them onto the
    // transparent square.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    // Centred by integer halves: a 32 x 16 result in a 32 square is drawn at y 8.
    painter.drawImage((Size - scaled.width()) / 2, (Size - scaled.height()) / 2, scaled);
    painter.end();
    return IconOfImage(square);
}

// The icon in Size x Size; a handle of another size is replaced by a new one.
HICON IconInSize(HICON Icon, Integer Size)
{
    const QImage image = IconImage(Icon);
    // A null image keeps the handle too; otherwise the old handle is destroyed and the new one
    // returned, so callers may use only the returned value.
    if (image.isNull() || image.size() == QSize(Size, Size))
        return Icon;
    const HICON sized = IconOfImageInSize(image, Size);
    DestroyIcon(Icon);
    return sized;
}

// A theme looks a name up as a file name of its own.
constexpr qsizetype MaxThemeNameLength = 255;

// A white page with a folded corner, outlined in grey.
QImage DrawnFileImage(Integer Size)
{
    QImage image(Size, Size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // All points are fractions of Size, so the drawing scales with it; the pen is Size / 16 wide,
    // at least 1.
    const qreal s = Size, fold = s * 0.3;
    const QPolygonF page({{s * 0.18, s * 0.05},
                          {s * 0.82 - fold, s * 0.05},
                          {s * 0.82, s * 0.05 + fold},
                          {s * 0.82, s * 0.95},
                          {s * 0.18, s * 0.95}});
    painter.setPen(QPen(QColor(112, 112, 112), std::max(1.0, s / 16)));
    painter.setBrush(Qt::white);
    painter.drawPolygon(page);
    painter.setBrush(QColor(208, 208, 208));
    painter.drawPolygon(
        QPolygonF({{s * 0.82 - fold, s * 0.05}, {s * 0.82 - fold, s * 0.05 + fold}, {s * 0.82, s * 0.05 + fold}}));
    return image;
}

// A yellow folder with a tab on its upper left.
QImage DrawnFolderImage(Integer Size)
{
    QImage image(Size, Size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal s = Size;
    painter.setPen(QPen(QColor(160, 120, 24), std::max(1.0, s / 16)));
    painter.setBrush(QColor(232, 184, 64));
    painter.drawPolygon(QPolygonF({{s * 0.05, s * 0.15},
                                   {s * 0.4, s * 0.15},
                                   {s * 0.5, s * 0.27},
                                   {s * 0.95, s * 0.27},
                                   {s * 0.95, s * 0.88},
                                   {s * 0.05, s * 0.88}}));
    painter.setBrush(QColor(248, 208, 96));
    painter.drawRect(QRectF(s * 0.05, s * 0.38, s * 0.9, s * 0.5));
    return image;
}

// The theme's icon of that name in Size x Size; the generic file and folder icons are drawn when the theme
// has none. 0 for any other name the theme does not have.
HICON ThemeIconByName(const QString &Name, Integer Size)
{
    // Empty or over-long names are not looked up.
    if (Name.isEmpty() || Name.size() > MaxThemeNameLength)
        return 0;
    const QIcon icon = QIcon::fromTheme(Name);
    // An icon missing from the theme, or one without a pixmap at that size, falls back to the
    // drawn images for the two generic names.
    const QImage image = icon.isNull() ? QImage() : icon.pixmap(Size, Size).toImage();
    if (!image.isNull())
        return IconOfImageInSize(image, Size);
    if (Name == GenericFileIconName)
        return IconOfImage(DrawnFileImage(Size));
    if (Name == FolderIconName)
        return IconOfImage(DrawnFolderImage(Size));
    return 0;
}

HICON ThemeIconOfType(const QMimeType &Type, Integer Size) { return ThemeIconByName(ThemeIconNameOfType(Type), Size); }

// Picture formats that icon files of the desktop come in.
bool IsIconPictureType(const QMimeType &Type)
{
    return Type.inherits(QStringLiteral("image/png")) || Type.inherits(QStringLiteral("image/x-xpixmap")) ||
           Type.inherits(QStringLiteral("image/svg+xml")) || Type.inherits(QStringLiteral("image/svg+xml-compressed"));
}

// Every request above 16 pixels uses SystemIconSize; 16 or less, including 0 or negative, uses 16.
Integer ShellIconSize(Integer Size) { return Size > 16 ? SystemIconSize : 16; }

} // namespace

bool BitmapToIcon(const TBitmap &Bitmap, std::unique_ptr<TIcon> &Icon)
{
    if (Bitmap.Empty())
        return false;
    ICONINFO info;
    // The colour image keeps the bitmap's alpha while the mask marks every pixel as shown.
    info.hbmColor = ToArgb32(Bitmap.Image());
    info.hbmMask = QImage(info.hbmColor.size(), QImage::Format_Mono);
    info.hbmMask.fill(0); // all opaque
    const HICON handle = CreateIconIndirect(&info);
    if (!handle)
        return false;
    Icon = IconObject(handle);
    return true;
}

bool LoadIconFromImageFile(const QString &FileName, std::unique_ptr<TIcon> &Icon, bool Smooth, Integer DesiredSize)
{
    Icon.reset();
    // Icon files are tried with their own reader first; when that fails, the file is loaded as a
    // picture like any other.
    if (IsIconFileName(FileName)) {
        if (const HICON handle = IconFromIconFile(FileName, DesiredSize)) {
            Icon = IconObject(handle);
            return true;
        }
    }
    std::unique_ptr<TBitmap> bitmap;
    return LoadBitmapFromFile(FileName, bitmap, Smooth, DesiredSize) && BitmapToIcon(*bitmap, Icon);
}

bool HexToBitmap(const QChar *Hex, Integer Len, std::unique_ptr<TBitmap> &Bitmap)
{
    Bitmap.reset();
    QByteArray bytes;
    // A null buffer, a negative length or text the hex reader rejects fails before decoding.
    if (!Hex || Len < 0 || !HexBufToBinW(Hex, Len, bytes))
        return false;
    QImage image;
    if (!image.loadFromData(bytes, "BMP"))
        return false;
    Bitmap = std::make_unique<TBitmap>();
    AssignLoaded(*Bitmap, image);
    return true;
}

// ---- Icons of files ----

namespace {

// The icon of a regular file as ExtractIconFromFile gives it; 0 for any other path.
HICON IconOfRegularFile(const QString &FileName, Integer Size)
{
    const QFileInfo info(FileName);
    if (!info.isFile())
        return 0;
    // Icon files are brought to Size through IconInSize, which may replace the handle.
    if (IsIconFileName(FileName))
        if (const HICON handle = IconFromIconFile(FileName, Size))
            return IconInSize(handle, Size);
    const QMimeType type = QMimeDatabase().mimeTypeForFile(info);
    // Picture files that load are brought to Size; other files, or pictures that fail, get the
    // theme icon of their MIME type.
    if (IsIconPictureType(type)) {
        std::unique_ptr<TIcon> picture;
        if (LoadIconFromImageFile(FileName, picture, true, Size))
            return IconInSize(picture->ReleaseHandle(), Size);
    }
    return ThemeIconOfType(type, Size);
}

HICON IconOfNameOrFile(const QString &Location, Integer Size)
{
    // A location with a separator is a file path; anything else is looked up as a theme icon name.
    return Location.contains(PathDelim) ? IconOfRegularFile(Location, Size) : ThemeIconByName(Location, Size);
}

} // namespace

HICON ExtractIconFromFile(const QString &FileName, Integer Index, Integer Size)
{
    // Only index 0 exists here; any other gives 0.
    if (Index != 0 || FileName.isEmpty())
        return 0;
    const Integer size = ShellIconSize(Size);
    // Theme names and paths that are no folders go straight to IconOfNameOrFile.
    if (!FileName.contains(PathDelim) || !QFileInfo(FileName).isDir())
        return IconOfNameOrFile(FileName, size);
    // What a folder's entry names is never taken as a folder again, so entries that name each other end here.
    const QString location = ReadDesktopEntryIcon(WithTrailingBackslash(FileName) + FolderEntryFileName);
    const HICON own = IconOfNameOrFile(location, size);
    // A folder whose entry names nothing usable gets the default folder icon.
    return own ? own : GetFolderDefaultIcon(size);
}

HICON GetFileTypeIcon(const QString &FileName, Integer Size)
{
    return FileName.isEmpty() ? 0 : ThemeIconOfType(QMimeDatabase().mimeTypeForFile(FileName), ShellIconSize(Size));
}

QString ThemeIconNameOfType(const QMimeType &Type)
{
    // The type's own icon name wins over its generic one, and only names the theme has count.
    for (const QString &name : {Type.iconName(), Type.genericIconName()})
        if (!name.isEmpty() && QIcon::hasThemeIcon(name))
            return name;
    return QString();
}

HICON GetFolderDefaultIcon(Integer Size)
{
    const QString name = ThemeIconNameOfType(QMimeDatabase().mimeTypeForName(QStringLiteral("inode/directory")));
    // FolderIconName is used when the theme has neither name for folders.
    return ThemeIconByName(name.isEmpty() ? FolderIconName : name, ShellIconSize(Size));
}

namespace {

// The platform's integer syntax: an optional sign, then "$", "0x" or "0X" and up to 32 bits of hex digits
// (wrapping into the sign bit), or decimal digits within the Integer range. ErrorCode as ColorTextToColor's.
Integer ReadPlatformInteger(const QString &Text, Integer &ErrorCode)
{
    const qsizetype n = Text.size();
    qsizetype i = 0;
    bool negative = false;
    if (i < n && (Text[i] == u'+' || Text[i] == u'-'))
        negative = Text[i++] == u'-';
    bool hex = false;
    if (i < n && Text[i] == u'$') {
        hex = true;
        ++i;
    } else if (i + 1 < n && Text[i] == u'0' && (Text[i + 1] == u'x' || Text[i + 1] == u'X')) {
        hex = true;
        i += 2;
    }
    // ErrorCode is the 1-based position where digits were expected: "$" alone gives 2 and empty
    // text gives 1.
    ErrorCode = Integer(i + 1);
    if (i >= n)
        return 0;
    uint64_t magnitude = 0;
    // Hex may use all 32 bits and wraps into the sign: "$FFFFFFFF" gives -1. Decimal stops at the
    // Integer range, with one more for negative values.
    const uint64_t limit = hex ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull);
    for (; i < n; ++i) {
        const char16_t u = Text[i].unicode();
        int digit = -1;
        if (u >= '0' && u <= '9')
            digit = u - '0';
        else if (hex && u >= 'a' && u <= 'f')
            digit = u - 'a' + 10;
        else if (hex && u >= 'A' && u <= 'F')
            digit = u - 'A' + 10;
        magnitude = magnitude * (hex ? 16 : 10) + uint64_t(std::max(digit, 0));
        // A bad character or a value past the limit reports its 1-based position: "12x" gives 3.
        if (digit < 0 || magnitude > limit) {
            ErrorCode = Integer(i + 1);
            return 0;
        }
    }
    ErrorCode = 0;
    const uint32_t bits = uint32_t(magnitude);
    // Negation in unsigned arithmetic gives the two's complement bits: "-$1" gives -1.
    return Integer(negative ? 0u - bits : bits);
}

} // namespace

void SplitIconLocation(const QString &Location, QString &Path, Integer &Index)
{
    Path = Location;
    Index = 0;
    // The last comma splits, so commas inside the path stay in it.
    const qsizetype comma = Location.lastIndexOf(u',');
    if (comma < 0)
        return;
    Integer error = 0;
    const Integer number = ReadPlatformInteger(Location.mid(comma + 1).trimmed(), error);
    // When the part after the comma is no number, Path stays the whole location and Index 0.
    if (error != 0)
        return;
    QString path = Location.left(comma).trimmed();
    if (path.size() >= 2 && path.startsWith(u'"') && path.endsWith(u'"'))
        path = path.mid(1, path.size() - 2);
    Path = path;
    Index = number;
}

bool ReadShortcutLink(const QString &LinkFile, QString &Target, QString &IconLocation, Integer &IconIndex)
{
    const QFileInfo link(LinkFile);
    Target = link.isSymLink() ? link.symLinkTarget() : QString();
    // Desktop entries are read for their icon; symbolic links give their target instead, never
    // both.
    IconLocation = !link.isSymLink() && EqualNoCaseW(GetPathExt(LinkFile), DesktopEntryExt)
                       ? ReadDesktopEntryIcon(LinkFile)
                       : QString();
    IconIndex = 0;
    return !Target.isEmpty() || !IconLocation.isEmpty();
}

void ResolveShortcutIcon(const QString &LinkFile, QString &IconFile, Integer &IconIndex)
{
    QString target, location;
    Integer index = 0;
    ReadShortcutLink(LinkFile, target, location, index);
    IconFile = location.isEmpty() ? target : location;
    // Without an icon in the entry, the link's target stands as the icon file.
    IconIndex = location.isEmpty() ? 0 : index;
}

// ---- Derived icons ----

namespace {

// The icon's 32-bit pixels in icon-resource memory, changed by Change(pixels, width, height) and made an icon
// again; 0 for an unknown handle or bits that are not 32-bit.
template <typename F>
HICON DeriveIcon(HICON Icon, F &&Change)
{
    QByteArray mem;
    DWORD size = 0, bitsOffset = 0, colourSize = 0;
    Integer w = 0, h = 0;
    // Only 32-bit pixel data whose size matches w x h x 4 is changed; offset 14 holds the bit
    // count IconToDib wrote.
    if (!IconToDib(Icon, mem, size, bitsOffset, colourSize, w, h) || h <= 0 || w <= 0 ||
        qFromLittleEndian<Word>(mem.constData() + 14) != 32 || Int64(colourSize) != Int64(w) * h * 4)
        return 0;
    Change(reinterpret_cast<Byte *>(mem.data()) + bitsOffset, w, h);
    // The changed buffer goes back through IconFromDib, which rebuilds the mask from the new
    // alpha.
    return IconFromDib(mem, w, h);
}

Byte AlphaAt(const Byte *bits, Integer w, Integer x, Integer y) { return bits[(Int64(y) * w + x) * 4 + 3]; }

Integer RoundHalfEven(double v) { return Integer(std::nearbyint(v)); }

} // namespace

HICON MakeShadowIcon(HICON Icon, Integer Opacity)
{
    const double opacity = std::clamp(Opacity, 0, 255);
    return DeriveIcon(Icon, [opacity](Byte *bits, Integer w, Integer h) {
        // The pixels are copied first, so every neighbour is read before any alpha is rewritten.
        const QByteArray source(reinterpret_cast<const char *>(bits), qsizetype(w) * h * 4);
        const Byte *from = reinterpret_cast<const Byte *>(source.constData());
        for (Integer y = 0; y < h; ++y)
            for (Integer x = 0; x < w; ++x) {
                const Integer a = AlphaAt(from, w, x, y);
                if (a == 0)
                    continue;
                Integer s = 0;
                if (x > 0)
                    s += AlphaAt(from, w, x - 1, y);
                if (x + 1 < w)
                    s += AlphaAt(from, w, x + 1, y);
                if (y > 0)
                    s += AlphaAt(from, w, x, y - 1);
                if (y + 1 < h)
                    s += AlphaAt(from, w, x, y + 1);
                // Example: a = 255 with all four neighbours 255 and Opacity 255 gives s = 1020 and
                // alpha 255; with Opacity 128 the same pixel gets 128. Edge pixels lose the
                // missing neighbours from s.
                const Integer alpha = RoundHalfEven(a * opacity / 255 * (s + 128) / 1148);
                // The pixel becomes black with that alpha; its colour is dropped.
                qToLittleEndian(uint32_t(std::clamp(alpha, 0, 255)) << 24, bits + (Int64(y) * w + x) * 4);
            }
    });
}

HICON MakeReflectionIcon(HICON Icon)
{
    return DeriveIcon(Icon, [](Byte *bits, Integer w, Integer h) {
        const Int64 c = h / 2;
        const qsizetype stride = qsizetype(w) * 4;
        const QByteArray source(reinterpret_cast<const char *>(bits), stride * h);
        // Rows are stored bottom-up: stored row s is row s counted from the bottom. The reflection's row s
        // from the top is the source's row s from the bottom, faded by the factor of s.
        for (Integer s = 0; s < h; ++s) {
            // A one-row icon has no half to fade over: its only row keeps the bottom line's factor.
            const Integer factor = s == 0   ? 128
                                   : c == 0 ? 0
                                            : std::max(0, 128 - RoundHalfEven(128.0 * double(s) * s / double(c * c)));
            const Byte *from = reinterpret_cast<const Byte *>(source.constData()) + stride * s;
            // Stored row s goes to stored row h - 1 - s, which turns the picture upside down;
            // colour bytes are copied unchanged.
            Byte *to = bits + stride * (h - 1 - s);
            for (Integer x = 0; x < w; ++x) {
                std::copy_n(from + 4 * x, 3, to + 4 * x);
                // Alpha becomes alpha x factor / 255: with h = 8, c = 4 and s = 2 the factor is
                // 128 - 32 = 96, so 255 becomes 96; from s = 4 on the factor is 0.
                to[4 * x + 3] = Byte(RoundHalfEven(from[4 * x + 3] * factor / 255.0));
            }
        }
    });
}

void DrawIconWithShadow(HICON Icon, TCanvas &Canvas, Integer X, Integer Y, Integer Width, Integer Height, Integer DX,
                        Integer DY, Integer Opacity)
{
    const HICON shadow = MakeShadowIcon(Icon, Opacity);
    // The shadow is drawn first, offset by DX and DY, so the icon covers it; when no shadow can be
    // made only the icon is drawn.
    if (shadow) {
        DrawIconEx(Canvas.Image(), X + DX, Y + DY, shadow, Width, Height);
        DestroyIcon(shadow);
    }
    DrawIconEx(Canvas.Image(), X, Y, Icon, Width, Height);
}

void DrawIconReflection(HICON Icon, TCanvas &Canvas, Integer X, Integer Y, Integer Width, Integer Height)
{
    const HICON reflection = MakeReflectionIcon(Icon);
    if (!reflection)
        return;
    // The temporary reflection is destroyed once drawn; a 0 from MakeReflectionIcon draws nothing.
    DrawIconEx(Canvas.Image(), X, Y, reflection, Width, Height);
    DestroyIcon(reflection);
}

// ---- Colour texts ----

Integer ColorTextToColor(const QString &Text, Integer &ErrorCode)
{
    const uint32_t v = uint32_t(ReadPlatformInteger(Text, ErrorCode));
    if (ErrorCode != 0)
        return 0;
    // Bytes 0 and 2 swap while the others stay: "$123456" gives $563412, and any error gives 0.
    return Integer((v & 0xFF00FF00u) | ((v & 0xFFu) << 16) | ((v >> 16) & 0xFFu));
}
