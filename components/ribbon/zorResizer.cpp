/*
 * Lays a resize frame over an anchor control. The frame is a masked widget with grips at its four
 * corners and, where there is room, at the middle of each side. The constructor places the frame
 * over the anchor, grown by margins and deltas, then builds the grip rectangles and the mask. A
 * left press records the start point, rectangle and grip, grabs the mouse and starts a 20 ms
 * check. Each move computes a clamped rectangle that ResizeTo passes to BeforeResize and then
 * applies by ResizeType: move the anchor, stretch a preview, or leave it to the handler. Release,
 * or a lost grab or lost foreground, ends the drag through EndDrag, which calls AfterResize.
 */
#include "zorResizer.h"

#include "ControlEvents.h"
#include "Graphics.h"
#include "WinWindows.h"
#include "ZorSep.h"
#include "zorControlsLib.h"
#include "zorDragForm.h"
#include "zorUni_LibControls.h"
#include "zorUtilsLib_Geometry.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>

#include <algorithm>

namespace {

// Timer id and interval of the check that the drag still holds.
constexpr int DragCheckTimer = 1;
constexpr int DragCheckMs = 20;
constexpr TColor GripGray = clGray;
// The preview's background: what the anchor leaves unpainted shows through.
constexpr TColor PreviewKeyColor = 0x123456;

// By gives an amount for each side: Grown(Rect(10,10,50,50), Rect(2,2,2,2)) is Rect(8,8,52,52),
// and Shrunk undoes it.
TRect Grown(const TRect &R, const TRect &By)
{
    return Rect(R.Left - By.Left, R.Top - By.Top, R.Right + By.Right, R.Bottom + By.Bottom);
}

TRect Shrunk(const TRect &R, const TRect &By)
{
    return Rect(R.Left + By.Left, R.Top + By.Top, R.Right - By.Right, R.Bottom - By.Bottom);
}

// From one widget's client coordinates to another's; nullptr stands for the screen.
TRect MapRect(const TRect &R, const QWidget *From, const QWidget *To)
{
    // The shift is From's origin on screen minus To's: From at (100,50) and To at (90,40) shift
    // the rectangle by (10,10).
    QPoint offset;
    if (From)
        offset = From->mapToGlobal(QPoint(0, 0));
    if (To)
        offset -= To->mapToGlobal(QPoint(0, 0));
    return Rect(R.Left + offset.x(), R.Top + offset.y(), R.Right + offset.x(), R.Bottom + offset.y());
}

// Moves the edge Moving by Delta and keeps the span between it and the edge Fixed within Min and Max (Max < 0:
// none); Sign is +1 for a far edge (right, bottom), -1 for a near one. The minimum wins over the maximum.
Integer MovedEdge(Integer Moving, Integer Fixed, Integer Delta, Integer Sign, Integer Min, Integer Max)
{
    // Far edge Right=100, Left=20, Delta=-90, Min 30: the span of -10 becomes 30, so Right is 50.
    // Near edge Left=20, Right=100, Delta=+70: the span is 10, raised to 30, so Left is 70.
    Integer span = (Moving + Delta - Fixed) * Sign;
    if (Max >= 0)
        span = std::min(span, Max);
    span = std::max(span, Min);
    return Fixed + span * Sign;
}

void PaintCornerGrip(TCanvas &Canvas, const TRect &R, Integer Round, const TGlassRec *BrdGlass,
                     const TGlassRec *BackGlass)
{
    Canvas.Brush.Style = bsSolid;
    // With a background glass the glass fills the inside and the rounded outline is drawn without
    // fill; otherwise it is filled white. The pen is the border glass's third colour, else gray.
    if (BackGlass) {
        DrawGlassRect(Canvas, Rect(R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1), (R.Height() - 2) / 2, *BackGlass);
        Canvas.Brush.Style = bsClear;
    } else {
        Canvas.Brush.Color = clWhite;
    }
    Canvas.Pen.Style = psSolid;
    Canvas.Pen.Color = BrdGlass ? BrdGlass->Color3 : GripGray;
    Canvas.RoundRect(R.Left, R.Top, R.Right - 1, R.Bottom - 1, Round, Round);
}

void PaintSideGrip(TCanvas &Canvas, const TRect &R, const TGlassRec *BrdGlass, const TGlassRec *BackGlass)
{
    const Integer half = R.Height() / 2;
    Canvas.Brush.Style = bsSolid; // a glass of one colour fills with the brush
    // A border glass draws glass lines on both sides, its first colour on top and its fourth at
    // the bottom; without one the rim is a gray frame. The inside is then glass or white.
    if (BrdGlass) {
        DrawGlassVLine(Canvas, Point(R.Left, R.Top), half, R.Height(), *BrdGlass);
        DrawGlassVLine(Canvas, Point(R.Right - 1, R.Top), half, R.Height(), *BrdGlass);
        Canvas.Pen.Style = psSolid;
        Canvas.Pen.Color = BrdGlass->Color1;
        Canvas.MoveTo(R.Left, R.Top);
        Canvas.LineTo(R.Right, R.Top);
        Canvas.Pen.Color = BrdGlass->Color4;
        Canvas.MoveTo(R.Left, R.Bottom - 1);
        Canvas.LineTo(R.Right, R.Bottom - 1);
    } else {
        Canvas.Brush.Style = bsSolid;
        Canvas.Brush.Color = GripGray;
        Canvas.FrameRect(R);
    }
    const TRect inside = Rect(R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1);
    if (BackGlass) {
        DrawGlassRect(Canvas, inside, half, *BackGlass);
    } else {
        Canvas.Brush.Style = bsSolid;
        Canvas.Brush.Color = clWhite;
        Canvas.FillRect(inside);
    }
}

} // namespace

