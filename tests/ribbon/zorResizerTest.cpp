/*
 * Exercises TZorResizer, a frame of eight grips placed around an anchor widget inside a host,
 * which resizes the anchor, a preview picture or only itself as a grip is dragged. The Resizer
 * subclass exposes the grip rectangles and the bounds. The fixture builds a form, a host and a 100
 * x 60 anchor, and Make creates a frame whose AfterResize calls are kept in FAfter. Drag, MoveBy
 * and Release drive one gesture in screen coordinates, and TearDown ends any gesture left open,
 * frees the frame and removes a drag picture. The cases check placement, grip layout and hit
 * testing, size limits, event order, cancelling, cursors, painting and handlers that free the
 * frame.
 */
#include "zorResizer.h"

#include "FreedByHandler.h"
#include "ActiveForm.h"
#include "TestButtons.h"
#include "Graphics.h"
#include "zorDragForm.h"
#include "zorPanel.h"

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// Opens the grips and the drag state to the tests.
class Resizer : public TZorResizer {
public:
    using TZorResizer::TZorResizer;

    // Maps a side to its grip rectangle in the drag state; any side not listed, wsL and wsNoSize
    // included, yields the left grip.
    const TRect &Grip(TWhatSide Side) const
    {
        switch (Side) {
        case wsLT:
            return State().FRLT;
        case wsT:
            return State().FRT;
        case wsRT:
            return State().FRRT;
        case wsR:
            return State().FRR;
        case wsRB:
            return State().FRRB;
        case wsB:
            return State().FRB;
        case wsLB:
            return State().FRLB;
        default:
            return State().FRL;
        }
    }
    // The frame's geometry in its parent's coordinates, which for frames made by Make are the
    // host's.
    TRect Bounds() const { return TRect::fromQRect(geometry()); }
};

// A visible pixel in the middle of a grip (a corner grip's rectangle reaches one pixel beyond its shape).
QPoint Middle(const TRect &R) { return QPoint((R.Left + R.Right - 1) / 2, (R.Top + R.Bottom - 1) / 2); }

// TColor keeps red in the low byte and blue in the high one: 0x1E0AC8 gives qRgb(200, 10, 30).
QRgb Rgb(TColor C) { return qRgb(C & 0xFF, (C >> 8) & 0xFF, (C >> 16) & 0xFF); }

// One AfterResize call, with the rectangle copied as it stood when the handler ran.
struct TAfterCall {
    TRect R;
    TResizedType Type;
    TWhatSide Side;
    TRect Margs;
};

// An active form with a host control; the anchor is 100 x 60 at (50, 40) of the host.
class ResizerTest : public testing::Test {
protected:
    // Form at (100, 100), host at (10, 10) of it, anchor at (50, 40) of the host; the form must
    // start active, as one cancelling case works by activating another window.
    void SetUp() override
    {
        FForm.setGeometry(100, 100, 400, 300);
        FHost = new QWidget(&FForm);
        FHost->setGeometry(10, 10, 300, 200);
        FAnchor = new QWidget(FHost);
        FAnchor->setGeometry(50, 40, 100, 60);
        ASSERT_TRUE(Activate(FForm));
    }
    void TearDown() override
    {
        // A gesture left open is finished on the frame itself, then any mouse grab is dropped;
        // deleting the guarded pointer's data deletes nothing when a case already freed the frame,
        // and EndDragImage removes a preview picture that is still up.
        if (FDragging)
            QTest::mouseRelease(FFrame, Qt::LeftButton, {}, QPoint(1, 1));
        if (QWidget::mouseGrabber())
            QWidget::mouseGrabber()->releaseMouse();
        delete FFrame.data();
        EndDragImage();
    }

    Resizer *Make(TResizeType Type, const TRect *Margs = nullptr, QWidget *Anchor = nullptr)
    {
        // No owner, no deltas and the host as parent, so frame coordinates are the host's; FFrame
        // is guarded and turns null when a case frees the frame.
        FFrame = new Resizer(nullptr, Anchor ? Anchor : FAnchor, Margs, nullptr, Type, FHost, nullptr, nullptr);
        FFrame->AfterResize = [this](QObject *, TRect &R, TResizedType T, TWhatSide S, const TRect &M) {
            FAfter.push_back({R, T, S, M});
        };
        return FFrame;
    }

    // Presses the grip and moves the mouse by (DX, DY) on the screen.
    void Drag(TWhatSide Side, Integer DX, Integer DY)
    {
        // FMouse is kept in screen coordinates because the frame moves under the mouse as it
        // resizes; each step is mapped back into the frame's current coordinates.
        const QPoint local = Middle(FFrame->Grip(Side));
        FMouse = FFrame->mapToGlobal(local);
        QTest::mousePress(FFrame, Qt::LeftButton, {}, local);
        FDragging = true;
        MoveBy(DX, DY);
    }
    void MoveBy(Integer DX, Integer DY)
    {
        FMouse += QPoint(DX, DY);
        QTest::mouseMove(FFrame, FFrame->mapFromGlobal(FMouse));
    }
    void Release()
    {
        QTest::mouseRelease(FFrame, Qt::LeftButton, {}, FFrame->mapFromGlobal(FMouse));
        FDragging = false;
    }

