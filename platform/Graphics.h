#pragma once
// Colours, fonts, pens, brushes, a canvas and bitmaps with the drawing conventions of the Windows GDI, over QImage.
//
// Conventions kept from the GDI so that drawing code reads and behaves as written for it:
// - a colour is $BBGGRR (red in the low byte); system colours carry $FF in the top byte and resolve in ColorToRGB;
// - a 32-bit pixel holds blue in the low byte (QImage::Format_ARGB32); what the canvas draws is opaque (alpha $FF);
// - rectangles leave out their right and bottom edges; a line leaves out its end point;
// - text is placed by the top of its character cell; font heights below 0 are the character height in pixels.
#include "SysUtils.h"
#include "WinGeometry.h"
#include "WinTypes.h"

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QRegion>
#include <QString>

#include <initializer_list>
#include <memory>
#include <optional>
#include <vector>

class QPainter;

using TColor = uint32_t;
using ULONG = uint32_t;

// ---- Colours ----

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clMaroon = 0x000080;
inline constexpr TColor clGreen = 0x008000;
inline constexpr TColor clOlive = 0x008080;
inline constexpr TColor clNavy = 0x800000;
inline constexpr TColor clPurple = 0x800080;
inline constexpr TColor clTeal = 0x808000;
inline constexpr TColor clGray = 0x808080;
inline constexpr TColor clSilver = 0xC0C0C0;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clLime = 0x00FF00;
inline constexpr TColor clYellow = 0x00FFFF;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clFuchsia = 0xFF00FF;
inline constexpr TColor clAqua = 0xFFFF00;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clLtGray = clSilver;
inline constexpr TColor clDkGray = clGray;

inline constexpr TColor clNone = 0x1FFFFFFF;    // no colour
inline constexpr TColor clDefault = 0x20000000; // the default colour
inline constexpr TColor CLR_INVALID = 0xFFFFFFFF;

// System colour indices (GetSysColor).
enum : Integer {
    COLOR_SCROLLBAR = 0,
    COLOR_BACKGROUND = 1,
    COLOR_ACTIVECAPTION = 2,
    COLOR_INACTIVECAPTION = 3,
    COLOR_MENU = 4,
    COLOR_WINDOW = 5,
    COLOR_WINDOWFRAME = 6,
    COLOR_MENUTEXT = 7,
    COLOR_WINDOWTEXT = 8,
    COLOR_CAPTIONTEXT = 9,
    COLOR_ACTIVEBORDER = 10,
    COLOR_INACTIVEBORDER = 11,
    COLOR_APPWORKSPACE = 12,
    COLOR_HIGHLIGHT = 13,
    COLOR_HIGHLIGHTTEXT = 14,
    COLOR_BTNFACE = 15,
    COLOR_BTNSHADOW = 16,
    COLOR_GRAYTEXT = 17,
    COLOR_BTNTEXT = 18,
    COLOR_INACTIVECAPTIONTEXT = 19,
    COLOR_BTNHIGHLIGHT = 20,
    COLOR_3DDKSHADOW = 21,
    COLOR_3DLIGHT = 22,
    COLOR_INFOTEXT = 23,
    COLOR_INFOBK = 24,
    COLOR_HOTLIGHT = 26,
    COLOR_GRADIENTACTIVECAPTION = 27,
    COLOR_GRADIENTINACTIVECAPTION = 28,
    COLOR_MENUHILIGHT = 29,
    COLOR_MENUBAR = 30
};

