// The tool window: its fading and slide as pure functions, its placing, and offscreen the filling, the shape, the
// closing rules and the owner's callbacks, including a callback that frees the window inside its own timer.
#include "zorToolsForm.h"

#include "EventLoopWait.h"
#include "ZorBut.h"
#include "ZorSep.h"
#include "zorHintApp.h"

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QScreen>
#include <QWindow>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <vector>

namespace {

// ---- Pure functions ----

TEST(ToolsWinFading, DistanceFromTheWindowsRectangle)
{
    // Each expected distance is counted from the nearest inside pixel: (200, 120) is one column
    // right of 199, (150, 179) is 30 rows below 149, and (40, 60) is 60 left of 100 and 40 above
    // 100, so the corner case gives 60.
    const TRect r = Rect(100, 100, 200, 150); // last pixels inside: x 199, y 149
    const struct {
        TPoint p;
        Integer h;
    } cases[] = {
        {{150, 120}, 0},
        {{199, 149}, 0},
        {{200, 120}, 1},
        {{249, 120}, 50},
        {{50, 120}, 50},
        {{150, 90}, 10},
        {{150, 179}, 30},
        {{40, 60}, 60},                   // the larger of the two sides at a corner
        {{-2000000000, 120}, 2000000100}, // far away does not wrap
    };
    // SCOPED_TRACE tags any failing expectation with its point, so one failing case among the nine
    // can be told from the others.
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.p.X << "," << c.p.Y);
        EXPECT_EQ(ToolsWinPointerDistance(r, c.p), c.h);
    }
}

// The cases fit a straight fall from 255 at distance 0 to 0 at the hide distance. For 99 of 100
// that is 255 times 0.01, 2.55, which gives 3. A MinAlpha floor replaces any lower result.
TEST(ToolsWinFading, AlphaByDistance)
{
    const struct {
        Integer h, hide;
        Byte minAlpha;
        Integer alpha;
    } cases[] = {
        {0, 100, 0, 255},      {50, 100, 0, 127},                       // 127.5 rounds to the even 128
        {99, 100, 0, 3},       {100, 100, 0, 0},                        // below 1: the window closes
        {250, 100, 0, 0},      {100, 100, 40, 40}, {5000, 100, 40, 40}, // MinAlpha keeps it from closing
        {50, 0, 0, 255},       {50, -10, 0, 255}, // no hide distance: no distance fading, no division
        {2000000000, 1, 0, 0},
    };
    for (const auto &c : cases) {
        // The Byte floor is widened to int so the trace prints it as a number rather than as a
        // character.
        SCOPED_TRACE(testing::Message() << c.h << " of " << c.hide << ", min " << int(c.minAlpha));
        EXPECT_EQ(ToolsWinDistanceAlpha(c.h, c.hide, c.minAlpha), c.alpha);
    }
}

// full is the tick at which the fade ends, and interval is its length. At now 1100 with full 1200
// and interval 200, 100 ticks are left, half the fade, so a target of 255 gives 127 and a target
// of 100 gives 50. In the wrapped case the unsigned difference 50 - 0xFFFFFFF0 is 66 ticks left.
// That means 134 of 200 have passed, and 255 times 134 / 200 gives 170.
TEST(ToolsWinFading, FadeInByTheTimeLeftAlsoAcrossTheTickWrap)
{
    const struct {
        const char *name;
        Integer b;
        DWORD full, now, interval;
        Integer alpha;
        bool ended;
    } cases[] = {
        {"at the start", 255, 1200, 1000, 200, 0, false},
        {"half way", 255, 1200, 1100, 200, 127, false},
        {"half way to a distance alpha", 100, 1200, 1100, 200, 50, false},
        {"at the end", 255, 1200, 1200, 200, 255, true},
        {"after the end", 200, 1200, 1201, 200, 200, true},
        {"more left than the whole", 255, 1200, 999, 200, 255, true},
        {"end wrapped past 0", 255, 50, 0xFFFFFFF0u, 200, 170, false},
        {"no interval", 255, 1200, 1100, 0, 255, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // ended starts as the opposite of the expected value, so the check after the call proves
        // the function writes the flag in every case.
        bool ended = !c.ended;
        EXPECT_EQ(ToolsWinFadeInAlpha(c.b, c.full, c.now, c.interval, ended), c.alpha);
        EXPECT_EQ(ended, c.ended);
    }
}

// The exponents named in the cases are 50 divided by the density below 50, and 50 divided by 100
// minus the density above it. At 25, 140 of 200 is 0.7; squared that is 0.49, and times 200 it
// gives 98. At 75 the curve is mirrored, so 60 of 200 gives 1 minus 0.7 squared, 0.51, times 200,
// which is 102.
TEST(ToolsWinSlide, EasedTimeByDensity)
{
    const struct {
        Integer t, total, density, eased;
    } cases[] = {
        {100, 200, 0, 100},   {100, 200, 50, 100}, // linear
        {100, 200, 25, 50},   {140, 200, 25, 98},  // slow start: exponent 2, a quarter of the way at half time
        {100, 200, 10, 6},                         // exponent 5
        {100, 200, 75, 150},  {60, 200, 75, 102},  // slow end: exponent 2
        {0, 200, 25, 0},      {200, 200, 25, 200},  {0, 200, 75, 0},
        {200, 200, 75, 200},  {1, 1000, 1, 0},      // exponent 50: a tiny value, not a failure
        {100, 200, 100, 200}, {100, 200, 150, 200}, // no power: at the end at once
        {100, 200, -5, 100},                        // taken as 0
        {300, 200, 0, 200},   {-5, 200, 0, 0},      // kept within the slide
        {20, 0, 25, 0},       {20, -4, 25, -4},     // no slide time: no division
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.t << " of " << c.total << " at " << c.density);
        EXPECT_EQ(ToolsWinEasedTime(c.t, c.total, c.density), c.eased);
    }
}

