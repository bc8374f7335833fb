// The ribbon widget: its background, the empty texts, the designer grid, the resize zone and cursor, the
// drag start and the rubber band, its window shape and the re-show after a size change.
#include "RibBackTestSupport.h"

#include "ZorBut.h"
#include "ZorPopup.h"
#include "ZorSep.h"
#include "zorBar_Drop.h"
#include "zorBars.h"
#include "zorHintApp.h"
#include "zorSelector.h"

#include <QApplication>
#include <QPainter>
#include <QRegion>
#include <QScreen>
#include <QScopeGuard>
#include <QTest>
#include <stdexcept>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>

namespace {

// Colours that tell every part apart.
TRibbonPalette TestPalette()
{
    // Each part gets its own colour, and all eleven values differ, so a single pixel read from the
    // bitmap shows which part painted it.
    TRibbonPalette P;
    P.Back = {0x111111, 0x222222, 0x333333, 0x444444};
    P.BrdBot1 = 0x010101;
    P.BrdBot2 = 0x020202;
    P.BrdBot3 = 0x030303;
    P.BrdBot4_Brd_ = 0x040404;
    P.BrdBot4_Brd_ForDropDown = 0x0A0A0A;
    P.BrdBot5 = 0x050505;
    P.BrdTop_ = 0x060606;
    P.BrdTop_ForDropDown = 0x0B0B0B;
    P.LineSep1 = 0x070707;
    P.LineSep2 = 0x080808;
    return P;
}

// The channels are packed with red in the low byte, green in the next and blue from bit 16, and
// alpha is dropped, so a pixel compares directly with the palette values.
TColor At(const QImage &Img, Integer X, Integer Y)
{
    const QRgb P = Img.pixel(X, Y);
    return TColor(qRed(P)) | TColor(qGreen(P)) << 8 | TColor(qBlue(P)) << 16;
}

// A 300 x 60 ribbon with one 44-pixel tool line, margins of 2 left, 1 top, 2 right and 5 bottom,
// and the bottom border given by the caller.
TRibBackParams OneLine(Integer Bottom)
{
    TRibBackParams P;
    P.W = 300;
    P.H = 60;
    P.RibMargs = Rect(2, 1, 2, 5);
    P.HasTools = true;
    P.LineHeights = {44};
    P.Bottom = Bottom;
    return P;
}

TEST(RibBackground, BandsAndBottomRowsOfOneLine)
{
    const TRibbonPalette Pal = TestPalette();
    const QImage Img = BuildBackBitmap(OneLine(5), Pal);
    ASSERT_EQ(Img.size(), QSize(300, 60));
    EXPECT_EQ(At(Img, 150, 0), Pal.Back.Color1);  // the top margin
    EXPECT_EQ(At(Img, 150, 1), Pal.Back.Color1);  // the band starts in its upper colour
    EXPECT_EQ(At(Img, 150, 9), Pal.Back.Color3);  // a fifth of 44 is the upper part: rows 1..8
    EXPECT_EQ(At(Img, 150, 45), Pal.Back.Color4); // and it ends on row 45
    // With a bottom border of 5, the five last rows carry the five bottom colours, from BrdBot5 on
    // row 55 out to BrdBot1 on row 59.
    const struct {
        Integer Row;
        TColor Colour;
    } Rows[] = {{59, Pal.BrdBot1}, {58, Pal.BrdBot2}, {57, Pal.BrdBot3}, {56, Pal.BrdBot4_Brd_}, {55, Pal.BrdBot5}};
    for (const auto &R : Rows)
        EXPECT_EQ(At(Img, 150, R.Row), R.Colour) << R.Row;
}

// The three outer bottom rows come with a bottom border of more than 3 px; the two inner ones always, in the
// drop-down colours for a dropped ribbon.
TEST(RibBackground, BottomRowsByTheBorderAndTheDropDownColours)
{
    const TRibbonPalette Pal = TestPalette();
    const struct {
        Integer Bottom;
        bool Outer;
    } Cases[] = {{2, false}, {3, false}, {4, true}, {5, true}};
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.Bottom);
        TRibBackParams P = OneLine(C.Bottom);
        P.Dropped = true;
        const QImage Img = BuildBackBitmap(P, Pal);
        // With the outer rows, the two inner rows sit just above them, on rows 56 and 55; without
        // them, the inner rows are the picture's last two, rows 59 and 58.
        const Integer Inner = C.Outer ? 56 : 59;
        EXPECT_EQ(At(Img, 150, Inner), Pal.BrdBot4_Brd_ForDropDown);
        EXPECT_EQ(At(Img, 150, Inner - 1), Pal.BrdBot5);
        // The comparison is checked against the case, so with a border of 2 or 3 the outer colours
        // must be absent from the last three rows as well.
        EXPECT_EQ(At(Img, 150, 59) == Pal.BrdBot1, C.Outer);
        EXPECT_EQ(At(Img, 150, 58) == Pal.BrdBot2, C.Outer);
        EXPECT_EQ(At(Img, 150, 57) == Pal.BrdBot3, C.Outer);
    }
}

TEST(RibBackground, SeparatorRowsBetweenTwoLines)
{
    const TRibbonPalette Pal = TestPalette();
    TRibBackParams P = OneLine(5);
    P.H = 80;
    // The first band takes rows 1 to 45, so the separator pair falls on rows 46 and 47, just
    // before the second band.
    P.LineHeights = {44, 22};
    const QImage Img = BuildBackBitmap(P, Pal);
    EXPECT_EQ(At(Img, 150, 46), Pal.LineSep1);
    EXPECT_EQ(At(Img, 150, 47), Pal.LineSep2);
    EXPECT_EQ(At(Img, 150, 48), Pal.Back.Color1);
    EXPECT_EQ(At(Img, 150, 49), Pal.Back.Color1); // the second band starts
}

