// The hint window: inline icons, measuring, painting, placement on its monitor, the fade-in and the
// application's tooltip handling.
#include "ChildTests.h"
#include "EventLoopWait.h"
#include "FixedWidthTextDevice.h"
#include "WinMonitors.h"
#include "zorHintApp.h"
#include "SolidIcon.h"

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QTemporaryDir>
#include <QToolTip>
#include <gtest/gtest.h>

#include <functional>
#include <random>

namespace {

// ---- Inline icons ----

TEST(HintIcons, EntriesAtTheStartAreTakenOffTheText)
{
    // Each case gives the input text, the icons expected from it and the text left after they are
    // taken. An entry "{*Ico top,handle,WxH*}" is accepted only at the very start, only in that
    // exact case and spacing, only with decimal digits, and with sides from 1 to 4096. The handle
    // may take the full 64-bit range. The first bad entry stops the scan, and it and everything
    // after it stay in the text.
    const struct {
        const char *text;
        std::vector<THintIcon> icons;
        const char *rest;
    } cases[] = {
        {"{*Ico 0,5,16x16*}Word", {{0, 5, 16, 16}}, "Word"},
        {"{*Ico 3,7,16x20*}{*Ico 0,9,32x32*} two", {{3, 7, 16, 20}, {0, 9, 32, 32}}, " two"},
        {"{*Ico 0,5,0x16*}Word", {}, "{*Ico 0,5,0x16*}Word"}, // a side of 0
        {"{*Ico 0,5,16x0*}Word", {}, "{*Ico 0,5,16x0*}Word"},
        {"{*Ico 0,5,16x16*}{*Ico 1,2*}rest", {{0, 5, 16, 16}}, "{*Ico 1,2*}rest"}, // the bad one stays
        {"{*Ico -1,5,16x16*}x", {}, "{*Ico -1,5,16x16*}x"},                        // decimal digits only
        {"{*Ico 0,5,16x16 *}x", {}, "{*Ico 0,5,16x16 *}x"},
        {"{*ico 0,5,16x16*}x", {}, "{*ico 0,5,16x16*}x"},
        {"x{*Ico 0,5,16x16*}", {}, "x{*Ico 0,5,16x16*}"}, // only at the start
        {"{*Ico 0,5,4096x4096*}", {{0, 5, 4096, 4096}}, ""},
        {"{*Ico 0,5,4097x16*}x", {}, "{*Ico 0,5,4097x16*}x"}, // too large to be an icon
        {"{*Ico 4097,5,16x16*}x", {}, "{*Ico 4097,5,16x16*}x"},
        {"{*Ico 0,18446744073709551615,1x1*}", {{0, HICON(~uint64_t(0)), 1, 1}}, ""},
        {"{*Ico 0,18446744073709551616,1x1*}x", {}, "{*Ico 0,18446744073709551616,1x1*}x"}, // past 64 bits
        {"", {}, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        QString text = QString::fromLatin1(c.text);
        // The list is pre-filled with a dummy icon; the exact size checks below show that
        // TakeHintIcons replaces the list rather than appending to it.
        THintIcons icons{{1, 1, 1, 1}};
        TakeHintIcons(text, icons);
        EXPECT_EQ(text, QString::fromLatin1(c.rest));
        ASSERT_EQ(icons.size(), c.icons.size());
        for (size_t i = 0; i < icons.size(); ++i) {
            EXPECT_EQ(icons[i].Top, c.icons[i].Top);
            EXPECT_EQ(icons[i].IconHandle, c.icons[i].IconHandle);
            EXPECT_EQ(icons[i].Width, c.icons[i].Width);
            EXPECT_EQ(icons[i].Height, c.icons[i].Height);
        }
    }
}

TEST(HintIcons, TruncatedAndRandomEntriesNeverYieldBadIcons)
{
    const QString entry = QStringLiteral("{*Ico 12,34,16x24*}");
    // Every proper prefix of a valid entry, followed by "tail", must give no icon and leave the
    // text untouched.
    for (qsizetype n = 0; n < entry.size(); ++n) {
        QString text = entry.left(n) + "tail";
        const QString before = text;
        THintIcons icons;
        TakeHintIcons(text, icons);
        EXPECT_TRUE(icons.empty()) << n;
        EXPECT_EQ(text, before);
    }
    // Random texts glue together the parts of an entry with signs, spaces, stray braces and
    // numbers past the side limit. The fixed seed keeps any failure reproducible.
    std::mt19937 rng(1105);
    const QString pieces[] = {"{*Ico ", ",", "x", "*}", "0", "7", "99999", "4096", "-", " ", "{", "*", "Ico"};
    for (int round = 0; round < 3000; ++round) {
        QString text;
        const int count = int(rng() % 14);
        for (int i = 0; i < count; ++i)
            text += pieces[rng() % std::size(pieces)];
        const QString before = text;
        THintIcons icons;
        TakeHintIcons(text, icons);
        // Entries are only ever cut from the front, so what is left is always a tail of the input.
        // Every icon taken has a top from 0 and sides from 1, all at most MaxHintIconSide.
        EXPECT_TRUE(before.endsWith(text));
        for (const THintIcon &icon : icons) {
            EXPECT_GE(icon.Top, 0);
            EXPECT_LE(icon.Top, MaxHintIconSide);
            EXPECT_GE(icon.Width, 1);
            EXPECT_LE(icon.Width, MaxHintIconSide);
            EXPECT_GE(icon.Height, 1);
            EXPECT_LE(icon.Height, MaxHintIconSide);
        }
    }
}

// ---- The fade rule ----

TEST(HintFade, StartsOnlyAfterAPauseForSmallHintsWithAnimationOn)
{
    // A hint fades only when four things hold: more than 250 ms have passed since the last hint in
    // 32-bit tick arithmetic, its area is below 90,000 square pixels, the fade delay is nonzero
    // and animation is on. For example, 0x10 minus 0xFFFFFF00 wraps to 0x110, which is 272 ms.
    const struct {
        DWORD now, last;
        Integer w, h;
        DWORD delay;
        bool animation;
        bool fades;
    } cases[] = {
        {10000, 1000, 100, 20, 200, true, true},
        {1250, 1000, 100, 20, 200, true, false}, // 250 ms is not more than 250
        {1251, 1000, 100, 20, 200, true, true},
        {0x10, 0xFFFFFF00u, 100, 20, 200, true, true},   // 272 ms across the wrap of the tick count
        {0x10, 0xFFFFFFF0u, 100, 20, 200, true, false},  // 32 ms across the wrap
        {10000, 1000, 299, 300, 200, true, true},        // 89,700 square pixels
        {10000, 1000, 300, 300, 200, true, false},       // 90,000
        {10000, 1000, 100000, 100000, 200, true, false}, // no overflow of the area
        {10000, 1000, 100, 20, 0, true, false},          // no fade time
        {10000, 1000, 100, 20, 200, false, false},       // the desktop's animation is off
    };
    for (const auto &c : cases)
        EXPECT_EQ(ShouldFadeInHint(c.now, c.last, c.w, c.h, c.delay, c.animation), c.fades)
            << c.now << " " << c.last << " " << c.w << "x" << c.h;
}

// ---- Measuring and painting ----

QString IconEntry(Integer top, HICON icon, Integer w, Integer h)
{
    // The handle is written as a signed 64-bit decimal, the form TakeHintIcons reads back.
    return QStringLiteral("{*Ico %1,%2,%3x%4*}").arg(top).arg(qint64(icon)).arg(w).arg(h);
}

// The hint font at 9 points is 12 pixels high: on the fixed-width device a character is 6 pixels wide
// and a line 12 pixels high.
class HintFontFixture : public testing::Test {
protected:
    // HintApp() is shared by every test, and some tests change the font's style or size. Resetting
    // the font here keeps those changes from reaching later tests.
    void SetUp() override { HintApp().HintFontRec = {FormFontName, 9, {}}; }

    // The default width of 1000 is wide enough that the short cases below never wrap.
    TSize Measure(TZorHintWindow &hint, const QString &text, Integer maxWidth = 1000)
    {
        Integer w = 0, h = 0;
        hint.MeasureHint(text, maxWidth, w, h);
        return {w, h};
    }
};

using HintMeasure = HintFontFixture;

TEST_F(HintMeasure, SizeOfTextsIconsAndMarkupOnAFixedWidthDevice)
{
    const HICON icon = SolidIconRgb(16, 16, qRgb(255, 0, 0));
    TZorHintWindow hint;
    FixedWidthDevice device;
    hint.SetTextDevice(&device);
    // Width is characters × 6 plus 6 of margins, and height is lines × 12 plus 4. An icon column
    // adds the widest icon's width plus 4: 16 gives 20, and 16 with 24 gives 28. Height becomes
    // the larger of the text's height and the icon's top plus height, so top 10 with height 16
    // gives 26 + 4. A zero-width entry is not taken and is measured as plain characters.
    const struct {
        QString text;
        TSize size;
    } cases[] = {
        {"abcd", {4 * 6 + 6, 12 + 4}},
        {"[fB;ab]cd", {4 * 6 + 6, 12 + 4}}, // the pieces' characters only
        {"ab\ncd", {2 * 6 + 6, 2 * 12 + 4}},
        {"a^]b", {3 * 6 + 6, 16}},   // escapes are measured as drawn
        {"^^^[fx", {4 * 6 + 6, 16}}, // unescaped once: "^[fx"
        {IconEntry(0, icon, 16, 16) + "ab", {2 * 6 + 6 + 20, 16 + 4}},
        {IconEntry(10, icon, 16, 16) + "ab", {2 * 6 + 6 + 20, 26 + 4}},
        {IconEntry(0, icon, 16, 16) + IconEntry(0, icon, 24, 8) + "ab", {2 * 6 + 6 + 28, 16 + 4}},
        {IconEntry(0, icon, 0, 16) + "ab", {Integer(IconEntry(0, icon, 0, 16).size() + 2) * 6 + 6, 16}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(Measure(hint, c.text), c.size);
        // CalcHintRect reports the same size as MeasureHint, placed at the origin.
        EXPECT_EQ(hint.CalcHintRect(1000, c.text), Rect(0, 0, c.size.cx, c.size.cy));
    }
    // Mark-up wraps at the maximum width: five characters to a line.
    const TSize wrapped = Measure(hint, "[fB;aaaa bbbb]", 30);
    EXPECT_EQ(wrapped.cy, 2 * 12 + 4);
    EXPECT_LE(wrapped.cx, 30 + 6);
    DestroyIcon(icon);
}

// Bold characters two pixels wider than the fixed width, to see the pieces' styles reach the measurer.
class BoldWiderDevice : public FixedWidthDevice {
public:
    Integer TextWidth(const TCanvas &c, const QString &Text) const override
    {
        // Bold text gets 2 extra pixels per character, which makes visible which style each piece
        // reached the measurer with.
        return FixedWidthDevice::TextWidth(c, Text) + (c.Font.Style().Contains(fsBold) ? 2 * Integer(Text.size()) : 0);
    }
};

TEST_F(HintMeasure, MarkupPiecesAreMeasuredInTheirOwnStyle)
{
    TZorHintWindow hint;
    BoldWiderDevice device;
    hint.SetTextDevice(&device);
    // "ab" in bold is 2 × 8 and "cd" plain is 2 × 6, plus the 6 of margins: 34. A piece with no
    // style letters is plain, 4 × 6 + 6 = 30, until the hint font itself is made bold.
    EXPECT_EQ(Measure(hint, "[fB;ab]cd").cx, 2 * 8 + 2 * 6 + 6);
    EXPECT_EQ(Measure(hint, "[f;ab]cd").cx, 4 * 6 + 6);
    HintApp().HintFontRec.Style = {fsBold}; // the hint font's own style is the default of every piece
    EXPECT_EQ(Measure(hint, "[f;ab]cd").cx, 4 * 8 + 6);
}

TEST_F(HintMeasure, RealFontRelations)
{
    // The system's sans: the form font's faces are measured from tables cached by family, which a test that
    // asked for the bold face before another registered the font leaves behind for the fallback face.
    HintApp().HintFontRec.Name = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    TZorHintWindow hint;
    const QString plain = "Too many threads! The number will be limited.";
    const QString markup = "[fB;Too many threads!] The number will be limited.";
    const TSize p = Measure(hint, plain);
    const TSize m = Measure(hint, markup);
    // The plain text is wider than 100 pixels of text, so at a limit of 100 both forms must wrap:
    // no wider than 100 plus margins, and taller than one line.
    EXPECT_GT(p.cx, 100 + 6);
    EXPECT_EQ(p.cy, m.cy);
    for (const TSize narrow : {Measure(hint, plain, 100), Measure(hint, markup, 100)}) {
        EXPECT_LE(narrow.cx, 100 + 6);
        EXPECT_GT(narrow.cy, p.cy);
    }
    const HICON icon = SolidIconRgb(16, 16, qRgb(0, 0, 255));
    // An icon taller than the text sets the height (40 + 4) and widens the hint by 16 + 4. An icon
    // shorter than the text leaves the markup's height as it was.
    EXPECT_EQ(Measure(hint, IconEntry(0, icon, 16, 40) + plain), TSize({p.cx + 20, 40 + 4}));
    EXPECT_EQ(Measure(hint, IconEntry(0, icon, 16, 4) + markup), TSize({m.cx + 20, m.cy}));
    DestroyIcon(icon);
    // Doubling the font size must make the plain text taller and the markup wider.
    HintApp().HintFontRec.Size = 18;
    EXPECT_GT(Measure(hint, plain).cy, p.cy);
    EXPECT_GT(Measure(hint, markup).cx, m.cx);
}

class HintPaint : public HintFontFixture {
protected:
    // The hint painted on an image of its size, filled with its colour first as the window is.
    QImage Paint(TZorHintWindow &hint)
    {
        // The image is filled with the hint's colour before painting, so the pixels that Paint
        // leaves alone read as background.
        QImage image(hint.size(), QImage::Format_ARGB32);
        image.fill(ColorToQColor(hint.Color()));
        TCanvas canvas(&image);
        hint.Paint(canvas);
        return image;
    }
    static QRgb Rgb(TColor c)
    {
        // Passes the colour through ColorToRGB and splits it into channels, so it can be compared
        // with image pixels.
        const TColor rgb = ColorToRGB(c);
        return qRgb(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
    }
    FixedWidthDevice FDevice;
};

TEST_F(HintPaint, FrameIconAndTextPlaces)
{
    // This icon is destroyed at once, so its number names no icon anymore. Together with a made-up
    // number below, it must draw nothing while still keeping the icon's room before the text.
    const HICON live = SolidIconRgb(16, 16, qRgb(255, 0, 0));
    const HICON gone = SolidIconRgb(16, 16, qRgb(0, 255, 0));
    DestroyIcon(gone);
    const QRgb red = qRgb(255, 0, 0);
    const struct {
        QString caption;
        bool iconDrawn;
        QString text;
        Integer textX;
    } cases[] = {
        {IconEntry(0, live, 16, 16) + "Word", true, "Word", 23},
        {IconEntry(0, gone, 16, 16) + "Word", false, "Word", 23}, // an unknown number draws nothing
        {IconEntry(0, HICON(123456789), 16, 16) + "Word", false, "Word", 23},
        {IconEntry(0, live, 0, 16) + "Word", false, IconEntry(0, live, 0, 16) + "Word", 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.caption.toStdString());
        TZorHintWindow hint;
        hint.SetTextDevice(&FDevice);
        hint.SetCaption(c.caption);
        FDevice.draws.clear();
        const QImage image = Paint(hint);
        const QRgb back = Rgb(hint.Color());
        // The outer pixel ring is the frame colour and (1,1) is already background. A 16-pixel
        // icon spans x 3 to 18 and y 2 to 17, so (19,2) and (3,18) lie just outside it. The text
        // starts at x 3 + 16 + 4 = 23.
        EXPECT_EQ(image.pixel(0, 0), Rgb(HintFrameColor));
        EXPECT_EQ(image.pixel(image.width() - 1, image.height() - 1), Rgb(HintFrameColor));
        EXPECT_EQ(image.pixel(1, 1), back);
        EXPECT_EQ(image.pixel(3, 2), c.iconDrawn ? red : back);
        EXPECT_EQ(image.pixel(19, 2), back);
        // The zero-width entry is not an icon: the whole caption is drawn as text from x 3, and no
        // height is fixed for that case.
        if (c.textX == 23) { // room for the icon: 16 pixels and the margins
            ASSERT_EQ(image.height(), 20);
            EXPECT_EQ(image.pixel(18, 17), c.iconDrawn ? red : back);
            EXPECT_EQ(image.pixel(3, 18), back);
        }
        ASSERT_EQ(FDevice.draws.size(), 1u);
        EXPECT_EQ(FDevice.draws[0].text, c.text);
        EXPECT_EQ(FDevice.draws[0].x, c.textX);
        EXPECT_EQ(FDevice.draws[0].y, 2);
        EXPECT_EQ(FDevice.draws[0].color, clInfoText);
        // The text is drawn with prefix handling off and word breaking on.
        EXPECT_EQ(FDevice.draws[0].flags & (DT_NOPREFIX | DT_WORDBREAK), DT_NOPREFIX | DT_WORDBREAK);
    }
    DestroyIcon(live);
}

TEST_F(HintPaint, MarkupPiecesAreDrawnAfterTheIcons)
{
    const HICON icon = SolidIconRgb(16, 16, qRgb(255, 0, 0));
    TZorHintWindow hint;
    hint.SetTextDevice(&FDevice);
    // The caption is an icon, a bold piece, plain text and a piece whose escape "^]" draws a
    // single "]".
    hint.SetCaption(IconEntry(0, icon, 16, 16) + "[fB;Too many] x [f;^]]");
    FDevice.draws.clear();
    Paint(hint);
    ASSERT_EQ(FDevice.draws.size(), 3u);
    EXPECT_EQ(FDevice.draws[0].text, "Too many");
    EXPECT_EQ(FDevice.draws[0].x, 23);
    EXPECT_EQ(FDevice.draws[1].text, " x ");
    // The second piece starts after the 8 characters of "Too many", at 6 pixels each.
    EXPECT_EQ(FDevice.draws[1].x, 23 + 8 * 6);
    EXPECT_EQ(FDevice.draws[2].text, "]");
    for (const Drawn &d : FDevice.draws) {
        EXPECT_EQ(d.color, clInfoText);
        EXPECT_EQ(d.pixelHeight, 12);
    }
    // The window took the measured size of its caption: text from x 23, six pixels of margins.
    EXPECT_EQ(hint.width(), 20 + 12 * 6 + 6);
    DestroyIcon(icon);
}

// ---- Placement ----

class HintPlace : public testing::Test {
protected:
    // The primary monitor's bounds; every expected position below is worked out from them.
    TRect M = MonitorBoundsRect(PrimaryMonitor());
};

TEST_F(HintPlace, KeptInsideTheMonitorAtEveryEdge)
{
    const Integer w = 120, h = 30;
    // Each case asks for a 120×30 hint at a point and expects it pulled fully inside the monitor.
    // Edges past the right or bottom are pulled back by the hint's size, and edges past the left
    // or top snap to the monitor's edge.
    const struct {
        const char *name;
        TPoint at;
        TPoint expected;
    } cases[] = {
        {"inside", {M.Left + 50, M.Top + 40}, {M.Left + 50, M.Top + 40}},
        {"past the bottom", {M.Left + 50, M.Bottom - 10}, {M.Left + 50, M.Bottom - h}},
        {"past the right", {M.Right - 10, M.Top + 40}, {M.Right - w, M.Top + 40}},
        {"left of it", {M.Left - 70, M.Top + 40}, {M.Left, M.Top + 40}},
        {"above it", {M.Left + 50, M.Top - 25}, {M.Left + 50, M.Top}},
        {"past the bottom right", {M.Right + 500, M.Bottom + 500}, {M.Right - w, M.Bottom - h}},
        {"above the top left", {M.Left - 500, M.Top - 500}, {M.Left, M.Top}},
        {"just fits", {M.Right - w, M.Bottom - h}, {M.Right - w, M.Bottom - h}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TZorHintWindow hint;
        // The first argument is the point whose monitor bounds the hint; the rectangle gives the
        // wanted place and size.
        hint.ActivateHintW(c.at, Bounds(c.at.X, c.at.Y, w, h), "x");
        EXPECT_TRUE(hint.isVisible());
        EXPECT_EQ(hint.geometry(), QRect(c.expected.X, c.expected.Y, w, h));
        EXPECT_EQ(hint.Caption(), "x");
    }
}

TEST_F(HintPlace, CountShiftsAndTheSecondPoint)
{
    const Integer w = 100, h = 20;
    const TPoint p{M.Left + 200, M.Top + 200};
    const TPoint p2{M.Left + 10, M.Top + 10};
    // WidthCountDX and HeightCountDY move the hint by whole widths and heights. When the moved
    // hint does not fit, ScreenPoint2 with its own counts is used, and that place is clamped too.
    // NoScreenPoint leaves out the second point. In the last case, moving up one height from M.Top
    // + 5 crosses the top edge, so the hint goes to p2.
    const struct {
        const char *name;
        TPoint at;
        Integer dx, dy;
        TPoint second;
        Integer dx2, dy2;
        TPoint expected;
    } cases[] = {
        {"one height up", p, 0, -1, {NoScreenPoint, 0}, 0, 0, {p.X, p.Y - h}},
        {"two widths left", p, -2, 0, {NoScreenPoint, 0}, 0, 0, {p.X - 2 * w, p.Y}},
        {"fits: the second point is not used", p, 0, 0, p2, 0, 0, p},
        {"does not fit: moves to the second point", {M.Right - 10, p.Y}, 0, 0, p2, 0, 0, p2},
        {"the second point with its counts", {M.Right - 10, p.Y}, 0, 0, {p.X, p.Y}, -1, 1, {p.X - w, p.Y + h}},
        {"the second point is kept inside too",
         {M.Right - 10, p.Y},
         0,
         0,
         {M.Left - 50, M.Top - 50},
         0,
         0,
         {M.Left, M.Top}},
        {"the shift decides whether it fits", {M.Left + 10, M.Top + 5}, 0, -1, p2, 0, 0, p2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TZorHintWindow hint;
        hint.WidthCountDX = c.dx;
        hint.HeightCountDY = c.dy;
        hint.ScreenPoint2 = c.second;
        hint.WidthCountDX2 = c.dx2;
        hint.HeightCountDY2 = c.dy2;
        hint.ActivateHintW(c.at, Bounds(c.at.X, c.at.Y, w, h), "x");
        EXPECT_EQ(hint.geometry(), QRect(c.expected.X, c.expected.Y, w, h));
    }
}

// Two monitors: the parent test starts the HintPlaceOnTwoChild tests in a child process whose offscreen
// platform has "main" (0,0)-(1600,900) and "side" (1600,-100)-(2880,924).
TEST(HintPlaceOnTwo, ClampedToTheMonitorOfThePoint)
{
    // The parent run starts a child process with two offscreen screens and only checks that the
    // child's tests pass.
    if (IsChildRun())
        GTEST_SKIP() << "the parent of the HintPlaceOnTwoChild tests";
    ExpectChildTestsPassOnTwoScreens("HintPlaceOnTwoChild.*");
}

TEST(HintPlaceOnTwoChild, EachMonitorKeepsItsOwnHints)
{
    if (!IsChildRun())
        GTEST_SKIP() << "runs inside HintPlaceOnTwo";
    // The child's layout must really have the two screens named above.
    ASSERT_EQ(QGuiApplication::screens().size(), 2);
    const Integer w = 200, h = 40;
    // The hint is clamped to the monitor of the first point, not the monitor its rectangle
    // reaches. For example, a rectangle at y -60 on main goes to 0 even though side reaches -100.
    // A point right of every monitor uses the nearest one: 2880 - 200 = 2680.
    const struct {
        const char *name;
        TPoint monitorPoint;
        TRect rect;
        TPoint expected;
    } cases[] = {
        {"main: past its right edge into the side monitor", {1500, 100}, Bounds(1500, 100, w, h), {1600 - w, 100}},
        {"main: past its bottom", {100, 880}, Bounds(100, 880, w, h), {100, 900 - h}},
        {"main: above its top, where the side monitor reaches", {100, 10}, Bounds(100, -60, w, h), {100, 0}},
        {"side: above its top", {2000, -90}, Bounds(2000, -150, w, h), {2000, -100}},
        {"side: past its right", {2800, 300}, Bounds(2800, 300, w, h), {2880 - w, 300}},
        {"side: left of it", {1700, 300}, Bounds(1500, 300, w, h), {1600, 300}},
        {"side: past its bottom, below the main monitor's", {2000, 910}, Bounds(2000, 910, w, h), {2000, 924 - h}},
        {"right of everything: the nearest monitor", {5000, 300}, Bounds(5000, 300, w, h), {2880 - w, 300}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TZorHintWindow hint;
        hint.ActivateHintW(c.monitorPoint, c.rect, "x");
        EXPECT_EQ(hint.geometry().topLeft(), QPoint(c.expected.X, c.expected.Y));
    }
}

// ---- Opacity and the fade-in ----

class HintOpacity : public testing::Test {
protected:
    void SetUp() override
    {
        // The effect flags are application-wide, so they are saved here and restored in TearDown.
        FGeneral = QApplication::isEffectEnabled(Qt::UI_General);
        FFade = QApplication::isEffectEnabled(Qt::UI_FadeTooltip);
        FAnimate = QApplication::isEffectEnabled(Qt::UI_AnimateTooltip);
    }
    void TearDown() override
    {
        QApplication::setEffectEnabled(Qt::UI_General, FGeneral);
        QApplication::setEffectEnabled(Qt::UI_FadeTooltip, FFade);
        QApplication::setEffectEnabled(Qt::UI_AnimateTooltip, FAnimate);
    }
    static void SetAnimation(bool on)
    {
        QApplication::setEffectEnabled(Qt::UI_General, on);
        QApplication::setEffectEnabled(Qt::UI_FadeTooltip, on);
        QApplication::setEffectEnabled(Qt::UI_AnimateTooltip, on);
    }
    // Converts window opacity to the 0 to 255 scale that CurAlpha uses.
    static int Alpha(const QWidget &w) { return qRound(w.windowOpacity() * 255); }
    const TRect M = MonitorBoundsRect(PrimaryMonitor());
    bool FGeneral = false, FFade = false, FAnimate = false;
};

TEST_F(HintOpacity, OpaqueWheneverNoFadeStarts)
{
    const struct {
        const char *name;
        DWORD delay;
        bool animation;
        Integer w, h;
    } cases[] = {
        {"no fade time", 0, true, 100, 20},
        {"animation off", 200, false, 100, 20},
        {"too large to fade", 200, true, 300, 300},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SetAnimation(c.animation);
        TZorHintWindow hint;
        hint.SetAnimateShowDelay(c.delay);
        // With a fade time set, the window stays fully transparent until it is shown.
        if (c.delay > 0) {
            EXPECT_EQ(Alpha(hint), 0); // transparent until it is shown
        }
        // Each case breaks one fade condition, so the hint must come up fully opaque at once.
        hint.ActivateHintW({M.Left + 10, M.Top + 10}, Bounds(M.Left + 10, M.Top + 10, c.w, c.h), "x");
        EXPECT_TRUE(hint.isVisible());
        EXPECT_EQ(hint.windowOpacity(), 1.0);
        EXPECT_EQ(hint.CurAlpha(), 255);
    }
}

TEST_F(HintOpacity, FadesInOnceToFullOpacity)
{
    SetAnimation(true);
    TZorHintWindow hint;
    hint.SetAnimateShowDelay(50);
    const TRect r = Bounds(M.Left + 10, M.Top + 10, 100, 20);
    hint.ActivateHintW({r.Left, r.Top}, r, "x");
    // A fade starts at alpha 10, and the timer steps must then reach 255.
    EXPECT_EQ(hint.CurAlpha(), 10); // the first step
    EXPECT_EQ(Alpha(hint), 10);
    ASSERT_TRUE(ProcessEventsUntil([&] { return hint.CurAlpha() == 255; }));
    EXPECT_EQ(hint.windowOpacity(), 1.0);
    hint.hide();
    // The second activation of the same window does not fade, even though its conditions still
    // hold.
    hint.ActivateHintW({r.Left, r.Top}, r, "y"); // a window fades in at most once
    EXPECT_EQ(hint.windowOpacity(), 1.0);
}

// ---- The application's tooltips ----

class HintHandler : public testing::Test {
protected:
    // The form holds a panel with a markup hint, a child of the panel with none, a button with a
    // hint and a plain widget without one. The form must have focus first, because a form in the
    // background gets no hint.
    void SetUp() override
    {
        InstallHintHandler();
        FForm.setGeometry(M.Left + 100, M.Top + 100, 300, 200);
        FPanel = new QWidget(&FForm);
        FPanel->setGeometry(0, 0, 300, 100);
        FPanel->setToolTip("Panel [fB;hint]");
        FInPanel = new QWidget(FPanel);
        FInPanel->setGeometry(10, 10, 50, 50);
        FButton = new QWidget(&FForm);
        FButton->setGeometry(0, 120, 100, 40);
        FButton->setToolTip("Button hint");
        FPlain = new QWidget(&FForm);
        FPlain->setGeometry(150, 120, 100, 40);
        FForm.show();
        FForm.activateWindow();
        ASSERT_TRUE(ProcessEventsUntil([&] { return QGuiApplication::focusWindow() == FForm.windowHandle(); }));
    }
    void TearDown() override { UninstallHintHandler(); }

    // A tooltip event as the toolkit sends it when the mouse rests at the widget's point (5, 5).
    // True when the event was taken, as the toolkit reads it.
    bool AskHint(QWidget *w)
    {
        // The local point and its global equivalent are given as a tooltip event carries them.
        QHelpEvent e(QEvent::ToolTip, QPoint(5, 5), w->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(w, &e);
        return e.isAccepted();
    }
    bool HintShown() const { return ApplicationHintWindow() && ApplicationHintWindow()->isVisible(); }

    const TRect M = MonitorBoundsRect(PrimaryMonitor());
    QWidget FForm;
    QWidget *FPanel, *FInPanel, *FButton, *FPlain;
};

TEST_F(HintHandler, ATooltipShowsInTheHintWindowBelowTheCursor)
{
    EXPECT_TRUE(AskHint(FButton));
    ASSERT_TRUE(HintShown());
    TZorHintWindow *hint = ApplicationHintWindow();
    EXPECT_EQ(hint->Caption(), "Button hint");
    EXPECT_EQ(hint->parentWidget(), &FForm); // the form owns it
    // The hint's top left sits 2 pixels right of and 16 below the cursor's point, and its size is
    // the caption's measured size within the monitor's width.
    EXPECT_EQ(hint->geometry().topLeft(), FButton->mapToGlobal(QPoint(5, 5)) + QPoint(2, 16));
    EXPECT_EQ(hint->size(), QSize(hint->CalcHintRect(M.Width(), "Button hint").Width(),
                                  hint->CalcHintRect(M.Width(), "Button hint").Height()));
    EXPECT_FALSE(QToolTip::isVisible()); // the toolkit's own tooltip stays away

    // A widget without a hint takes its parent's; the same window is used again.
    EXPECT_TRUE(AskHint(FInPanel));
    EXPECT_EQ(ApplicationHintWindow(), hint);
    EXPECT_EQ(hint->Caption(), "Panel [fB;hint]");
    EXPECT_TRUE(hint->isVisible());
}

TEST_F(HintHandler, TheHintGoesWithTheMouseAClickOrAKey)
{
    const struct {
        const char *name;
        std::function<void(TZorHintWindow *)> act;
    } cases[] = {
        {"the mouse leaves the widget",
         [&](TZorHintWindow *) {
             QEvent leave(QEvent::Leave);
             QApplication::sendEvent(FButton, &leave);
         }},
        {"a click elsewhere",
         [&](TZorHintWindow *) {
             QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), FPlain->mapToGlobal(QPointF(5, 5)),
                               Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
             QApplication::sendEvent(FPlain, &press);
         }},
        {"a key",
         [&](TZorHintWindow *) {
             QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
             QApplication::sendEvent(&FForm, &key);
         }},
        {"the widget is hidden", [&](TZorHintWindow *) { FButton->hide(); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FButton->show();
        ASSERT_TRUE(AskHint(FButton));
        ASSERT_TRUE(HintShown());
        c.act(ApplicationHintWindow());
        EXPECT_FALSE(HintShown());
    }
    // Leaving another widget leaves the hint alone.
    ASSERT_TRUE(AskHint(FButton));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(FPlain, &leave);
    EXPECT_TRUE(HintShown());
}

TEST_F(HintHandler, NoHintForAFormInTheBackgroundOrAWidgetWithoutOne)
{
    // The plain widget and its parents have no hint, so the event is not accepted and goes on to
    // the toolkit.
    EXPECT_FALSE(AskHint(FPlain)); // nothing of ours: the event goes on
    EXPECT_FALSE(HintShown());

    QWidget other;
    other.setGeometry(M.Left + 500, M.Top + 100, 200, 100);
    auto *onOther = new QWidget(&other);
    onOther->setGeometry(0, 0, 100, 50);
    onOther->setToolTip("Other");
    other.show();
    // The other form is shown and focus is taken back, so it lies in the background. Its tooltip
    // event is accepted, so the toolkit shows nothing either, yet no hint appears.
    FForm.activateWindow();
    ASSERT_TRUE(ProcessEventsUntil([&] { return QGuiApplication::focusWindow() == FForm.windowHandle(); }));
    EXPECT_TRUE(AskHint(onOther)); // handled: it must not show at all
    EXPECT_FALSE(HintShown());
    EXPECT_FALSE(QToolTip::isVisible());

    // Its widget's event is still accepted, and no hint is shown.
    QWidget never; // a form that was never shown has no window
    auto *onNever = new QWidget(&never);
    onNever->setToolTip("Never");
    EXPECT_TRUE(AskHint(onNever));
    EXPECT_FALSE(HintShown());
}

TEST_F(HintHandler, TheHintWindowGoesWithItsOwner)
{
    {
        // The dialog lives only in this block. Its hint window is its child, so destroying the
        // dialog leaves ApplicationHintWindow() null.
        QWidget dialog;
        dialog.setGeometry(M.Left + 100, M.Top + 350, 200, 100);
        auto *onDialog = new QWidget(&dialog);
        onDialog->setGeometry(0, 0, 100, 50);
        onDialog->setToolTip("Dialog");
        dialog.show();
        dialog.activateWindow();
        ASSERT_TRUE(ProcessEventsUntil([&] { return QGuiApplication::focusWindow() == dialog.windowHandle(); }));
        ASSERT_TRUE(AskHint(onDialog));
        ASSERT_TRUE(HintShown());
        EXPECT_EQ(ApplicationHintWindow()->parentWidget(), &dialog);
    }
    EXPECT_EQ(ApplicationHintWindow(), nullptr);
    FForm.activateWindow();
    ASSERT_TRUE(ProcessEventsUntil([&] { return QGuiApplication::focusWindow() == FForm.windowHandle(); }));
    // The next hint creates a new window owned by the form that is active now.
    EXPECT_TRUE(AskHint(FButton)); // a new window for the next hint
    EXPECT_TRUE(HintShown());
    EXPECT_EQ(ApplicationHintWindow()->parentWidget(), &FForm);
}

} // namespace