// Half way, at 100 of 200, the position is half way from y 220 to y 200, which is 210. The alpha
// is half way from 55 to 255, which is 155. With an AlphaStart of 0, the MinAlpha of 40 becomes
// the starting alpha.
TEST(ToolsWinSlide, FrameMovesAndFadesFromTheStart)
{
    const TPoint start{100, 220}, end{100, 200};
    const struct {
        Integer s, total;
        Byte alphaStart, minAlpha;
        TPoint pos;
        Integer alpha;
    } cases[] = {
        {0, 200, 55, 0, start, 55},  {100, 200, 55, 0, {100, 210}, 155},
        {200, 200, 55, 0, end, 255}, {0, 200, 0, 40, start, 40},
        {50, 0, 0, 0, end, 255}, // no slide time: at the end
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.s << " of " << c.total);
        const TToolsWinSlideFrame f = ToolsWinSlideFrame(c.s, c.total, c.alphaStart, c.minAlpha, start, end);
        EXPECT_EQ(f.Pos, c.pos);
        EXPECT_EQ(f.Alpha, c.alpha);
    }
}

// One monitor whose work area ends 40 pixels above its bottom.
class OneMonitor : public TMonitorAreas {
public:
    // Every query answers the same rectangles whatever it is given, so placement depends only on
    // the work area's right edge at 1000 and its bottom at 760.
    TRect BoundsAtPoint(const TPoint &) const override { return Rect(0, 0, 1000, 800); }
    TRect BoundsOfRect(const TRect &) const override { return Rect(0, 0, 1000, 800); }
    TRect WorkAreaAtPoint(const TPoint &) const override { return Rect(0, 0, 1000, 760); }
    TRect WorkAreaOfRect(const TRect &) const override { return Rect(0, 0, 1000, 760); }
};

// Near the bottom, a window below would end at 770, past 760, so it goes above at 700 - 50 = 650.
// At the right edge, 950 + 120 passes 1000, so x becomes 880. A recommended y of 900 is pulled up
// to 760 - 50 = 710. Above the menu, the window's bottom meets the menu's top, 230 - 50 = 180.
// With no room above, it takes the menu's bottom, 100.
TEST(ToolsWinPlace, NearTheRectangleAwayFromTheMenuInsideTheWorkArea)
{
    const OneMonitor monitor;
    const TSize size{120, 50};
    const TRect none;
    const struct {
        const char *name;
        TRect nearR, menuR;
        bool checkMenu;
        Integer rx, ry;
        TPoint pos;
    } cases[] = {
        {"below, left-aligned", Rect(100, 100, 160, 120), none, false, ToolsWinNoPos, ToolsWinNoPos, {100, 120}},
        {"above where there is no room below",
         Rect(100, 700, 160, 720),
         none,
         false,
         ToolsWinNoPos,
         ToolsWinNoPos,
         {100, 650}},
        {"inside the right edge", Rect(950, 100, 990, 120), none, false, ToolsWinNoPos, ToolsWinNoPos, {880, 120}},
        {"recommended", Rect(100, 100, 160, 120), none, false, 300, 400, {300, 400}},
        {"only the recommended x", Rect(100, 100, 160, 120), none, false, 300, ToolsWinNoPos, {300, 120}},
        {"recommended, kept inside", Rect(100, 100, 160, 120), none, false, -50, 900, {0, 710}},
        {"the menu is left alone when not checked",
         Rect(100, 100, 160, 120),
         Rect(90, 130, 300, 400),
         false,
         ToolsWinNoPos,
         ToolsWinNoPos,
         {100, 120}},
        {"above the menu",
         Rect(100, 200, 160, 220),
         Rect(90, 230, 300, 400),
         true,
         ToolsWinNoPos,
         ToolsWinNoPos,
         {100, 180}},
        {"below the menu without room above",
         Rect(100, 10, 160, 30),
         Rect(90, 40, 300, 100),
         true,
         ToolsWinNoPos,
         ToolsWinNoPos,
         {100, 100}},
        {"a menu beside it does not move it",
         Rect(100, 100, 160, 120),
         Rect(400, 100, 500, 400),
         true,
         ToolsWinNoPos,
         ToolsWinNoPos,
         {100, 120}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CalcToolsWinPos(size, c.nearR, c.menuR, c.checkMenu, c.rx, c.ry, monitor), c.pos);
    }
}

