#include "zorUtilsLib_Gradients.h"

#include "zorUtilsLib_Colors.h"

#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

TUtilsLibOptions &UtilsLibOptions()
{
    static TUtilsLibOptions Options;
    return Options;
}

void ResetUtilsLibOptions() { UtilsLibOptions() = {}; }

namespace {

bool IsEmpty(const TRect &r) { return r.Right <= r.Left || r.Bottom <= r.Top; }

Integer Midpoint(Integer a, Integer b) { return Integer((int64_t(a) + b) >> 1); }

Integer ClampDensity(Integer densityPercent) { return std::clamp(densityPercent, 0, 100); }

// The two colours resolved, or true when they are equal and rect was filled with the first.
bool FilledPlainly(TCanvas &canvas, const TRect &rect, TColor &color1, TColor &color2)
{
    color1 = ColorToRGB(color1);
    color2 = ColorToRGB(color2);
    if (color1 != color2)
        return false;
    canvas.Brush.Color = color1;
    canvas.FillRect(rect);
    return true;
}

TRIVERTEX Vertex(Integer x, Integer y, TColor color)
{
    TRIVERTEX v;
    v.x = x;
    v.y = y;
    v.Red = uint16_t(GetRValue(color) << 8);
    v.Green = uint16_t(GetGValue(color) << 8);
    v.Blue = uint16_t(GetBValue(color) << 8);
    return v;
}

// GradientFillHorz and GradientFillVert: "along" is x for the horizontal one and y for the vertical one.
void MeshFill(TCanvas &canvas, const TRect &rect, TColor color1, TColor color2, Integer densityPercent, bool vertical)
{
    if (IsEmpty(rect) || FilledPlainly(canvas, rect, color1, color2))
        return;
    if (!UtilsLibOptions().GradientFillProc) {
        DrawGradientLines(canvas, rect, color1, color2, vertical ? gkVertical : gkHorizontal, densityPercent);
        return;
    }
    const Integer density = ClampDensity(densityPercent);
    const Integer first = vertical ? rect.Top : rect.Left;
    const Integer last = (vertical ? rect.Bottom : rect.Right) - 1;
    // A point at "along" position a, on the near (top or left) or the far side across the fill.
    auto at = [&](Integer a, bool farSide, TColor c) {
        return vertical ? Vertex(farSide ? rect.Right : rect.Left, a, c)
                        : Vertex(a, farSide ? rect.Bottom : rect.Top, c);
    };
    const ULONG mode = vertical ? GRADIENT_FILL_RECT_V : GRADIENT_FILL_RECT_H;
    if (density == 50) {
        const TRIVERTEX v[2] = {at(first, false, color1), at(last, true, color2)};
        const GRADIENT_RECT mesh{0, 1};
        UtilsLibOptions().GradientFillProc(canvas, v, 2, &mesh, 1, mode);
    } else {
        const Integer length = last + 1 - first;
        const Integer split = Integer(first + int64_t(length) * density / 100);
        const TColor middle = GradientStepColor(color1, color2, length, length >> 1, 50);
        const TRIVERTEX v[4] = {at(first, false, color1), at(split, true, middle), at(split, false, middle),
                                at(last, true, color2)};
        const GRADIENT_RECT meshes[2] = {{0, 1}, {2, 3}};
        UtilsLibOptions().GradientFillProc(canvas, v, 4, meshes, 2, mode);
    }
    // The meshes leave out their far edge: the last column (row) gets color2 by a line.
    canvas.Pen.Color = color2;
    if (vertical) {
        canvas.MoveTo(rect.Left, last);
        canvas.LineTo(rect.Right, last);
    } else {
        canvas.MoveTo(last, rect.Top);
        canvas.LineTo(last, rect.Bottom);
    }
}

void DrawUnbuffered(TCanvas &canvas, const TRect &r, TColor color1, TColor color2, TGradientKind kind, Integer density)
{
    const Integer mx = Midpoint(r.Left, r.Right), my = Midpoint(r.Top, r.Bottom);
    switch (kind) {
    case gkHorizontal:
    case gkVertical:
        MeshFill(canvas, r, color1, color2, density, kind == gkVertical);
        break;
    case gkCenterHor:
        MeshFill(canvas, {r.Left, r.Top, mx, r.Bottom}, color1, color2, density, false);
        MeshFill(canvas, {mx, r.Top, r.Right, r.Bottom}, color2, color1, 100 - density, false);
        break;
    case gkCenterVer:
        MeshFill(canvas, {r.Left, r.Top, r.Right, my}, color1, color2, density, true);
        MeshFill(canvas, {r.Left, my, r.Right, r.Bottom}, color2, color1, 100 - density, true);
        break;
    case gkCenterRhomb:
        DrawGradientLines(canvas, {r.Left, r.Top, mx, my}, color1, color2, gkRightDown, density);
        DrawGradientLines(canvas, {mx, r.Top, r.Right, my}, color2, color1, gkRightUp, 100 - density);
        DrawGradientLines(canvas, {r.Left, my, mx, r.Bottom}, color1, color2, gkRightUp, density);
        DrawGradientLines(canvas, {mx, my, r.Right, r.Bottom}, color2, color1, gkRightDown, 100 - density);
        break;
    default:
        DrawGradientLines(canvas, r, color1, color2, kind, density);
        break;
    }
}

// n pixel values into row y of the image from x on (all inside it), written as the canvas writes a pixel.
void WriteRow(QImage &image, Integer y, Integer x, const uint32_t *pixels, Integer n)
{
    uint8_t *line = image.scanLine(y);
    if (image.format() != QImage::Format_BGR888) {
        std::copy(pixels, pixels + n, reinterpret_cast<uint32_t *>(line) + x);
        return;
    }
    for (uint8_t *p = line + 3 * qsizetype(x); n > 0; --n, p += 3, ++pixels) {
        p[0] = uint8_t(*pixels);
        p[1] = uint8_t(*pixels >> 8);
        p[2] = uint8_t(*pixels >> 16);
    }
}

// Gives every pixel of rect inside the image ColourOf(its diagonal): diagonals of constant x + y count from the
// top-left corner, rising ones of constant x - y from the bottom-left corner. A row is then a window on one row
// of colours, copied into the image: a pen line per diagonal would cost a step per pixel.
template <typename ColourOf>
void FillDiagonals(TCanvas &canvas, const TRect &rect, bool rising, ColourOf &&colourOf)
{
    QImage &image = canvas.Image();
    const Integer x1 = std::max(rect.Left, 0), x2 = std::min(rect.Right, Integer(image.width()));
    const Integer y1 = std::max(rect.Top, 0), y2 = std::min(rect.Bottom, Integer(image.height()));
    if (x1 >= x2 || y1 >= y2)
        return;
    const auto diagonalAtLeft = [&](Integer y) {
        return int64_t(x1) - rect.Left + (rising ? int64_t(rect.Bottom) - 1 - y : int64_t(y) - rect.Top);
    };
    const int64_t first = std::min(diagonalAtLeft(y1), diagonalAtLeft(y2 - 1));
    std::vector<uint32_t> colours(size_t(x2 - x1) + size_t(y2 - y1) - 1);
    for (size_t i = 0; i < colours.size(); ++i)
        colours[i] = TCanvas::OpaquePixel(colourOf(Integer(first + int64_t(i))));
    for (Integer y = y1; y < y2; ++y)
        WriteRow(image, y, x1, colours.data() + (diagonalAtLeft(y) - first), x2 - x1);
}

} // namespace

