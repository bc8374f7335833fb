/*
 * Paints the parts of glass-style buttons and frames on a TCanvas. Vertical and horizontal
 * two-colour gradients are the basic stroke, and the painters build from them glass lines and
 * rectangles of stacked bands, double borders with rounded or smoothed corners, centred border
 * highlights, a 3D frame that eases ring by ring from its frame colours to the glass colours, and
 * a group-box frame. The fillers set records field by field, and the blenders interpolate between
 * two colour records by a percentage. Painters write over what is on the canvas, so their call
 * order decides which part ends on top.
 */
#include "zorButLib.h"

#include "zorUtilsLib_Colors.h"
#include "zorUtilsLib_Gradients.h"

#include <algorithm>
#include <cmath>

namespace {

void VertGradient(TCanvas &Canvas, const TRect &R, TColor Top, TColor Bottom)
{
    DrawGradient(Canvas, R, Top, Bottom, gkVertical, false, 50);
}

void HorzGradient(TCanvas &Canvas, const TRect &R, TColor Left, TColor Right)
{
    DrawGradient(Canvas, R, Left, Right, gkHorizontal, false, 50);
}

void Line(TCanvas &Canvas, Integer X1, Integer Y1, Integer X2, Integer Y2, TColor Color)
{
    Canvas.Pen.Color = Color;
    Canvas.MoveTo(X1, Y1);
    Canvas.LineTo(X2, Y2);
}

// The pixel mixed half and half with Color.
void AveragePixel(TCanvas &Canvas, Integer X, Integer Y, TColor Color)
{
    // Reads the canvas's present pixel, so the result depends on what was drawn there before.
    Canvas.SetPixel(X, Y, AverageColors(Canvas.Pixels(X, Y), Color));
}

// One segment of DrawBorderCenters: Len pixels from (X, Y) down (Vertical) or to the right.
void BlendedSegment(TCanvas &Canvas, Integer X, Integer Y, Integer Len, bool Vertical, TColor Color)
{
    const Integer dx = Vertical ? 0 : 1, dy = Vertical ? 1 : 0;
    // Both end colours are read before anything is drawn, so the segment fades from the pixels it
    // replaces to Color at its middle and back.
    const TColor start = Canvas.Pixels(X, Y);
    const TColor end = Canvas.Pixels(X + dx * (Len - 1), Y + dy * (Len - 1));
    // With Len 5, half is 2: the first gradient covers pixels 0 to 2 and the second 2 to 4, so
    // both meet at pixel 2 in Color; with Len 1 both cover the single pixel.
    const Integer half = Len >> 1;
    auto span = [&](Integer from, Integer count) {
        // Each span is one pixel thick across the segment: dy or dx adds the missing side.
        return Rect(X + dx * from, Y + dy * from, X + dx * (from + count) + dy, Y + dy * (from + count) + dx);
    };
    auto gradient = Vertical ? VertGradient : HorzGradient;
    gradient(Canvas, span(0, half + 1), start, Color);
    gradient(Canvas, span(half, Len - half), Color, end);
}

// A ring's side column at X: flat in Top, or an upper and a lower gradient band meeting GlassHeight - Step rows
// below InnerTop, the seam pixel averaged when the step moved it.
void FrameSide(TCanvas &Canvas, Integer X, Integer InnerTop, Integer InnerBottom, bool Flat, Integer GlassHeight,
               Integer Step, TColor Top, TColor UpperEnd, TColor LowerStart, TColor Bottom)
{
    if (Flat) {
        Line(Canvas, X, InnerTop, X, InnerBottom, Top);
        return;
    }
    // With InnerTop 10, GlassHeight 8 and Step 2, the seam is at row 16, two rows above where the
    // glass itself splits.
    const Integer seam = InnerTop + GlassHeight - Step;
    VertGradient(Canvas, Rect(X, InnerTop, X + 1, seam), Top, UpperEnd);
    VertGradient(Canvas, Rect(X, seam, X + 1, InnerBottom), LowerStart, Bottom);
    // A step of 0 leaves the seam as the lower band drew it.
    if (Step > 0)
        Canvas.SetPixel(X, seam, AverageColors(UpperEnd, LowerStart));
}

// The corner pixels of R that are wanted.
void SmoothCorners(TCanvas &Canvas, const TRect &R, bool LT, bool RT, bool RB, bool LB, TColor CLT, TColor CRT,
                   TColor CRB, TColor CLB)
{
    // Right and Bottom are exclusive, hence the - 1 on those sides.
    if (LT)
        Canvas.SetPixel(R.Left, R.Top, CLT);
    if (RT)
        Canvas.SetPixel(R.Right - 1, R.Top, CRT);
    if (RB)
        Canvas.SetPixel(R.Right - 1, R.Bottom - 1, CRB);
    if (LB)
        Canvas.SetPixel(R.Left, R.Bottom - 1, CLB);
}

// Which of the six pixels of a TSmoothCorner a corner gets.
struct TCornerPixels {
    bool X1Y0, X0Y1, X1Y1, X2Y1, X1Y2, X2Y2;
};

// The wanted pixels counted inward from the corner (X, Y); Sx and Sy (+1 or -1) point inward.
void SmoothCorner(TCanvas &Canvas, Integer X, Integer Y, Integer Sx, Integer Sy, const TSmoothCorner &C,
                  const TCornerPixels &Wanted)
{
    // Sx and Sy mirror the offsets, so one layout of six pixels serves all four corners.
    auto put = [&](bool wanted, Integer a, Integer b, TColor color) {
        if (wanted)
            Canvas.SetPixel(X + Sx * a, Y + Sy * b, color);
    };
    put(Wanted.X1Y0, 1, 0, C.PX1Y0);
    put(Wanted.X0Y1, 0, 1, C.PX0Y1);
    put(Wanted.X1Y1, 1, 1, C.PX1Y1);
    put(Wanted.X2Y1, 2, 1, C.PX2Y1);
    put(Wanted.X1Y2, 1, 2, C.PX1Y2);
    put(Wanted.X2Y2, 2, 2, C.PX2Y2);
}

} // namespace