    QWidget FForm;
    QWidget *FHost = nullptr;
    QWidget *FAnchor = nullptr;
    QPointer<Resizer> FFrame;
    std::vector<TAfterCall> FAfter;
    QPoint FMouse;
    bool FDragging = false;
};

TEST_F(ResizerTest, TheFrameEnclosesTheAnchorAndItsMargins)
{
    // The anchor lies on a panel inside the host; the frame's coordinates are the host's.
    auto *panel = new QWidget(FHost);
    panel->setGeometry(20, 30, 200, 150);
    auto *inner = new QWidget(panel);
    inner->setGeometry(10, 5, 40, 30);
    const TRect margs = Rect(2, 3, 4, 5);
    const TRect deltas = Rect(1, 1, 2, 2);

    struct Case {
        QWidget *Anchor;
        const TRect *Margs;
        const TRect *Deltas;
        TRect Expected;
    };
    // Deltas default to 3 on each side: (50, 40)-(150, 100) grows to (47, 37)-(153, 103); with
    // margins (2, 3, 4, 5) the left is 50 - 2 - 3 = 45 and the bottom 100 + 5 + 3 = 108. The inner
    // anchor sits at (30, 35)-(70, 65) in the host, and its margins and deltas add up on each
    // side.
    const Case cases[] = {
        {FAnchor, nullptr, nullptr, Rect(47, 37, 153, 103)},
        {FAnchor, &margs, nullptr, Rect(45, 34, 157, 108)},
        {inner, &margs, &deltas, Rect(30 - 3, 35 - 4, 70 + 6, 65 + 7)},
    };
    for (const Case &c : cases) {
        Resizer frame(nullptr, c.Anchor, c.Margs, c.Deltas, rtAuto, FHost, nullptr, nullptr);
        EXPECT_EQ(frame.parentWidget(), FHost);
        EXPECT_TRUE(frame.isVisible());
        EXPECT_EQ(frame.Bounds(), c.Expected) << c.Expected.Left << "," << c.Expected.Top;
        // ControlAddMargs keeps the margins given, or an empty rectangle when none were.
        EXPECT_EQ(frame.ControlAddMargs, c.Margs ? *c.Margs : TRect{});
    }
}

TEST_F(ResizerTest, TheDeltasFollowTheGripSizes)
{
    struct Case {
        Integer Corner, Side;
        Integer DeltaCorner, DeltaSide, Real, Round;
    };
    // In each row the real delta is half the larger grip size, rounded down, each grip's delta is
    // half its shortfall from the larger one, and the rounding is the corner size less one: corner
    // 5 and side 9 give 4, (9 - 5) / 2 = 2, 0 and 4.
    const Case cases[] = {
        {7, 5, 0, 1, 3, 6}, // the defaults
        {5, 9, 2, 0, 4, 4}, // side grips larger than the corners
        {6, 6, 0, 0, 3, 5},
    };
    Resizer frame(nullptr, FAnchor, nullptr, nullptr, rtAuto, FHost, nullptr, nullptr);
    for (const Case &c : cases) {
        frame.PinCornerSize = c.Corner;
        frame.PinSideSize = c.Side;
        frame.CalcDeltas();
        EXPECT_EQ(frame.State().FDeltaCorner, c.DeltaCorner) << c.Corner << "/" << c.Side;
        EXPECT_EQ(frame.State().FDeltaSide, c.DeltaSide) << c.Corner << "/" << c.Side;
        EXPECT_EQ(frame.RealSizeDeltas, Rect(c.Real, c.Real, c.Real, c.Real)) << c.Corner << "/" << c.Side;
        EXPECT_EQ(frame.State().FRound, c.Round) << c.Corner << "/" << c.Side;
    }
}

