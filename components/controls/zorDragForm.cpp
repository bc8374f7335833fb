/*
 * Paints pictures into boxes, keeping their aspect with coloured margins, and runs the one drag
 * image window that follows the mouse. BeginDragImage makes a hidden TfmDrag held in DragWindow,
 * EnterDragImage and MoveDragImage put its hot spot at the mouse and show it, LeaveDragImage hides
 * it and EndDragImage frees it. MoveDragImage passes each position through PushOutOfAvoidRect,
 * whose AvoidState lasts from move to move, so the image keeps to one side of the avoid rectangle.
 * The forced size in DragForm() decides whether the window keeps the picture's size, and painting
 * reads it too.
 */
#include "zorDragForm.h"

#include "zorDragForm_Compose.h"

#include "WinWindows.h"
#include "zorUtilsLib_Geometry.h"

#include <QPaintEvent>
#include <QPainter>

namespace {

// A QPointer turns null by itself when the window is deleted, so deleting through data() leaves no
// dangling pointer.
QPointer<TfmDrag> DragWindow;
// Carried across moves; BeginDragImage and LeaveDragImage set Side to asUnknown so that the next
// move decides afresh.
TDragAvoidState AvoidState;

// Copies the SrcW x SrcH top-left part of Src over the target box, scaled to it.
void CopyPicture(TCanvas &Dest, Integer X, Integer Y, Integer W, Integer H, const QImage &Src, Integer SrcW,
                 Integer SrcH, bool IsSmooth)
{
    if (W <= 0 || H <= 0 || SrcW <= 0 || SrcH <= 0 || Src.isNull())
        return;
    QPainter painter(&Dest.Image());
    // Source mode replaces the target pixels, alpha included, instead of blending the picture over
    // them.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, IsSmooth);
    painter.drawImage(QRect(X, Y, W, H), Src, QRect(0, 0, SrcW, SrcH));
}

void FillSolid(TCanvas &Canvas, const TRect &R, TColor Color)
{
    // The caller's brush is restored, so these helpers leave the canvas as they found it.
    const TBrush old = Canvas.Brush;
    Canvas.Brush.Color = Color;
    Canvas.Brush.Style = bsSolid;
    Canvas.FillRect(R);
    Canvas.Brush = old;
}

void FrameSolid(TCanvas &Canvas, const TRect &R, TColor Color)
{
    const TBrush old = Canvas.Brush;
    Canvas.Brush.Color = Color;
    Canvas.Brush.Style = bsSolid;
    Canvas.FrameRect(R);
    Canvas.Brush = old;
}

} // namespace

// ---- Bitmap painters ----

void StretchBitmapWithMargins(TCanvas &Dest, Integer X, Integer Y, Integer DestW, Integer DestH, const QImage &Src,
                              Integer SrcW, Integer SrcH, TColor MargColor, bool IsSmooth)
{
    if (DestW <= 0 || DestH <= 0)
        return;
    // A missing margin colour or matching sizes means a plain stretch, never smoothed.
    if (MargColor == clNone || (SrcW == DestW && SrcH == DestH)) {
        CopyPicture(Dest, X, Y, DestW, DestH, Src, SrcW, SrcH, false);
        return;
    }
    Integer fw = SrcW, fh = SrcH;
    // Scaling happens only when the picture is larger than the box in some direction; non-positive
    // source sizes skip it and so never divide by zero.
    const bool scaled = !((SrcW <= DestW && SrcH <= DestH) || SrcW <= 0 || SrcH <= 0);
    if (scaled) {
        // The side that overshoots more is fitted, and Int64 keeps the product from overflowing.
        // Example: 200x100 into 100x100 gives overshoots 0 and 100, so fw = 100 and fh = 100 * 100
        // / 200 = 50.
        if (SrcH - DestH > SrcW - DestW) {
            fh = DestH;
            fw = Integer(Int64(SrcW) * DestH / SrcH);
        } else {
            fw = DestW;
            fh = Integer(Int64(SrcH) * DestW / SrcW);
        }
    }
    // Centres the picture; integer division puts an odd spare pixel at the right or bottom.
    // Continuing the example: ox = 0, oy = 25, so only the top and bottom 25-pixel bands get
    // MargColor.
    const Integer ox = (DestW - fw) / 2, oy = (DestH - fh) / 2;
    // The box's own corner counts, so that a frame around the box is never painted over nor left out.
    if (ox > 0)
        FillSolid(Dest, {X, Y, X + ox, Y + DestH}, MargColor);
    if (oy > 0)
        FillSolid(Dest, {X, Y, X + DestW, Y + oy}, MargColor);
    if (ox + fw < DestW)
        FillSolid(Dest, {X + ox + fw, Y, X + DestW, Y + DestH}, MargColor);
    if (oy + fh < DestH)
        FillSolid(Dest, {X, Y + oy + fh, X + DestW, Y + DestH}, MargColor);
    CopyPicture(Dest, X + ox, Y + oy, fw, fh, Src, SrcW, SrcH, scaled && IsSmooth);
}