// ---- The window, offscreen ----

struct CallbackCall {
    // One record per call of the owner's callback: the sender, the button's command number or 0
    // for a close no button caused, and whether the window closes.
    QObject *Sender;
    Integer ComNum;
    bool IsCloseForm;
};

// Each test starts with a host window whose line edit holds the keyboard focus and with the cursor
// at (0, 0). A tool window shown at (200, 200) therefore begins with both the focus and the
// pointer outside it.
class ToolsWin : public testing::Test {
protected:
    void SetUp() override
    {
        QCursor::setPos(0, 0);
        FHost.setGeometry(50, 50, 400, 100); // clear of the tool windows at (200, 200)
        FEdit = new QLineEdit(&FHost);
        FHost.show();
        FHost.activateWindow();
        FEdit->setFocus();
        // The event loop runs until the edit really holds the focus, since the focus tests rely on
        // the host, not the tool window, being focused.
        ASSERT_TRUE(ProcessEventsUntil([&] { return QApplication::focusWidget() == FEdit; }));
    }
    void TearDown() override
    {
        // FWin is null when a test has already freed the window, and deleting a null pointer does
        // nothing, so both endings are covered.
        delete FWin.data();
        QCursor::setPos(0, 0);
    }

    // A window that records its callbacks; a callback that closes frees it with delete, as an owner may.
    TfmToolsWin *Make(Integer HideDistance = 100, bool CheckFocus = false, TSubscribeToAppMesProc Subscribe = nullptr)
    {
        // The layout test shows what some of these arguments give: buttons of 24 x 22, separators
        // 2 wide and a margin of 3 on each side. The callback deletes the sender only for a close,
        // and only while FreeOnClose is set.
        new TfmToolsWin(
            &FWin, nullptr, &FHost, &FBack, Border, LightSep, ShadowSep, 24, 22, 2, HideDistance, true,
            [this](QObject *Sender, Integer ComNum, bool IsClose) {
                Calls.push_back({Sender, ComNum, IsClose});
                if (IsClose && FreeOnClose)
                    delete Sender;
            },
            std::move(Subscribe), CheckFocus, 3);
        // The constructor stores itself in FWin through the pointer it is given, as the
        // owner's-variable test shows, so FWin is the new window here.
        return FWin;
    }
    // Shown with its top-left at (200, 200).
    void ShowAt200(TfmToolsWin *w)
    {
        // The near rectangle starts at x 200 and ends at y 200. The below, left-aligned placement
        // therefore puts the top-left corner at (200, 200).
        const TSize s = w->GetFutureWinSize();
        w->ShowWin(Rect(200, 180, 200 + s.cx, 200), TRect{}, false, ToolsWinNoPos, ToolsWinNoPos);
        ASSERT_EQ(w->pos(), QPoint(200, 200));
    }
    static void Click(TZorBut *b)
    {
        // The real cursor is moved as well as the synthetic pointer, because the window's distance
        // fading follows the cursor position. The button also sees the pointer over it before the
        // click.
        QCursor::setPos(b->mapToGlobal(QPoint(5, 5)));
        QTest::mouseMove(b, QPoint(5, 5));
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(5, 5));
    }
    TZorBut *AddPlain(TfmToolsWin *w, Integer ComNum, bool CloseOnClick = false)
    {
        // This makes a button with no picture, icon or caption, enabled and not down, that reports
        // ComNum to the owner. CloseOnClick chooses whether its click also closes the window.
        return w->AddButton(nullptr, 0, 0, 0, nullptr, ComNum, QString(), 0, true, false, nullptr, CloseOnClick, false);
    }

    // The test colours are distinct, so a painted pixel can be told apart as outline, background
    // or untouched black.
    static constexpr TColor Border = 0x203040;
    static constexpr TColor LightSep = 0xF0F0F0;
    static constexpr TColor ShadowSep = 0x808080;
    TColor FBack = 0xE0D0C0;
    QWidget FHost;
    QLineEdit *FEdit = nullptr;
    QPointer<TfmToolsWin> FWin;
    std::vector<CallbackCall> Calls;
    // When false, a close is only recorded, so a test can keep using the window after its
    // callback.
    bool FreeOnClose = true;
};