void DrawGradient(TCanvas &canvas, const TRect &rect, TColor color1, TColor color2, TGradientKind kind, bool isBuffered,
                  Integer densityPercent)
{
    if (IsEmpty(rect))
        return;
    if (kind == gkNone) {
        canvas.FillRect(rect);
        return;
    }
    if (FilledPlainly(canvas, rect, color1, color2))
        return;
    const Integer density = ClampDensity(densityPercent);
    if (!isBuffered) {
        DrawUnbuffered(canvas, rect, color1, color2, kind, density);
        return;
    }
    // Only the rectangle itself is composed and copied: nothing around it is touched.
    TBitmap buffer(rect.Width(), rect.Height());
    DrawUnbuffered(buffer.Canvas(), {0, 0, rect.Width(), rect.Height()}, color1, color2, kind, density);
    canvas.Draw(rect.Left, rect.Top, buffer);
}

void GradientFillHorz(TCanvas &canvas, const TRect &rect, TColor color1, TColor color2, Integer densityPercent)
{
    MeshFill(canvas, rect, color1, color2, densityPercent, false);
}

void GradientFillVert(TCanvas &canvas, const TRect &rect, TColor color1, TColor color2, Integer densityPercent)
{
    MeshFill(canvas, rect, color1, color2, densityPercent, true);
}