inline constexpr TColor clSystemColor = 0xFF000000;
inline constexpr TColor clScrollBar = clSystemColor | COLOR_SCROLLBAR;
inline constexpr TColor clBackground = clSystemColor | COLOR_BACKGROUND;
inline constexpr TColor clActiveCaption = clSystemColor | COLOR_ACTIVECAPTION;
inline constexpr TColor clInactiveCaption = clSystemColor | COLOR_INACTIVECAPTION;
inline constexpr TColor clMenu = clSystemColor | COLOR_MENU;
inline constexpr TColor clWindow = clSystemColor | COLOR_WINDOW;
inline constexpr TColor clWindowFrame = clSystemColor | COLOR_WINDOWFRAME;
inline constexpr TColor clMenuText = clSystemColor | COLOR_MENUTEXT;
inline constexpr TColor clWindowText = clSystemColor | COLOR_WINDOWTEXT;
inline constexpr TColor clCaptionText = clSystemColor | COLOR_CAPTIONTEXT;
inline constexpr TColor clActiveBorder = clSystemColor | COLOR_ACTIVEBORDER;
inline constexpr TColor clInactiveBorder = clSystemColor | COLOR_INACTIVEBORDER;
inline constexpr TColor clAppWorkSpace = clSystemColor | COLOR_APPWORKSPACE;
inline constexpr TColor clHighlight = clSystemColor | COLOR_HIGHLIGHT;
inline constexpr TColor clHighlightText = clSystemColor | COLOR_HIGHLIGHTTEXT;
inline constexpr TColor clBtnFace = clSystemColor | COLOR_BTNFACE;
inline constexpr TColor clBtnShadow = clSystemColor | COLOR_BTNSHADOW;
inline constexpr TColor clGrayText = clSystemColor | COLOR_GRAYTEXT;
inline constexpr TColor clBtnText = clSystemColor | COLOR_BTNTEXT;
inline constexpr TColor clInactiveCaptionText = clSystemColor | COLOR_INACTIVECAPTIONTEXT;
inline constexpr TColor clBtnHighlight = clSystemColor | COLOR_BTNHIGHLIGHT;
inline constexpr TColor cl3DDkShadow = clSystemColor | COLOR_3DDKSHADOW;
inline constexpr TColor cl3DLight = clSystemColor | COLOR_3DLIGHT;
inline constexpr TColor clInfoText = clSystemColor | COLOR_INFOTEXT;
inline constexpr TColor clInfoBk = clSystemColor | COLOR_INFOBK;
inline constexpr TColor clHotLight = clSystemColor | COLOR_HOTLIGHT;
inline constexpr TColor clGradientActiveCaption = clSystemColor | COLOR_GRADIENTACTIVECAPTION;
inline constexpr TColor clGradientInactiveCaption = clSystemColor | COLOR_GRADIENTINACTIVECAPTION;
inline constexpr TColor clMenuHighlight = clSystemColor | COLOR_MENUHILIGHT;
inline constexpr TColor clMenuBar = clSystemColor | COLOR_MENUBAR;

constexpr TColor RGB(Byte r, Byte g, Byte b) { return TColor(r) | (TColor(g) << 8) | (TColor(b) << 16); }
constexpr Byte GetRValue(TColor c) { return Byte(c); }
constexpr Byte GetGValue(TColor c) { return Byte(c >> 8); }
constexpr Byte GetBValue(TColor c) { return Byte(c >> 16); }

// The system colour of an index, taken from the application palette; 0 for an unknown index.
TColor GetSysColor(Integer index);
// A system colour becomes its RGB value; every other value is returned unchanged.
TColor ColorToRGB(TColor color);
// The Qt colour of the low 24 bits of ColorToRGB(color).
QColor ColorToQColor(TColor color);

// ---- Fonts, pens and brushes ----

enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };

// A set of font styles.
class TFontStyles {
public:
    constexpr TFontStyles() = default;
    constexpr TFontStyles(std::initializer_list<TFontStyle> styles)
    {
        for (TFontStyle s : styles)
            FBits |= Byte(1u << s);
    }
    constexpr bool Contains(TFontStyle s) const { return FBits & (1u << s); }
    constexpr TFontStyles &Include(TFontStyle s)
    {
        FBits |= Byte(1u << s);
        return *this;
    }
    constexpr TFontStyles &Exclude(TFontStyle s)
    {
        FBits &= Byte(~(1u << s));
        return *this;
    }
    constexpr bool Empty() const { return FBits == 0; }
    constexpr Byte Bits() const { return FBits; }
    friend constexpr bool operator==(TFontStyles, TFontStyles) = default;
    // The union of two sets.
    friend constexpr TFontStyles operator+(TFontStyles a, TFontStyles b)
    {
        a.FBits |= b.FBits;
        return a;
    }

private:
    Byte FBits = 0;
};

inline constexpr Integer ScreenPixelsPerInch = 96;
inline constexpr Integer FormFontHeight = -11;
inline const QString FormFontName = QStringLiteral("Tahoma");
inline const QString FormFontFile = QStringLiteral("/usr/share/wine/fonts/tahoma.ttf");

// Registers the form font from fontFile with the application; returns the family drawn for FormFontName, which is
// the system's sans family (substituted for it) when the file is missing or unreadable.
QString RegisterFormFont(const QString &fontFile = FormFontFile);

