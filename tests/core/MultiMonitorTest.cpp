// Monitor lookups and placement keys over two screens: a parent test starts the MultiMonitorChild
// tests in a child process whose offscreen platform gets a layout of two screens.
#include "ChildTests.h"
#include "WinMonitors.h"
#include "zorUni_LibControls.h"
#include "zorUtilsLib_Place.h"

#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// "main" (0,0)-(1600,900) is the primary; "side" (1600,-100)-(2880,924) stands to its right, higher.
const TRect Main = Rect(0, 0, 1600, 900);
const TRect Side = Rect(1600, -100, 2880, 924);

// Inside the child process this parent skips itself, and outside it it hands the MultiMonitorChild
// tests to a child run given the two-screen layout.
TEST(MultiMonitor, LookupsOverTwoScreens)
{
    if (IsChildRun())
        GTEST_SKIP() << "the parent of the MultiMonitorChild tests";
    ExpectChildTestsPassOnTwoScreens("MultiMonitorChild.*");
}

class MultiMonitorChild : public testing::Test {
protected:
    void SetUp() override
    {
        // Outside the child run there is only one screen, so these tests skip; the asserts make
        // sure the layout that every expectation below depends on is really there.
        if (!IsChildRun())
            GTEST_SKIP() << "runs inside MultiMonitor";
        ASSERT_EQ(QGuiApplication::screens().size(), 2);
        ASSERT_EQ(MonitorBoundsRect(PrimaryMonitor()), Main);
    }
};

TEST_F(MultiMonitorChild, PointsFindTheirMonitorOrTheNearest)
{
    // Points on no screen go to the nearest: (1000,-50) is 50 above Main but 600 left of Side, so
    // Main; (1590,-95) is 95 above Main but only 10 left of Side, so Side. (1600,899) lies on
    // Main's exclusive right edge, which is Side's first column.
    const struct {
        TPoint p;
        TRect expected;
    } cases[] = {
        {{0, 0}, Main},      {{1599, 899}, Main}, {{1600, 899}, Side},  {{1000, -50}, Main},
        {{1590, -95}, Side}, {{9000, 0}, Side},   {{-500, 5000}, Main},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.p.X << "," << c.p.Y);
        TRect bounds, work;
        GetMonitorBoundsAtPoint(c.p, bounds);
        GetWorkAreaAtPoint(c.p, work);
        EXPECT_EQ(bounds, c.expected);
        EXPECT_EQ(work, c.expected); // the offscreen screens have no panels
    }
}

TEST_F(MultiMonitorChild, RectanglesAndWindowsFindTheMonitorTheyOverlapMost)
{
    TRect r;
    // Rect takes left, top, right and bottom: 100 columns of this rectangle lie on Main (1500 to
    // 1600) and 200 on Side (1600 to 1800), so Side wins.
    GetMonitorBoundsOfRect(Rect(1500, 100, 1800, 400), r);
    EXPECT_EQ(r, Side);
    // This rectangle overlaps neither screen and gets Side, the nearer one (120 to its right
    // against 1400 for Main).
    GetWorkAreaOfRect(Rect(3000, 2000, 3100, 2100), r);
    EXPECT_EQ(r, Side);

    QWidget form;
    form.setGeometry(2000, 200, 300, 200);
    GetMonitorBoundsOfWindow(&form, r);
    EXPECT_EQ(r, Side);
    form.setGeometry(1200, 200, 300, 200);
    GetWorkAreaOfWindow(&form, r);
    EXPECT_EQ(r, Main);
    // A null window yields the primary screen.
    GetMonitorBoundsOfWindow(nullptr, r);
    EXPECT_EQ(r, Main);
}

TEST_F(MultiMonitorChild, PlacementKeysNameTheFormsMonitor)
{
    QWidget form;
    form.setGeometry(2000, 200, 300, 200);
    QString key, value;
    // Side is 2880-1600 = 1280 wide and 924+100 = 1024 high; its key carries its monitor number 1
    // before the size.
    GetFormPlaceEntry(&form, false, key, value);
    EXPECT_EQ(key, "1:1280x1024=");

    QString places;
    SetPlaceEntry(places, key, value);
    form.move(100, 100);
    GetFormPlaceEntry(&form, false, key, value);
    // On Main the key is the size alone, with no monitor number.
    EXPECT_EQ(key, "1600x900=");
    SetPlaceEntry(places, key, value);
    const QString stored = AddNumPrefix(MonitorNum(MonitorFromWindow(&form)), places);
    EXPECT_FALSE(stored.startsWith('#')); // the first monitor carries no number

    bool maximized;
    Integer left, top, width, height;
    // Each entry is found again by the size and monitor number it was stored under, so both
    // coexist in places.
    ASSERT_TRUE(FindPlaceEntry(places, 1280, 1024, 1, maximized, left, top, width, height));
    EXPECT_EQ(QRect(left, top, width, height).size(), QSize(300, 200));
    EXPECT_GE(left, 1600);
    ASSERT_TRUE(FindPlaceEntry(places, 1600, 900, 0, maximized, left, top, width, height));
    EXPECT_LT(left, 1600);
}

} // namespace