TEST(RibBackground, BorderLinesAndCorners)
{
    const TRibbonPalette Pal = TestPalette();
    const struct {
        bool Top, Left, Icon;
    } Cases[] = {
        {false, false, false}, {true, false, false}, {false, true, false}, {true, true, false}, {true, true, true}};
    // The five cases cover every mix of top and left line, plus the right-border icon with both
    // lines on.
    for (const auto &C : Cases) {
        SCOPED_TRACE(testing::Message() << C.Top << C.Left << C.Icon);
        TRibBackParams P = OneLine(5);
        P.TopLine = C.Top;
        P.LeftLine = C.Left;
        P.HasRightBorderIcon = C.Icon;
        const QImage Img = BuildBackBitmap(P, Pal);
        EXPECT_EQ(At(Img, 150, 0) == Pal.BrdTop_, C.Top);
        EXPECT_EQ(At(Img, 0, 0) == Pal.BrdTop_, C.Top || C.Left); // the gradient starts in the top colour
        // The right column differs from the middle only when the left line is on and no
        // right-border icon is shown.
        EXPECT_EQ(At(Img, 299, 30) != At(Img, 150, 30), C.Left && !C.Icon);
        // With a height of 60 and a bottom border of 5, y0 is 60 − 5 + 1 = 56, so y0 − 1 is row
        // 55, the innermost bottom row; the corners are read there.
        const Integer y0 = 60 - 5 + 1;
        EXPECT_EQ(At(Img, 1, y0 - 1), C.Left ? Pal.BrdBot4_Brd_ : Pal.BrdBot5);
        EXPECT_EQ(At(Img, 0, y0 - 1) == Pal.BrdBot3, C.Left);
        EXPECT_EQ(At(Img, 299, y0 - 1), Pal.BrdBot3);
        EXPECT_EQ(At(Img, 298, y0), Pal.BrdBot3);
        // The top-left pixel inside the border takes the top colour only with a top line and no
        // icon.
        EXPECT_EQ(At(Img, 1, 1) == Pal.BrdTop_, C.Top && !C.Icon);
    }
}

// Built on kept pixels that an earlier, other picture left behind, the background covers every one of them.
TEST(RibBackground, OnKeptPixelsEqualsOneBuiltAfresh)
{
    const TRibbonPalette Pal = TestPalette();
    TRibBackParams TwoLines = OneLine(5);
    TwoLines.H = 80;
    TwoLines.LineHeights = {44, 22};
    TwoLines.TopLine = TwoLines.LeftLine = true;
    TRibBackParams NoTools = OneLine(2);
    NoTools.HasTools = false;
    TRibBackParams Glass = OneLine(5);
    Glass.BackGlassHeight = 3;
    Glass.Dropped = true;
    TPixelStore Store;
    // The store's buffer is 300 x 90, at least as large as every picture below (80 and 60 high),
    // and it is filled with a colour that no part of the palette uses.
    Store.Image(300, 90, QImage::Format_ARGB32).fill(0x12345678);
    // Each later build must write into this same buffer, so its address is kept for comparison.
    const uchar *Kept = Store.Image(300, 90, QImage::Format_ARGB32).constBits();
    for (const TRibBackParams &P : {TwoLines, NoTools, Glass}) {
        SCOPED_TRACE(P.H);
        QImage Img = BuildBackBitmap(P, Pal, &Store);
        // The build must reuse the store's buffer and not allocate its own.
        ASSERT_EQ(Img.constBits(), Kept);
        EXPECT_EQ(Img, BuildBackBitmap(P, Pal));
        // The buffer is dirtied again so that the next picture starts on stale pixels too.
        Img.fill(0x12345678);
    }
}

TEST(RibBackground, TopAndLeftLinesByPanelKind)
{
    const struct {
        TRibPanelType Kind;
        bool Full, Top, Left;
    } Cases[] = {{rptQuickAccess, false, true, false},
                 {rptStandard, false, false, true},
                 {rptQuickAccess, true, true, true},
                 {rptMenuDropped, false, true, true},
                 {rptFreezeBottom, false, false, true}};
    // A fresh ribbon is built for each case, so the panel kind and the full-border flag of one
    // case do not leak into the next.
    for (const auto &C : Cases) {
        SCOPED_TRACE(int(C.Kind));
        TRibbonOnHost R;
        R.Host.PanelType = C.Kind;
        R.Rib->IsInFullSeparateBorders = C.Full;
        const TRibBackParams P = R.Rib->BackParams();
        EXPECT_EQ(P.TopLine, C.Top);
        EXPECT_EQ(P.LeftLine, C.Left);
        // The bottom border comes from the host for every panel kind.
        EXPECT_EQ(P.Bottom, R.Host.BrdBottom);
    }
    // Without a bar no lines, and the bottom is the margin's; the background painted then is not kept, so
    // that the first paint with a bar builds the right one.
    TRibbonOnHost R;
    R.L->Bar = nullptr;
    const TRibBackParams P = R.Rib->BackParams();
    EXPECT_FALSE(P.TopLine || P.LeftLine);
    EXPECT_EQ(P.Bottom, R.Rib->RibMargs.Bottom);
    QImage Img(R.Rib->size(), QImage::Format_ARGB32);
    QPainter Painter(&Img);
    R.Rib->Paint(Painter, Img.rect());
    // No bitmap is kept after a paint without a bar.
    EXPECT_EQ(R.Rib->FBackBmp, nullptr);
    // With a bar back, the next paint must build and keep the background.
    R.L->Bar = TestBar();
    R.Rib->Paint(Painter, Img.rect());
    EXPECT_NE(R.Rib->FBackBmp, nullptr);
}