// The text metrics of a font, as the GDI reports them (rounded from the font's Windows ascent and descent).
struct TTextMetric {
    Integer tmHeight = 0;
    Integer tmAscent = 0;
    Integer tmDescent = 0;
    Integer tmInternalLeading = 0;
    Integer tmExternalLeading = 0;
    Integer tmAveCharWidth = 0;
    Integer tmMaxCharWidth = 0;
};

// The A, B and C widths of one character: the space before its glyph, the glyph, and the space after it.
struct TABC {
    Integer abcA = 0;
    Integer abcB = 0;
    Integer abcC = 0;
};

class TFont {
public:
    const QString &Name() const { return FName; }
    void SetName(const QString &name);
    // Below 0: the character height in pixels; above 0: the cell height (ascent + descent); 0: the form font's.
    Integer Height() const { return FHeight; }
    void SetHeight(Integer height);
    Integer Size() const; // in points at 96 pixels per inch
    void SetSize(Integer points);
    TFontStyles Style() const { return FStyle; }
    void SetStyle(TFontStyles style);
    TColor Color() const { return FColor; }
    void SetColor(TColor color) { FColor = color; }

    void Assign(const TFont &source) { *this = source; }
    friend bool operator==(const TFont &a, const TFont &b)
    {
        return a.FName == b.FName && a.FHeight == b.FHeight && a.FStyle == b.FStyle && a.FColor == b.FColor;
    }

    // The Qt font, its Qt metrics and the GDI metrics this font stands for; computed once per change.
    const QFont &QtFont() const;
    const QFontMetrics &QtMetrics() const;
    const TTextMetric &Metrics() const;
    // The advance of a text as Qt measures it, unrounded, and in whole pixels as QFontMetrics rounds it;
    // remembered for the short texts measured again and again (captions, the words of wrapped text).
    qreal TextAdvance(QStringView text) const;
    Integer TextWidth(const QString &text) const;
    // Draws the text as QPainter::drawText does in the painter's pen and this font, which the painter has,
    // from glyphs shaped once for the texts drawn again and again.
    void DrawText(QPainter &painter, QPoint baseline, const QString &text) const;

private:
    struct TResolved;
    const TResolved &Resolved() const;

    QString FName = FormFontName;
    Integer FHeight = FormFontHeight;
    TFontStyles FStyle;
    TColor FColor = clWindowText;
    mutable std::shared_ptr<const TResolved> FResolved;
};

enum TPenStyle { psSolid, psClear };

struct TPen {
    TColor Color = clBlack;
    Integer Width = 1; // 0 and 1 both draw one pixel
    TPenStyle Style = psSolid;
};

enum TBrushStyle { bsSolid, bsClear };

class TBitmap;

struct TBrush {
    TColor Color = clWhite;
    TBrushStyle Style = bsSolid;
    // A pattern brush when set (not owned): fills repeat the bitmap from the canvas origin.
    const TBitmap *Bitmap = nullptr;
};

// ---- Canvas ----

inline constexpr Integer TRANSPARENT = 1;
inline constexpr Integer OPAQUE = 2;

// Drawing on an image that the canvas does not own. Images of other formats than ARGB32, RGB32 and BGR888 are
// converted to ARGB32 when the canvas is made. Calls that need a QPainter open their own, so no other painter may
// be active on the image while the canvas draws.
// The pixels of the rectangle (X1, Y1)..(X2 - 1, Y2 - 1) with its corners cut by an ellipse of
// EllipseW x EllipseH, as a window region: the right and bottom edges are left out.
QRegion RoundRectRegion(Integer X1, Integer Y1, Integer X2, Integer Y2, Integer EllipseW, Integer EllipseH);

class TCanvas {
public:
    explicit TCanvas(QImage *image);
    TCanvas(const TCanvas &) = delete;
    TCanvas &operator=(const TCanvas &) = delete;

    QImage &Image() const { return *FImage; }
    TRect ClipRect() const { return {0, 0, FImage->width(), FImage->height()}; }

    TFont Font;
    TPen Pen;
    TBrush Brush;