TZorResizer::TZorResizer(QObject *AOwner, QWidget *iAnchorControl, const TRect *pControlAddMargs,
                         const TRect *pRealSizeDeltas, TResizeType iResizeType, QWidget *iParent, TPGlassRec iPBrdGlass,
                         TPGlassRec iPBackGlass)
    : QWidget(iParent), PBrdGlass(iPBrdGlass), PBackGlass(iPBackGlass), AnchorControl(iAnchorControl),
      ResizeType(iResizeType), ControlAddMargs(pControlAddMargs ? *pControlAddMargs : TRect{}),
      FTimers(this, [this](int id) { OnTimer(id); })
{
    // An owner other than the parent deletes the frame when it is destroyed.
    if (AOwner && AOwner != iParent)
        QObject::connect(AOwner, &QObject::destroyed, this, [this] { delete this; });
    setMouseTracking(true); // the cursor follows the grip under the mouse
    // The computed deltas are replaced by the given ones when there are any, and the geometry and
    // mask come after both.
    CalcDeltas();
    if (pRealSizeDeltas)
        RealSizeDeltas = *pRealSizeDeltas;
    if (AnchorControl)
        SetSizeOverControl(iParent);
    RecreateRegions();
    if (iParent)
        show();
}

TZorResizer::~TZorResizer()
{
    // A frame destroyed during a drag ends its preview.
    if (FState.FIsStartStretchBmp)
        EndDragImage();
}

void TZorResizer::CalcDeltas()
{
    Integer a;
    // The smaller pin is inset to centre on the larger: corner 9 and side 5 give a side inset of
    // 2, a corner inset of 0, deltas of 4 on every side and a round of 7.
    if (PinSideSize < PinCornerSize) {
        FState.FDeltaCorner = 0;
        FState.FDeltaSide = (PinCornerSize - PinSideSize) >> 1;
        a = PinCornerSize >> 1;
    } else {
        FState.FDeltaCorner = (PinSideSize - PinCornerSize) >> 1;
        FState.FDeltaSide = 0;
        a = PinSideSize >> 1;
    }
    RealSizeDeltas = Rect(a, a, a, a);
    FState.FRound = PinCornerSize - PinCornerSize / 4;
}