TEST(RibUnit, SubLineHeightByResolution)
{
    const struct {
        Integer Dpi, Height;
    } Cases[] = {{72, 22}, {96, 22}, {120, 24}, {144, 27}, {192, 33}};
    for (const auto &C : Cases)
        EXPECT_EQ(DefaultSubLineHeightForDpi(C.Dpi), C.Height) << C.Dpi;
    // The default in the options follows the primary screen's logical resolution.
    EXPECT_EQ(RibbonOptions().DefaultSubLineHeight,
              DefaultSubLineHeightForDpi(Integer(QGuiApplication::primaryScreen()->logicalDotsPerInch())));
    // Both tool formats must be registered, nonzero and different, so the two can be told apart.
    EXPECT_NE(ToolFormat1, 0);
    EXPECT_NE(ToolFormat2, 0);
    EXPECT_NE(ToolFormat1, ToolFormat2);
}

TEST(RibUnit, SpecIdTables)
{
    // With the pairs {4, 1} and {4, 2}, the lookup of (4, 2) gives 1, the position of the match,
    // and a pair not in the list gives −1.
    RibbonOptions().DownSpecIds = {{4, 1}, {4, 2}};
    RibbonOptions().DisabledSpecIds = {9};
    EXPECT_EQ(FindDownSpecId(4, 2), 1);
    EXPECT_EQ(FindDownSpecId(4, 3), -1);
    EXPECT_EQ(FindDisabledSpecId(9), 0);
    // 9 is in the disabled table only, so the main-part lookup does not find it.
    EXPECT_EQ(FindDisabledMainPartSpecId(9), -1);
    // The options are process-wide, so the tables are emptied again for the tests that follow.
    RibbonOptions().DownSpecIds.clear();
    RibbonOptions().DisabledSpecIds.clear();
}

// One field of each record, off its start value, and whether it is back there.
struct TRecordCase {
    const char *Record;
    // Moves one field of the record away from its start value.
    std::function<void()> Change;
    // True once that field holds its start value again.
    std::function<bool()> IsAtStart;
};

TEST(RibUnit, AResetBringsEveryRecordBackToItsStartAndFreesTheBandAndTheHint)
{
    QWidget Window;
    const TRecordCase Cases[] = {
        {"options", [] { RibbonOptions().DefLine_MaxCount = 5; }, [] { return RibbonOptions().DefLine_MaxCount == 2; }},
        {"options' host tables",
         [] {
             RibbonOptions().DownSpecIds = {{4, 1}};
         },
         [] { return RibbonOptions().DownSpecIds.isEmpty(); }},
        // Not the value before the application started: the screen's.
        {"options' sub-line height", [] { RibbonOptions().DefaultSubLineHeight = 999; },
         [] { return RibbonOptions().DefaultSubLineHeight == ScreenSubLineHeight(); }},
        {"options' palette", [] { RibbonOptions().DefaultRibbonPalette.Back.Color1 = 1; },
         [] { return RibbonOptions().DefaultRibbonPalette.Back.Color1 == LightBlueRibbonPalette().Back.Color1; }},
        {"shared", [] { RibbonShared().GroupCapHeight = 77; }, [] { return RibbonShared().GroupCapHeight == 0; }},
        {"mouse", [] { RibMouse().PressedToolUniqId = "a"; }, [] { return RibMouse().PressedToolUniqId.isEmpty(); }},
        {"mouse's height drag", [] { RibMouse().HeightDragActive = true; },
         [] { return !RibMouse().HeightDragActive; }},
        {"selection", [] { RibSelect().SelProcLock = true; }, [] { return !RibSelect().SelProcLock; }},
        {"rename", [] { RibRename().RenameToolUniqId = "g"; }, [] { return RibRename().RenameToolUniqId.isEmpty(); }},
        {"tool drag", [] { ToolDrag().DragLeftSource = false; }, [] { return ToolDrag().DragLeftSource; }},
        {"hosts", [] { BarsHosts().DragSourceBarUniqId = 3; }, [] { return BarsHosts().DragSourceBarUniqId == -1; }},
        {"drop-down panel", [] { DropDownPanel().DropDownDialogLock = 2; },
         [] { return DropDownPanel().DropDownDialogLock == 0; }},
    };
    // All records are changed before one single reset, so that one call must restore every one of
    // them.
    for (const TRecordCase &C : Cases)
        C.Change();
    // The band has a parent window and the hint has none; the guarded pointers become null only
    // when the objects are actually destroyed.
    RibSelect().RibSelector = new TZorSelector(&Window, 5, 5, nullptr, nullptr, nullptr);
    const QPointer<TZorSelector> Band = RibSelect().RibSelector.data();
    RibbonShared().ToolHintWindow = new TZorFreqHintWindow(nullptr);
    const QPointer<TZorFreqHintWindow> Hint = RibbonShared().ToolHintWindow.data();

    // Every change above must be undone by this one call.
    ResetRibbonState();
    for (const TRecordCase &C : Cases)
        EXPECT_TRUE(C.IsAtStart()) << C.Record;
    // The shared pointers are cleared at once, in the reset itself.
    EXPECT_FALSE(RibSelect().RibSelector);
    EXPECT_FALSE(RibbonShared().ToolHintWindow);
    // The objects are gone only once the deferred deletions have been dispatched, so these posted
    // events are sent before the guarded pointers are checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(Band);
    EXPECT_FALSE(Hint);
}