    // Where the pen stands; after TextOut at the end of the text, which a transparent text measures only once
    // this is asked for.
    TPoint PenPos() const;
    void MoveTo(Integer x, Integer y)
    {
        FPenPos = {x, y};
        FPenAfter.reset();
    }
    // A line from the pen position to (x, y) without the end point; the pen position moves there.
    void LineTo(Integer x, Integer y);
    // Connected lines; the last point is left out.
    void Polyline(const std::vector<TPoint> &points);
    // Filled with the brush and outlined with the pen.
    void Polygon(const std::vector<TPoint> &points);
    void FillRect(const TRect &rect);
    // A one-pixel frame in the brush.
    void FrameRect(const TRect &rect);
    // Outlined with the pen and filled with the brush, inside (x1, y1)..(x2 - 1, y2 - 1).
    void Rectangle(Integer x1, Integer y1, Integer x2, Integer y2);
    void Rectangle(const TRect &rect) { Rectangle(rect.Left, rect.Top, rect.Right, rect.Bottom); }
    void Ellipse(Integer x1, Integer y1, Integer x2, Integer y2);
    // A rectangle with corners rounded by an ellipse of cornerWidth x cornerHeight: on exactly the pixels of
    // RoundRectRegion with the same arguments.
    void RoundRect(Integer x1, Integer y1, Integer x2, Integer y2, Integer cornerWidth, Integer cornerHeight);

    // The colour at (x, y), or CLR_INVALID outside the image.
    TColor Pixels(Integer x, Integer y) const;
    void SetPixel(Integer x, Integer y, TColor color);

    // The text with the top of its cell at y; an opaque background fills the cell in the brush colour.
    void TextOut(Integer x, Integer y, const QString &text);
    TSize TextExtent(const QString &text) const; // the height is the cell height, also for an empty text
    Integer TextWidth(const QString &text) const { return TextExtent(text).cx; }
    Integer TextHeight(const QString &text) const { return TextExtent(text).cy; }
    TABC CharABCWidths(QChar ch) const;

    // Copies of bitmaps and canvas areas, pixel for pixel; a transparent bitmap leaves its key colour out.
    void Draw(Integer x, Integer y, const TBitmap &bitmap);
    void StretchDraw(const TRect &dest, const TBitmap &bitmap);
    void CopyRect(const TRect &dest, const TCanvas &source, const TRect &sourceRect);

    Integer BkMode() const { return FBkMode; }
    void SetBkMode(Integer mode) { FBkMode = mode; }
    // Text leaves its background alone when the mode is TRANSPARENT or the brush is clear.
    bool IsTextTransparent() const { return FBkMode == TRANSPARENT || Brush.Style == bsClear; }

    // For painters that draw what the canvas has no call for: a pixel in pixel order, opaque.
    static uint32_t OpaquePixel(TColor color);

private:
    void PutPixel(Integer x, Integer y, uint32_t pixel);
    uint32_t GetPixel(Integer x, Integer y) const;
    void FillSpan(const TRect &rect, const TBrush &brush);
    void FrameSpan(const TRect &rect, const TBrush &brush);
    void PenLine(TPoint from, TPoint to);

    QImage *FImage;
    Integer FBkMode = OPAQUE;
    // The text the pen stands after and the font it was written in, until its width is asked for.
    struct TPenAfterText {
        QString Text;
        TFont Font;
    };
    mutable TPoint FPenPos;
    mutable std::optional<TPenAfterText> FPenAfter;
};

// The previous mode is returned, as SetBkMode of the GDI does.
inline Integer SetBkMode(TCanvas &canvas, Integer mode)
{
    const Integer old = canvas.BkMode();
    canvas.SetBkMode(mode);
    return old;
}
inline Integer GetBkMode(const TCanvas &canvas) { return canvas.BkMode(); }

// ---- Text in a rectangle ----

inline constexpr UINT DT_TOP = 0x0000;
inline constexpr UINT DT_LEFT = 0x0000;
inline constexpr UINT DT_CENTER = 0x0001;
inline constexpr UINT DT_RIGHT = 0x0002;
inline constexpr UINT DT_VCENTER = 0x0004;
inline constexpr UINT DT_BOTTOM = 0x0008;
inline constexpr UINT DT_WORDBREAK = 0x0010;
inline constexpr UINT DT_SINGLELINE = 0x0020;
inline constexpr UINT DT_EXPANDTABS = 0x0040;
inline constexpr UINT DT_NOCLIP = 0x0100;
inline constexpr UINT DT_CALCRECT = 0x0400;
inline constexpr UINT DT_NOPREFIX = 0x0800;
inline constexpr UINT DT_END_ELLIPSIS = 0x8000;