TEST_F(ResizerTest, EightGripsSitOnTheCornersAndTheMiddlesOfTheSides)
{
    Resizer &frame = *Make(rtAuto);
    ASSERT_EQ(frame.Bounds(), Rect(47, 37, 153, 103)); // 106 x 66
    // A corner grip's rectangle spans eight pixels, so the right ones start at 106 - 7 = 99; the
    // side grips are five wide, set in by one pixel and placed near the middle of their side.
    EXPECT_EQ(frame.State().FRLT, Rect(0, 0, 8, 8));
    EXPECT_EQ(frame.State().FRRT, Rect(99, 0, 107, 8));
    EXPECT_EQ(frame.State().FRRB, Rect(99, 59, 107, 67));
    EXPECT_EQ(frame.State().FRLB, Rect(0, 59, 8, 67));
    EXPECT_EQ(frame.State().FRL, Rect(1, 31, 6, 36));
    EXPECT_EQ(frame.State().FRR, Rect(100, 31, 105, 36));
    EXPECT_EQ(frame.State().FRT, Rect(51, 1, 56, 6));
    EXPECT_EQ(frame.State().FRB, Rect(51, 60, 56, 65));

    // Only the grips are the frame's: the anchor under the middle stays reachable.
    const QRegion mask = frame.mask();
    for (const QPoint p : {QPoint(3, 3), QPoint(6, 3), QPoint(102, 3), QPoint(105, 62), QPoint(3, 62), QPoint(1, 33),
                           QPoint(5, 33), QPoint(103, 33), QPoint(53, 1), QPoint(53, 64)})
        EXPECT_TRUE(mask.contains(p)) << p.x() << "," << p.y();
    // (0, 0), (7, 3) and (3, 7) lie within the left-top rectangle but outside the painted corner,
    // and (0, 33) and (6, 33) lie just beside the left grip.
    for (const QPoint p : {QPoint(0, 0), QPoint(7, 3), QPoint(3, 7), QPoint(106, 3), QPoint(0, 33), QPoint(6, 33),
                           QPoint(53, 0), QPoint(53, 33), QPoint(30, 3)})
        EXPECT_FALSE(mask.contains(p)) << p.x() << "," << p.y();
    // (100, 70) in the host lies in the hole in the middle of the frame and finds the anchor,
    // while (48, 38) is the frame's own pixel (1, 1).
    EXPECT_EQ(FHost->childAt(100, 70), FAnchor);
    EXPECT_EQ(FHost->childAt(48, 38), &frame);

    struct Hit {
        Integer X, Y;
        TWhatSide Side;
    };
    // Hit testing uses the grip rectangles, not the mask: (0, 0) and (7, 7) count as wsLT though
    // unpainted, (8, 3) lies between grips, and (107, 3), one past the frame's width, hits
    // nothing.
    const Hit hits[] = {
        {0, 0, wsLT},  {7, 7, wsLT},  {8, 3, wsNoSize},   {99, 7, wsRT},      {106, 66, wsRB},
        {0, 59, wsLB}, {1, 31, wsL},  {5, 35, wsL},       {6, 33, wsNoSize},  {104, 33, wsR},
        {51, 1, wsT},  {55, 64, wsB}, {53, 33, wsNoSize}, {107, 3, wsNoSize},
    };
    for (const Hit &h : hits)
        EXPECT_EQ(frame.GetWhatSideAt(h.X, h.Y), h.Side) << h.X << "," << h.Y;
}

TEST_F(ResizerTest, SideGripsNeedRoomAndTheirDirection)
{
    struct Case {
        Integer W, H;
        bool Hor, Ver;
        bool LR, TB; // the side grips shown and hit
    };
    const Case cases[] = {
        {40, 20, true, true, false, true}, // 20 - 14 - 5 < 2: no room beside the corners
        {40, 21, true, true, true, true},   {20, 40, true, true, true, false},  {21, 40, true, true, true, true},
        {40, 40, false, true, false, true}, {40, 40, true, false, true, false},
    };
    Resizer &frame = *Make(rtAuto);
    // A side grip needs its direction on and at least 2 pixels left between the two 7-pixel
    // corners after its own 5: height 21 leaves 21 - 14 - 5 = 2 for the left grip, width 20 leaves
    // 1 for the top one.
    for (const Case &c : cases) {
        frame.IsResizeHor = c.Hor;
        frame.IsResizeVer = c.Ver;
        frame.setGeometry(0, 0, c.W, c.H);
        // The grips and mask are rebuilt for the new size and directions before they are checked.
        frame.RecreateRegions();
        const QPoint left(3, c.H / 2), top(c.W / 2, 3);
        EXPECT_EQ(frame.mask().contains(left), c.LR) << c.W << "x" << c.H;
        EXPECT_EQ(frame.GetWhatSideAt(left.x(), left.y()) == wsL, c.LR) << c.W << "x" << c.H;
        EXPECT_EQ(frame.mask().contains(top), c.TB) << c.W << "x" << c.H;
        EXPECT_EQ(frame.GetWhatSideAt(top.x(), top.y()) == wsT, c.TB) << c.W << "x" << c.H;
        EXPECT_TRUE(frame.mask().contains(QPoint(c.W - 3, c.H - 3))); // corners always
    }

    // In a frame too small for its corners apart, the right-top grip is found first.
    frame.setGeometry(0, 0, 8, 8);
    EXPECT_EQ(frame.GetWhatSideAt(4, 4), wsRT);
}