void PaintBitmapInWindow(TCanvas &Dest, const QWidget *Wnd, const QImage &Bmp, Integer BmpW, Integer BmpH,
                         TColor MargColor, TColor FrameColor, bool IsSmooth)
{
    const TRect r = GetWindowRect(Wnd);
    const Integer w = r.Width(), h = r.Height();
    // One pixel is set aside on every side for the frame, and the picture goes inside it.
    const Integer b = FrameColor != clNone ? 1 : 0;
    StretchBitmapWithMargins(Dest, b, b, w - 2 * b, h - 2 * b, Bmp, BmpW, BmpH, MargColor, IsSmooth);
    if (b == 1)
        FrameSolid(Dest, {0, 0, w, h}, FrameColor);
}

// ---- The drag image window ----

TfmDrag::TfmDrag(QWidget *iParentWinHandle, bool iIsTopMost)
    : QWidget(iParentWinHandle, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus |
                                    Qt::WindowTransparentForInput |
                                    (iIsTopMost ? Qt::WindowStaysOnTopHint : Qt::WindowFlags())),
      FParentWinHandle(iParentWinHandle), FIsTopMost(iIsTopMost)
{
    // Showing the window does not activate it, so focus stays with the window the drag started in.
    setAttribute(Qt::WA_ShowWithoutActivating);
}

TfmDrag::~TfmDrag() = default;

void TfmDrag::SetIsTransForClick(bool Value)
{
    if (FIsTransForClick == Value)
        return;
    FIsTransForClick = Value;
    // A changed window flag hides the window.
    const bool shown = isVisible();
    setWindowFlag(Qt::WindowTransparentForInput, Value);
    if (shown)
        show();
}

void TfmDrag::SetAlphaBlend(bool Value, Byte AlphaBlendValue)
{
    FAlphaBlend = Value;
    FAlphaBlendValue = AlphaBlendValue;
    // Example: BeginDragImage's 100 gives an opacity of about 0.39.
    setWindowOpacity(Value ? AlphaBlendValue / 255.0 : 1.0);
}

void TfmDrag::SetTransparentColor(bool Value, TColor TransparentColorValue)
{
    FTransparentColor = Value;
    FTransparentColorValue = TransparentColorValue;
    // A translucent background lets the colour hole show what lies below the window.
    setAttribute(Qt::WA_TranslucentBackground, Value);
    update();
}

