#pragma once
// How the painted buttons, separators and group boxes look in each of the nine surface states, and the
// stateless painters that turn those records into pixels: glass gradients of two or three bands, double
// borders with rounded and smoothed corners, blended centre segments on border sides, a soft 3D frame whose
// rings fade from frame colours to glass colours, and the frame of the captioned group box.
//
// Rectangles leave out their right and bottom edges; lines are drawn with the canvas pen up to but not
// including their end point; a vertical gradient runs from its first colour on the top row to its second on
// the bottom row (a horizontal one from the left), unbuffered, with density 50.
#include "Classes.h"
#include "Graphics.h"
#include "WinGeometry.h"
#include "WinTypes.h"
#include "zorDrawPlug.h"
#include "zorUtilsLib_TextDevice.h"

#include <array>
#include <vector>

// One entry per surface state, dssSimple first.
template <class T>
using TSurfaceStateArray = std::array<T, DrawSurfaceStateCount>;

// One colour per side.
struct TSideColors {
    TColor ColorL = 0;
    TColor ColorT = 0;
    TColor ColorR = 0;
    TColor ColorB = 0;
};

// Three vertical bands: Color1 to Color2, Color3 to Color4, Color5 to Color6.
struct TGlassRec3 {
    TColor Color1 = 0;
    TColor Color2 = 0;
    TColor Color3 = 0;
    TColor Color4 = 0;
    TColor Color5 = 0;
    TColor Color6 = 0;
    friend bool operator==(const TGlassRec3 &, const TGlassRec3 &) = default;
};

struct TBorderFormRec {
    bool IsDoDrawParentBackground = false;
    bool IsTtansparentSurface = false;
    bool IsDraw3DBorder = false;
    bool IsSurfaceDrawIncludeNextPart = false;
    // Corner rounding in pixels.
    Integer RoundLT = 0;
    Integer RoundRT = 0;
    Integer RoundRB = 0;
    Integer RoundLB = 0;
    bool OuterExistsL = false;
    bool OuterExistsT = false;
    bool OuterExistsR = false;
    bool OuterExistsB = false;
    bool InExistsL = false;
    bool InExistsT = false;
    bool InExistsR = false;
    bool InExistsB = false;
    // Length of the blended centre segment per side; 0: none.
    Integer InCenterLenL = 0;
    Integer InCenterLenT = 0;
    Integer InCenterLenR = 0;
    Integer InCenterLenB = 0;
    // Outer corner pixel.
    bool IsSmooth1LT = false;
    bool IsSmooth1RT = false;
    bool IsSmooth1RB = false;
    bool IsSmooth1LB = false;
    // Inner corner pixel.
    bool IsSmooth2LT = false;
    bool IsSmooth2RT = false;
    bool IsSmooth2RB = false;
    bool IsSmooth2LB = false;
};

struct TBorderColorsRec {
    TColor TopColor = 0;
    TColor BottomColor = 0;
    TGlassRec LeftColors;
    TGlassRec RightColors;
};

// Pix1..: the outer corner pixels; Pix2..: the inner ones.
struct TBrdSmooth {
    TColor Pix1LT = 0;
    TColor Pix1RT = 0;
    TColor Pix1RB = 0;
    TColor Pix1LB = 0;
    TColor Pix2LT = 0;
    TColor Pix2RT = 0;
    TColor Pix2RB = 0;
    TColor Pix2LB = 0;
};

struct TDoubleBorderColorsRec {
    TBorderColorsRec BOut;
    TBorderColorsRec BIn;
    TBrdSmooth Smooth;
};

// The drop-down triangle and its 3D edge.
struct TTriangleColor {
    TColor Color = 0;
    TColor Color3DBrd = 0;
};

// The drop-down part of a two-part button.
struct TTriangleZone {
    Integer ZoneSize = 0;
    bool IsWholeButtonTriangle = false;
    bool IsTriangleZoneInRight = false;
};

struct TButtonTrianglePos {
    bool IsInRightOfText = false;
    Integer SpaceToRight = 0;
    Integer SpaceToBottom = 0;
    Integer TriangleSpaceWidth = 0;
    Integer TriangleSpaceHeight = 0;
    Integer SpaceBetween = 0;
    Integer TrSize = 0;
    friend bool operator==(const TButtonTrianglePos &, const TButtonTrianglePos &) = default;
};

// Band heights of a TGlassRec3 fill.
struct TGlassSizes {
    Integer Height1 = 0;
    Integer Height2 = 0;
};

// Width and corner rounding of a 3D frame.
struct TButtonFrameForm {
    Integer Width = 0;
    Integer Round = 0;
};