// ---- Fillers and blenders ----

void SetGlassRec(TGlassRec &Glass, TColor Color1, TColor Color2, TColor Color3, TColor Color4)
{
    Glass = {Color1, Color2, Color3, Color4};
}

void SetButtonTextDesc(TButtonTextDesc &Desc, bool IsTextInRightOfPic, bool Wrap, TAlignment Alignment,
                       TAlignmentV VAlignment, Integer MargLeft, Integer MargTop, Integer MargRight, Integer MargBottom,
                       Integer SpaceBetween)
{
    Desc.Wrap = Wrap;
    Desc.Alignment = Alignment;
    Desc.VAlignment = VAlignment;
    // Margs holds the four margins in a rectangle's fields, not as a rectangle's coordinates.
    Desc.Margs = Rect(MargLeft, MargTop, MargRight, MargBottom);
    Desc.SpaceBetween = SpaceBetween;
    Desc.IsTextInRightOfPic = IsTextInRightOfPic;
}

void InitBordersFormFlags(TBordersFormRec &Forms)
{
    // Only these four flags are set; every other field of each form keeps its value.
    for (TBorderFormRec &form : Forms) {
        form.IsDoDrawParentBackground = false;
        form.IsTtansparentSurface = true;
        form.IsDraw3DBorder = false;
        form.IsSurfaceDrawIncludeNextPart = true;
    }
}

