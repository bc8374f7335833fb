#include "WinMonitors.h"

#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

namespace {

// Two monitors side by side, the right one higher up and with a gap below the left one:
//   left (0,0)-(1600,900), right (1600,-100)-(2880,924)
const QList<TRect> Layout = {Rect(0, 0, 1600, 900), Rect(1600, -100, 2880, 924)};

TEST(WinMonitors, PointsGoToTheirMonitorElseTheNearest)
{
    const struct {
        TPoint p;
        int expected;
    } cases[] = {
        {{0, 0}, 0},       {{1599, 899}, 0},  {{1600, 0}, 1},    // edges: left/top in, right/bottom out
        {{1600, -100}, 1}, {{2879, 923}, 1},  {{1000, -50}, 0},  // above the left one: 50 to it, 600 to the right
        {{1590, -95}, 1},  {{9000, 0}, 1},    {{-500, 5000}, 0}, // past every edge
        {{1000, 2000}, 0}, {{1600, 2000}, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.p.X << "," << c.p.Y);
        EXPECT_EQ(NearestRectToPoint(Layout, c.p), c.expected);
    }
}

TEST(WinMonitors, RectanglesGoToTheMonitorTheyOverlapMost)
{
    const struct {
        TRect r;
        int expected;
    } cases[] = {
        {Rect(100, 100, 500, 400), 0},     {Rect(1500, 100, 1800, 400), 1}, // 100 wide on the left, 200 on the right
        {Rect(1400, 100, 1800, 400), 0},                                    // equal overlap: the first
        {Rect(1550, 850, 1700, 1000), 1},                                   // 50x50 on the left, 100x74 on the right
        {Rect(3000, 0, 3100, 50), 1},                                       // no overlap: the nearest
        {Rect(-300, -300, -200, -200), 0}, {Rect(700, 700, 700, 700), 0},   // empty: as its corner
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.r.Left << "," << c.r.Top << "," << c.r.Right << "," << c.r.Bottom);
        EXPECT_EQ(NearestRectToRect(Layout, c.r), c.expected);
    }
}

TEST(WinMonitors, NoMonitorsGiveNone)
{
    EXPECT_EQ(NearestRectToPoint({}, Point(0, 0)), -1);
    EXPECT_EQ(NearestRectToRect({}, Rect(0, 0, 10, 10)), -1);
}

TEST(WinMonitors, FarAwayCoordinatesDoNotOverflow)
{
    const QList<TRect> extreme = {Rect(-2147483647, -2147483647, 0, 0), Rect(0, 0, 2147483647, 2147483647)};
    EXPECT_EQ(NearestRectToPoint(extreme, Point(2147483647, 2147483647)), 1);
    EXPECT_EQ(NearestRectToRect(extreme, Rect(-2147483647, 5, -2147483000, 6)), 0);
}

TEST(WinMonitors, TheApplicationsScreensAreTheMonitors)
{
    QScreen *primary = PrimaryMonitor();
    ASSERT_NE(primary, nullptr);
    EXPECT_EQ(MonitorNum(primary), 0);
    EXPECT_EQ(MonitorNum(nullptr), -1);
    const TRect bounds = MonitorBoundsRect(primary);
    EXPECT_EQ(bounds, TRect::fromQRect(primary->geometry()));
    EXPECT_EQ(MonitorWorkareaRect(primary), TRect::fromQRect(primary->availableGeometry()));
    EXPECT_EQ(MonitorFromPoint(Point(bounds.Right + 5000, bounds.Top)), primary);
    EXPECT_EQ(MonitorFromRect(Rect(-9000, -9000, -8000, -8000)), primary);
    EXPECT_EQ(MonitorFromWindow(nullptr), nullptr);
    EXPECT_EQ(MonitorBoundsRect(nullptr), TRect{});
}

} // namespace
