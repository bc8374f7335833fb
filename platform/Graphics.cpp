/*
 * Implements a GDI-like drawing layer over QImage. TColor values, including system colours mapped
 * to the application palette, are turned into pixel values. TCanvas draws on an image it is given
 * by pointer and first converts that image to ARGB32, RGB32 or BGR888 storage. Fills, frames and
 * one-pixel lines write pixels directly, so right and bottom edges stay exclusive as in GDI; wide
 * pens, polygons and ellipses go through QPainter. TBitmap holds the image together with a canvas
 * pointed at it, and GradientFill paints rectangle meshes straight into a canvas's image.
 */
#include "Graphics.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QRegion>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

// ---- Colours ----

TColor GetSysColor(Integer index)
{
    // Without a QGuiApplication there is no application palette, so a palette built from light
    // gray is used instead.
    const QPalette palette = qobject_cast<QGuiApplication *>(QCoreApplication::instance()) ? QGuiApplication::palette()
                                                                                           : QPalette(Qt::lightGray);
    // Each lookup uses the Active colour group unless told otherwise; only the grey-text cases ask
    // for Disabled.
    auto role = [&](QPalette::ColorRole r, QPalette::ColorGroup g = QPalette::Active) {
        const QColor c = palette.color(g, r);
        return RGB(Byte(c.red()), Byte(c.green()), Byte(c.blue()));
    };
    switch (index) {
    case COLOR_WINDOW:
        return role(QPalette::Base);
    case COLOR_WINDOWTEXT:
        return role(QPalette::Text);
    case COLOR_MENU:
    case COLOR_MENUBAR:
    case COLOR_ACTIVEBORDER:
    case COLOR_INACTIVEBORDER:
        return role(QPalette::Window);
    case COLOR_MENUTEXT:
        return role(QPalette::WindowText);
    case COLOR_BTNFACE:
        return role(QPalette::Button);
    case COLOR_BTNTEXT:
        return role(QPalette::ButtonText);
    case COLOR_BTNSHADOW:
        return role(QPalette::Dark);
    case COLOR_BTNHIGHLIGHT:
        return role(QPalette::Light);
    case COLOR_3DDKSHADOW:
    case COLOR_WINDOWFRAME:
        return role(QPalette::Shadow);
    case COLOR_3DLIGHT:
        return role(QPalette::Midlight);
    case COLOR_HIGHLIGHT:
    case COLOR_MENUHILIGHT:
    case COLOR_ACTIVECAPTION:
    case COLOR_GRADIENTACTIVECAPTION:
        return role(QPalette::Highlight);
    case COLOR_HIGHLIGHTTEXT:
    case COLOR_CAPTIONTEXT:
        return role(QPalette::HighlightedText);
    case COLOR_GRAYTEXT:
    case COLOR_INACTIVECAPTIONTEXT:
        return role(QPalette::Text, QPalette::Disabled);
    case COLOR_INFOBK:
        return role(QPalette::ToolTipBase);
    case COLOR_INFOTEXT:
        return role(QPalette::ToolTipText);
    case COLOR_HOTLIGHT:
        return role(QPalette::Link);
    case COLOR_SCROLLBAR:
    case COLOR_INACTIVECAPTION:
    case COLOR_GRADIENTINACTIVECAPTION:
    case COLOR_APPWORKSPACE:
        return role(QPalette::Mid);
    case COLOR_BACKGROUND:
        return role(QPalette::Dark);
    // Any index not listed gives 0.
    default:
        return 0;
    }
}

TColor ColorToRGB(TColor color)
{
    // A system colour carries clSystemColor in its top byte and the palette index in its low byte;
    // any other value is returned as it is.
    if ((color & 0xFF000000) == clSystemColor)
        return GetSysColor(Integer(color & 0xFF));
    return color;
}