void TfmDrag::PaintWindow(TCanvas &Canvas)
{
    if (!FBitmap)
        return;
    const QImage &picture = FBitmap->Image();
    const Integer bw = FBitmap->Width(), bh = FBitmap->Height();
    // Forced width 0: the window keeps the picture's size, and the picture is copied unscaled
    // unless IsStretchDraw is set.
    if (DragForm().DragImageWidth <= 0) {
        if (IsStretchDraw)
            PaintBitmapInWindow(Canvas, this, picture, bw, bh, MargColor, FrameColor, IsSmoothDraw);
        else
            CopyPicture(Canvas, 0, 0, bw, bh, picture, bw, bh, false);
        return;
    }
    const Integer b = FrameColor != clNone ? 1 : 0;
    // A forced size fits the picture into that box, less the frame, rather than into the window's
    // current geometry.
    StretchBitmapWithMargins(Canvas, b, b, DragForm().DragImageWidth - 2 * b, DragForm().DragImageHeight - 2 * b,
                             picture, bw, bh, MargColor, IsSmoothDraw);
    if (b == 1)
        FrameSolid(Canvas, {0, 0, DragForm().DragImageWidth, DragForm().DragImageHeight}, FrameColor);
}

bool TfmDrag::event(QEvent *Event)
{
    // Message WM_USER + 1 is used up here; every other event goes to QWidget.
    if (TMessageEvent *m = AsMessage(Event); m && m->Msg() == WM_USER + 1) {
        RefitToWindow();
        return true;
    }
    return QWidget::event(Event);
}

void TfmDrag::paintEvent(QPaintEvent *)
{
    // The hole colour is passed only while TransparentColor is on.
    PaintWindowComposed(
        this, [this](TCanvas &Canvas) { PaintWindow(Canvas); }, FTransparentColor ? FTransparentColorValue : clNone);
}

void TfmDrag::RefitToWindow()
{
    if (FBitmap)
        IsSmoothDraw = width() < FBitmap->Width() || height() < FBitmap->Height();
    clearMask();
    repaint();
}

// ---- Drag image ----

TfmDrag *CurDragWindow() { return DragWindow; }

void BeginDragImage(const TBitmap &Bitmap, TColor MaskColor, Integer HotX, Integer HotY, QWidget *ParentWnd)
{
    delete DragWindow.data();
    // The forced size goes back to 0 so that the new window starts at the picture's own size.
    DragForm().DragImageWidth = 0;
    DragForm().DragImageHeight = 0;
    auto *window = new TfmDrag(ParentWnd, true);
    window->resize(Bitmap.Width(), Bitmap.Height());
    window->SetAlphaBlend(true, 100);
    window->SetTransparentColor(MaskColor != clNone, MaskColor);
    window->FBitmap = std::make_unique<TBitmap>();
    window->FBitmap->Assign(Bitmap);
    window->FBitmap->SetTransparent(false);
    window->FHotX = HotX;
    window->FHotY = HotY;
    DragWindow = window;
    // asUnknown makes the first overlapping move pick its side from the rectangle's middle.
    AvoidState.Side = asUnknown;
}

void EnterDragImage(QWidget *, Integer X, Integer Y)
{
    if (!DragWindow)
        return;
    // The window's top-left is the mouse point less the hot spot.
    DragWindow->move(X - DragWindow->FHotX, Y - DragWindow->FHotY);
    DragWindow->show();
}