void TZorResizer::SetSizeOverControl(QWidget *iParent)
{
    if (!AnchorControl)
        return;
    // The anchor's client rectangle is mapped into the frame's coordinate parent, then grown by
    // the margins and then by the deltas.
    QWidget *coords = iParent ? iParent : ParentControl(this);
    const TRect client = MapRect(TRect::fromQRect(AnchorControl->rect()), AnchorControl, coords);
    setGeometry(Grown(Grown(client, ControlAddMargs), RealSizeDeltas).toQRect());
}

void TZorResizer::RecreateRegions()
{
    const Integer W = width(), H = height();
    const Integer c = PinCornerSize, s = PinSideSize, a = c + 1, kc = FState.FDeltaCorner, ks = FState.FDeltaSide;
    // Each corner rectangle is c+1 pixels square and inset by kc.
    FState.FRLT = Rect(kc, kc, kc + a, kc + a);
    FState.FRRT = Rect(W + 1 - a - kc, kc, W + 1 - kc, a + kc);
    FState.FRRB = Rect(W + 1 - a - kc, H + 1 - a - kc, W + 1 - kc, H + 1 - kc);
    FState.FRLB = Rect(kc, H + 1 - a - kc, a + kc, H + 1 - kc);
    // Side grips need at least 2 px free between the corner grips: H=40, c=9, s=5 leaves 17, and
    // the left and right grips start at y=18.
    FState.FIsExistsLR = H - 2 * c - s >= 2;
    if (IsSideGripsLR()) {
        const Integer y = H / 2 - s / 2;
        FState.FRL = Rect(ks, y, s + ks, y + s);
        FState.FRR = Rect(W - s - ks, y, W - ks, y + s);
    }
    FState.FIsExistsTB = W - 2 * c - s >= 2;
    if (IsSideGripsTB()) {
        const Integer x = W / 2 - s / 2;
        FState.FRT = Rect(x, ks, x + s, s + ks);
        FState.FRB = Rect(x, H - s - ks, x + s, H - ks);
    }

    // A corner grip's rectangle reaches one pixel beyond its rounded shape on the right and at the bottom.
    QRegion region;
    for (const TRect &r : {FState.FRLT, FState.FRRT, FState.FRRB, FState.FRLB})
        region += RoundRectRegion(r.Left, r.Top, r.Right - 1, r.Bottom - 1, FState.FRound, FState.FRound);
    if (IsSideGripsLR())
        region += QRegion(FState.FRL.toQRect()) + QRegion(FState.FRR.toQRect());
    if (IsSideGripsTB())
        region += QRegion(FState.FRT.toQRect()) + QRegion(FState.FRB.toQRect());
    setMask(region);
}

TWhatSide TZorResizer::GetWhatSideAt(Integer X, Integer Y) const
{
    const TPoint p = Point(X, Y);
    const auto in = [&p](const TRect &r) { return IsPointInRect(p, r); };
    // Corners are tested before sides, so a point where grips overlap selects the corner.
    if (in(FState.FRRT))
        return wsRT;
    if (in(FState.FRLT))
        return wsLT;
    if (in(FState.FRRB))
        return wsRB;
    if (in(FState.FRLB))
        return wsLB;
    if (IsSideGripsLR()) {
        if (in(FState.FRR))
            return wsR;
        if (in(FState.FRL))
            return wsL;
    }
    if (IsSideGripsTB()) {
        if (in(FState.FRB))
            return wsB;
        if (in(FState.FRT))
            return wsT;
    }
    return wsNoSize;
}

void TZorResizer::PaintGrips(TCanvas &Canvas) const
{
    for (const TRect &r : {FState.FRLT, FState.FRRT, FState.FRRB, FState.FRLB})
        PaintCornerGrip(Canvas, r, FState.FRound, PBrdGlass, PBackGlass);
    if (IsSideGripsLR())
        for (const TRect &r : {FState.FRL, FState.FRR})
            PaintSideGrip(Canvas, r, PBrdGlass, PBackGlass);
    if (IsSideGripsTB())
        for (const TRect &r : {FState.FRT, FState.FRB})
            PaintSideGrip(Canvas, r, PBrdGlass, PBackGlass);
}

