/*
 * Draws bevelled frames on a canvas as rings of two colours, shrinking the rectangle it is given
 * by the frame's width. DrawSunkenEdge builds the two-pixel sunken border from two one-pixel
 * Frame3D calls.
 */
#include "Panels.h"

void Frame3D(TCanvas &Canvas, TRect &Rect, TColor TopColor, TColor BottomColor, Integer Width)
{
    const TPen savedPen = Canvas.Pen;
    Canvas.Pen = TPen{};
    for (Integer ring = 0; ring < Width; ++ring) {
        const Integer left = Rect.Left + ring, top = Rect.Top + ring;
        const Integer right = Rect.Right - 1 - ring, bottom = Rect.Bottom - 1 - ring;
        // A ring that would cross itself ends the drawing, but Rect still shrinks by the full
        // Width.
        if (left > right || top > bottom)
            break;
        Canvas.Pen.Color = TopColor;
        Canvas.Polyline({{left, bottom}, {left, top}, {right, top}});
        Canvas.Pen.Color = BottomColor;
        // Drawn after the top stroke, so BottomColor takes the top-right corner; the stroke runs
        // on to left - 1 to take the bottom-left one.
        Canvas.Polyline({{right, top}, {right, bottom}, {left - 1, bottom}});
    }
    Canvas.Pen = savedPen;
    Rect = {Rect.Left + Width, Rect.Top + Width, Rect.Right - Width, Rect.Bottom - Width};
}

void DrawSunkenEdge(TCanvas &Canvas, TRect &Rect)
{
    Frame3D(Canvas, Rect, clBtnShadow, clBtnHighlight, 1);
    // The outer ring is shadow over highlight, the inner dark shadow over light; together they
    // make SingleBorderWidth.
    Frame3D(Canvas, Rect, cl3DDkShadow, cl3DLight, 1);
}