TEST_F(ToolsWin, ButtonsSeparatorsSpacesAndLinesLayOutWithinTheMargin)
{
    TfmToolsWin *w = Make();
    EXPECT_EQ(w->GetFutureWinSize(), (TSize{6, 6})); // empty: the margins only
    TZorBut *a = AddPlain(w, 10);
    TZorBut *b = w->AddButton(nullptr, 0, 0, 0, nullptr, 11, "Bold", 40, false, true, nullptr, false, true);
    TZorSep *sep = w->AddSeparator();
    w->AddSpace(5);
    w->AddSpace(-7); // no room is taken back
    TZorBut *c = AddPlain(w, 12);
    w->AddNextLine();
    TZorBut *d = AddPlain(w, 10);

    // Layout trace: a sits at x 3 and is 24 wide, so b starts at 27. b is 40 wide, so the
    // separator sits at 67 and ends at 69. The space of 5 puts c at 74, and the next line starts
    // at y 3 + 22 = 25.
    EXPECT_EQ(a->geometry(), QRect(3, 3, 24, 22));
    EXPECT_EQ(b->geometry(), QRect(27, 3, 40, 22));
    EXPECT_EQ(sep->geometry(), QRect(67, 3, 2, 22));
    EXPECT_EQ(c->geometry(), QRect(74, 3, 24, 22));
    EXPECT_EQ(d->geometry(), QRect(3, 25, 24, 22));
    // The widest line ends at c's right edge, 98, which is 95 past the margin, and two lines of 22
    // give 44. The margins on both sides add 6 to each.
    EXPECT_EQ(w->GetFutureWinSize(), (TSize{95 + 6, 44 + 6}));
    w->AddNextLine(); // a line that ends adds no second height
    EXPECT_EQ(w->GetFutureWinSize(), (TSize{101, 50}));

    EXPECT_EQ(sep->ColorLight(), LightSep);
    EXPECT_EQ(sep->ColorShadow(), ShadowSep);
    EXPECT_FALSE(b->Enabled());
    EXPECT_TRUE(b->Down());
    EXPECT_EQ(b->Hint(), "Bold");
    EXPECT_TRUE(b->ShowHint());
    EXPECT_EQ(w->GetButton_ByComNum(10), a); // the first of two
    EXPECT_EQ(w->GetButton_ByComNum(12), c);
    EXPECT_EQ(w->GetButton_ByComNum(99), nullptr);
    delete a;
    EXPECT_EQ(w->GetButton_ByComNum(10), d); // a button freed by the host is passed over
}

TEST_F(ToolsWin, PicturesAndCaptionsSizeTheButton)
{
    TfmToolsWin *w = Make();
    TCustomImageList images(20, 20);
    TZorBut *fromList = w->AddButton(&images, 3, 0, 0, nullptr, 1, QString(), 0, true, false, nullptr, false, false);
    EXPECT_EQ(fromList->ImageList(), &images);
    EXPECT_EQ(fromList->ImageIndex(), 3);
    TZorBut *icon = w->AddButton(nullptr, 0, HICON(7), 0, nullptr, 2, QString(), 0, true, false, nullptr, false, false);
    EXPECT_EQ(icon->IconHandle(), HICON(7));
    // Given no icon size, an icon takes 16, while the next button's 32 sets its height.
    EXPECT_EQ(icon->Content().IconWidth, 16);
    TZorBut *big = w->AddButton(nullptr, 0, HICON(7), 32, nullptr, 3, QString(), 0, true, false, nullptr, false, false);
    EXPECT_EQ(big->Content().IconHeight, 32);

    TCapDesc cap{"A rather long caption", "Tahoma", 9, {fsBold}};
    TZorBut *captioned = w->AddButton(nullptr, 0, 0, 0, nullptr, 4, QString(), 0, true, false, &cap, false, false);
    EXPECT_EQ(captioned->Caption(), cap.CaptionW);
    EXPECT_EQ(captioned->Font().Name(), "Tahoma");
    EXPECT_TRUE(captioned->Font().Style().Contains(fsBold));
    // The exact width depends on the font, so the check asks only for more than a plain button
    // plus 40 pixels.
    EXPECT_GT(captioned->width(), 24 + 40); // wide enough for its text
    TZorBut *fixed = w->AddButton(nullptr, 0, 0, 0, nullptr, 5, QString(), 30, true, false, &cap, false, false);
    EXPECT_EQ(fixed->width(), 30); // a given width stays
}