// A fixed measurer: each character is half the size wide, a text is the size + 2 high; ascents are
// four fifths of the size.
TEmptyTextFit Fit(Integer W, Integer H, const QString &T1 = QStringLiteral("Drop files here"),
                  const QString &T2 = QStringLiteral("or tools from another bar"))
{
    return FitEmptyTextSizes(
        T1, T2, W, H,
        [](const QString &T, Integer S, bool) {
            // For example, 15 characters at size 33 are 15 x 33 / 2 = 247 wide and 35 high.
            return TSize{Integer(T.size()) * S / 2, S + 2};
        },
        [](Integer S, bool) { return S * 4 / 5; });
}

// Stacked while both texts fit (heights at most the height, the wider text + 4 at most the width); else in one row
// while text 1 fits the height and both texts + 12 stay below the width; else nothing. Text 1 has 15 characters,
// text 2 25, and the second size is half the first from 16 on, else 8.
TEST(RibEmptyTexts, StackedThenOneRowThenNothing)
{
    const struct {
        const char *Name;
        Integer W, H, Size1, Size2, OneLineDY;
    } Cases[] = {
        {"stacked", 396, 54, 33, 16, INT_MAX}, // 35 + 18 = 53; at 34: 36 + 19 = 55
        {"stacked, the heights at the height", 396, 53, 33, 16, INT_MAX},
        {"stacked, a pixel lower", 396, 52, 32, 16, INT_MAX},
        {"stacked, the wider text at the width", 251, 54, 33, 16, INT_MAX}, // 15 x 33 / 2 + 4 = 251
        {"stacked, a pixel narrower", 250, 54, 32, 16, INT_MAX},
        {"one row: too low for two of size 8 stacked", 396, 19, 17, 8, 17 * 4 / 5 - 8 * 4 / 5}, // 10 + 10 > 19
        {"one row, both texts reach the width", 187, 19, 9, 8, 9 * 4 / 5 - 8 * 4 / 5},          // at 10: 75 + 100 + 12
        {"one row, a pixel wider", 188, 19, 10, 8, 10 * 4 / 5 - 8 * 4 / 5},
    };
    // Each case changes one dimension by one pixel from its neighbour, so the boundary of each
    // layout is pinned on both sides.
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.Name);
        const TEmptyTextFit F = Fit(C.W, C.H);
        EXPECT_EQ(F.Size1, C.Size1);
        EXPECT_EQ(F.Size2, C.Size2);
        // OneLineDY is INT_MAX for a stacked layout; in one row it is the difference of the two
        // ascents, for example 13 − 6 = 7 for sizes 17 and 8.
        EXPECT_EQ(F.OneLineDY, C.OneLineDY);
    }
    // A height of 9 allows neither layout, and a first size of 0 means that no text is shown.
    EXPECT_EQ(Fit(100, 9).Size1, 0); // nothing fits
}

TEST(RibPaint, DesignerGridWithoutSubLineHeightEndsAndWithOneDraws)
{
    TRibbonOnHost R;
    ASSERT_TRUE(R.Show("Tool=0,Button,a\r\nCaption=A\r\n"));
    // Designer mode is a global option, so it is saved here and set back after the loop.
    const bool Saved = RibbonOptions().RibbonDesignerMode;
    RibbonOptions().RibbonDesignerMode = true;
    // Zero and a negative height must both skip the grid, while 22 must draw it.
    for (const Integer H : {0, -3, 22}) {
        SCOPED_TRACE(H);
        R.Rib->FOneSubLineHeight = H;
        QImage Img(R.Rib->size(), QImage::Format_ARGB32);
        QPainter P(&Img);
        R.Rib->Paint(P, Img.rect());
        P.end();
        // One sub-line below the top margin, which lies inside the first line because that line is
        // taller than 22.
        const Integer y = R.Rib->RibMargs.Top + 22;
        ASSERT_GT(R.L->LineHeights.value(0), 22);
        // The pixel differs from the kept background only when a grid line was drawn over it.
        EXPECT_EQ(Img.pixel(0, y) != R.Rib->FBackBmp->Image().pixel(0, y), H > 0);
    }
    RibbonOptions().RibbonDesignerMode = Saved;
}

// The background drawn whole, with each shown control drawn over it at its place.
QImage BackWithControls(TRibBack &Rib)
{
    // The kept background is cropped to the ribbon's rectangle before the controls are drawn over
    // it.
    QImage Img = Rib.FBackBmp->Image().convertToFormat(QImage::Format_RGB32).copy(Rib.rect());
    // Only direct children that are visible are drawn, each at its own position.
    for (QObject *O : Rib.children())
        if (auto *C = qobject_cast<QWidget *>(O); C && C->isVisible())
            C->render(&Img, C->pos());
    return Img;
}