void BlendGlassRec3(const TGlassRec3 &FromG, const TGlassRec3 &ToG, TGlassRec3 &ResultG, Integer Percent)
{
    // Percent is clamped to 0..100, and at either end the record is copied exactly instead of
    // interpolated.
    if (Percent <= 0) {
        ResultG = FromG;
        return;
    }
    if (Percent >= 100) {
        ResultG = ToG;
        return;
    }
    auto mix = [&](TColor a, TColor b) { return InterpolateColor(a, b, 100, Percent); };
    ResultG = {mix(FromG.Color1, ToG.Color1), mix(FromG.Color2, ToG.Color2), mix(FromG.Color3, ToG.Color3),
               mix(FromG.Color4, ToG.Color4), mix(FromG.Color5, ToG.Color5), mix(FromG.Color6, ToG.Color6)};
}

void BlendFrame3DColor(const TFrame3DColor &FromC, const TFrame3DColor &ToC, TFrame3DColor &ResultC, Integer Percent)
{
    // Unlike BlendGlassRec3, Percent reaches InterpolateColor unclamped.
    auto mix = [&](TColor a, TColor b) { return InterpolateColor(a, b, 100, Percent); };
    ResultC = {mix(FromC.CLeft1, ToC.CLeft1),     mix(FromC.CLeft2, ToC.CLeft2),     mix(FromC.CLeft3, ToC.CLeft3),
               mix(FromC.CLeft4, ToC.CLeft4),     mix(FromC.CRight1, ToC.CRight1),   mix(FromC.CRight2, ToC.CRight2),
               mix(FromC.CRight3, ToC.CRight3),   mix(FromC.CRight4, ToC.CRight4),   mix(FromC.CornerLT, ToC.CornerLT),
               mix(FromC.CornerRT, ToC.CornerRT), mix(FromC.CornerRB, ToC.CornerRB), mix(FromC.CornerLB, ToC.CornerLB)};
}

// ---- Painters ----

void DrawGlassVLine(TCanvas &Canvas, const TPoint &Pt, Integer TopHeight, Integer Height, const TGlassRec &Glass)
{
    // The upper band takes TopHeight rows and the lower one the rest of Height; the line is one
    // pixel wide.
    VertGradient(Canvas, Rect(Pt.X, Pt.Y, Pt.X + 1, Pt.Y + TopHeight), Glass.Color1, Glass.Color2);
    VertGradient(Canvas, Rect(Pt.X, Pt.Y + TopHeight, Pt.X + 1, Pt.Y + Height), Glass.Color3, Glass.Color4);
}

void DrawGradientVLine(TCanvas &Canvas, Integer X, Integer Y, Integer Height, TColor ColorTop, TColor ColorBottom)
{
    VertGradient(Canvas, Rect(X, Y, X + 1, Y + Height), ColorTop, ColorBottom);
}

void DrawGlassRect(TCanvas &Canvas, const TRect &R, Integer TopHeight, const TGlassRec &Glass)
{
    const Integer seam = R.Top + TopHeight;
    VertGradient(Canvas, Rect(R.Left, R.Top, R.Right, seam), Glass.Color1, Glass.Color2);
    // The lower band is left out when TopHeight reaches the bottom.
    if (seam < R.Bottom)
        VertGradient(Canvas, Rect(R.Left, seam, R.Right, R.Bottom), Glass.Color3, Glass.Color4);
}

void DrawGlassRect3(TCanvas &Canvas, const TRect &R, Integer Height1, Integer Height2, const TGlassRec3 &Glass)
{
    const struct {
        Integer height;
        TColor top, bottom;
    } bands[] = {{std::max(Height1, 0), Glass.Color1, Glass.Color2},
                 {std::max(Height2, 0), Glass.Color3, Glass.Color4},
                 {R.Bottom - R.Top, Glass.Color5, Glass.Color6}};
    // Bands stack from the top and are cut at R.Bottom, negative heights counting as 0, and the
    // last fills what is left: R.Top 0, Bottom 20 and heights 5 and 8 give rows 0-5, 5-13 and
    // 13-20.
    Integer y = R.Top;
    for (const auto &band : bands) {
        if (y >= R.Bottom)
            return;
        const Integer bottom = std::min(y + band.height, R.Bottom);
        if (bottom > y)
            VertGradient(Canvas, Rect(R.Left, y, R.Right, bottom), band.top, band.bottom);
        y = bottom;
    }
}