TEST_F(ResizerTest, EachGripMovesItsEdgesWithinTheLimits)
{
    struct Case {
        TWhatSide Side;
        Integer DX, DY;
        Integer MinW = 1, MinH = 1, MaxW = -1, MaxH = -1;
        bool Hor = true, Ver = true;
        TRect Expected{}; // the frame starts as (47, 37, 153, 103)
    };
    // Limits apply to the frame's own size, deltas included: MinW 50 stops the left edge at 153 -
    // 50 = 103, MaxW 120 stops the right at 47 + 120 = 167, and MaxW 106, the starting width, lets
    // the left grip move nothing. Each grip moves only its own edges, so wsT ignores DX and wsR
    // ignores DY.
    const Case cases[] = {
        {.Side = wsLT, .DX = -10, .DY = -5, .Expected = Rect(37, 32, 153, 103)},
        {.Side = wsT, .DX = 30, .DY = 5, .Expected = Rect(47, 42, 153, 103)},
        {.Side = wsRT, .DX = 10, .DY = -10, .Expected = Rect(47, 27, 163, 103)},
        {.Side = wsR, .DX = 7, .DY = 50, .Expected = Rect(47, 37, 160, 103)},
        {.Side = wsRB, .DX = 20, .DY = 10, .Expected = Rect(47, 37, 173, 113)},
        {.Side = wsB, .DX = -40, .DY = 8, .Expected = Rect(47, 37, 153, 111)},
        {.Side = wsLB, .DX = -4, .DY = 6, .Expected = Rect(43, 37, 153, 109)},
        {.Side = wsL, .DX = 3, .DY = -9, .Expected = Rect(50, 37, 153, 103)},
        // Past the opposite edge: the minimum size, 1 by default.
        {.Side = wsL, .DX = 500, .DY = 0, .Expected = Rect(152, 37, 153, 103)},
        {.Side = wsT, .DX = 0, .DY = 500, .Expected = Rect(47, 102, 153, 103)},
        {.Side = wsLT, .DX = 100, .DY = 100, .MinW = 50, .MinH = 40, .Expected = Rect(103, 63, 153, 103)},
        {.Side = wsRB, .DX = -200, .DY = -200, .MinW = 20, .MinH = 30, .Expected = Rect(47, 37, 67, 67)},
        // Beyond the maximum the width stops while the height still follows.
        {.Side = wsRB, .DX = 50, .DY = 20, .MaxW = 120, .Expected = Rect(47, 37, 167, 123)},
        {.Side = wsT, .DX = 0, .DY = -30, .MaxH = 70, .Expected = Rect(47, 33, 153, 103)},
        {.Side = wsL, .DX = -30, .DY = 0, .MaxW = 106, .Expected = Rect(47, 37, 153, 103)},
        // A minimum above the maximum keeps the minimum.
        {.Side = wsR, .DX = 0, .DY = 0, .MinW = 130, .MaxW = 110, .Expected = Rect(47, 37, 177, 103)},
        // A direction that is off keeps its edges, also against the limits.
        {.Side = wsRB, .DX = 20, .DY = 10, .Hor = false, .Expected = Rect(47, 37, 153, 113)},
        {.Side = wsRB, .DX = 20, .DY = 10, .MinH = 100, .Ver = false, .Expected = Rect(47, 37, 173, 103)},
        // Nothing keeps the frame inside its parent.
        {.Side = wsLT, .DX = -100, .DY = -80, .Expected = Rect(-53, -43, 153, 103)},
    };
    for (const Case &c : cases) {
        // The previous drag moved the anchor, so each case puts it back before making a fresh
        // frame.
        FAnchor->setGeometry(50, 40, 100, 60);
        Resizer &frame = *Make(rtAuto);
        frame.MinWidth = c.MinW;
        frame.MinHeight = c.MinH;
        frame.MaxWidth = c.MaxW;
        frame.MaxHeight = c.MaxH;
        frame.IsResizeHor = c.Hor;
        frame.IsResizeVer = c.Ver;
        // The limits and directions were set after the frame was made, so its grips are rebuilt
        // before the press.
        frame.RecreateRegions();
        Drag(c.Side, c.DX, c.DY);
        const TRect r = c.Expected;
        EXPECT_EQ(frame.Bounds(), r) << c.Side << " " << c.DX << "," << c.DY;
        // The anchor follows at once, inside the frame's deltas.
        EXPECT_EQ(FAnchor->geometry(),
                  QRect(r.Left + 3, r.Top + 3, std::max(0, r.Width() - 6), std::max(0, r.Height() - 6)))
            << c.Side << " " << c.DX << "," << c.DY;
        Release();
        // The guarded pointer is null afterwards, so the next Make and TearDown see no stale
        // frame.
        delete FFrame.data();
    }
}

TEST_F(ResizerTest, TheEventsSeeTheAnchorRectangleWithItsMargins)
{
    auto *panel = new QWidget(FHost);
    panel->setGeometry(20, 30, 250, 160);
    auto *inner = new QWidget(panel);
    inner->setGeometry(10, 5, 60, 40); // in the host: (30, 35) .. (90, 75)
    const TRect margs = Rect(2, 2, 2, 2);
    Resizer &frame = *Make(rtAuto, &margs, inner);
    // Margins 2 and deltas 3: (30, 35)-(90, 75) becomes (25, 30)-(95, 80).
    ASSERT_EQ(frame.Bounds(), Rect(25, 30, 95, 80));

    std::vector<TRect> before;
    std::optional<Integer> snapTo; // rounds the enclosed width to a multiple of it
    bool veto = false;
    // The handler receives the anchor's rectangle with its margins, in the anchor's parent's
    // coordinates, and may change it or veto the step.
    frame.BeforeResize = [&](QObject *Sender, TRect &R, const TRect &Margs, bool &DoResize) {
        EXPECT_EQ(Sender, &frame);
        EXPECT_EQ(Margs, margs);
        EXPECT_TRUE(DoResize);
        before.push_back(R);
        if (snapTo)
            R.Right = R.Left + (R.Width() + *snapTo / 2) / *snapTo * *snapTo;
        DoResize = !veto;
    };

    Drag(wsR, 13, 0);
    ASSERT_EQ(before.size(), 1u);
    // The inner anchor is (10, 5)-(70, 45) on the panel, (8, 3)-(72, 47) with margins, and its
    // right edge moves by 13 to 85; the anchor then gets that rectangle less its margins, 85 - 2 -
    // 10 = 73 wide.
    EXPECT_EQ(before[0], Rect(8, 3, 85, 47)); // the panel's coordinates
    EXPECT_EQ(inner->geometry(), QRect(10, 5, 73, 40));

    MoveBy(0, 9); // the right grip moves no other edge: no change, no event
    EXPECT_EQ(before.size(), 1u);

    veto = true;
    MoveBy(20, 0);
    ASSERT_EQ(before.size(), 2u);
    // A veto stops the frame as well as the anchor: its right edge stays at 108 although the mouse
    // moved on.
    EXPECT_EQ(frame.Bounds(), Rect(25, 30, 108, 80));
    EXPECT_EQ(inner->geometry(), QRect(10, 5, 73, 40));

    veto = false;
    snapTo = 10;
    MoveBy(1, 0); // 98 wide, snapped to 100
    // The mouse is now 34 to the right, so the handler gets right edge 72 + 34 = 106; snapped to
    // width 100 it becomes 108, and the frame follows the handler's value, 108 + 20 + 3 = 131 in
    // the host, not the mouse.
    EXPECT_EQ(frame.Bounds(), Rect(25, 30, 131, 80));
    EXPECT_EQ(inner->geometry(), QRect(10, 5, 96, 40));
    // AfterResize waits for the release.
    EXPECT_TRUE(FAfter.empty());

    Release();
    ASSERT_EQ(FAfter.size(), 1u);
    // The report carries the last accepted rectangle, margins included, in the panel's
    // coordinates.
    EXPECT_EQ(FAfter[0].R, Rect(8, 3, 108, 47));
    EXPECT_EQ(FAfter[0].Type, rtResized);
    EXPECT_EQ(FAfter[0].Side, wsR);
    EXPECT_EQ(FAfter[0].Margs, margs);
    EXPECT_EQ(frame.WhatSideChanging(), wsNoSize);
    // The release ends the drag state and gives up the mouse grab.
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
}