struct TFrame3DColor {
    TColor CLeft1 = 0;
    TColor CLeft2 = 0;
    TColor CLeft3 = 0;
    TColor CLeft4 = 0;
    TColor CRight1 = 0;
    TColor CRight2 = 0;
    TColor CRight3 = 0;
    TColor CRight4 = 0;
    TColor CornerLT = 0;
    TColor CornerRT = 0;
    TColor CornerRB = 0;
    TColor CornerLB = 0;
    friend bool operator==(const TFrame3DColor &, const TFrame3DColor &) = default;
};

struct TButtonTextState {
    TColor Color = 0;
    TColor ColorCloud = 0;
    Integer CloudOpaque = 0;
    TTextEffect Effect = teNone;
};

enum TAlignmentV { avTop, avCenter, avBottom };

struct TButtonTextDesc {
    bool Wrap = false;
    TAlignment Alignment = taLeftJustify;
    TAlignmentV VAlignment = avTop;
    TRect Margs;              // left, top, right and bottom margins
    Integer SpaceBetween = 0; // between picture and text
    bool IsTextInRightOfPic = false;
    friend bool operator==(const TButtonTextDesc &, const TButtonTextDesc &) = default;
};

using TBordersFormRec = TSurfaceStateArray<TBorderFormRec>;
using TDoubleBorderColorsRecs = TSurfaceStateArray<TDoubleBorderColorsRec>;
using TTriangleColors = TSurfaceStateArray<TTriangleColor>;
using TButtonFrameGlassHeights = TSurfaceStateArray<Integer>;
using TFrame3DColors = TSurfaceStateArray<TFrame3DColor>;
using TButtonGlassSizes = TSurfaceStateArray<TGlassSizes>;
using TButtonTextStates = TSurfaceStateArray<TButtonTextState>;
using TSurfaceColors3 = TSurfaceStateArray<TGlassRec3>;
using TBorderCenterColors = TSurfaceStateArray<TSideColors>;

struct TButtonColorsRec {
    TSurfaceColors3 SurfaceColors;
    TDoubleBorderColorsRecs BrdColors;
    TBorderCenterColors BrdCenterColors;
    TFrame3DColors Frame3DColors;
};

// Hot-colour blending: timer period in milliseconds and percent per tick.
struct TBlendSpeed {
    Integer Pause = 0;
    Integer Step = 0;
};

// Six corner pixels; PXaYb lies a pixels in from the corner's side edge and b pixels in from its top or
// bottom edge.
struct TSmoothCorner {
    TColor PX1Y0 = 0;
    TColor PX0Y1 = 0;
    TColor PX1Y1 = 0;
    TColor PX2Y1 = 0;
    TColor PX1Y2 = 0;
    TColor PX2Y2 = 0;
    friend bool operator==(const TSmoothCorner &, const TSmoothCorner &) = default;
};

struct TGroupBoxOffice20007Colors {
    bool IsDrawBackGlass = false;
    TGlassRec BackGlassRec;
    TColor CapTextColor = 0;
    TColor CapTop = 0;
    TColor CapBot = 0;
    TColor OutFrameTop = 0;
    TColor OutFrameBot = 0;
    TGlassRec OutFrame;
    bool IsDrawOutOutRBFrame = false;
    TGlassRec OutOutRightFrame;
    TColor OutOutBottom = 0;
    TColor OutOut_SmoothRT = 0;
    TColor OutOut_SmoothRB = 0;
    TColor InFrame_Top = 0;
    TColor InFrame_TopRight = 0;
    TColor InFrame_Bot = 0;
    TColor InFrame_BotRight = 0;
    TGlassRec3 InFrame_Left;
    TGlassRec3 InFrame_Right;
    bool InFrame_IsDrawFrameRightBottom = false;
    TSmoothCorner SmoothLT;
    TSmoothCorner SmoothRT;
    TSmoothCorner SmoothRB;
    TSmoothCorner SmoothLB;
    friend bool operator==(const TGroupBoxOffice20007Colors &, const TGroupBoxOffice20007Colors &) = default;
};

using TGroupBoxOffice20007Colors_Arr = std::vector<TGroupBoxOffice20007Colors>;

// Caption colours of a group box while the mouse is directly on it.
struct TDirectlyMouseCapColors {
    TColor CapTop = 0;
    TColor CapBot = 0;
};