void DrawDoubleBorder(TCanvas &Canvas, const TRect &R, const TDoubleBorderColorsRec &Colors, const TBorderFormRec &Form)
{
    const TBorderFormRec &F = Form;
    const TBorderColorsRec &out = Colors.BOut;
    TRect W = R;

    // Each outer side leaves out its corners' rounding in pixels; a rounding of exactly 2 also
    // half-blends the inner of the two skipped pixels with the side's colour.
    if (F.OuterExistsL) {
        // With a height of 20 and both roundings 2, the line is 16 pixels long and its upper glass
        // band 8.
        const Integer h = W.Bottom - (W.Top + F.RoundLT) - F.RoundLB;
        DrawGlassVLine(Canvas, Point(W.Left, W.Top + F.RoundLT), h / 2, h, out.LeftColors);
        if (F.RoundLT == 2)
            AveragePixel(Canvas, W.Left, W.Top + 1, out.LeftColors.Color1);
        if (F.RoundLB == 2)
            AveragePixel(Canvas, W.Left, W.Bottom - 2, out.LeftColors.Color4);
    }
    if (F.OuterExistsT) {
        Line(Canvas, W.Left + F.RoundLT, W.Top, W.Right - F.RoundRT, W.Top, out.TopColor);
        if (F.RoundLT == 2)
            AveragePixel(Canvas, W.Left + 1, W.Top, out.TopColor);
        if (F.RoundRT == 2)
            AveragePixel(Canvas, W.Right - 2, W.Top, out.TopColor);
    }
    if (F.OuterExistsR) {
        const Integer h = W.Bottom - W.Top - F.RoundRT - F.RoundRB;
        DrawGlassVLine(Canvas, Point(W.Right - 1, W.Top + F.RoundRT), h / 2, h, out.RightColors);
        if (F.RoundRT == 2)
            AveragePixel(Canvas, W.Right - 1, W.Top + 1, out.RightColors.Color1);
        if (F.RoundRB == 2)
            AveragePixel(Canvas, W.Right - 1, W.Bottom - 2, out.RightColors.Color4);
    }
    if (F.OuterExistsB) {
        const Integer y = W.Bottom - 1;
        Line(Canvas, W.Left + F.RoundLB, y, W.Right - F.RoundRB, y, out.BottomColor);
        if (F.RoundLB == 2)
            AveragePixel(Canvas, W.Left + 1, y, out.BottomColor);
        if (F.RoundRB == 2)
            AveragePixel(Canvas, W.Right - 2, y, out.BottomColor);
    }

    // The inner ring sits one pixel inside each side that has an outer line; a side without one
    // keeps its edge.
    if (F.OuterExistsL)
        ++W.Left;
    if (F.OuterExistsT)
        ++W.Top;
    if (F.OuterExistsR)
        --W.Right;
    if (F.OuterExistsB)
        --W.Bottom;

    const TBorderColorsRec &in = Colors.BIn;
    // Inner lines skip one pixel at any rounded corner, whatever the rounding.
    const Integer cLT = F.RoundLT > 0 ? 1 : 0, cRT = F.RoundRT > 0 ? 1 : 0;
    const Integer cRB = F.RoundRB > 0 ? 1 : 0, cLB = F.RoundLB > 0 ? 1 : 0;
    if (F.InExistsL) {
        const Integer h = W.Bottom - W.Top - cLT - cLB;
        DrawGlassVLine(Canvas, Point(W.Left, W.Top + cLT), h / 2, h, in.LeftColors);
    }
    if (F.InExistsT)
        Line(Canvas, W.Left + cLT, W.Top, W.Right - cRT, W.Top, in.TopColor);
    if (F.InExistsR) {
        const Integer h = W.Bottom - W.Top - cRT - cRB;
        DrawGlassVLine(Canvas, Point(W.Right - 1, W.Top + cRT), h / 2, h, in.RightColors);
    }
    if (F.InExistsB)
        Line(Canvas, W.Left + cLB, W.Bottom - 1, W.Right - cRB, W.Bottom - 1, in.BottomColor);
}