TEST(RibPaint, ControlsThatHideTheBackgroundLeaveItUndrawnAndTheRibbonLooksTheSame)
{
    TRibbonOnHost R;
    ASSERT_TRUE(R.Show(ThreeGroupsText));
    R.Parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&R.Parent));
    // The picture on screen must equal the background with its controls laid over it.
    const QImage Shown = R.Rib->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_NE(R.Rib->FBackBmp, nullptr);
    EXPECT_EQ(Shown, BackWithControls(*R.Rib));

    // The rectangles that the children paint fully, where the ribbon can skip its background.
    const std::vector<QRect> Hidden = HiddenByChildren(*R.Rib, R.Rib->rect());
    ASSERT_GE(Hidden.size(), 3u) << "the group boxes at least";
    QImage Own(R.Rib->size(), QImage::Format_RGB32);
    // Magenta marks every pixel that the ribbon leaves unpainted; with RGB32 such a pixel reads
    // back as 0xFFFF00FF.
    Own.fill(0xFF00FF);
    QPainter P(&Own);
    R.Rib->Paint(P, Own.rect());
    P.end();
    const QImage Back = R.Rib->FBackBmp->Image().convertToFormat(QImage::Format_RGB32);
    QRegion Covered;
    for (const QRect &H : Hidden)
        Covered += H;
    // Every third pixel in each direction is checked, which is enough to catch a misplaced
    // rectangle without reading the whole image.
    for (int y = 0; y < Own.height(); y += 3)
        for (int x = 0; x < Own.width(); x += 3) {
            if (Covered.contains(QPoint(x, y)))
                ASSERT_EQ(Own.pixel(x, y), 0xFFFF00FFu) << x << ", " << y;
            else
                ASSERT_EQ(Own.pixel(x, y), Back.pixel(x, y)) << x << ", " << y;
        }

    // A button hidden, or one that calls its host while it paints, leaves the background to the ribbon.
    auto *Button = dynamic_cast<TZorBut *>(R.Tool("grid")->D.Control);
    ASSERT_NE(Button, nullptr);
    // True while the button's exact rectangle is among those that its parent reports as hidden.
    const auto Hides = [&] {
        const std::vector<QRect> Now = HiddenByChildren(*Button->parentWidget(), Button->parentWidget()->rect());
        return std::find(Now.begin(), Now.end(), Button->geometry()) != Now.end();
    };
    ASSERT_TRUE(Hides());
    // Any handler for drawing the background, even an empty one, makes the button leave the
    // background to the ribbon.
    Button->OnDrawBack = [](QObject *) {};
    EXPECT_FALSE(Hides());
    Button->OnDrawBack = nullptr;
    Button->hide();
    EXPECT_FALSE(Hides());
    Button->show();
    // After the button is shown again, the ribbon must look just as it did before.
    EXPECT_EQ(R.Rib->grab().toImage().convertToFormat(QImage::Format_RGB32), BackWithControls(*R.Rib));
}

TEST(RibPaint, UncoveredPartsAreTheAreaLessTheCoversEachPixelOnce)
{
    // The cases include no covers, a cover over the whole area, touching covers, overlapping
    // covers, covers that stick out of the area, and a single covered corner pixel.
    const QRect Area(5, 3, 90, 40);
    const std::vector<std::vector<QRect>> Cases = {
        {},
        {QRect(0, 0, 200, 200)},
        {QRect(10, 5, 20, 20), QRect(40, 5, 20, 20), QRect(70, 5, 20, 10), QRect(70, 15, 20, 10)},
        {QRect(10, 5, 20, 20), QRect(20, 10, 30, 30), QRect(0, 30, 10, 30), QRect(94, 0, 5, 5)},
        {QRect(200, 200, 5, 5), QRect(5, 3, 1, 1)},
    };
    std::vector<std::vector<QRect>> All = Cases;
    unsigned Seed = 7;
    // A linear congruential step with a fixed seed, so that the 40 random cases are the same on
    // every run; the upper bits are taken because the low bits of such a step repeat quickly.
    const auto Next = [&](int N) { return int((Seed = Seed * 1103515245u + 12345u) >> 16) % N; };
    for (int Case = 0; Case < 40; ++Case) {
        std::vector<QRect> Covers;
        for (int I = Next(12); I > 0; --I)
            Covers.emplace_back(Next(110) - 5, Next(60) - 5, Next(40) + 1, Next(30) + 1);
        All.push_back(Covers);
    }
    for (size_t Case = 0; Case < All.size(); ++Case) {
        SCOPED_TRACE(Case);
        const std::vector<QRect> &Covers = All[Case];
        // The expected remainder is computed by QRegion on its own, apart from the code under
        // test.
        QRegion Left(Area);
        for (const QRect &C : Covers)
            Left -= C;
        QRegion Union;
        qsizetype Pixels = 0;
        for (const QRect &Part : UncoveredParts(Area, Covers)) {
            ASSERT_FALSE(Part.isEmpty());
            ASSERT_TRUE(Area.contains(Part));
            for (const QRect &C : Covers)
                ASSERT_FALSE(C.intersects(Part));
            Union += Part;
            Pixels += qsizetype(Part.width()) * Part.height();
        }
        // The union of the parts must equal the remainder, and the sum of their areas must equal
        // its area, so no two parts share a pixel.
        EXPECT_EQ(Union, Left);
        qsizetype LeftPixels = 0;
        for (const QRect &R : Left)
            LeftPixels += qsizetype(R.width()) * R.height();
        EXPECT_EQ(Pixels, LeftPixels) << "no pixel twice";
    }
    // Equal gaps in rows under one another make one part.
    EXPECT_EQ(UncoveredParts(QRect(0, 0, 30, 30), {QRect(0, 0, 10, 10), QRect(0, 10, 10, 20)}).size(), 1u);
    // An empty area gives no parts.
    EXPECT_TRUE(UncoveredParts(QRect(), {}).empty());
}