QColor ColorToQColor(TColor color)
{
    const TColor rgb = ColorToRGB(color);
    return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

namespace {

// The pixel value GDI would write for a colour: its low 24 bits, red and blue exchanged.
uint32_t PixelOf(TColor color)
{
    const TColor rgb = ColorToRGB(color);
    // For example, 0x00332211 becomes 0x00112233. The top byte is dropped, so the result never
    // carries alpha.
    return ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
}

QPen QtPen(const TPen &pen)
{
    if (pen.Style == psClear)
        return QPen(Qt::NoPen);
    QPen p(ColorToQColor(pen.Color));
    // A width of zero or less draws as one pixel.
    p.setWidth(std::max(pen.Width, 1));
    return p;
}

QBrush QtBrush(const TBrush &brush)
{
    if (brush.Style == bsClear)
        return QBrush(Qt::NoBrush);
    // A non-empty pattern bitmap takes precedence over the brush colour.
    if (brush.Bitmap && !brush.Bitmap->Empty())
        return QBrush(brush.Bitmap->Image());
    return QBrush(ColorToQColor(brush.Color));
}

TRect Intersect(const TRect &a, const TRect &b)
{
    // When the rectangles do not overlap, the result is inverted (Right < Left or Bottom < Top),
    // and IsEmpty reports it as empty.
    return {std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right), std::min(a.Bottom, b.Bottom)};
}

bool IsEmpty(const TRect &r) { return r.Right <= r.Left || r.Bottom <= r.Top; }

uint32_t ReadPixel(const QImage &image, Integer x, Integer y)
{
    // There is no bounds check here; callers keep x and y inside the image.
    const uint8_t *line = image.constScanLine(y);
    if (image.format() == QImage::Format_BGR888) {
        const uint8_t *p = line + 3 * x;
        // A BGR888 pixel is three bytes: blue, green, then red. They are assembled into the same
        // 0xAARRGGBB word the 32-bit formats hold, with alpha set to opaque.
        return 0xFF000000u | (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
    }
    // For ARGB32 and RGB32, the stored 32-bit word is returned as it is, alpha included.
    return reinterpret_cast<const uint32_t *>(line)[x];
}

void WritePixel(QImage &image, Integer x, Integer y, uint32_t pixel)
{
    uint8_t *line = image.scanLine(y);
    switch (image.format()) {
    case QImage::Format_BGR888: {
        uint8_t *p = line + 3 * x;
        // This reverses ReadPixel's BGR888 case, and the alpha byte is lost.
        p[0] = uint8_t(pixel);
        p[1] = uint8_t(pixel >> 8);
        p[2] = uint8_t(pixel >> 16);
        break;
    }
    case QImage::Format_RGB32:
        // An RGB32 pixel must keep its top byte at 0xFF, so that byte is forced on.
        reinterpret_cast<uint32_t *>(line)[x] = pixel | 0xFF000000u;
        break;
    default:
        // Any other format is written as a 32-bit word; TCanvas converts its image to one of the
        // three handled formats beforehand.
        reinterpret_cast<uint32_t *>(line)[x] = pixel;
        break;
    }
}

bool Is32Bit(const QImage &image)
{
    return image.format() == QImage::Format_ARGB32 || image.format() == QImage::Format_RGB32;
}

// Pixels x1 .. x2 - 1 of row y (inside the image) in one pixel value.
void FillRow(QImage &image, Integer y, Integer x1, Integer x2, uint32_t pixel)
{
    // 24-bit rows fall back to writing pixel by pixel; 32-bit rows are filled in one pass.
    if (!Is32Bit(image)) {
        for (Integer x = x1; x < x2; ++x)
            WritePixel(image, x, y, pixel);
        return;
    }
    if (image.format() == QImage::Format_RGB32)
        pixel |= 0xFF000000u;
    uint32_t *line = reinterpret_cast<uint32_t *>(image.scanLine(y));
    std::fill(line + x1, line + x2, pixel);
}

// Copies src's sourceRect scaled (nearest pixel) onto dest's destRect; key pixels are left out unless key < 0.
void Blit(QImage &dest, const TRect &destRect, const QImage &src, const TRect &sourceRect, int64_t key)
{
    // Rejecting empty rectangles here also keeps dw and dh below from ever being zero.
    if (IsEmpty(destRect) || IsEmpty(sourceRect) || src.isNull())
        return;
    // Only the destination is clipped to its image; source pixels outside src are skipped one by
    // one further down.
    const TRect clipped = Intersect(destRect, {0, 0, dest.width(), dest.height()});
    // Unscaled and without a key between 32-bit images: whole row runs, the same pixels.
    if (key < 0 && destRect.Width() == sourceRect.Width() && destRect.Height() == sourceRect.Height() && Is32Bit(src) &&
        Is32Bit(dest) && &src != &dest) {
        // dx and dy map a destination pixel to its source pixel. With destRect.Left 10 and
        // sourceRect.Left 0, dx is -10, so x1 is at least 10 and x2 at most src.width() + 10, and
        // reads stay inside src.
        const Integer dx = sourceRect.Left - destRect.Left, dy = sourceRect.Top - destRect.Top;
        const Integer x1 = std::max(clipped.Left, -dx), x2 = std::min(clipped.Right, src.width() - dx);
        const Integer y1 = std::max(clipped.Top, -dy), y2 = std::min(clipped.Bottom, src.height() - dy);
        // An RGB32 destination must stay opaque, so each copied word gets its alpha forced on; an
        // ARGB32 destination keeps the source alpha.
        const bool opaque = dest.format() == QImage::Format_RGB32;
        // The check x1 < x2 skips every row when no column overlaps.
        for (Integer y = y1; y < y2 && x1 < x2; ++y) {
            const uint32_t *from = reinterpret_cast<const uint32_t *>(src.constScanLine(y + dy)) + x1 + dx;
            uint32_t *to = reinterpret_cast<uint32_t *>(dest.scanLine(y)) + x1;
            if (opaque)
                for (Integer i = 0; i < x2 - x1; ++i)
                    to[i] = from[i] | 0xFF000000u;
            else
                std::copy(from, from + (x2 - x1), to);
        }
        return;
    }
    const int64_t dw = destRect.Width(), dh = destRect.Height();
    const int64_t sw = sourceRect.Width(), sh = sourceRect.Height();
    for (Integer y = clipped.Top; y < clipped.Bottom; ++y) {
        // Nearest-pixel scaling uses integer division. With sh 4 and dh 8, destination rows 0..7
        // read source rows 0,0,1,1,2,2,3,3, offset by sourceRect.Top; the 64-bit products keep
        // large sizes from overflowing.
        const int64_t sy = sourceRect.Top + (y - destRect.Top) * sh / dh;
        if (sy < 0 || sy >= src.height())
            continue;
        for (Integer x = clipped.Left; x < clipped.Right; ++x) {
            const int64_t sx = sourceRect.Left + (x - destRect.Left) * sw / dw;
            if (sx < 0 || sx >= src.width())
                continue;
            const uint32_t pixel = ReadPixel(src, Integer(sx), Integer(sy));
            // The key is compared on the low 24 bits only, so alpha plays no part in transparency.
            if (key >= 0 && (pixel & 0xFFFFFF) == uint32_t(key))
                continue;
            WritePixel(dest, x, y, pixel);
        }
    }
}

} // namespace

// ---- Canvas ----

TCanvas::TCanvas(QImage *image) : FImage(image)
{
    const QImage::Format f = FImage->format();
    // The caller's image is converted in place, so every later read and write deals with only
    // these three formats. A null image is left as it is.
    if (!FImage->isNull() && f != QImage::Format_ARGB32 && f != QImage::Format_RGB32 && f != QImage::Format_BGR888)
        *FImage = FImage->convertToFormat(QImage::Format_ARGB32);
}

// Forcing alpha to 0xFF keeps pixels drawn by colour opaque in an ARGB32 image.
uint32_t TCanvas::OpaquePixel(TColor color) { return 0xFF000000u | PixelOf(color); }

void TCanvas::PutPixel(Integer x, Integer y, uint32_t pixel)
{
    if (x >= 0 && y >= 0 && x < FImage->width() && y < FImage->height())
        WritePixel(*FImage, x, y, pixel);
}

// Unlike Pixels, this does no bounds check.
uint32_t TCanvas::GetPixel(Integer x, Integer y) const { return ReadPixel(*FImage, x, y); }

TColor TCanvas::Pixels(Integer x, Integer y) const
{
    if (x < 0 || y < 0 || x >= FImage->width() || y >= FImage->height())
        return CLR_INVALID;
    const uint32_t p = GetPixel(x, y);
    // This swaps red and blue back, undoing PixelOf, and drops alpha.
    return ((p & 0xFF) << 16) | (p & 0xFF00) | ((p >> 16) & 0xFF);
}

void TCanvas::SetPixel(Integer x, Integer y, TColor color) { PutPixel(x, y, OpaquePixel(color)); }

void TCanvas::FillSpan(const TRect &rect, const TBrush &brush)
{
    if (brush.Style == bsClear)
        return;
    // The fill is clipped to ClipRect before any row is touched, and an empty result draws
    // nothing.
    const TRect r = Intersect(rect, ClipRect());
    if (IsEmpty(r))
        return;
    const TBitmap *pattern = brush.Bitmap && !brush.Bitmap->Empty() ? brush.Bitmap : nullptr;
    if (!pattern) {
        const uint32_t pixel = OpaquePixel(brush.Color);
        for (Integer y = r.Top; y < r.Bottom; ++y)
            FillRow(*FImage, y, r.Left, r.Right, pixel);
        return;
    }
    const QImage &tile = pattern->Image();
    for (Integer y = r.Top; y < r.Bottom; ++y)
        for (Integer x = r.Left; x < r.Right; ++x)
            WritePixel(*FImage, x, y, ReadPixel(tile, x % tile.width(), y % tile.height()) | 0xFF000000u);
}

void TCanvas::FillRect(const TRect &rect) { FillSpan(rect, Brush); }

void TCanvas::FrameSpan(const TRect &rect, const TBrush &brush)
{
    if (IsEmpty(rect))
        return;
    // The top and bottom rows span the full width, and the side columns leave those rows out. For
    // a rectangle one pixel high, the side spans are empty.
    FillSpan({rect.Left, rect.Top, rect.Right, rect.Top + 1}, brush);
    FillSpan({rect.Left, rect.Bottom - 1, rect.Right, rect.Bottom}, brush);
    FillSpan({rect.Left, rect.Top + 1, rect.Left + 1, rect.Bottom - 1}, brush);
    FillSpan({rect.Right - 1, rect.Top + 1, rect.Right, rect.Bottom - 1}, brush);
}

void TCanvas::FrameRect(const TRect &rect) { FrameSpan(rect, Brush); }

void TCanvas::PenLine(TPoint from, TPoint to)
{
    // When from equals to, nothing is drawn, since the end point is always left out.
    if (Pen.Style == psClear || from == to)
        return;
    if (Pen.Width > 1) {
        QPainter painter(FImage);
        painter.setPen(QtPen(Pen));
        painter.drawLine(from.toQPoint(), to.toQPoint());
        return;
    }
    // One-pixel lines are stepped here: QPainter would draw the end point, the GDI leaves it out.
    // The pixels are written straight into the rows: a row looked up per pixel costs several times the step.
    const uint32_t pixel = OpaquePixel(Pen.Color);
    const Integer width = FImage->width(), height = FImage->height();
    // bits is null for BGR888, whose 3-byte pixels go through WritePixel instead.
    uint32_t *const bits = Is32Bit(*FImage) ? reinterpret_cast<uint32_t *>(FImage->bits()) : nullptr;
    // stride is the row step in 32-bit words, taken from bytesPerLine.
    const qsizetype stride = FImage->bytesPerLine() / qsizetype(sizeof(uint32_t));
    // This is Bresenham stepping with one combined error term; dy is kept negative. From (0,0) to
    // (3,1): dx is 3, dy is -1, err starts at 2, and the pixels (0,0), (1,0) and (2,1) are
    // written. The loop stops on reaching (3,1) without writing it.
    const int64_t dx = std::abs(int64_t(to.X) - from.X), dy = -std::abs(int64_t(to.Y) - from.Y);
    const Integer sx = from.X < to.X ? 1 : -1, sy = from.Y < to.Y ? 1 : -1;
    int64_t err = dx + dy;
    Integer x = from.X, y = from.Y;
    while (x != to.X || y != to.Y) {
        // Points off the image are skipped but stepping continues, so a line partly outside still
        // draws its visible part.
        if (x >= 0 && y >= 0 && x < width && y < height) {
            if (bits)
                bits[y * stride + x] = pixel;
            else
                WritePixel(*FImage, x, y, pixel);
        }
        const int64_t e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

void TCanvas::LineTo(Integer x, Integer y)
{
    PenLine(PenPos(), {x, y});
    // The pen moves to the end point even when nothing was drawn.
    MoveTo(x, y);
}

void TCanvas::Polyline(const std::vector<TPoint> &points)
{
    // Each segment leaves out its end point, which the next segment draws as its start, so only
    // the last point of the polyline stays undrawn.
    for (size_t i = 1; i < points.size(); ++i)
        PenLine(points[i - 1], points[i]);
}

void TCanvas::Polygon(const std::vector<TPoint> &points)
{
    if (points.size() < 2)
        return;
    QPolygon polygon;
    for (const TPoint &p : points)
        polygon << p.toQPoint();
    QPainter painter(FImage);
    painter.setPen(QtPen(Pen));
    painter.setBrush(QtBrush(Brush));
    // Unlike the line methods, the polygon is drawn by QPainter with both pen and brush, so its
    // outline and fill follow Qt's rules.
    painter.drawPolygon(polygon);
}

void TCanvas::Rectangle(Integer x1, Integer y1, Integer x2, Integer y2)
{
    const TRect r{x1, y1, x2, y2};
    if (IsEmpty(r))
        return;
    // The brush covers the whole rectangle first, and the one-pixel outline is then drawn over its
    // outer ring.
    FillSpan(r, Brush);
    if (Pen.Style == psClear)
        return;
    if (Pen.Width > 1) {
        QPainter painter(FImage);
        painter.setPen(QtPen(Pen));
        // A QRect of width x2 - x1 - 1 keeps Qt's outline within columns x1 to x2 - 1, inside the
        // exclusive edges.
        painter.drawRect(QRect(x1, y1, x2 - x1 - 1, y2 - y1 - 1));
        return;
    }
    // A one-pixel outline is drawn as a solid frame in the pen colour, whatever the pen style.
    FrameSpan(r, TBrush{Pen.Color, bsSolid, nullptr});
}

void TCanvas::Ellipse(Integer x1, Integer y1, Integer x2, Integer y2)
{
    if (x2 <= x1 || y2 <= y1)
        return;
    QPainter painter(FImage);
    painter.setPen(QtPen(Pen));
    painter.setBrush(QtBrush(Brush));
    // An aliased QRect outline covers its right and bottom edge as well.
    painter.drawEllipse(QRect(x1, y1, x2 - x1 - 1, y2 - y1 - 1));
}

namespace {

// Per row of (x1, y1)..(x2 - 1, y2 - 1), the columns [first, end) of the rectangle with its corners rounded by
// an ellipse of EllipseW x EllipseH; first >= end where nothing of the row is inside.
std::vector<std::pair<Integer, Integer>> RoundRectSpans(Integer X1, Integer Y1, Integer X2, Integer Y2,
                                                        Integer EllipseW, Integer EllipseH)
{
    std::vector<std::pair<Integer, Integer>> spans;
    // rx and ry are the radii of the corner ellipse, and each row is sampled at its vertical
    // centre.
    const double rx = EllipseW / 2.0, ry = EllipseH / 2.0;
    for (Integer y = Y1; y < Y2; ++y) {
        const double centre = y + 0.5;
        double dy = 0;
        // dy is how far the row centre lies into the top or bottom corner band; it is zero in the
        // straight middle.
        if (centre < Y1 + ry)
            dy = Y1 + ry - centre;
        else if (centre > Y2 - ry)
            dy = centre - (Y2 - ry);
        const double q = ry > 0 ? dy / ry : 0;
        // inset follows the ellipse x = rx * sqrt(1 - (dy/ry)^2) measured from the corner. With rx
        // = ry = 4 and dy = 3.5, inset is about 4 - 4 * 0.484 = 2.06.
        const double inset = dy > 0 ? rx - rx * std::sqrt(std::max(0.0, 1 - q * q)) : 0;
        // A column is kept when its centre lies inside. With no inset this gives exactly X1 .. X2;
        // with X1 = 0 and inset 2.06, first is 2, because column 1's centre 1.5 falls outside.
        spans.emplace_back(Integer(std::ceil(X1 + inset - 0.5)), Integer(std::floor(X2 - inset - 0.5)) + 1);
    }
    return spans;
}

// The spans less their outline: a column stays where it and its four neighbours are inside.
std::vector<std::pair<Integer, Integer>> InnerSpans(const std::vector<std::pair<Integer, Integer>> &Spans)
{
    // The first and last rows have a neighbour on only one side, so they stay empty ({0, 0}).
    std::vector<std::pair<Integer, Integer>> inner(Spans.size(), {0, 0});
    for (size_t i = 1; i + 1 < Spans.size(); ++i)
        inner[i] = {std::max({Spans[i].first + 1, Spans[i - 1].first, Spans[i + 1].first}),
                    std::min({Spans[i].second - 1, Spans[i - 1].second, Spans[i + 1].second})};
    return inner;
}

} // namespace

// The region is built one row-high rectangle at a time from the same spans RoundRect paints, and
// empty rows add nothing.
QRegion RoundRectRegion(Integer X1, Integer Y1, Integer X2, Integer Y2, Integer EllipseW, Integer EllipseH)
{
    QRegion region;
    Integer y = Y1;
    for (const auto &[first, end] : RoundRectSpans(X1, Y1, X2, Y2, EllipseW, EllipseH)) {
        if (end > first)
            region += QRect(first, y, end - first, 1);
        ++y;
    }
    return region;
}

void TCanvas::RoundRect(Integer x1, Integer y1, Integer x2, Integer y2, Integer cornerWidth, Integer cornerHeight)
{
    if (x2 <= x1 || y2 <= y1)
        return;
    // Painted on the pixels of RoundRectRegion with the same corners and no others, so that a window cut to
    // that region shows the whole outline and nothing beside it: the outline (pen width pixels deep, every
    // style drawn solid) along its border, the brush inside.
    const auto spans = RoundRectSpans(x1, y1, x2, y2, cornerWidth, cornerHeight);
    // Each InnerSpans pass peels off one pixel of outline, so a pen of width 3 leaves three pixels
    // of ink around the brush. A clear pen peels nothing, and the brush then fills every span.
    auto inner = spans;
    if (Pen.Style != psClear)
        for (Integer w = 0; w < std::max(Pen.Width, 1) && !inner.empty(); ++w)
            inner = InnerSpans(inner);
    const TBrush ink{Pen.Color, bsSolid, nullptr};
    for (size_t i = 0; i < spans.size(); ++i) {
        const Integer y = y1 + Integer(i);
        const auto [first, end] = spans[i];
        if (end <= first)
            continue;
        const auto [inFirst, inEnd] = inner[i];
        // Where nothing is left inside, such as the first and last rows or a very narrow shape,
        // the whole span is ink.
        if (inEnd <= inFirst) {
            if (Pen.Style != psClear)
                FillSpan({first, y, end, y + 1}, ink);
            continue;
        }
        FillSpan({inFirst, y, inEnd, y + 1}, Brush);
        if (Pen.Style != psClear) {
            FillSpan({first, y, inFirst, y + 1}, ink);
            FillSpan({inEnd, y, end, y + 1}, ink);
        }
    }
}

void TCanvas::Draw(Integer x, Integer y, const TBitmap &bitmap)
{
    // Draw is StretchDraw at the bitmap's own size, so with two 32-bit images and no transparency
    // it takes Blit's whole-row path.
    StretchDraw({x, y, x + bitmap.Width(), y + bitmap.Height()}, bitmap);
}

void TCanvas::StretchDraw(const TRect &dest, const TBitmap &bitmap)
{
    if (bitmap.Empty())
        return;
    // A key of -1 turns the colour key off; otherwise the key is the transparent colour in pixel
    // order, which Blit matches on 24 bits.
    const int64_t key = bitmap.Transparent() ? int64_t(PixelOf(bitmap.TransparentColor())) : -1;
    // Drawing a bitmap onto its own image copies it first, so Blit never reads pixels it has
    // already overwritten.
    if (&bitmap.Image() == FImage) {
        const QImage copy = bitmap.Image().copy();
        Blit(*FImage, dest, copy, {0, 0, copy.width(), copy.height()}, key);
        return;
    }
    Blit(*FImage, dest, bitmap.Image(), {0, 0, bitmap.Width(), bitmap.Height()}, key);
}

void TCanvas::CopyRect(const TRect &dest, const TCanvas &source, const TRect &sourceRect)
{
    if (source.FImage == FImage) {
        // A copy within one image takes just sourceRect into a new image and blits it from that
        // image's origin.
        const QImage copy = FImage->copy(sourceRect.toQRect());
        Blit(*FImage, dest, copy, {0, 0, sourceRect.Width(), sourceRect.Height()}, -1);
        return;
    }
    Blit(*FImage, dest, *source.FImage, sourceRect, -1);
}

// ---- Bitmaps ----

namespace {
// Only pf24bit maps to BGR888; every other format is stored as ARGB32.
QImage::Format QtFormat(TPixelFormat f) { return f == pf24bit ? QImage::Format_BGR888 : QImage::Format_ARGB32; }
} // namespace

// The canvas holds the address of FImage; later changes assign to FImage rather than replace the
// member, so that address stays the same.
TBitmap::TBitmap() : FCanvas(std::make_unique<TCanvas>(&FImage)) {}

TBitmap::TBitmap(Integer width, Integer height, TPixelFormat format) : TBitmap()
{
    FFormat = format;
    SetSize(width, height);
}

void TBitmap::SetSize(Integer width, Integer height)
{
    width = std::max(width, 0);
    height = std::max(height, 0);
    // When the size is unchanged, nothing happens and the existing pixels are kept.
    if (width == Width() && height == Height())
        return;
    // A zero or negative dimension leaves a null image.
    if (width == 0 || height == 0) {
        FImage = QImage();
        return;
    }
    QImage grown(width, height, QtFormat(FFormat));
    // New areas start white, and the part shared with the old image is copied row by row.
    grown.fill(Qt::white);
    if (!FImage.isNull()) {
        // used is the shared width in bytes, 3 per pixel for pf24bit and 4 otherwise; shrinking a
        // 32-bit image from 10 to 6 pixels wide copies 24 bytes per row.
        const size_t used = size_t(std::min(width, FImage.width())) * (FFormat == pf24bit ? 3 : 4);
        for (Integer y = 0; y < std::min(FImage.height(), height); ++y)
            std::memcpy(grown.scanLine(y), FImage.constScanLine(y), used);
    }
    FImage = grown;
}

void TBitmap::SetPixelFormat(TPixelFormat format)
{
    if (format == FFormat)
        return;
    FFormat = format;
    if (!FImage.isNull())
        FImage = FImage.convertToFormat(QtFormat(format));
}

uint8_t *TBitmap::ScanLine(Integer row)
{
    // A row out of range throws instead of returning a pointer past the image.
    if (row < 0 || row >= Height())
        throw EInvalidGraphicOperation(QStringLiteral("Scan line index out of range"));
    return FImage.scanLine(row);
}

const uint8_t *TBitmap::ScanLine(Integer row) const
{
    if (row < 0 || row >= Height())
        throw EInvalidGraphicOperation(QStringLiteral("Scan line index out of range"));
    return FImage.constScanLine(row);
}

TColor TBitmap::TransparentColor() const
{
    if (FTransparentMode == tmFixed)
        return FTransparentColor;
    // Without a fixed colour, the bottom-left pixel is the transparent colour; an empty bitmap
    // gives clNone.
    return Empty() ? clNone : FCanvas->Pixels(0, Height() - 1);
}

void TBitmap::SetTransparentColor(TColor color)
{
    FTransparentColor = color;
    // Setting a colour also switches the bitmap to the fixed mode.
    FTransparentMode = tmFixed;
}

void TBitmap::Assign(const TBitmap &source)
{
    if (&source == this)
        return;
    // The image is deep-copied, so drawing on either bitmap afterwards leaves the other unchanged,
    // and this bitmap's canvas keeps pointing at its own FImage.
    FImage = source.FImage.copy();
    FFormat = source.FFormat;
    FTransparent = source.FTransparent;
    FTransparentMode = source.FTransparentMode;
    FTransparentColor = source.FTransparentColor;
}

void TBitmap::Assign(const QImage &image)
{
    // Any image is taken as 32-bit ARGB, and the transparency settings stay as they were.
    FFormat = pf32bit;
    FImage = image.isNull() ? QImage() : image.convertToFormat(QImage::Format_ARGB32);
}

// ---- Rectangle meshes ----

BOOL GradientFill(TCanvas &canvas, const TRIVERTEX *vertices, ULONG vertexCount, const GRADIENT_RECT *meshes,
                  ULONG meshCount, ULONG mode)
{
    // Only the two rectangle modes are handled; any other mode reports failure without drawing.
    if (mode != GRADIENT_FILL_RECT_H && mode != GRADIENT_FILL_RECT_V)
        return false;
    // Every vertex index is checked before any mesh is painted, so one bad index means nothing is
    // drawn at all.
    for (ULONG m = 0; m < meshCount; ++m)
        if (meshes[m].UpperLeft >= vertexCount || meshes[m].LowerRight >= vertexCount)
            return false;
    const bool across = mode == GRADIENT_FILL_RECT_H;
    for (ULONG m = 0; m < meshCount; ++m) {
        const TRIVERTEX *a = &vertices[meshes[m].UpperLeft];
        const TRIVERTEX *b = &vertices[meshes[m].LowerRight];
        if ((across ? b->x < a->x : b->y < a->y))
            std::swap(a, b); // the colour runs from the vertex that comes first along the fill
        const TRect r{std::min(a->x, b->x), std::min(a->y, b->y), std::max(a->x, b->x), std::max(a->y, b->y)};
        const Integer from = across ? a->x : a->y;
        // span is at least 1, so a mesh of zero width or height never divides by zero.
        const int64_t span = std::max<int64_t>(int64_t(across ? b->x : b->y) - from, 1);
        auto channel = [&](uint16_t c1, uint16_t c2, Integer at) {
            // TRIVERTEX channels are 16-bit, and each interpolated value is shifted down 8 bits to
            // a byte. From 0x0000 to 0xFF00 over a span of 10, the value at 5 is 0x7F80 >> 8 =
            // 0x7F.
            return uint32_t((c1 + (int64_t(c2) - c1) * (at - from) / span) >> 8) & 0xFF;
        };
        const TRect clip = Intersect(r, canvas.ClipRect());
        if (IsEmpty(clip))
            continue;
        auto pixelAt = [&](Integer at) {
            return TCanvas::OpaquePixel(RGB(Byte(channel(a->Red, b->Red, at)), Byte(channel(a->Green, b->Green, at)),
                                            Byte(channel(a->Blue, b->Blue, at))));
        };
        QImage &image = canvas.Image();
        // A vertical fill has one colour per row, so each row is a single FillRow.
        if (!across) {
            for (Integer y = clip.Top; y < clip.Bottom; ++y)
                FillRow(image, y, clip.Left, clip.Right, pixelAt(y));
            continue;
        }
        // A horizontal fill computes one row of colours once and copies it into every row of the
        // clip.
        std::vector<uint32_t> row(size_t(clip.Right - clip.Left));
        for (Integer x = clip.Left; x < clip.Right; ++x)
            row[size_t(x - clip.Left)] = pixelAt(x);
        for (Integer y = clip.Top; y < clip.Bottom; ++y) {
            if (Is32Bit(image)) {
                std::copy(row.begin(), row.end(), reinterpret_cast<uint32_t *>(image.scanLine(y)) + clip.Left);
                continue;
            }
            for (Integer x = clip.Left; x < clip.Right; ++x)
                WritePixel(image, x, y, row[size_t(x - clip.Left)]);
        }
    }
    return true;
}