void DrawBorderCenters(TCanvas &Canvas, const TRect &R, const TSideColors &Colors, const TBorderFormRec &Form)
{
    // Each segment is centred on its side: L 6 on a side from 0 to 20 starts at 7.
    if (const Integer L = Form.InCenterLenL; L > 0)
        BlendedSegment(Canvas, R.Left, (R.Top + R.Bottom - L) / 2, L, true, Colors.ColorL);
    if (const Integer L = Form.InCenterLenT; L > 0)
        BlendedSegment(Canvas, (R.Left + R.Right - L) / 2, R.Top, L, false, Colors.ColorT);
    if (const Integer L = Form.InCenterLenR; L > 0)
        BlendedSegment(Canvas, R.Right - 1, (R.Top + R.Bottom - L) / 2, L, true, Colors.ColorR);
    if (const Integer L = Form.InCenterLenB; L > 0)
        BlendedSegment(Canvas, (R.Left + R.Right - L) / 2, R.Bottom - 1, L, false, Colors.ColorB);
}

void DrawBorderSmooth1(TCanvas &Canvas, const TRect &R, const TDoubleBorderColorsRec &Colors,
                       const TBorderFormRec &Form)
{
    const TBrdSmooth &s = Colors.Smooth;
    // Given the same R, Smooth1 and Smooth2 paint the same four corner pixels, each from its own
    // flags and colours, so the one called later wins where both are on.
    SmoothCorners(Canvas, R, Form.IsSmooth1LT, Form.IsSmooth1RT, Form.IsSmooth1RB, Form.IsSmooth1LB, s.Pix1LT, s.Pix1RT,
                  s.Pix1RB, s.Pix1LB);
}

void DrawBorderSmooth2(TCanvas &Canvas, const TRect &R, const TDoubleBorderColorsRec &Colors,
                       const TBorderFormRec &Form)
{
    const TBrdSmooth &s = Colors.Smooth;
    SmoothCorners(Canvas, R, Form.IsSmooth2LT, Form.IsSmooth2RT, Form.IsSmooth2RB, Form.IsSmooth2LB, s.Pix2LT, s.Pix2RT,
                  s.Pix2RB, s.Pix2LB);
}