TEST_F(ResizerTest, APressAndReleaseWithoutMovingReportsNoResize)
{
    Resizer &frame = *Make(rtAuto);
    std::vector<TWhatSide> downSides;
    frame.OnMouseDown = [&](QWidget *, TMouseButton, TShiftState, Integer, Integer) {
        // Records the side while the handler runs, to show it is set before OnMouseDown is called.
        downSides.push_back(frame.WhatSideChanging());
    };
    Drag(wsLB, 0, 0);
    EXPECT_EQ(frame.WhatSideChanging(), wsLB);
    EXPECT_EQ(QWidget::mouseGrabber(), &frame);
    Release();
    ASSERT_EQ(FAfter.size(), 1u);
    EXPECT_EQ(FAfter[0].Type, rtNoResized);
    EXPECT_EQ(FAfter[0].Side, wsLB);
    // With no margins the report is the anchor's own rectangle in the host.
    EXPECT_EQ(FAfter[0].R, Rect(50, 40, 150, 100));
    EXPECT_EQ(downSides, std::vector<TWhatSide>{wsLB}); // the host sees the drag already started

    // A press beside the grips is no drag: its release raises nothing.
    QTest::mousePress(&frame, Qt::LeftButton, {}, QPoint(30, 3));
    EXPECT_EQ(frame.WhatSideChanging(), wsNoSize);
    QTest::mouseRelease(&frame, Qt::LeftButton, {}, QPoint(30, 3));
    EXPECT_EQ(FAfter.size(), 1u);
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
}

TEST_F(ResizerTest, ALostCaptureOrAnotherActiveWindowCancelsTheDrag)
{
    QWidget other;
    other.setGeometry(600, 100, 100, 100);
    // A child of the host that takes the mouse grab away from the frame.
    QWidget thief(FHost);
    thief.setGeometry(0, 0, 5, 5);
    struct Case {
        const char *Name;
        std::function<void()> Interrupt;
        bool ByMove; // noticed at the next mouse move; else by the timer
    };
    const Case cases[] = {
        {"capture taken", [&thief] { thief.grabMouse(); }, false},
        {"capture taken, then a move", [&thief] { thief.grabMouse(); }, true},
        {"other window", [&other] { ASSERT_TRUE(Activate(other)); }, false},
    };
    for (const Case &c : cases) {
        FAfter.clear();
        ASSERT_TRUE(Activate(FForm));
        FAnchor->setGeometry(50, 40, 100, 60);
        Resizer &frame = *Make(rtAuto);
        Drag(wsRB, 10, 10);
        ASSERT_EQ(frame.Bounds(), Rect(47, 37, 163, 113)) << c.Name;
        QTest::qWait(70); // the checks keep running while the drag holds, and leave it alone
        ASSERT_TRUE(FAfter.empty()) << c.Name;
        ASSERT_EQ(frame.WhatSideChanging(), wsRB) << c.Name;
        c.Interrupt();
        if (c.ByMove) {
            MoveBy(10, 10);
            EXPECT_EQ(FAfter.size(), 1u) << c.Name; // at once
        }
        // The cases without a move are noticed by a periodic check, so their report may come
        // later.
        EXPECT_TRUE(QTest::qWaitFor([this] { return !FAfter.empty(); }, 5000)) << c.Name;
        ASSERT_EQ(FAfter.size(), 1u) << c.Name;
        EXPECT_EQ(FAfter[0].Type, rtCancelResize) << c.Name;
        EXPECT_EQ(FAfter[0].Side, wsRB) << c.Name;
        // The anchor where the drag had left it: the frame (47, 37)-(163, 113) inset by 3.
        EXPECT_EQ(FAfter[0].R, Rect(50, 40, 160, 110)) << c.Name; // where the drag had come to
        EXPECT_EQ(frame.WhatSideChanging(), wsNoSize) << c.Name;
        EXPECT_NE(QWidget::mouseGrabber(), &frame) << c.Name;

        // The rest of the gesture changes nothing.
        MoveBy(30, 30);
        Release();
        // The cancelled frame stays where the drag left it.
        EXPECT_EQ(frame.Bounds(), Rect(47, 37, 163, 113)) << c.Name;
        EXPECT_EQ(FAfter.size(), 1u) << c.Name;
        // The thief may still hold the grab.
        if (QWidget::mouseGrabber())
            QWidget::mouseGrabber()->releaseMouse();
        delete FFrame.data();
    }
}