void DrawGradientLines(TCanvas &canvas, const TRect &rect, TColor color1, TColor color2, TGradientKind kind,
                       Integer densityPercent)
{
    if (IsEmpty(rect) || FilledPlainly(canvas, rect, color1, color2))
        return;
    const Integer density = ClampDensity(densityPercent);
    const TColor savedPen = canvas.Pen.Color;
    const Integer L = rect.Left, T = rect.Top, R = rect.Right, B = rect.Bottom;
    const Integer W1 = R - L - 1, H1 = B - T - 1;
    Integer count = 0;
    auto stepColor = [&](Integer i) { return GradientStepColor(color1, color2, count, i, density); };
    auto step = [&](Integer i) { canvas.Pen.Color = stepColor(i); };
    auto line = [&](Integer x1, Integer y1, Integer x2, Integer y2) {
        canvas.MoveTo(x1, y1);
        canvas.LineTo(x2, y2);
    };
    switch (kind) {
    case gkHorizontal:
        count = W1;
        for (Integer i = 0; i <= W1; ++i) {
            step(i);
            line(L + i, T, L + i, B);
        }
        break;
    case gkVertical:
        count = H1;
        for (Integer i = 0; i <= H1; ++i) {
            step(i);
            line(L, T + i, R, T + i);
        }
        break;
    case gkRightDown: // lines of constant x + y, color1 at the top left
    case gkRightUp:   // lines of constant x - y, color1 at the bottom left
        count = W1 + H1 + 1;
        FillDiagonals(canvas, rect, kind == gkRightUp, [&](Integer i) { return stepColor(i); });
        break;
    case gkCenterSquare: { // frames, color1 at the border
        count = std::min((R - L + 1) / 2, (B - T + 1) / 2);
        for (Integer i = 0; i < count; ++i) {
            canvas.Brush.Color = GradientStepColor(color1, color2, count, i, density);
            canvas.FrameRect({L + i, T + i, R - i, B - i});
        }
        break;
    }
    case gkDiagRightDown: // color1 in the bottom-left and top-right corners, color2 on the other diagonal
    case gkDiagRightUp:   // color1 in the top-left and bottom-right corners
        // Step i goes from both corners at once: a diagonal i steps from one corner lies W1 + H1 - i from the
        // other, and the later of its two steps, among the count drawn, is the one it shows.
        count = ((R + B - L - T) >> 1) + 1;
        FillDiagonals(canvas, rect, kind == gkDiagRightDown, [&](Integer i) {
            const Integer fromOther = W1 + H1 - i;
            return stepColor(std::max(i, fromOther) < count ? std::max(i, fromOther) : std::min(i, fromOther));
        });
        break;
    case gkCornerLeftTop:
    case gkCornerRightTop:
    case gkCornerRightBottom:
    case gkCornerLeftBottom: // color1 along the two edges of the corner
        count = std::min(R - L, B - T);
        for (Integer i = 0; i < count; ++i) {
            step(i);
            switch (kind) {
            case gkCornerLeftTop:
                canvas.Polyline({{L + i, B - 1}, {L + i, T + i}, {R, T + i}});
                break;
            case gkCornerRightTop:
                canvas.Polyline({{L, T + i}, {R - 1 - i, T + i}, {R - 1 - i, B}});
                break;
            case gkCornerRightBottom:
                canvas.Polyline({{R - 1 - i, T}, {R - 1 - i, B - 1 - i}, {L - 1, B - 1 - i}});
                break;
            default:
                canvas.Polyline({{L + i, T}, {L + i, B - 1 - i}, {R, B - 1 - i}});
                break;
            }
        }
        break;
    default:
        break; // the split kinds are drawn by their callers
    }
    canvas.Pen.Color = savedPen;
}