void DrawFrame3D(TCanvas &Canvas, const TRect &R, Integer GlassHeight, Byte OpenSide, const TFrame3DColor &Colors,
                 const TButtonFrameForm &Form, const TGlassRec &Glass)
{
    const Integer W = Form.Width;
    if (W <= 0)
        return;
    // OpenSide 1 to 4 leaves out the left, top, right or bottom side and the two corners on it;
    // any other value draws all four.
    const bool left = OpenSide != 1, top = OpenSide != 2, right = OpenSide != 3, bottom = OpenSide != 4;
    const bool cornerLT = left && top, cornerRT = top && right, cornerRB = right && bottom;
    const bool cornerLB = bottom && left;
    const Integer innerLeft = left ? R.Left + W : R.Left, innerRight = right ? R.Right - W : R.Right;
    const Integer innerTop = top ? R.Top + W : R.Top, innerBottom = bottom ? R.Bottom - W : R.Bottom;

    // Each ring's sides become a single line in its top colour when the left colours do not change
    // from the upper to the lower band or there is no glass height.
    const bool flat = Colors.CLeft1 == Colors.CLeft3 || GlassHeight <= 0;
    const int64_t w1Squared = int64_t(W - 1) * (W - 1);
    // K uses W / 6 in integer division, so frames under 6 pixels wide never step the seam; with W
    // 12, K is 2 / 121.
    const float K = !flat && w1Squared > 0 ? float(W / 6) / float(w1Squared) : 0.0f;
    // A quadratic ease from 0 on the outermost ring to nearly 1000 on the innermost.
    auto weight = [W](Integer i) { return Integer(1000 - (int64_t(W - i) * (W - i) * 1000) / (int64_t(W) * W)); };

    for (Integer i = 0; i < W; ++i) {
        // With W 4 the rings weigh 0, 438, 750 and 938, from the outermost inward.
        const Integer h = weight(i);
        auto mix = [h](TColor a, TColor b) { return InterpolateColor(a, b, 1000, h); };
        const TColor T = mix(Colors.CLeft1, Glass.Color1);
        const TColor B = mix(Colors.CRight4, Glass.Color4);
        const float d = float(i - (W - 1));
        // The seam step grows with the square of the distance from the innermost ring: with W 12
        // the outermost ring steps 2 rows and the innermost 0.
        const Integer step = Integer(std::nearbyint(d * d * K));

        // Horizontal lines run only between the inner edges, leaving the W x W corner squares to
        // the loop below.
        if (top)
            Line(Canvas, innerLeft, R.Top + i, innerRight, R.Top + i, T);
        if (left)
            FrameSide(Canvas, R.Left + i, innerTop, innerBottom, flat, GlassHeight, step, T,
                      mix(Colors.CLeft2, Glass.Color2), mix(Colors.CLeft3, Glass.Color3),
                      mix(Colors.CLeft4, Glass.Color4));
        if (bottom)
            Line(Canvas, innerLeft, R.Bottom - 1 - i, innerRight, R.Bottom - 1 - i, B);
        if (right)
            FrameSide(Canvas, R.Right - 1 - i, innerTop, innerBottom, flat, GlassHeight, step,
                      mix(Colors.CRight1, Glass.Color1), mix(Colors.CRight2, Glass.Color2),
                      mix(Colors.CRight3, Glass.Color3), mix(Colors.CRight4, Glass.Color4));

        const TColor LT = mix(Colors.CornerLT, Colors.CLeft1), RT = mix(Colors.CornerRT, Colors.CRight1);
        const TColor RB = mix(Colors.CornerRB, Colors.CRight4), LB = mix(Colors.CornerLB, Colors.CLeft4);
        // Row i of each corner square blends, column by column, from the corner colour toward the
        // row's top or bottom colour with the same easing.
        for (Integer j = 0; j < W; ++j) {
            const Integer hj = weight(j);
            if (cornerLT)
                Canvas.SetPixel(R.Left + j, R.Top + i, InterpolateColor(LT, T, 1000, hj));
            if (cornerRT)
                Canvas.SetPixel(R.Right - 1 - j, R.Top + i, InterpolateColor(RT, T, 1000, hj));
            if (cornerRB)
                Canvas.SetPixel(R.Right - 1 - j, R.Bottom - 1 - i, InterpolateColor(RB, B, 1000, hj));
            if (cornerLB)
                Canvas.SetPixel(R.Left + j, R.Bottom - 1 - i, InterpolateColor(LB, B, 1000, hj));
        }
    }
}