TEST_F(ToolsWin, RoundedShapeAndOutline)
{
    TfmToolsWin *w = Make();
    AddPlain(w, 1);
    AddPlain(w, 2);
    ShowAt200(w);
    // Two 24-pixel buttons and the margins give 48 + 6 = 54 wide, and one row of 22 gives 28 high.
    ASSERT_EQ(w->size(), QSize(54, 28));
    QImage image(w->width(), w->height(), QImage::Format_ARGB32);
    // The image starts black, so any pixel Paint leaves untouched stays clBlack and marks the area
    // outside the outline.
    image.fill(Qt::black);
    TCanvas canvas(&image);
    w->Paint(canvas);
    EXPECT_EQ(canvas.Pixels(10, 0), Border);
    EXPECT_EQ(canvas.Pixels(0, 14), Border);
    EXPECT_EQ(canvas.Pixels(53, 14), Border);
    EXPECT_EQ(canvas.Pixels(10, 27), Border);
    EXPECT_EQ(canvas.Pixels(10, 10), FBack); // no fill from the outline

    // The window is cut along its outline: every outline pixel stays, every corner pixel beyond it goes.
    const QRegion mask = w->mask();
    EXPECT_EQ(mask.boundingRect(), QRect(0, 0, 54, 28));
    for (const QPoint corner : {QPoint(0, 0), QPoint(53, 0), QPoint(0, 27), QPoint(53, 27)})
        EXPECT_FALSE(mask.contains(corner)) << corner.x() << "," << corner.y();
    // Every outline pixel must be inside the mask and every untouched black pixel outside it.
    // Pixels of other colours, such as the background, are not checked here.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const TColor c = canvas.Pixels(x, y);
            if (c == Border || c == clBlack) {
                EXPECT_EQ(mask.contains(QPoint(x, y)), c == Border) << x << "," << y;
            }
        }
}

TEST_F(ToolsWin, FadesWithThePointersDistanceAndClosesFarAway)
{
    TfmToolsWin *w = Make(100);
    AddPlain(w, 1);
    w->IsCheckDistance_AfterFormActivate = true;
    EXPECT_FALSE(w->IsCheckDistance());
    ShowAt200(w); // x 200..229
    EXPECT_TRUE(w->Activated());
    ASSERT_TRUE(w->IsCheckDistance()) << "started by the show";
    // The window spans x 200..229, so x 279 is 50 past its last column. That is half the hide
    // distance of 100, which gives alpha 127.
    QCursor::setPos(229 + 50, 210);
    EXPECT_TRUE(w->DoBlendByDistanceOrTime());
    EXPECT_EQ(w->Alpha(), 127);
    EXPECT_NEAR(w->windowOpacity(), 127 / 255.0, 0.01);
    QCursor::setPos(215, 210);
    EXPECT_TRUE(w->DoBlendByDistanceOrTime());
    EXPECT_EQ(w->Alpha(), 255);
    EXPECT_TRUE(Calls.empty());

    FreeOnClose = false;
    // At 100 past the edge the alpha reaches 0, so the window asks its owner to close and the call
    // returns false. FreeOnClose is off, so the window survives for the rest of the test.
    QCursor::setPos(229 + 100, 210);
    EXPECT_FALSE(w->DoBlendByDistanceOrTime());
    ASSERT_EQ(Calls.size(), 1u);
    EXPECT_EQ(Calls[0].Sender, w);
    EXPECT_EQ(Calls[0].ComNum, 0);
    EXPECT_TRUE(Calls[0].IsCloseForm);

    w->MinAlpha = 40; // never closes by distance, never below 40
    Calls.clear();
    // Row 590 lies far below the window, past the hide distance, so only MinAlpha keeps the window
    // open.
    QCursor::setPos(215, 590);
    EXPECT_TRUE(w->DoBlendByDistanceOrTime());
    EXPECT_EQ(w->Alpha(), 40);
    EXPECT_TRUE(Calls.empty());

    // Stopping the distance check restores full opacity.
    w->StopCheckDistance();
    EXPECT_EQ(w->Alpha(), 255);
}

TEST_F(ToolsWin, AHideDistanceOfZeroTurnsTheDistanceFadingOff)
{
    TfmToolsWin *w = Make(0);
    AddPlain(w, 1);
    w->IsCheckDistance_AfterFormActivate = true;
    ShowAt200(w);
    // With a hide distance of 0, neither the flag set before showing nor an explicit
    // StartCheckDistance turns the check on.
    EXPECT_FALSE(w->IsCheckDistance());
    w->StartCheckDistance();
    EXPECT_FALSE(w->IsCheckDistance());
    QCursor::setPos(790, 590);
    // Even far away the window stays fully opaque and asks for no close.
    EXPECT_TRUE(w->DoBlendByDistanceOrTime());
    EXPECT_EQ(w->Alpha(), 255);
    EXPECT_TRUE(Calls.empty());
}