void DrawColoredLine(TCanvas &canvas, Integer x1, Integer y1, Integer x2, Integer y2, TColor color)
{
    canvas.Pen.Color = color;
    canvas.MoveTo(x1, y1);
    canvas.LineTo(x2, y2);
}

void DrawVertLine(TCanvas &canvas, Integer x, Integer y1, Integer y2)
{
    canvas.MoveTo(x, y1);
    canvas.LineTo(x, y2);
}

void FillRectWithPattern(TCanvas &canvas, const TRect &rect, const TBitmap &pattern, Integer offsetY)
{
    if (pattern.Empty() || IsEmpty(rect))
        return;
    const Integer w = pattern.Width(), h = pattern.Height();
    const Integer shift = ((offsetY % h) + h) % h;
    // The pattern repeats by the bitmap's full height; a shift rotates its rows so that canvas row y shows
    // pattern row (y + offsetY) mod height.
    std::unique_ptr<TBitmap> rotated;
    if (shift != 0) {
        rotated = std::make_unique<TBitmap>(w, h);
        rotated->Canvas().CopyRect({0, 0, w, h - shift}, pattern.Canvas(), {0, shift, w, h});
        rotated->Canvas().CopyRect({0, h - shift, w, h}, pattern.Canvas(), {0, 0, w, shift});
    }
    const TBrush saved = canvas.Brush;
    canvas.Brush.Style = bsSolid;
    canvas.Brush.Bitmap = rotated ? rotated.get() : &pattern;
    canvas.FillRect(rect);
    canvas.Brush = saved;
}

void DrawPatternCell(TCanvas &canvas, TPatternStyle style, Integer x, Integer y, Integer size)
{
    const Integer penWidth = size >> 2;
    const Integer savedWidth = canvas.Pen.Width;
    const TColor brushColor = ColorToRGB(canvas.Brush.Color);
    switch (style) {
    case psSquare:
        canvas.FillRect({x, y, x + size, y + size});
        break;
    case psCircle:
        canvas.Pen.Color = brushColor;
        canvas.Ellipse(x, y, x + size - 1, y + size - 1);
        break;
    case psCircleBevel:
        canvas.Pen.Color = ChangeColorLuminance(brushColor, 1.15f);
        canvas.Pen.Width = penWidth;
        canvas.Ellipse(x, y, x + size - 1, y + size - 1);
        break;
    case psRing:
        canvas.Pen.Color = brushColor;
        canvas.Brush.Style = bsClear;
        canvas.Pen.Width = penWidth;
        canvas.Ellipse(x, y, x + size - 1, y + size - 1);
        break;
    case psRoundSquare:
    case psRoundPartly:
        canvas.Pen.Color = style == psRoundSquare ? ChangeColorLuminance(brushColor, 1.15f) : brushColor;
        canvas.Pen.Width = penWidth;
        canvas.RoundRect(x, y, x + size, y + size, penWidth, penWidth);
        break;
    }
    canvas.Pen.Width = savedWidth;
}

void DrawPatternPixel(TCanvas &canvas, TPatternStyle style, Integer x, Integer y, Integer size, uint32_t pixelValue,
                      Integer lumWeight, Integer hue, Integer lum, Integer sat)
{
    TColor color = SwapRedBlue(pixelValue);
    if (lumWeight >= 0)
        color = TintColor(color, hue, lum, sat, lumWeight);
    canvas.Brush.Color = color;
    DrawPatternCell(canvas, style, x, y, size);
}