void DrawGroupBoxOffice20007(TCanvas &Canvas, const TRect &R, Integer CaptionHeight, Integer BottomHeight,
                             const TGroupBoxOffice20007Colors &Colors, bool DrawHorzLines)
{
    const TGroupBoxOffice20007Colors &C = Colors;
    // r.Right and r.Bottom are the last column and row, which only the outer right and bottom
    // shadow uses.
    const TRect r = Rect(R.Left, R.Top, R.Right - 1, R.Bottom - 1);
    const bool rightBottom = C.InFrame_IsDrawFrameRightBottom;

    // The outer sides start two rows down and stop two rows short, their glass split at the
    // caption height.
    DrawGlassVLine(Canvas, Point(r.Left, r.Top + 2), CaptionHeight - 2, r.Bottom - r.Top - 4, C.OutFrame);
    DrawGlassVLine(Canvas, Point(r.Right - 1, r.Top + 2), CaptionHeight - 2, r.Bottom - r.Top - 4, C.OutFrame);

    if (DrawHorzLines) {
        Line(Canvas, r.Left + 2, r.Top, r.Right - 2, r.Top, C.OutFrameTop);
        Line(Canvas, r.Left + 2, r.Bottom - 1, r.Right - 2, r.Bottom - 1, C.OutFrameBot);
    }

    if (C.IsDrawOutOutRBFrame) {
        DrawGlassVLine(Canvas, Point(r.Right, r.Top + 3), CaptionHeight - 3, r.Bottom - r.Top - 5, C.OutOutRightFrame);
        if (DrawHorzLines) {
            Canvas.SetPixel(r.Right, r.Top + 2, C.OutOut_SmoothRT);
            Canvas.SetPixel(r.Right, r.Bottom - 2, C.OutOut_SmoothRB);
            Canvas.SetPixel(r.Right - 1, r.Bottom - 1, C.OutOut_SmoothRB);
            Line(Canvas, r.Left + 3, r.Bottom, r.Right - 1, r.Bottom, C.OutOutBottom);
        }
    }

    // d is the middle band of the inner side lines; their first band runs to the caption and the
    // third to the bottom.
    const Integer d = r.Bottom - r.Top - CaptionHeight - BottomHeight - 1;
    DrawGlassRect3(Canvas, Rect(r.Left + 1, r.Top + 3, r.Left + 2, r.Bottom - 2), CaptionHeight - 3, d, C.InFrame_Left);
    if (rightBottom)
        DrawGlassRect3(Canvas, Rect(r.Right - 2, r.Top + 3, r.Right - 1, r.Bottom - 2), CaptionHeight - 3, d,
                       C.InFrame_Right);

    if (!DrawHorzLines)
        return;

    // The right third of the inner horizontal lines may have a colour of its own.
    const Integer x3 = r.Right - (r.Right - r.Left) / 3 - 3;
    Line(Canvas, r.Left + 3, r.Top + 1, r.Right - 3, r.Top + 1, C.InFrame_Top);
    if (C.InFrame_TopRight != C.InFrame_Top)
        Line(Canvas, x3, r.Top + 1, r.Right - 3, r.Top + 1, C.InFrame_TopRight);

    // The inner bottom line and the lower corners' inner pixels appear only with the right and
    // bottom frame and a bottom part.
    const bool bottomLine = rightBottom && BottomHeight > 0;
    if (bottomLine) {
        Line(Canvas, r.Left + 3, r.Bottom - 2, r.Right - 3, r.Bottom - 2, C.InFrame_Bot);
        Line(Canvas, x3, r.Bottom - 2, r.Right - 3, r.Bottom - 2, C.InFrame_BotRight);
    }

    SmoothCorner(Canvas, r.Left, r.Top, 1, 1, C.SmoothLT, {true, true, true, true, true, true});
    // Without the right and bottom frame, the top-right corner drops its two lowest inner pixels.
    SmoothCorner(Canvas, r.Right - 1, r.Top, -1, 1, C.SmoothRT, {true, true, true, true, rightBottom, rightBottom});
    const TCornerPixels lower = {true, true, true, bottomLine, bottomLine, bottomLine};
    SmoothCorner(Canvas, r.Right - 1, r.Bottom - 1, -1, -1, C.SmoothRB, lower);
    SmoothCorner(Canvas, r.Left, r.Bottom - 1, 1, -1, C.SmoothLB, lower);
}