TEST_F(ToolsWin, PassiveAlphaWhileThePointerIsOutside)
{
    TfmToolsWin *w = Make(100);
    AddPlain(w, 1);
    // Blend_Passive is the alpha while the pointer is outside. A higher MinAlpha wins over it, and
    // the pointer inside restores 255.
    w->Blend_Passive = 90;
    ShowAt200(w);
    w->StartCheckDistance(); // the passive alpha takes precedence: no closing far away
    QCursor::setPos(790, 590);
    EXPECT_TRUE(w->DoBlendByDistanceOrTime());
    EXPECT_EQ(w->Alpha(), 90);
    w->MinAlpha = 120;
    EXPECT_TRUE(w->DoBlendByDistanceOrTime());
    EXPECT_EQ(w->Alpha(), 120);
    QCursor::setPos(210, 210);
    EXPECT_TRUE(w->DoBlendByDistanceOrTime());
    EXPECT_EQ(w->Alpha(), 255);
    EXPECT_TRUE(Calls.empty());
}

TEST_F(ToolsWin, ACallbackThatFreesTheWindowInsideItsOwnTimerIsSafe)
{
    TfmToolsWin *w = Make(100);
    AddPlain(w, 1);
    w->MoveTime = 10000; // the slide timer still runs when the window goes
    ShowAt200(w);
    QCursor::setPos(790, 590);
    w->StartCheckDistance();
    // The distance check closes the window, and the callback deletes it inside that timer's tick.
    // The single recorded call shows that no timer acts again on the freed window.
    ASSERT_TRUE(ProcessEventsUntil([&] { return FWin.isNull(); }));
    ASSERT_EQ(Calls.size(), 1u);
    EXPECT_TRUE(Calls[0].IsCloseForm);
}

TEST_F(ToolsWin, SlidesIntoPlaceAndFadesIn)
{
    TfmToolsWin *w = Make(0);
    AddPlain(w, 1);
    w->MoveTime = 100;
    w->MoveDensity = 25;
    // The slide starts 30 rows below the window's place, at y 230, eased with a density of 25 over
    // a MoveTime of 100.
    w->StartDY = 30;
    w->AlphaStart = 60;
    w->StartBlendInterval = 120;
    const TSize s = w->GetFutureWinSize();
    w->ShowWin(Rect(200, 180, 200 + s.cx, 200), TRect{}, false, ToolsWinNoPos, ToolsWinNoPos);
    EXPECT_EQ(w->pos(), QPoint(200, 230)); // from its start, transparent as the fade-in begins
    EXPECT_EQ(w->Alpha(), 0);
    std::vector<int> ys;
    // The condition records each new y and ends only once the window is both in place and fully
    // opaque.
    ASSERT_TRUE(ProcessEventsUntil([&] {
        if (ys.empty() || ys.back() != w->y())
            ys.push_back(w->y());
        return w->pos() == QPoint(200, 200) && w->Alpha() == 255;
    }));
    for (size_t i = 1; i < ys.size(); ++i)
        EXPECT_LT(ys[i], ys[i - 1]); // only ever towards its place
    EXPECT_TRUE(Calls.empty());
}

TEST_F(ToolsWin, AMoveTimeOfZeroPlacesTheWindowAtOnce)
{
    TfmToolsWin *w = Make(0);
    AddPlain(w, 1);
    // With no slide time the frame is at its end, as the slide-frame cases show, so neither
    // StartDY nor AlphaStart has any effect.
    w->MoveTime = 0;
    w->StartDY = 30;
    w->AlphaStart = 10;
    ShowAt200(w);
    EXPECT_EQ(w->Alpha(), 255);
}

TEST_F(ToolsWin, ButtonClicksReachTheOwnerAfterTheButtonsHandler)
{
    TfmToolsWin *w = Make();
    TZorBut *tell = AddPlain(w, 7);
    QObject *procSender = nullptr;
    TZorBut *own = w->AddButton(
        nullptr, 0, 0, 0, [&](QObject *Sender) { procSender = Sender; }, 8, QString(), 0, true, false, nullptr, false,
        false);
    TZorBut *close = AddPlain(w, 9, true);
    ShowAt200(w);

    Click(tell);
    EXPECT_TRUE(Calls.empty()); // posted: the button's handler has not returned yet
    ASSERT_TRUE(ProcessEventsUntil([&] { return !Calls.empty(); }));
    EXPECT_EQ(Calls[0].ComNum, 7);
    EXPECT_FALSE(Calls[0].IsCloseForm);

    Calls.clear();
    Click(own);
    EXPECT_EQ(procSender, own);
    // Events posted to the window are delivered here, so an empty list afterwards shows that no
    // callback was posted for a button with its own handler.
    QCoreApplication::sendPostedEvents(w);
    EXPECT_TRUE(Calls.empty()); // its own handler only

    Click(close);
    ASSERT_TRUE(ProcessEventsUntil([&] { return FWin.isNull(); })); // freed by the callback, with the button
    ASSERT_EQ(Calls.size(), 1u);
    EXPECT_EQ(Calls[0].ComNum, 9);
    EXPECT_TRUE(Calls[0].IsCloseForm);
}