namespace {

// size cells of n pixels, kept to 32 bits.
Integer Scaled(Integer size, Integer n)
{
    return Integer(std::clamp<int64_t>(int64_t(size) * n, std::numeric_limits<Integer>::min(),
                                       std::numeric_limits<Integer>::max()));
}

// The cell position of a source pixel, or false where it passes 32 bits.
bool CellPos(Integer origin, Integer index, Integer size, Integer &pos)
{
    const int64_t p = origin + int64_t(index) * size;
    if (p < std::numeric_limits<Integer>::min() || p > std::numeric_limits<Integer>::max())
        return false;
    pos = Integer(p);
    return true;
}

// Walks a 24-bit bitmap's rows (the cells read three bytes a pixel).
void DrawCells24(TCanvas &canvas, const TBitmap &bitmap, Integer x, Integer y, TPatternStyle style, Integer size,
                 Integer lumWeight, Integer hue, Integer lum, Integer sat)
{
    const bool keyed = bitmap.Transparent();
    const uint32_t key = SwapRedBlue(ColorToRGB(bitmap.TransparentColor()));
    const bool tintFromCanvas = lumWeight >= 0 && hue < 0;
    for (Integer row = 0; row < bitmap.Height(); ++row) {
        const uint8_t *line = bitmap.ScanLine(row);
        Integer cy;
        if (!CellPos(y, row, size, cy))
            continue;
        for (Integer col = 0; col < bitmap.Width(); ++col) {
            const uint8_t *p = line + 3 * col;
            const uint32_t pixel = p[0] | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16);
            Integer cx;
            if ((keyed && pixel == key) || !CellPos(x, col, size, cx))
                continue;
            if (tintFromCanvas)
                ColorToHLS(canvas.Pixels(cx, cy), hue, lum, sat);
            DrawPatternPixel(canvas, style, cx, cy, size, pixel, lumWeight, hue, lum, sat);
        }
    }
}

} // namespace

void DrawPatternBitmap(TCanvas &canvas, const TBitmap &bitmap, Integer x, Integer y, TPatternStyle style, Integer size,
                       Integer lumWeight, Integer hue, Integer lum, Integer sat)
{
    if (bitmap.Empty())
        return;
    if (size == 1 && lumWeight < 0) {
        canvas.Draw(x, y, bitmap);
        return;
    }
    if (bitmap.PixelFormat() == pf24bit) {
        DrawCells24(canvas, bitmap, x, y, style, size, lumWeight, hue, lum, sat);
        return;
    }
    // Rows are read as 24-bit pixels: another depth is converted first.
    TBitmap converted;
    converted.Assign(bitmap);
    converted.SetPixelFormat(pf24bit);
    DrawCells24(canvas, converted, x, y, style, size, lumWeight, hue, lum, sat);
}

void DrawPatternIcon(TCanvas &canvas, const QImage &icon, Integer x, Integer y, TPatternStyle style, Integer size,
                     TColor color, TColor backColor)
{
    if (icon.isNull())
        return;
    const QImage bits = icon.convertToFormat(QImage::Format_ARGB32);
    if (size == 1) {
        QPainter painter(&canvas.Image());
        painter.drawImage(x, y, bits);
        return;
    }
    const TColor back = ColorToRGB(backColor);
    // From the bottom-left cell to the right and upward, as the icon's bits run.
    for (Integer row = bits.height() - 1; row >= 0; --row) {
        const QRgb *line = reinterpret_cast<const QRgb *>(bits.constScanLine(row));
        Integer cy;
        if (!CellPos(y, row, size, cy))
            continue;
        for (Integer col = 0; col < bits.width(); ++col) {
            const uint32_t pixel = line[col];
            const Integer alpha = Integer(pixel >> 24);
            Integer cx;
            if (alpha == 0 || !CellPos(x, col, size, cx))
                continue;
            TColor cell = color == clNone ? SwapRedBlue(pixel) : ColorToRGB(color);
            if (alpha < 255)
                cell = GradientStepColor(back, cell, 255, alpha, 50);
            canvas.Brush.Color = cell;
            DrawPatternCell(canvas, style, cx, cy, size);
        }
    }
}

void GetPatternPos(TPatternPlace place, const TRect &rect, Integer width, Integer height, Integer &x, Integer &y)
{
    switch (place) {
    case ppCenter:
        x = Midpoint(rect.Left, rect.Right) - (width >> 1);
        y = Midpoint(rect.Top, rect.Bottom) - (height >> 1);
        break;
    case ppLeftTop:
        x = 0;
        y = 0;
        break;
    case ppRightTop:
        x = rect.Right - width;
        y = 0;
        break;
    case ppRightBottom:
        x = rect.Right - width;
        y = rect.Bottom - height;
        break;
    default:
        x = 0;
        y = rect.Bottom - height;
        break;
    }
}

