#pragma once
// Images and icons from files, icons derived from icons, and colour texts.
#include "Graphics.h"
#include "WinIcons.h"
#include "WinTypes.h"

#include <QByteArray>
#include <QImage>
#include <QMimeType>
#include <QString>

#include <memory>

// ---- Image files ----

// How an image is turned or mirrored to stand upright.
enum TWicTransform { wtNone, wtRotate90, wtRotate180, wtRotate270, wtFlipHorizontal, wtFlipVertical };

// The transform for an EXIF orientation: 2 flip horizontally, 3 rotate 180 degrees, 4 flip vertically, 6 rotate
// 90 degrees clockwise, 8 rotate 270 degrees; 1, 5, 7 and any other value none.
TWicTransform ExifOrientationTransform(Word Orientation);
// The EXIF orientation (tag 274) of a JPEG file's APP1 block (IsJpeg) or of a TIFF file's first directory; 0
// when the file has none or cannot be read.
Word ReadExifOrientation(const QString &FileName, bool IsJpeg);
bool ApplyWicTransform(QImage &Image, TWicTransform Options);
// Any image file Qt can decode; a JPEG stands upright by its EXIF orientation. An image without alpha becomes a
// 24-bit bitmap, one with alpha a 32-bit one. False, leaving Dest alone, when the file does not decode.
bool LoadWicImage(const QString &FileName, TBitmap &Dest);
// Bitmap is always made (empty on failure). The file is read as BMP, else as any image; with MaxSize above 0 a
// larger image is scaled down to fit MaxSize x MaxSize, keeping its proportions (no side below 1): plainly, or
// with Smooth averaged, a 32-bit image's alpha alike. False for an empty name, a missing file or one that does
// not decode.
bool LoadBitmapFromFile(const QString &FileName, std::unique_ptr<TBitmap> &Bitmap, bool Smooth, Integer MaxSize);
// Src scaled smoothly to Dest's size, the alpha scaled as its own grey image so that colours and transparency
// are smoothed alike; Dest becomes 32-bit. False for an empty Src or Dest.
bool StretchWithAlpha(TBitmap &Dest, const TBitmap &Src);
// Icon := nullptr, then the icon of an ".ico" file's image nearest DesiredSize, or of the image file loaded with
// LoadBitmapFromFile(Smooth, DesiredSize). The icon reports its real size.
bool LoadIconFromImageFile(const QString &FileName, std::unique_ptr<TIcon> &Icon, bool Smooth, Integer DesiredSize);
// An icon of the bitmap with a fully opaque mask: a 32-bit bitmap's alpha stays.
bool BitmapToIcon(const TBitmap &Bitmap, std::unique_ptr<TIcon> &Icon);
// A bitmap of a BMP file image written as Len hex digits; false (and Bitmap nullptr) for bad hex text or data
// that is no BMP image.
bool HexToBitmap(const QChar *Hex, Integer Len, std::unique_ptr<TBitmap> &Bitmap);

// ---- Icons of files ----

// An icon location is an icon file's path and an index, or the name of a theme icon (a text without "/") and
// index 0. The theme names of the system's generic file icon and of its folder icon; when the theme has none,
// both are drawn.
inline const QString GenericFileIconName = QStringLiteral("text-x-generic");
inline const QString FolderIconName = QStringLiteral("folder");

// The icon at a location (Index 0 only), 32 x 32 when Size is above 16, else 16 x 16: for a theme icon's name
// the theme's icon; for a folder the icon that its ".directory" file names, else the folder icon; for a regular
// file an ".ico" file's image nearest the size, a PNG, XPM or SVG picture, else the theme's icon of the file's
// type. An image of another size is scaled to fit, keeping its proportions, in the middle of the square. 0 when
// there is none, and for a path that is missing or neither folder nor regular file: pipes and devices are never
// read.
HICON ExtractIconFromFile(const QString &FileName, Integer Index, Integer Size);
// The theme's icon of a file's type, found by its name and content (through a symbolic link; pipes and devices
// have types of their own and are not read), in the size ExtractIconFromFile gives; 0 when the theme has none.
HICON GetFileTypeIcon(const QString &FileName, Integer Size);
// The name of the theme's icon for a type: the type's own icon name, else its generic one; empty when the theme
// has neither.
QString ThemeIconNameOfType(const QMimeType &Type);
// The theme's folder icon in that size, drawn when the theme has none.
HICON GetFolderDefaultIcon(Integer Size);
// A location "path,index": Path the trimmed part before the last comma without one pair of enclosing quotes,
// Index the trimmed number after it. Without a comma, or with no number after it, Path := Location, Index := 0.
void SplitIconLocation(const QString &Location, QString &Path, Integer &Index);
// A shortcut here is a symbolic link, whose Target is where it points (made absolute), or a desktop entry file
// (".desktop"), whose IconLocation is its Icon= entry (IconIndex 0). False, with all empty and 0, for anything
// else and for a shortcut that names nothing.
bool ReadShortcutLink(const QString &LinkFile, QString &Target, QString &IconLocation, Integer &IconIndex);
// IconFile, IconIndex := the shortcut's icon location when it has one, else its target and 0; empty and 0 when
// the file is no shortcut.
void ResolveShortcutIcon(const QString &LinkFile, QString &IconFile, Integer &IconIndex);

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
// A new icon of 32-bit icon-resource memory as IconToDib makes it, after its colour bits were changed: the mask
// is set from the alpha first (transparent where it is 0), so that pixels made wholly transparent stay so. 0
// when the memory does not hold such an image.
HICON IconFromDib(QByteArray &Mem, Integer Width, Integer Height);

// A black icon of the icon's shape, softened at its edges, its alpha scaled by Opacity (0..255); 0 for an
// unknown handle.
HICON MakeShadowIcon(HICON Icon, Integer Opacity);
// The icon upside down, its alpha fading from about half at the top (the source's bottom line) to nothing by the
// middle; 0 for an unknown handle.
HICON MakeReflectionIcon(HICON Icon);
// The shadow icon at (X + DX, Y + DY), then the icon at (X, Y), both in Width x Height.
void DrawIconWithShadow(HICON Icon, TCanvas &Canvas, Integer X, Integer Y, Integer Width, Integer Height, Integer DX,
                        Integer DY, Integer Opacity);
void DrawIconReflection(HICON Icon, TCanvas &Canvas, Integer X, Integer Y, Integer Width, Integer Height);

// ---- Colour texts ----

// The text read as a platform integer (an optional sign, then decimal digits, or "$" or "0x" and hex digits)
// with red and blue exchanged (the first and third byte), ErrorCode 0. When it does not read, ErrorCode is the
// 1-based position of the first character that does not fit (past the end for a text that stops short, or the
// digit that passes 32 bits) and the result is 0.
Integer ColorTextToColor(const QString &Text, Integer &ErrorCode);