TEST_F(ToolsWin, AnOwnHandlerThatFreesTheWindowBeforeTheCloseIsSafe)
{
    TfmToolsWin *w = Make();
    TZorBut *b = w->AddButton(
        nullptr, 0, 0, 0, [&](QObject *) { delete FWin.data(); }, 3, QString(), 0, true, false, nullptr, true, false);
    ShowAt200(w);
    // Calling OnClick directly runs the button's own handler, which deletes the window and the
    // button with it before any close could follow.
    b->OnClick(b); // as the button raises it; the handler goes with the button
    EXPECT_TRUE(FWin.isNull());
    QCoreApplication::processEvents();
    EXPECT_TRUE(Calls.empty()); // no close message from a window that is gone
}

TEST_F(ToolsWin, FocusInTheWindowOrAnExcludedWindowKeepsItOpen)
{
    // CheckFocus is on, so the window watches where the focus goes, and HideDistance 0 keeps
    // distance fading out of the way.
    TfmToolsWin *w = Make(0, true);
    TZorBut *b = AddPlain(w, 1);
    QWidget excluded;
    auto *inExcluded = new QLineEdit(&excluded);
    excluded.setGeometry(500, 50, 200, 60);
    w->ExcludeHandle_ForCheckLooseFocus2 = &excluded;
    QWidget other;
    auto *inOther = new QLineEdit(&other);
    other.setGeometry(500, 300, 200, 60);
    w->IsSkipLooseFocus = true; // the focus moves between windows of this application only
    ShowAt200(w);
    w->StartCheckChangeFocus();

    // A null focus and a focus in another window count as lost. The window itself, its button and
    // any widget of the excluded window do not.
    EXPECT_TRUE(w->IsFocusLost(nullptr));
    EXPECT_FALSE(w->IsFocusLost(w));
    EXPECT_FALSE(w->IsFocusLost(b));
    EXPECT_FALSE(w->IsFocusLost(inExcluded));
    EXPECT_TRUE(w->IsFocusLost(inOther));
    EXPECT_TRUE(w->IsFocusLost(FEdit));

    excluded.show();
    excluded.activateWindow();
    inExcluded->setFocus();
    ASSERT_TRUE(ProcessEventsUntil([&] { return QApplication::focusWidget() == inExcluded; }));
    // The owner's report is ignored while the focus sits in the excluded window.
    w->OuterSay_LoseFocusAndClose();
    // The focus watch has ticked several times meanwhile; nothing may have closed the window.
    QElapsedTimer elapsed;
    elapsed.start();
    // Five timer pauses give the focus watch several ticks in which it could act.
    ProcessEventsUntil([&] { return elapsed.elapsed() > 5 * ToolsWinTimerPause; });
    EXPECT_TRUE(Calls.empty());

    other.show();
    other.activateWindow();
    inOther->setFocus();
    // Focus in an unrelated window closes the tool window on the watch's next tick.
    ASSERT_TRUE(ProcessEventsUntil([&] { return FWin.isNull(); }));
    ASSERT_EQ(Calls.size(), 1u);
    EXPECT_TRUE(Calls[0].IsCloseForm);
}

TEST_F(ToolsWin, TheOwnerSaysTheFocusLeft)
{
    TfmToolsWin *w = Make(0, false);
    ShowAt200(w);
    w->OuterSay_LoseFocusAndClose();
    EXPECT_TRUE(Calls.empty()); // the window does not watch its focus
    EXPECT_FALSE(w->IsCheckLooseFocus());
    w->StartCheckChangeFocus();
    EXPECT_TRUE(w->IsCheckLooseFocus());
    w->OuterSay_LoseFocusAndClose(); // the focus is in the host's edit: outside
    // The close is immediate: the window is gone without the event loop having run.
    EXPECT_TRUE(FWin.isNull());
    ASSERT_EQ(Calls.size(), 1u);
}

TEST_F(ToolsWin, AnActivationChangeOfTheApplicationClosesAWindowThatWatchesItsFocus)
{
    FreeOnClose = false;
    TfmToolsWin *w = Make(0, true);
    ShowAt200(w);
    w->IsSkipLooseFocus = true;
    // As the window system reports a change; the offscreen platform has none of its own.
    Q_EMIT qApp->applicationStateChanged(Qt::ApplicationInactive);
    // IsSkipLooseFocus suppresses the close for this change.
    EXPECT_TRUE(Calls.empty());
    w->IsSkipLooseFocus = false;
    // The close comes within the signal itself, with ComNum 0.
    Q_EMIT qApp->applicationStateChanged(Qt::ApplicationActive);
    ASSERT_EQ(Calls.size(), 1u);
    EXPECT_EQ(Calls[0].ComNum, 0);
    EXPECT_TRUE(Calls[0].IsCloseForm);
}