TEST_F(ResizerTest, TheStretchedPicturePreviewsTheNewSizeAndLeavesTheAnchor)
{
    FAnchor->setAutoFillBackground(true);
    QPalette palette = FAnchor->palette();
    palette.setColor(QPalette::Window, QColor(200, 10, 30));
    FAnchor->setPalette(palette);
    Resizer &frame = *Make(rtShowStretchPic);

    Drag(wsLT, -20, -10);
    // The stretched-picture type leaves the anchor in place while the frame itself follows the
    // grip, by 20 and 10.
    EXPECT_EQ(FAnchor->geometry(), QRect(50, 40, 100, 60));
    EXPECT_EQ(frame.Bounds(), Rect(27, 27, 153, 103));
    TfmDrag *preview = CurDragWindow();
    ASSERT_NE(preview, nullptr);
    const QPoint hostOrigin = FHost->mapToGlobal(QPoint(0, 0));
    // The preview covers the frame inset by 3: (27 + 3, 27 + 3), 126 - 6 wide and 76 - 6 high.
    EXPECT_EQ(preview->geometry(), QRect(hostOrigin + QPoint(30, 30), QSize(120, 70)));
    ASSERT_TRUE(preview->FBitmap);
    EXPECT_EQ(preview->FBitmap->Width(), 100); // the anchor's picture, stretched by the window
    EXPECT_EQ(preview->FBitmap->Height(), 60);
    // The anchor's red, (200, 10, 30), read back in TColor form.
    EXPECT_EQ(preview->FBitmap->Canvas().Pixels(50, 30), TColor(0x1E0AC8));
    EXPECT_TRUE(preview->TransparentColor());
    EXPECT_EQ(preview->TransparentColorValue(), TColor(0x123456));

    MoveBy(5, 0);
    EXPECT_EQ(CurDragWindow(), preview); // one picture for the whole drag
    EXPECT_EQ(preview->geometry(), QRect(hostOrigin + QPoint(35, 30), QSize(115, 70)));

    Release();
    EXPECT_EQ(CurDragWindow(), nullptr);
    ASSERT_EQ(FAfter.size(), 1u);
    EXPECT_EQ(FAfter[0].Type, rtResized);
    // The report carries the previewed rectangle while the anchor keeps its place.
    EXPECT_EQ(FAfter[0].R, Rect(35, 30, 150, 100));
    EXPECT_EQ(FAnchor->geometry(), QRect(50, 40, 100, 60));

    // A frame that goes during its preview takes the picture with it.
    Drag(wsB, 0, 5);
    ASSERT_NE(CurDragWindow(), nullptr);
    delete FFrame.data();
    // The frame is gone, so TearDown must not send it a release.
    FDragging = false;
    EXPECT_EQ(CurDragWindow(), nullptr);
}

TEST_F(ResizerTest, HandleTypeMovesOnlyTheFrame)
{
    Resizer &frame = *Make(rtHandle);
    Drag(wsR, 25, 0);
    // The handle type moves only the frame's right edge, 153 + 25 = 178, shows no preview, and
    // reports 178 - 3 = 175.
    EXPECT_EQ(frame.Bounds(), Rect(47, 37, 178, 103));
    EXPECT_EQ(FAnchor->geometry(), QRect(50, 40, 100, 60));
    EXPECT_EQ(CurDragWindow(), nullptr);
    Release();
    ASSERT_EQ(FAfter.size(), 1u);
    EXPECT_EQ(FAfter[0].R, Rect(50, 40, 175, 100));
}

TEST_F(ResizerTest, TheCursorShowsTheGripUnderTheMouse)
{
    struct Case {
        TWhatSide Side;
        bool Hor, Ver;
        Qt::CursorShape Shape;
    };
    const Case cases[] = {
        {wsLT, true, true, Qt::SizeFDiagCursor}, {wsRB, true, true, Qt::SizeFDiagCursor},
        {wsRT, true, true, Qt::SizeBDiagCursor}, {wsLB, true, true, Qt::SizeBDiagCursor},
        {wsT, true, true, Qt::SizeVerCursor},    {wsB, true, true, Qt::SizeVerCursor},
        {wsL, true, true, Qt::SizeHorCursor},    {wsR, true, true, Qt::SizeHorCursor},
        {wsLT, false, true, Qt::SizeVerCursor},  {wsRT, true, false, Qt::SizeHorCursor},
        {wsNoSize, true, true, Qt::ArrowCursor}, {wsRB, false, false, Qt::ArrowCursor},
    };
    // Corners take the diagonal cursors; with one direction off a corner falls back to the other
    // direction's cursor, and with both off, or away from the grips, the arrow.
    Resizer &frame = *Make(rtAuto);
    for (const Case &c : cases) {
        frame.IsResizeHor = c.Hor;
        frame.IsResizeVer = c.Ver;
        frame.RecreateRegions();
        const QPoint at = c.Side == wsNoSize ? QPoint(30, 3) : Middle(frame.Grip(c.Side));
        // The cursor is set to another shape first, so each case proves the move chose it.
        frame.setCursor(Qt::WaitCursor);
        // A plain move with no button held, sent straight to the frame, is enough to choose the
        // cursor.
        QMouseEvent move(QEvent::MouseMove, at, frame.mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&frame, &move);
        EXPECT_EQ(frame.cursor().shape(), c.Shape) << c.Side << " " << c.Hor << c.Ver;
    }
}