TPoint PushOutOfAvoidRect(TDragAvoidState &State, Integer X, Integer Y, Integer HotX, Integer HotY, Integer Width,
                          Integer Height, const TRect &Avoid)
{
    TPoint p = Point(X - HotX, Y - HotY);
    TRect common;
    const bool noAvoid = Avoid.Left == 0 && Avoid.Top == 0 && Avoid.Right == 0 && Avoid.Bottom == 0;
    if (noAvoid || !GetRectIntersection(common, Rect(p.X, p.Y, p.X + Width, p.Y + Height), Avoid)) {
        State.WasInside = false;
        State.Side = asClear;
    } else {
        // A wide rectangle pushes the image above or below it, a tall one to its left or right.
        const bool wide = Avoid.Width() >= Avoid.Height();
        const bool inside = IsPointInRect(Point(X, Y), Avoid);
        // Only a previous move inside this same rectangle, with a side already chosen, keeps that
        // side.
        const bool wasInside = State.WasInside && State.Side >= asAbove && Avoid == State.LastAvoid;
        // Outside the rectangle but overlapping it, the side follows the mouse. Example: Top 100,
        // mouse Y 90, Height 30, HotY 0: asAbove, so p.Y = 70.
        if (!inside) {
            if (wide)
                State.Side = Y < Avoid.Top ? asAbove : asBelow;
            else
                State.Side = X < Avoid.Left ? asLeft : asRight;
        } else if (!wasInside) {
            // A mouse that jumps in from a clear position keeps the image on the side it came from.
            if (State.Side == asClear) {
                // A mouse that moved down came from above, so the image goes above.
                if (wide && Y != State.LastMouse.Y)
                    State.Side = Y > State.LastMouse.Y ? asAbove : asBelow;
                else if (!wide && X != State.LastMouse.X)
                    State.Side = X > State.LastMouse.X ? asLeft : asRight;
            }
            // asUnknown sorts below asClear, so this covers a first move and a jump with no
            // motion. Example: Top 100, Bottom 200, Y 140 <= 150 gives asAbove.
            if (State.Side <= asClear) {
                if (wide)
                    State.Side = Y <= (Avoid.Top + Avoid.Bottom) / 2 ? asAbove : asBelow;
                else
                    State.Side = X <= (Avoid.Left + Avoid.Right) / 2 ? asLeft : asRight;
            }
        }
        State.WasInside = inside;
        switch (State.Side) {
        case asAbove:
            p.Y = Avoid.Top - Height;
            break;
        case asBelow:
            p.Y = Avoid.Bottom;
            break;
        case asLeft:
            p.X = Avoid.Left - Width;
            break;
        case asRight:
            p.X = Avoid.Right;
            break;
        default:
            break;
        }
    }
    // Stored in every case, so that a later jump-in can compare with this move.
    State.LastAvoid = Avoid;
    State.LastMouse = Point(X, Y);
    return p;
}

void MoveDragImage(Integer X, Integer Y, Integer AvoidLeft, Integer AvoidTop, Integer AvoidWidth, Integer AvoidHeight)
{
    const TRect avoid = Rect(AvoidLeft, AvoidTop, AvoidLeft + AvoidWidth, AvoidTop + AvoidHeight);
    if (!DragWindow) {
        // With no window the rectangle and mouse are still recorded, so a window made later sees
        // the direction of travel.
        AvoidState.LastAvoid = avoid;
        AvoidState.LastMouse = Point(X, Y);
        return;
    }
    TfmDrag *window = DragWindow;
    const Integer w = DragForm().DragImageWidth > 0 ? DragForm().DragImageWidth : window->width();
    const Integer h = DragForm().DragImageHeight > 0 ? DragForm().DragImageHeight : window->height();
    // Any change of size has to be repainted after setGeometry.
    const bool resized = w != window->width() || h != window->height();
    const TPoint p = PushOutOfAvoidRect(AvoidState, X, Y, window->FHotX, window->FHotY, w, h, avoid);
    if (DragForm().DragImageWidth > 0)
        window->setGeometry(p.X, p.Y, w, h);
    else
        window->move(p.X, p.Y);
    window->show();
    // Keeps the image above windows that rose during the drag.
    window->raise();
    if (resized)
        window->update();
}

void LeaveDragImage(QWidget *)
{
    if (DragWindow) {
        DragWindow->hide();
        DragWindow->move(0, 0);
    }
    AvoidState.Side = asUnknown;
}

void EndDragImage()
{
    // The forced size is reset so that a later drag starts at the picture's size.
    DragForm().DragImageWidth = 0;
    DragForm().DragImageHeight = 0;
    delete DragWindow.data();
}