TEST(RibPaint, TheBackgroundOfTheSizeBeforeIsKeptAndAChangedPaletteIsPaintedAnew)
{
    TRibbonOnHost R;
    ASSERT_TRUE(R.Show(ThreeGroupsText));
    // A background built from scratch with the ribbon's current parameters and palette, for
    // comparison.
    const auto Fresh = [&] { return BuildBackBitmap(R.Rib->BackParams(), *R.Rib->PPalette); };
    R.Rib->BuildBackBitmap();
    const QImage Wide = R.Rib->FBackBmp->Image();
    EXPECT_EQ(Wide, Fresh());
    const int H = R.Rib->height();
    R.Rib->resize(300, H);
    R.Rib->BuildBackBitmap();
    EXPECT_EQ(R.Rib->FBackBmp->Image(), Fresh());
    EXPECT_EQ(R.Rib->FBackBmp->Image().width(), 300);
    R.Rib->resize(400, H);
    R.Rib->BuildBackBitmap();
    EXPECT_EQ(R.Rib->FBackBmp->Image(), Fresh());
    // Going back to 400 must reuse the first picture's buffer.
    EXPECT_EQ(R.Rib->FBackBmp->Image().constBits(), Wide.constBits()) << "the one kept, not painted again";
    // The palette filled anew in place, then another palette.
    TRibbonPalette Saved = *R.Rib->PPalette;
    // Changing a colour of the same palette in place must still lead to a new paint.
    R.Rib->PPalette->Back.Color1 ^= 0x101010;
    R.Rib->BuildBackBitmap();
    EXPECT_EQ(R.Rib->FBackBmp->Image(), Fresh());
    EXPECT_NE(R.Rib->FBackBmp->Image(), Wide);
    *R.Rib->PPalette = Saved;
    TRibbonPalette Other = TestPalette();
    const TPRibbonPalette Was = R.Rib->PPalette;
    // A pointer to a different palette must also lead to a new paint, and the old pointer is put
    // back before this local palette goes out of scope.
    R.Rib->PPalette = &Other;
    R.Rib->BuildBackBitmap();
    EXPECT_EQ(R.Rib->FBackBmp->Image(), Fresh());
    R.Rib->PPalette = Was;
    R.Rib->BuildBackBitmap();
    // Back on the original palette, the result equals the first picture.
    EXPECT_EQ(R.Rib->FBackBmp->Image(), Wide);
    // A palette of the desktop's colours, then the desktop's colours changed.
    R.Rib->PPalette->Back = TGlassRec{clBtnFace, clBtnFace, clBtnFace, clBtnFace};
    R.Rib->BuildBackBitmap();
    const QImage Desktop = R.Rib->FBackBmp->Image();
    const QPalette Colours = QGuiApplication::palette();
    // Puts back the application palette and the ribbon palette even if an assertion below ends the
    // test early.
    const auto Restore = qScopeGuard([&] {
        QGuiApplication::setPalette(Colours);
        *R.Rib->PPalette = Saved;
    });
    QPalette Changed = Colours;
    // Only the Button colour is changed; the background built from clBtnFace is expected to follow
    // it.
    Changed.setColor(QPalette::Button, QColor(200, 10, 90));
    QGuiApplication::setPalette(Changed);
    R.Rib->BuildBackBitmap();
    EXPECT_EQ(R.Rib->FBackBmp->Image(), Fresh());
    EXPECT_NE(R.Rib->FBackBmp->Image(), Desktop);
}

TEST(RibMouse, ResizeCursorZones)
{
    const struct {
        TRibPanelType Kind;
        Integer Y;
        bool Split;
    } Cases[] = {{rptStandard, 79, true},      {rptStandard, 76, true},     {rptStandard, 75, false},
                 {rptStandard, 2, false},      {rptFreezeBottom, 3, true},  {rptFreezeBottom, 4, false},
                 {rptFreezeBottom, 79, false}, {rptQuickAccess, 79, false}, {rptStandardFix, 79, false}};
    TRibbonOnHost R;
    for (const auto &C : Cases) {
        SCOPED_TRACE(testing::Message() << int(C.Kind) << " y " << C.Y);
        R.Host.PanelType = C.Kind;
        // Clearing the cursor first means that a split cursor seen afterwards was set by this move
        // alone.
        R.Rib->unsetCursor();
        R.Rib->MouseMove(0, 10, C.Y);
        EXPECT_EQ(R.Rib->testAttribute(Qt::WA_SetCursor) && R.Rib->cursor().shape() == Qt::SplitVCursor, C.Split);
    }
    // Hovering through the zone and out of it again leaves no resize cursor behind; held, it drags.
    R.Host.PanelType = rptStandard;
    R.Rib->MouseMove(0, 10, 78);
    R.Rib->MouseMove(0, 10, 40);
    // Leaving the zone without a button held must take the split cursor away again.
    EXPECT_FALSE(R.Rib->testAttribute(Qt::WA_SetCursor) && R.Rib->cursor().shape() == Qt::SplitVCursor);
    R.Rib->MouseMove(0, 10, 78);
    // With the left button held, the move out of the zone drags the height, so the split cursor
    // stays.
    R.Rib->MouseMove(ssLeft, 10, 40);
    EXPECT_EQ(R.Rib->cursor().shape(), Qt::SplitVCursor);
    // Without the bars object there is no resize zone at all.
    R.Rib->ABars = nullptr;
    EXPECT_FALSE(R.Rib->IsInResizeZone(79));
}

