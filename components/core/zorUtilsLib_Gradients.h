#pragma once
// Background painting: two-colour gradients of fifteen kinds with a density that moves their middle, patterns in
// which every pixel of a small bitmap or icon becomes a cell of a chosen size and shape, pattern-brush fills, the
// parent's background behind a child, and switches that hold back a control's repainting.
#include "Graphics.h"
#include "WinGeometry.h"
#include "WinTypes.h"

#include <QImage>

class QWidget;

enum TGradientKind {
    gkNone,
    gkHorizontal,
    gkVertical,
    gkRightDown,
    gkRightUp,
    gkCenterHor,
    gkCenterVer,
    gkCenterSquare,
    gkCenterRhomb,
    gkDiagRightDown,
    gkDiagRightUp,
    gkCornerLeftTop,
    gkCornerRightTop,
    gkCornerRightBottom,
    gkCornerLeftBottom
};

enum TPatternPlace { ppNone, ppTile, ppCenter, ppLeftTop, ppRightTop, ppRightBottom, ppLeftBottom };

// The shape of one pattern cell.
enum TPatternStyle { psSquare, psCircle, psCircleBevel, psRing, psRoundSquare, psRoundPartly };

using TGradientFillProc = BOOL (*)(TCanvas &, const TRIVERTEX *, ULONG, const GRADIENT_RECT *, ULONG, ULONG);
// What the host sets for the drawing toolbox.
struct TUtilsLibOptions {
    // The mesh fill that horizontal and vertical gradients go through; with nil every kind is drawn with lines.
    TGradientFillProc GradientFillProc = &GradientFill;
};
TUtilsLibOptions &UtilsLibOptions();
// The options back to their start values.
void ResetUtilsLibOptions();

// Fills rect from color1 to color2. gkNone fills with the canvas brush; equal colours fill with color1 (the brush
// colour stays so). IsBuffered composes the gradient off the canvas first. Colours may be system colours; the
// density is 0..100 (clamped), 50 a linear gradient. An empty rectangle draws nothing.
void DrawGradient(TCanvas &canvas, const TRect &rect, TColor color1, TColor color2, TGradientKind kind, bool isBuffered,
                  Integer densityPercent);
// Left to right (top to bottom) through the mesh fill; the last column (row) is color2 and so is the pen colour
// afterwards.
void GradientFillHorz(TCanvas &canvas, const TRect &rect, TColor color1, TColor color2, Integer densityPercent);
void GradientFillVert(TCanvas &canvas, const TRect &rect, TColor color1, TColor color2, Integer densityPercent);
// One line (or frame) of pixels per colour step, straight or at 45 degrees; the split kinds (gkNone, gkCenterHor,
// gkCenterVer, gkCenterRhomb) draw nothing here. The pen colour is kept.
void DrawGradientLines(TCanvas &canvas, const TRect &rect, TColor color1, TColor color2, TGradientKind kind,
                       Integer densityPercent);
void DrawColoredLine(TCanvas &canvas, Integer x1, Integer y1, Integer x2, Integer y2, TColor color);
void DrawVertLine(TCanvas &canvas, Integer x, Integer y1, Integer y2);

// Fills rect with the pattern repeated from the canvas origin, its rows shifted by offsetY (a child passes its
// top within the parent to continue the parent's pattern).
void FillRectWithPattern(TCanvas &canvas, const TRect &rect, const TBitmap &pattern, Integer offsetY);

// One cell at (x, y), size x size, in the brush colour; psRing leaves the brush clear.
void DrawPatternCell(TCanvas &canvas, TPatternStyle style, Integer x, Integer y, Integer size);
// The cell of one pixel (pixel order), tinted to hue and sat when lumWeight is 0 or more.
void DrawPatternPixel(TCanvas &canvas, TPatternStyle style, Integer x, Integer y, Integer size, uint32_t pixelValue,
                      Integer lumWeight, Integer hue, Integer lum, Integer sat);
// Every pixel of the bitmap as a cell; a transparent bitmap leaves its key colour out. With lumWeight 0 or more
// and hue below 0 each cell takes its tint from the canvas pixel under its top-left corner.
void DrawPatternBitmap(TCanvas &canvas, const TBitmap &bitmap, Integer x, Integer y, TPatternStyle style, Integer size,
                       Integer lumWeight, Integer hue, Integer lum, Integer sat);
// Every pixel of an icon image (with alpha) as a cell: fully transparent pixels are left out, the others take
// color (their own when color is clNone) mixed with backColor by their alpha. Size 1 draws the icon itself.
void DrawPatternIcon(TCanvas &canvas, const QImage &icon, Integer x, Integer y, TPatternStyle style, Integer size,
                     TColor color, TColor backColor);
// Where a width x height pattern goes in rect; the left and top positions are 0 (rectangles start at 0, 0).
void GetPatternPos(TPatternPlace place, const TRect &rect, Integer width, Integer height, Integer &x, Integer &y);
// Tiles (ppTile) or places a bitmap pattern in rect; a colour other than clNone tints every cell with its hue
// when lumWeight is 0 or more, clNone tints each cell with the canvas under it.
void FillPatternBitmap(TCanvas &canvas, const TRect &rect, const TBitmap &bitmap, TPatternPlace place,
                       TPatternStyle style, Integer size, Integer lumWeight, TColor color);
// Places an icon pattern in rect; icons are never tiled.
void FillPatternIcon(TCanvas &canvas, const TRect &rect, const QImage &icon, Integer iconWidth, Integer iconHeight,
                     TPatternPlace place, TPatternStyle style, Integer size, TColor color, TColor backColor);

// Paints the parent's own client area (not its children) into the canvas, so that the canvas origin shows the
// parent where wnd's point (rect's top-left, or 0, 0 without rect) lies; a window without parent paints itself.
void PaintParentBackground(QWidget *wnd, TCanvas &canvas, const TRect *rect);
// The parent's client area under the control, painted into the canvas; nothing without a parent.
void DrawParentImage(QWidget *control, TCanvas &canvas);
// Stop and restart a control's repainting (nothing for nil); the last one also repaints it and its children.
void DisableControlRedraw(QWidget *control);
void EnableControlRedraw(QWidget *control);
void EnableControlRedrawAndRepaint(QWidget *control);