// Shared records: whoever fills one (a style preset or the host) owns it; a control only refers to it.
using TPGlassRec = TGlassRec *;
using TPBordersFormRec = TBordersFormRec *;
using TPButtonTrianglePos = TButtonTrianglePos *;
using TPTriangleColors = TTriangleColors *;
using TPButtonFrameForm = TButtonFrameForm *;
using TPButtonFrameGlassHeights = TButtonFrameGlassHeights *;
using TPButtonGlassSizes = TButtonGlassSizes *;
using TPButtonTextStates = TButtonTextStates *;
using TPButtonColorsRec = TButtonColorsRec *;
using TPBlendSpeed = TBlendSpeed *;
using TPGroupBoxOffice20007Colors = TGroupBoxOffice20007Colors *;
using TPGroupBoxOffice20007Colors_Arr = TGroupBoxOffice20007Colors_Arr *;
using TPPGroupBoxOffice20007Colors_Arr = TPGroupBoxOffice20007Colors_Arr *;
using TPDirectlyMouseCapColors = TDirectlyMouseCapColors *;

// ---- Fillers and blenders ----

void SetGlassRec(TGlassRec &Glass, TColor Color1, TColor Color2, TColor Color3, TColor Color4);
void SetButtonTextDesc(TButtonTextDesc &Desc, bool IsTextInRightOfPic, bool Wrap, TAlignment Alignment,
                       TAlignmentV VAlignment, Integer MargLeft, Integer MargTop, Integer MargRight, Integer MargBottom,
                       Integer SpaceBetween);
// In every state: no parent background, a transparent surface, no 3D border, the surface includes the next
// part; the other fields are left alone.
void InitBordersFormFlags(TBordersFormRec &Forms);
// Percent 0 or less gives FromG, 100 or more ToG, else each colour InterpolateColor(from, to, 100, Percent).
void BlendGlassRec3(const TGlassRec3 &FromG, const TGlassRec3 &ToG, TGlassRec3 &ResultG, Integer Percent);
// Each colour InterpolateColor(from, to, 100, Percent); callers pass 0..100.
void BlendFrame3DColor(const TFrame3DColor &FromC, const TFrame3DColor &ToC, TFrame3DColor &ResultC, Integer Percent);

// ---- Painters ----

// A column at Pt.X: rows Pt.Y .. Pt.Y + TopHeight from Color1 to Color2, then rows up to Pt.Y + Height from
// Color3 to Color4.
void DrawGlassVLine(TCanvas &Canvas, const TPoint &Pt, Integer TopHeight, Integer Height, const TGlassRec &Glass);
// A column at X over rows Y .. Y + Height from ColorTop to ColorBottom.
void DrawGradientVLine(TCanvas &Canvas, Integer X, Integer Y, Integer Height, TColor ColorTop, TColor ColorBottom);
// TopHeight rows from R.Top (also beyond a shorter R) from Color1 to Color2, then the rest of R from Color3 to
// Color4.
void DrawGlassRect(TCanvas &Canvas, const TRect &R, Integer TopHeight, const TGlassRec &Glass);
// Three bands of Height1 rows, Height2 rows and the rest, each cut off at R.Bottom; the bands below one that
// reaches R.Bottom are not drawn.
void DrawGlassRect3(TCanvas &Canvas, const TRect &R, Integer Height1, Integer Height2, const TGlassRec3 &Glass);
// The outer border along R and the inner border inside it, with the corners' roundings.
void DrawDoubleBorder(TCanvas &Canvas, const TRect &R, const TDoubleBorderColorsRec &Colors,
                      const TBorderFormRec &Form);
// On every side with a centre length, a segment of that length centred on that side of R that blends from
// the pixels at its ends into the side's colour and back.
void DrawBorderCenters(TCanvas &Canvas, const TRect &R, const TSideColors &Colors, const TBorderFormRec &Form);
// The outer corner pixels of R that the form smooths.
void DrawBorderSmooth1(TCanvas &Canvas, const TRect &R, const TDoubleBorderColorsRec &Colors,
                       const TBorderFormRec &Form);
// The same for the inner corner pixels; R is the rectangle inside both borders.
void DrawBorderSmooth2(TCanvas &Canvas, const TRect &R, const TDoubleBorderColorsRec &Colors,
                       const TBorderFormRec &Form);
// Form.Width rings fading from the frame colours to the glass colours; OpenSide 1 to 4 (left, top, right,
// bottom) leaves that side and its two corners out.
void DrawFrame3D(TCanvas &Canvas, const TRect &R, Integer GlassHeight, Byte OpenSide, const TFrame3DColor &Colors,
                 const TButtonFrameForm &Form, const TGlassRec &Glass);
// The frame of a captioned group box in R, whose last column and row are left for the outer shadow; without
// DrawHorzLines only the vertical sides.
void DrawGroupBoxOffice20007(TCanvas &Canvas, const TRect &R, Integer CaptionHeight, Integer BottomHeight,
                             const TGroupBoxOffice20007Colors &Colors, bool DrawHorzLines);