TEST_F(ResizerTest, GripsArePaintedGreyAndWhiteOrInTheirGlass)
{
    const TColor brd1 = 0x0000C0, brd3 = 0x00A000, brd4 = 0xB00000, back1 = 0x40E0E0, back3 = 0xE040E0;
    TGlassRec brdGlass, backGlass;
    SetGlassRec(brdGlass, brd1, brd1, brd3, brd4);
    SetGlassRec(backGlass, back1, back1, back3, back3);
    struct Case {
        TPGlassRec Brd, Back;
        TColor CornerEdge, CornerUpper, CornerLower, SideTop, SideBottom, SideLower, SideInUpper, SideInLower;
    };
    const Case cases[] = {
        {nullptr, nullptr, clGray, clWhite, clWhite, clGray, clGray, clGray, clWhite, clWhite},
        {&brdGlass, &backGlass, brd3, back1, back3, brd1, brd4, brd3, back1, back3},
    };
    // Without glass records the grips are edged grey with white inside; with them, each part takes
    // one of the colours passed to SetGlassRec above.
    Resizer &frame = *Make(rtAuto);
    for (const Case &c : cases) {
        frame.PBrdGlass = c.Brd;
        frame.PBackGlass = c.Back;
        QImage image(frame.size(), QImage::Format_ARGB32);
        // Starts black, which none of the expected grip colours is.
        image.fill(Qt::black);
        frame.render(&image, {}, {}, QWidget::RenderFlags());
        const auto at = [&image](Integer x, Integer y) { return image.pixel(x, y); };
        // Corner grip (0, 0)-(6, 6): edge, upper and lower band inside.
        EXPECT_EQ(at(3, 0), Rgb(c.CornerEdge));
        EXPECT_EQ(at(6, 3), Rgb(c.CornerEdge));
        EXPECT_EQ(at(3, 2), Rgb(c.CornerUpper));
        EXPECT_EQ(at(3, 5), Rgb(c.CornerLower));
        EXPECT_EQ(at(102, 65), Rgb(c.CornerEdge)); // the right-bottom one's last row
        // Left side grip (1, 31)-(5, 35).
        EXPECT_EQ(at(3, 31), Rgb(c.SideTop));
        EXPECT_EQ(at(3, 35), Rgb(c.SideBottom));
        EXPECT_EQ(at(1, 33), Rgb(c.SideLower));
        EXPECT_EQ(at(5, 33), Rgb(c.SideLower));
        EXPECT_EQ(at(3, 32), Rgb(c.SideInUpper));
        EXPECT_EQ(at(3, 34), Rgb(c.SideInLower));
        EXPECT_EQ(at(53, 62), Rgb(c.SideInUpper)); // the bottom one's inside
    }
}

TEST_F(ResizerTest, AnOwnerOtherThanTheParentFreesTheFrame)
{
    auto *owner = new QObject;
    QPointer<TZorResizer> frame = new TZorResizer(owner, FAnchor, nullptr, nullptr, rtAuto, FHost, nullptr, nullptr);
    // The frame's parent is the host, yet deleting its owner frees it.
    delete owner;
    EXPECT_TRUE(frame.isNull());
}

TEST_F(ResizerTest, ADoubleClickStartsADragAndIsReported)
{
    Resizer &frame = *Make(rtAuto);
    int clicks = 0;
    frame.OnDblClick = [&clicks](QObject *) { ++clicks; };
    const QPoint at = Middle(frame.State().FRRB);
    QTest::mouseClick(&frame, Qt::LeftButton, {}, at);
    QTest::mouseDClick(&frame, Qt::LeftButton, {}, at);
    QTest::mouseRelease(&frame, Qt::LeftButton, {}, at);
    // The handler runs once, for the double click only.
    EXPECT_EQ(clicks, 1);
    // The second press comes as the double click: one more drag without a move.
    ASSERT_EQ(FAfter.size(), 2u);
    EXPECT_EQ(FAfter[1].Type, rtNoResized);
    EXPECT_EQ(FAfter[1].Side, wsRB);
}