// Counts the drag-start messages posted to the ribbon.
class TDragStarts : public QObject {
public:
    Integer Count = 0;
    bool eventFilter(QObject *, QEvent *E) override
    {
        if (TMessageEvent *M = AsMessage(E); M && M->Msg() == WM_RibStartToolDrag)
            ++Count;
        // The event is passed on unchanged; the filter only counts it.
        return false;
    }
};

TEST(RibMouse, AToolDragStartsAtSixPixels)
{
    const struct {
        Integer dx, dy;
        bool Starts;
    } Cases[] = {{5, 0, false}, {0, -5, false}, {5, 5, false}, {6, 0, true}, {-2, 6, true}};
    for (const auto &C : Cases) {
        SCOPED_TRACE(testing::Message() << C.dx << "," << C.dy);
        TRibbonOnHost R;
        TDragStarts Starts;
        R.Rib->installEventFilter(&Starts);
        RibMouse().PressedToolUniqId = "a";
        RibMouse().PressPoint = Point(100, 30);
        R.Rib->MouseMove(ssLeft, 100 + C.dx, 30 + C.dy);
        // The drag start is posted and not sent, so it is counted only once the posted events are
        // delivered.
        QApplication::sendPostedEvents(R.Rib);
        EXPECT_EQ(Starts.Count, C.Starts ? 1 : 0);
        // Starting a drag clears the pressed tool, so the same press cannot start a second drag.
        EXPECT_EQ(RibMouse().PressedToolUniqId.isEmpty(), C.Starts);
        // The pressed tool is a shared record, so it is cleared for the next case and the next
        // test.
        RibMouse().PressedToolUniqId.clear();
    }
}

TEST(RibMouse, AMoveOverAToolsControlIsMeasuredInRibbonCoordinates)
{
    TRibbonOnHost R;
    ASSERT_TRUE(R.Show(ThreeGroupsText));
    TDragStarts Starts;
    R.Rib->installEventFilter(&Starts);
    TTool *T = R.Tool("saveas"); // inside a group box: its control's origin is not the ribbon's
    const TPoint Origin = T->GetRibbonPoint_Real(true);
    ASSERT_NE(Origin, Point(T->D.Control->x(), T->D.Control->y()));
    RibMouse().PressedToolUniqId = "saveas";
    RibMouse().PressPoint = Point(Origin.X + 2, Origin.Y + 2);
    // (7, 2) in the control's coordinates is Origin + (7, 2) in the ribbon's, 5 pixels from the
    // press in x, so no drag starts.
    T->OnToolMouseMove(T->D.Control, ssLeft, 7, 2);
    QApplication::sendPostedEvents(R.Rib);
    EXPECT_EQ(Starts.Count, 0);
    // One more pixel makes 6, so a drag starts.
    T->OnToolMouseMove(T->D.Control, ssLeft, 8, 2);
    QApplication::sendPostedEvents(R.Rib);
    EXPECT_EQ(Starts.Count, 1);
    RibMouse().PressedToolUniqId.clear();
}

// Two buttons a and b on an active ribbon, a rubber band started in a.
class RibBandOverTwoButtons : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(R.Show("Tool=0,Button,a\r\nCaption=A\r\nTool=0,Button,b\r\nCaption=B\r\n"));
        R.Parent.show();
        R.Parent.activateWindow();
        QApplication::processEvents();
        A = R.Tool("a");
        RA = A->GetRibbonRect_Virt(true);
        RB = R.Tool("b")->GetRibbonRect_Virt(true);
        // The mouse is grabbed so that the moves below reach the ribbon.
        R.Rib->grabMouse();
        // The band starts one pixel inside button a.
        R.Rib->StartRubberBand(RA.Left + 1, RA.Top + 1, true, true, nullptr);
        ASSERT_TRUE(RibSelect().RibSelector);
    }
    void TearDown() override
    {
        // The handler is cleared first, so that it cannot run while the band is deleted.
        R.Host.OnSelectTool = nullptr;
        R.Rib->releaseMouse();
        // The band is deleted here, so the next test starts without one.
        delete RibSelect().RibSelector.data();
    }
    TRibbonOnHost R;
    TTool *A = nullptr;
    TRect RA, RB;
};

TEST_F(RibBandOverTwoButtons, SelectsNothingUntilItIsWiderThanFivePixels)
{
    // From the start at +1, this band is 4 x 4 pixels, too small to select anything.
    R.Rib->MouseMove(ssLeft, RA.Left + 5, RA.Top + 5);
    EXPECT_FALSE(A->IsSelect());
    // Now 6 pixels wide, so button a is selected and button b, which it does not reach, is not.
    R.Rib->MouseMove(ssLeft, RA.Left + 7, RA.Top + 3);
    EXPECT_TRUE(A->IsSelect());
    EXPECT_FALSE(R.Tool("b")->IsSelect());
}