void FillPatternBitmap(TCanvas &canvas, const TRect &rect, const TBitmap &bitmap, TPatternPlace place,
                       TPatternStyle style, Integer size, Integer lumWeight, TColor color)
{
    if (bitmap.Empty() || size < 1)
        return;
    Integer hue = 0, lum = 0, sat = 0;
    if (lumWeight >= 0) {
        if (color == clNone)
            hue = -1;
        else
            ColorToHLS(ColorToRGB(color), hue, lum, sat);
    }
    if (place != ppTile) {
        Integer x, y;
        GetPatternPos(place, rect, Scaled(size, bitmap.Width()), Scaled(size, bitmap.Height()), x, y);
        DrawPatternBitmap(canvas, bitmap, x, y, style, size, lumWeight, hue, lum, sat);
        return;
    }
    if (size == 1 && lumWeight < 0) {
        FillRectWithPattern(canvas, rect, bitmap, 0);
        return;
    }
    const int64_t stepX = int64_t(size) * bitmap.Width(), stepY = int64_t(size) * bitmap.Height();
    for (int64_t y = rect.Top; y < rect.Bottom; y += stepY)
        for (int64_t x = rect.Left; x < rect.Right; x += stepX)
            DrawPatternBitmap(canvas, bitmap, Integer(x), Integer(y), style, size, lumWeight, hue, lum, sat);
}

void FillPatternIcon(TCanvas &canvas, const TRect &rect, const QImage &icon, Integer iconWidth, Integer iconHeight,
                     TPatternPlace place, TPatternStyle style, Integer size, TColor color, TColor backColor)
{
    Integer x, y;
    GetPatternPos(place, rect, Scaled(size, iconWidth), Scaled(size, iconHeight), x, y);
    DrawPatternIcon(canvas, icon, x, y, style, size, color, backColor);
}

void PaintParentBackground(QWidget *wnd, TCanvas &canvas, const TRect *rect)
{
    // A parent that paints itself through this call would otherwise come back here without end.
    static thread_local bool painting = false;
    if (!wnd || painting)
        return;
    QWidget *parent = wnd->parentWidget() ? wnd->parentWidget() : wnd;
    const QPoint corner = rect ? QPoint(rect->Left, rect->Top) : QPoint(0, 0);
    const QPoint origin = parent == wnd ? corner : wnd->mapTo(parent, corner);
    painting = true;
    parent->render(&canvas.Image(), QPoint(0, 0), QRegion(QRect(origin, canvas.Image().size())),
                   QWidget::DrawWindowBackground);
    painting = false;
}

void DrawParentImage(QWidget *control, TCanvas &canvas)
{
    if (control && control->parentWidget())
        PaintParentBackground(control, canvas, nullptr);
}

void DisableControlRedraw(QWidget *control)
{
    if (control)
        control->setUpdatesEnabled(false);
}

namespace {

// Qt's switch, without its request that every child paint again: the switch forces no repaint, and each
// child so listed to paint makes every control deleted before the next paint scan that list.
void ResumeUpdatesOf(QWidget *widget)
{
    if (!widget->testAttribute(Qt::WA_UpdatesDisabled))
        return;
    widget->setAttribute(Qt::WA_UpdatesDisabled, false);
    for (QObject *child : widget->children())
        if (child->isWidgetType()) {
            auto *w = static_cast<QWidget *>(child);
            if (!w->isWindow() && !w->testAttribute(Qt::WA_ForceUpdatesDisabled))
                ResumeUpdatesOf(w);
        }
}

void ResumeUpdates(QWidget *control)
{
    control->setAttribute(Qt::WA_ForceUpdatesDisabled, false);
    const QWidget *parent = control->parentWidget();
    // Under a parent that does not draw, it stays off until that parent draws again.
    if (control->isWindow() || !parent || parent->updatesEnabled())
        ResumeUpdatesOf(control);
}

} // namespace

void EnableControlRedraw(QWidget *control)
{
    if (control)
        ResumeUpdates(control);
}

void EnableControlRedrawAndRepaint(QWidget *control)
{
    if (!control)
        return;
    ResumeUpdates(control);
    // Its children are drawn again with it, in the part of it they cover.
    control->update();
}