TEST_F(ToolsWin, AKeyReleasedInTheApplicationClosesTheWindow)
{
    TfmToolsWin *w = Make(0);
    ShowAt200(w);
    // IsSkipKeyUp_Once lets the next key release pass without a close, and the flag is then
    // cleared.
    w->IsSkipKeyUp_Once = true;
    QTest::keyRelease(FHost.windowHandle(), Qt::Key_A);
    QCoreApplication::sendPostedEvents(w);
    EXPECT_TRUE(Calls.empty()); // the release of the key that opened it
    EXPECT_FALSE(w->IsSkipKeyUp_Once);
    QTest::keyRelease(FHost.windowHandle(), Qt::Key_A);
    // The second release does close, though the close arrives only once events are processed.
    ASSERT_TRUE(ProcessEventsUntil([&] { return FWin.isNull(); }));
    ASSERT_EQ(Calls.size(), 1u);
    EXPECT_EQ(Calls[0].ComNum, 0);
}

TEST_F(ToolsWin, AHostsSubscriptionCarriesTheKeysAndIsUndoneWithTheWindow)
{
    TMessageEventWithObj handler;
    QObject *subscribed = nullptr, *freed = nullptr;
    // The subscription receives the window's key handler and the window as its object, and hands
    // back the function that undoes it.
    TfmToolsWin *w = Make(0, false, [&](TMessageEventWithObj Proc, QObject *Obj, TFreeAppMesProc &Free) {
        handler = Proc;
        subscribed = Obj;
        Free = [&](QObject *O) { freed = O; };
    });
    EXPECT_EQ(subscribed, w);
    ShowAt200(w);
    QTest::keyRelease(FHost.windowHandle(), Qt::Key_A); // not watched by the window itself
    QCoreApplication::sendPostedEvents(w);
    EXPECT_TRUE(Calls.empty());

    QKeyEvent release(QEvent::KeyRelease, Qt::Key_B, Qt::NoModifier);
    bool handled = false;
    // Calling the handler with a key release, as the host would, closes the window.
    handler(w, FHost.windowHandle(), &release, handled);
    EXPECT_FALSE(handled); // the key goes on to the host
    ASSERT_TRUE(ProcessEventsUntil([&] { return FWin.isNull(); }));
    // Freeing the window undoes its subscription with the same object it subscribed.
    EXPECT_EQ(freed, subscribed);
    handler(subscribed, FHost.windowHandle(), &release, handled); // a late event finds no window
    QCoreApplication::processEvents();
    // There is still one call, because the late event caused no second close.
    EXPECT_EQ(Calls.size(), 1u);
}

TEST_F(ToolsWin, TheOwnersVariableAndAnOwnerThatGoes)
{
    QPointer<TfmToolsWin> var;
    // No callback is given here, and the window still writes itself into var.
    auto *w = new TfmToolsWin(&var, nullptr, &FHost, nullptr, Border, LightSep, ShadowSep, 24, 22, 2, 0, false, nullptr,
                              nullptr, false, 2);
    EXPECT_EQ(var, w);
    ShowAt200(w);
    w->MouseMove(0, -2, 5); // closes and frees itself, without a callback
    ASSERT_TRUE(ProcessEventsUntil([&] { return var.isNull(); }));

    auto *owner = new QWidget;
    new TfmToolsWin(&var, owner, &FHost, nullptr, Border, LightSep, ShadowSep, 24, 22, 2, 0, false, nullptr, nullptr,
                    false, 2);
    ASSERT_FALSE(var.isNull());
    delete owner; // the window goes with the owner that is not its parent window
    EXPECT_TRUE(var.isNull());
}

TEST_F(ToolsWin, HintsOfItsButtonsShowAlthoughItIsNotTheForegroundWindow)
{
    // The hint handler is installed for this test only. The local struct's destructor uninstalls
    // it even when an ASSERT leaves the test early.
    InstallHintHandler();
    struct Uninstall {
        ~Uninstall() { UninstallHintHandler(); }
    } uninstall;
    TfmToolsWin *w = Make(0);
    TZorBut *b = w->AddButton(nullptr, 0, 0, 0, nullptr, 1, "Tool hint", 0, true, false, nullptr, false, false);
    ShowAt200(w);
    ASSERT_EQ(QGuiApplication::focusWindow(), FHost.windowHandle()); // shown without taking the activation
    // A tooltip event is sent straight to the button at the same point, with the matching global
    // position.
    QHelpEvent e(QEvent::ToolTip, QPoint(5, 5), b->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(b, &e);
    ASSERT_NE(ApplicationHintWindow(), nullptr);
    EXPECT_TRUE(ApplicationHintWindow()->isVisible());
    EXPECT_EQ(ApplicationHintWindow()->Caption(), "Tool hint");
}

} // namespace