// Draws (or with DT_CALCRECT measures into rect) text in the canvas font and font colour. Line breaks (CR, LF,
// CR LF) start new lines unless DT_SINGLELINE; DT_WORDBREAK wraps at blanks within the rectangle's width (a longer
// word keeps its own line); DT_VCENTER and DT_BOTTOM act on single lines only; "&" underlines the next character
// and "&&" is one "&" unless DT_NOPREFIX; DT_EXPANDTABS sets tab stops every eight average character widths;
// DT_END_ELLIPSIS shortens a line that is too wide to what fits with "...". DT_CALCRECT keeps the left and top
// and sets the right and bottom edges to the text's extent. The result is the text's height, or with DT_VCENTER or
// DT_BOTTOM the distance from the rectangle's top to the bottom of the text; an empty text has no lines.
Integer DrawTextW(TCanvas &canvas, const QString &text, TRect &rect, UINT format);
inline Integer DrawText(TCanvas &canvas, const QString &text, TRect &rect, UINT format)
{
    return DrawTextW(canvas, text, rect, format);
}

// ---- Bitmaps ----

enum TPixelFormat { pf24bit, pf32bit };
enum TTransparentMode { tmAuto, tmFixed };

class EInvalidGraphicOperation : public Exception {
    using Exception::Exception;
};

// A bitmap with its own canvas. A new or grown area is white. Scan lines run from the top row; a 32-bit pixel is
// four bytes blue, green, red, alpha and a 24-bit pixel three bytes blue, green, red.
// The image seen as opaque (Format_RGB32, sharing its pixels; valid while the image lives unchanged), so that
// drawing it copies instead of blending. For images whose every pixel is opaque, as the canvas draws them.
inline QImage OpaqueView(const QImage &image)
{
    if (image.format() != QImage::Format_ARGB32)
        return image;
    return QImage(image.constBits(), image.width(), image.height(), image.bytesPerLine(), QImage::Format_RGB32);
}

class TBitmap {
public:
    TBitmap();
    TBitmap(Integer width, Integer height, TPixelFormat format = pf32bit);
    TBitmap(const TBitmap &) = delete;
    TBitmap &operator=(const TBitmap &) = delete;

    Integer Width() const { return FImage.width(); }
    Integer Height() const { return FImage.height(); }
    bool Empty() const { return FImage.isNull(); }
    void SetWidth(Integer width) { SetSize(width, Height()); }
    void SetHeight(Integer height) { SetSize(Width(), height); }
    void SetSize(Integer width, Integer height); // keeps the old content at the top left
    TPixelFormat PixelFormat() const { return FFormat; }
    void SetPixelFormat(TPixelFormat format);

    TCanvas &Canvas() { return *FCanvas; }
    const TCanvas &Canvas() const { return *FCanvas; }
    // Raises EInvalidGraphicOperation for a row outside the bitmap.
    uint8_t *ScanLine(Integer row);
    const uint8_t *ScanLine(Integer row) const;

    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool value) { FTransparent = value; }
    TTransparentMode TransparentMode() const { return FTransparentMode; }
    void SetTransparentMode(TTransparentMode mode) { FTransparentMode = mode; }
    // With tmAuto the colour of the bottom-left pixel (clNone for an empty bitmap); setting it makes the mode tmFixed.
    TColor TransparentColor() const;
    void SetTransparentColor(TColor color);

    // Copies the pixels, the format and the transparency settings.
    void Assign(const TBitmap &source);
    // Takes an image's pixels as a 32-bit bitmap.
    void Assign(const QImage &image);
    const QImage &Image() const { return FImage; }

private:
    QImage FImage;
    TPixelFormat FFormat = pf32bit;
    bool FTransparent = false;
    TTransparentMode FTransparentMode = tmAuto;
    TColor FTransparentColor = clNone;
    std::unique_ptr<TCanvas> FCanvas;
};

// ---- Rectangle meshes with linear colour runs ----

struct TRIVERTEX {
    Integer x = 0;
    Integer y = 0;
    uint16_t Red = 0; // each channel 0..$FF00
    uint16_t Green = 0;
    uint16_t Blue = 0;
    uint16_t Alpha = 0;
};

struct GRADIENT_RECT {
    ULONG UpperLeft = 0;
    ULONG LowerRight = 0;
};

inline constexpr ULONG GRADIENT_FILL_RECT_H = 0;
inline constexpr ULONG GRADIENT_FILL_RECT_V = 1;

// Fills each mesh's rectangle (right and bottom left out) with colours running linearly from the upper-left vertex
// to the lower-right one, across the columns (RECT_H) or the rows (RECT_V). False for a bad mode or vertex index.
BOOL GradientFill(TCanvas &canvas, const TRIVERTEX *vertices, ULONG vertexCount, const GRADIENT_RECT *meshes,
                  ULONG meshCount, ULONG mode);