TEST_F(RibBandOverTwoButtons, AHostThatThrowsWhileItSelectsStillHearsOfTheChange)
{
    R.Host.OnSelectTool = [this](TTool *T) {
        if (T == R.Tool("b"))
            throw std::runtime_error("host");
    };
    const Integer Before = R.Host.SelectionEvents;
    // The band now reaches b, whose selection throws out of the host handler.
    EXPECT_THROW(R.Rib->MouseMove(ssLeft, RB.Left + 3, RA.Top + 8), std::runtime_error);
    EXPECT_TRUE(A->IsSelect());
    // The host still gets exactly one selection event despite the throw.
    EXPECT_EQ(R.Host.SelectionEvents, Before + 1);
}

TEST(RibWindow, RoundedShapeRenewedAtEveryResize)
{
    TRibbonOnHost R;
    R.Parent.show();
    R.Rib->RoundBorders = 6;
    for (const QSize S : {QSize(200, 50), QSize(320, 70)}) {
        R.Rib->resize(S);
        // The region is one pixel larger than the widget in each direction and has corner radius
        // 6, and it is built again for the new size.
        EXPECT_EQ(R.Rib->mask(), RoundRectRegion(0, 0, S.width() + 1, S.height() + 1, 6, 6));
    }
}

// Right after Qt's delivery of the size change, not inside it; the changes before it make one re-show.
TEST(RibWindow, ASizeChangeShowsTheToolsAgainOnlyWhenTheRibbonIsReady)
{
    for (const bool Ready : {false, true}) {
        TRibbonOnHost R;
        R.Parent.show();
        ASSERT_TRUE(R.Show("Tool=0,Button,a\r\nCaption=A\r\n"));
        const qsizetype Before = R.Host.Built.size();
        const bool Saved = RibbonOptions().IsRibbonReady;
        RibbonOptions().IsRibbonReady = Ready;
        // The two resizes together must lead to at most one rebuild.
        R.Rib->resize(300, R.Rib->height());
        R.Rib->resize(320, R.Rib->height());
        // The option is put back before the posted events are sent; the Ready value that counts is
        // the one in force at the time of the resize.
        RibbonOptions().IsRibbonReady = Saved;
        EXPECT_EQ(R.Host.Built.size(), Before) << "inside the resize";
        QCoreApplication::sendPostedEvents();
        // Only a ready ribbon builds its tools again, and only once for both size changes.
        EXPECT_EQ(R.Host.Built.size(), Before + (Ready ? 1 : 0));
    }
}

TEST(RibWindow, ASizeChangeWhileAListOfTheToolsIsOpenLeavesTheToolsAlone)
{
    TRibbonOnHost R;
    R.Parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&R.Parent));
    ASSERT_TRUE(R.Show("Tool=0,Button,a\r\nCaption=A\r\n"));
    TZorButList *B = OpenNotHitList(R);
    ASSERT_TRUE(B->DownListExist());
    const qsizetype Before = R.Host.Built.size();
    const bool Saved = RibbonOptions().IsRibbonReady;
    RibbonOptions().IsRibbonReady = true;
    R.Rib->resize(300, R.Rib->height());
    // The posted re-show has now run, with the list still open.
    QCoreApplication::sendPostedEvents();
    RibbonOptions().IsRibbonReady = Saved;
    EXPECT_EQ(R.Host.Built.size(), Before);
    // The button whose list is open remains the ribbon's button, and its list stays open.
    EXPECT_EQ(R.L->NotHitBut, B);
    EXPECT_TRUE(B->DownListExist());
    // The list is closed here, so no popup outlives the test.
    B->Popup()->CloseLists_Immediate();
}

TEST(RibWindow, CountsRibbonsInDroppedWindows)
{
    const Integer Before = RibbonShared().DroppedRibbonCount;
    {
        // The third argument marks a ribbon in a dropped window, and only that one is counted.
        TRibBack A(nullptr, false, true, nullptr, nullptr, 22);
        TRibBack B(nullptr, false, false, nullptr, nullptr, 0);
        EXPECT_EQ(RibbonShared().DroppedRibbonCount, Before + 1);
        // A sub-line height of 0 takes the default from the options.
        EXPECT_EQ(B.FOneSubLineHeight, RibbonOptions().DefaultSubLineHeight);
    }
    // Destroying the ribbon takes it off the count again.
    EXPECT_EQ(RibbonShared().DroppedRibbonCount, Before);
}

} // namespace

namespace {

TEST(RibUnit, LimitImageSizeAndGroupCaptionHeight)
{
    TRibbonOnHost R;
    // A standard panel allows eight sub-lines of 22, and a quick-access panel only one.
    EXPECT_EQ(R.Rib->GetLimitImageSize(), 22 * 8);
    R.Host.PanelType = rptQuickAccess;
    EXPECT_EQ(R.Rib->GetLimitImageSize(), 22);

    const Integer Saved = RibbonShared().GroupCapHeight;
    RibbonShared().GroupCapHeight = 0;
    // The height is computed only while it is 0, which is why it is set to 0 first.
    TRibBack::CalcGroupCapHeight();
    QImage Img(4, 4, QImage::Format_ARGB32);
    TCanvas C(&Img);
    AssignFontRec(C.Font, RibbonOptions().ToolFontRec);
    // 3 pixels above the text of the tool font and 4 below it.
    EXPECT_EQ(RibbonShared().GroupCapHeight, 3 + C.TextHeight(QStringLiteral("0")) + 4);
    RibbonShared().GroupCapHeight = 30;
    TRibBack::CalcGroupCapHeight(); // computed once only
    EXPECT_EQ(RibbonShared().GroupCapHeight, 30);
    // The shared value is set back for the tests that follow.
    RibbonShared().GroupCapHeight = Saved;
}

} // namespace