// The steps that wait from other controls (a leave) reach their hosts before this frame's input does.
bool TZorResizer::event(QEvent *Event) { return !RunWaitingSteps(this, Event) || QWidget::event(Event); }

void TZorResizer::paintEvent(QPaintEvent *)
{
    // Painted into a transparent image and then copied; the mask limits what is seen.
    QImage image(width(), height(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        TCanvas canvas(&image);
        PaintGrips(canvas);
    }
    QPainter(this).drawImage(0, 0, image);
}

void TZorResizer::resizeEvent(QResizeEvent *Event)
{
    QWidget::resizeEvent(Event);
    // The regions are rebuilt on every resize, so the mask follows the size.
    RecreateRegions();
}

TRect TZorResizer::AnchorRectOfFrame(const TRect &Frame) const
{
    // Turns a frame rectangle in the frame's parent's coordinates into the anchor's rectangle in
    // its parent's coordinates, without the deltas; FrameRectOfAnchor is its inverse.
    const QWidget *anchorParent = AnchorControl ? ParentControl(AnchorControl) : ParentControl(this);
    return MapRect(Shrunk(Frame, RealSizeDeltas), ParentControl(this), anchorParent);
}

TRect TZorResizer::FrameRectOfAnchor(const TRect &Anchor) const
{
    const QWidget *anchorParent = AnchorControl ? ParentControl(AnchorControl) : ParentControl(this);
    return Grown(MapRect(Anchor, anchorParent, ParentControl(this)), RealSizeDeltas);
}

TRect TZorResizer::DraggedRect(const TPoint &Mouse) const
{
    // Offsets are taken in global coordinates from the press, so moving the frame during the drag
    // does not shift them.
    const Integer dx = Mouse.X - FState.FStartPoint.X;
    const Integer dy = Mouse.Y - FState.FStartPoint.Y;
    const TWhatSide s = FState.FWhatSideChanging;
    TRect r = FState.FStartRect;
    // Each grip moves only the edges it names, and only along the axes that are enabled.
    if (IsResizeHor) {
        if (s == wsLT || s == wsLB || s == wsL)
            r.Left = MovedEdge(r.Left, r.Right, dx, -1, MinWidth, MaxWidth);
        if (s == wsRT || s == wsR || s == wsRB)
            r.Right = MovedEdge(r.Right, r.Left, dx, 1, MinWidth, MaxWidth);
    }
    if (IsResizeVer) {
        if (s == wsLT || s == wsT || s == wsRT)
            r.Top = MovedEdge(r.Top, r.Bottom, dy, -1, MinHeight, MaxHeight);
        if (s == wsRB || s == wsB || s == wsLB)
            r.Bottom = MovedEdge(r.Bottom, r.Top, dy, 1, MinHeight, MaxHeight);
    }
    return r;
}

bool TZorResizer::ResizeTo(TRect Frame)
{
    TRect anchorRect = AnchorRectOfFrame(Frame);
    bool doResize = true;
    // The handler may change the anchor rectangle or refuse the resize; the frame is rebuilt from
    // its answer. False only when the handler freed the frame.
    if (!CallOut(this, BeforeResize, this, anchorRect, ControlAddMargs, doResize))
        return false;
    Frame = FrameRectOfAnchor(anchorRect);
    if (!doResize)
        return true;
    // Release then reports the drag as resized.
    FState.FResizedType = rtResized;
    setGeometry(Frame.toQRect());
    if (!AnchorControl)
        return true;
    switch (ResizeType) {
    case rtAuto: {
        // A frame smaller than its deltas and margins leaves the anchor empty, never of a negative size.
        const TRect bounds = Shrunk(anchorRect, ControlAddMargs);
        AnchorControl->setGeometry(bounds.Left, bounds.Top, std::max(0, bounds.Width()), std::max(0, bounds.Height()));
        break;
    }
    case rtShowStretchPic:
        ShowStretchPic(Frame);
        break;
    // The handler moves the anchor itself.
    case rtHandle:
        break;
    }
    return true;
}

void TZorResizer::ShowStretchPic(const TRect &Frame)
{
    const TRect r = MapRect(Shrunk(Frame, RealSizeDeltas), ParentControl(this), nullptr);
    // The snapshot is taken once per drag: the anchor is rendered over the key colour, then the
    // preview is stretched to the anchor's part of the frame, in screen coordinates.
    if (!FState.FIsStartStretchBmp) {
        TBitmap bmp(AnchorControl->width(), AnchorControl->height());
        bmp.Canvas().Brush.Style = bsSolid;
        bmp.Canvas().Brush.Color = PreviewKeyColor;
        bmp.Canvas().FillRect(Rect(0, 0, bmp.Width(), bmp.Height()));
        AnchorControl->render(&bmp.Canvas().Image(), QPoint(), QRegion(), QWidget::DrawChildren);
        BeginDragImage(bmp, PreviewKeyColor, 0, 0, nullptr);
        FState.FIsStartStretchBmp = true;
    }
    DragForm().DragImageWidth = r.Width();
    DragForm().DragImageHeight = r.Height();
    MoveDragImage(r.Left, r.Top, 0, 0, 0, 0);
}

bool TZorResizer::CheckDrag(bool &iHolds)
{
    // The preview is a window of the drag's own, which a platform that activates every window it shows (the
    // offscreen one) puts in front: there it stands for the frame's form.
    const TfmDrag *Preview = FState.FIsStartStretchBmp ? CurDragWindow() : nullptr;
    const bool IsInFront = IsControlFormForeground(this) || (Preview && Preview->windowHandle() &&
                                                             Preview->windowHandle() == QGuiApplication::focusWindow());
    // The drag holds while the frame's form is in front and the frame still grabs the mouse; once
    // either is lost during a drag, it is cancelled. Returns false only when the frame was freed.
    iHolds = IsInFront && QWidget::mouseGrabber() == this;
    if (iHolds || FState.FWhatSideChanging == wsNoSize)
        return true;
    if (QWidget::mouseGrabber() == this)
        releaseMouse();
    return EndDrag(rtCancelResize);
}

bool TZorResizer::EndDrag(TResizedType iResizedType)
{
    // Cleared first, so that whatever the handler sets off cannot end this drag twice. A frame that the handler
    // frees ends its preview as it goes.
    const TWhatSide side = FState.FWhatSideChanging;
    FState.FWhatSideChanging = wsNoSize;
    TRect anchorRect = AnchorRectOfFrame(TRect::fromQRect(geometry()));
    if (!CallOut(this, AfterResize, this, anchorRect, iResizedType, side, ControlAddMargs))
        return false;
    if (FState.FIsStartStretchBmp) {
        EndDragImage();
        FState.FIsStartStretchBmp = false;
    }
    return true;
}

void TZorResizer::UpdateCursor(TWhatSide Side)
{
    // With neither axis enabled no resize cursor shows; a corner shows the arrows of the single
    // enabled axis, vertical arrows when only vertical resizing is enabled.
    if (!IsResizeHor && !IsResizeVer)
        Side = wsNoSize;
    Qt::CursorShape shape;
    switch (Side) {
    case wsLT:
    case wsRB:
        shape = Qt::SizeFDiagCursor;
        break;
    case wsRT:
    case wsLB:
        shape = Qt::SizeBDiagCursor;
        break;
    case wsT:
    case wsB:
        shape = Qt::SizeVerCursor;
        break;
    case wsR:
    case wsL:
        shape = Qt::SizeHorCursor;
        break;
    default:
        unsetCursor();
        return;
    }
    if (shape == Qt::SizeFDiagCursor || shape == Qt::SizeBDiagCursor) {
        if (!IsResizeHor)
            shape = Qt::SizeVerCursor;
        else if (!IsResizeVer)
            shape = Qt::SizeHorCursor;
    }
    setCursor(shape);
}

void TZorResizer::OnTimer(int id)
{
    if (id != DragCheckTimer)
        return;
    // The check fires once and is armed again only while the drag holds.
    FTimers.KillTimer(DragCheckTimer);
    bool holds;
    if (CheckDrag(holds) && holds)
        FTimers.SetTimer(DragCheckTimer, DragCheckMs);
}

// Every handler may free the frame: an event whose handler did is taken as handled and nothing is touched after,
// so that Qt passes it on to no parent.

bool TZorResizer::MousePress(QMouseEvent *Event)
{
    const QPoint pos = Event->position().toPoint();
    if (Event->button() == Qt::LeftButton) {
        FState.FStartPoint = TPoint::fromQPoint(Event->globalPosition().toPoint());
        FState.FResizedType = rtNoResized;
        // Every left press records a start; a press outside the grips gets wsNoSize, so moves do
        // not resize.
        FState.FWhatSideChanging = GetWhatSideAt(pos.x(), pos.y());
        FState.FStartRect = TRect::fromQRect(geometry());
        grabMouse();
        FTimers.SetTimer(DragCheckTimer, DragCheckMs);
    }
    TMouseButton button;
    if (!MouseButtonOf(*Event, button))
        return true;
    const TShiftState shift = MouseShiftState(*Event);
    // Qt sends the frame its context-menu event after a right press: the host hears of that press then.
    if (button == mbRight) {
        WaitStep(this, [this, shift, pos] { CallOut(this, OnMouseDown, this, mbRight, shift, pos.x(), pos.y()); });
        return true;
    }
    if (!CallOut(this, OnMouseDown, this, button, shift, pos.x(), pos.y())) {
        Event->accept();
        return false;
    }
    return true;
}

void TZorResizer::mousePressEvent(QMouseEvent *Event) { MousePress(Event); }

void TZorResizer::mouseDoubleClickEvent(QMouseEvent *Event)
{
    // A double press counts as a press first, and its double-click handler runs only for the left
    // button.
    if (MousePress(Event) && Event->button() == Qt::LeftButton && !CallOut(this, OnDblClick, this))
        Event->accept();
}

void TZorResizer::mouseMoveEvent(QMouseEvent *Event)
{
    bool holds;
    if (!CheckDrag(holds)) {
        Event->accept();
        return;
    }
    const QPoint pos = Event->position().toPoint();
    if (FState.FWhatSideChanging != wsNoSize) {
        const TRect r = DraggedRect(TPoint::fromQPoint(Event->globalPosition().toPoint()));
        // Only a changed rectangle is applied; while not dragging, the cursor follows the grip
        // under the mouse.
        if (r != TRect::fromQRect(geometry()) && !ResizeTo(r)) {
            Event->accept();
            return;
        }
    } else {
        UpdateCursor(GetWhatSideAt(pos.x(), pos.y()));
    }
    if (!CallOut(this, OnMouseMove, this, MouseShiftState(*Event), pos.x(), pos.y()))
        Event->accept();
}

void TZorResizer::mouseReleaseEvent(QMouseEvent *Event)
{
    if (Event->button() == Qt::LeftButton) {
        // The grab is released before the end handler runs, and a drag ends with the type recorded
        // by the moves: rtResized or rtNoResized.
        if (QWidget::mouseGrabber() == this)
            releaseMouse();
        if (FState.FWhatSideChanging != wsNoSize && !EndDrag(FState.FResizedType)) {
            Event->accept();
            return;
        }
    }
    const QPoint pos = Event->position().toPoint();
    TMouseButton button;
    if (MouseButtonOf(*Event, button) &&
        !CallOut(this, OnMouseUp, this, button, MouseShiftState(*Event), pos.x(), pos.y()))
        Event->accept();
}