// Every handler may free the frame; input comes through the form's window, as the window system delivers it.
TEST_F(ResizerTest, AHandlerMayFreeTheFrame)
{
    // Builds a mouse handler that deletes the frame it was set on.
    const auto freeMouse = [](TZorResizer &f) {
        return [&f](QWidget *, TMouseButton, TShiftState, Integer, Integer) { delete &f; };
    };
    const auto grip = [this](TZorResizer *f) { return f->mapTo(&FForm, Middle(FFrame->Grip(wsRB))); };
    const auto press = [this, grip](TZorResizer *f) {
        // Events go to the form's window, so Qt finds the frame under the point as for real input.
        QTest::mousePress(FForm.windowHandle(), Qt::LeftButton, {}, grip(f));
    };
    const auto rightClick = [this, grip](TZorResizer *f) {
        QTest::mouseClick(FForm.windowHandle(), Qt::RightButton, {}, grip(f));
    };
    const auto doubleClick = [this, grip](TZorResizer *f) {
        const QPoint at = grip(f);
        QTest::mouseClick(FForm.windowHandle(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(FForm.windowHandle(), Qt::LeftButton, {}, at);
    };
    const auto drag = [this, grip](TZorResizer *f) {
        const QPoint at = grip(f);
        QTest::mousePress(FForm.windowHandle(), Qt::LeftButton, {}, at);
        QTest::mouseMove(FForm.windowHandle(), at + QPoint(10, 10));
        QTest::mouseRelease(FForm.windowHandle(), Qt::LeftButton, {}, at + QPoint(10, 10));
    };
    QWidget thief(FHost);
    const TFreeCase<Resizer> cases[] = {
        {"press", [&](TZorResizer &f) { f.OnMouseDown = freeMouse(f); }, press},
        {"right press, from a context menu",
         [](TZorResizer &f) {
             f.OnMouseDown = [&f](QWidget *, TMouseButton, TShiftState, Integer, Integer) { CloseFromContextMenu(&f); };
         },
         rightClick},
        {"press of a double click",
         [](TZorResizer &f) {
             f.OnMouseDown = [&f](QWidget *, TMouseButton, TShiftState Shift, Integer, Integer) {
                 if (Shift & ssDouble)
                     delete &f;
             };
         },
         doubleClick},
        {"double click", [](TZorResizer &f) { f.OnDblClick = FreeSender; }, doubleClick},
        {"before a resize",
         [](TZorResizer &f) { f.BeforeResize = [&f](QObject *, TRect &, const TRect &, bool &) { delete &f; }; }, drag},
        {"move", [](TZorResizer &f) { f.OnMouseMove = [&f](QWidget *, TShiftState, Integer, Integer) { delete &f; }; },
         drag},
        {"after the drag",
         [](TZorResizer &f) {
             f.AfterResize = [&f](QObject *, TRect &, TResizedType, TWhatSide, const TRect &) { delete &f; };
         },
         drag},
        {"after a cancelled drag",
         [](TZorResizer &f) {
             f.AfterResize = [&f](QObject *, TRect &, TResizedType, TWhatSide, const TRect &) { delete &f; };
         },
         [&](TZorResizer *f) {
             // The grab is taken while the drag holds, and the frame's periodic check finds it, so
             // the wait lasts until the handler has freed the frame.
             const QPointer<TZorResizer> frame(f);
             press(f);
             thief.grabMouse();
             EXPECT_TRUE(QTest::qWaitFor([&frame] { return frame.isNull(); }));
             thief.releaseMouse();
         }},
        {"release", [&](TZorResizer &f) { f.OnMouseUp = freeMouse(f); }, drag},
    };
    ExpectEachHandlerMayFree<Resizer>(
        cases, [this] { return Make(rtAuto); },
        [this] {
            // After each case any grab left over is dropped and the test buttons are released.
            if (QWidget::mouseGrabber())
                QWidget::mouseGrabber()->releaseMouse();
            ReleaseTestButtons();
            // A context menu took the activation.
            EXPECT_TRUE(Activate(FForm));
        });
}

} // namespace

// The mouse goes from a painted panel straight onto the frame: the panel's host hears the leave before the frame's
// host hears the move, in the order the window system sent them.
TEST(ResizerHover, ALeaveThatWaitsComesBeforeTheFramesMove)
{
    TInputForm in;
    // The mouse starts away from every widget, so entering the panel is a real enter.
    in.To(in.Away);
    std::vector<std::string> log;
    auto *panel = new TZorPanel(&in.Form);
    panel->SetHotColor(clRed);
    panel->OnHot = [&log](QObject *, THotType Type, bool &) { log.push_back(Type == htEnter ? "enter" : "leave"); };
    panel->setGeometry(10, 10, 100, 80);
    panel->show();
    QWidget anchor(&in.Form);
    anchor.setGeometry(150, 30, 60, 40);
    auto *frame = new Resizer(nullptr, &anchor, nullptr, nullptr, rtAuto, &in.Form, nullptr, nullptr);
    frame->OnMouseMove = [&log](QWidget *, TShiftState, Integer, Integer) {
        // Repeated frame moves are logged once, so the log shows only the order.
        if (log.empty() || log.back() != "move frame")
            log.push_back("move frame");
    };
    in.To({50, 50});
    // Straight from inside the panel onto the frame's right-bottom grip, with no stop between.
    in.To(frame->mapTo(&in.Form, Middle(frame->Grip(wsRB))));
    EXPECT_EQ(log, (std::vector<std::string>{"enter", "leave", "move frame"}));
    delete frame;
    delete panel;
}
