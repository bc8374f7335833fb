// The faces the button's widget paints from: a button shown from a face shows what a new paint of it shows, in
// every state, look and size and over every background, and a change of look, records, size, caption, picture,
// state or background is painted anew, never served the face from before.
#include "SolidIcon.h"
#include "ZorButTestSupport.h"

#include <QGuiApplication>
#include <QScopeGuard>
#include <QApplication>
#include <QImage>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>
#include <tuple>
#include <memory>
#include <vector>

namespace {

// A parent whose pattern changes down the rows and, below row 100, along them: buttons show it where they are
// transparent.
struct FaceParent {
    FaceParent()
    {
        FreeButFaces();
        for (int y = 0; y < pattern.Height(); ++y)
            for (int x = 0; x < pattern.Width(); ++x)
                pattern.Canvas().SetPixel(x, y, RGB(Byte(40 + y), Byte(y < 100 ? 90 : x), 150));
        patternPtr = &pattern;
        widget.resize(400, 200);
        for (int s = 0; s < DrawSurfaceStateCount; ++s)
            looks.Forms[s].IsTtansparentSurface = s == dssSimple || s == dssDisabled;
    }
    ~FaceParent()
    {
        buttons.clear();
        FreeButFaces();
    }

    TTestBut &Add(int X, int Y, int W = 40, int H = 20, TTriangleZone Zone = ZoneRight)
    {
        buttons.push_back(std::make_unique<TTestBut>(&widget));
        TTestBut &b = *buttons.back();
        looks.ApplyTo(b, Zone);
        TZorButLook look = b.Look();
        look.PParentPattern = &patternPtr;
        look.IsParentPattern_BackBmp = true;
        b.SetLook(look);
        b.SetCaption(QStringLiteral("Go"));
        b.setGeometry(X, Y, W, H);
        return b;
    }

    TButLooks looks;
    TBitmap pattern{400, 200};
    TBitmap *patternPtr = nullptr;
    QWidget widget;
    std::vector<std::unique_ptr<TTestBut>> buttons;
};

QImage OpaqueBut(const QImage &Image) { return Image.convertToFormat(QImage::Format_RGB32); }

// What the widget's paint shows.
QImage ShownBut(TZorBut &B) { return OpaqueBut(B.grab().toImage()); }

// The button painted anew from its records, by the painter that keeps no faces.
QImage FreshBut(const TZorBut &B)
{
    TBitmap bmp(B.width(), B.height());
    TZorButState state = B.State();
    TZorButLayout layout;
    TZorButPaintHooks hooks;
    hooks.Pos = Point(B.x(), B.y());
    EXPECT_TRUE(
        PaintZorBut(bmp.Canvas(), Rect(0, 0, B.width(), B.height()), state, B.Look(), B.Content(), layout, hooks));
    return OpaqueBut(bmp.Image());
}

// Sets a state the way the button's owner or the mouse does.
struct StateCase {
    const char *name;
    std::function<void(TTestBut &)> set;
};
const std::vector<StateCase> &States()
{
    static const std::vector<StateCase> states = {
        {"rest", [](TTestBut &) {}},
        {"hot", [](TTestBut &B) { B.SetMouseInControl_Directly(true); }},
        {"down",
         [](TTestBut &B) {
             B.SetAllowDown(true);
             B.SetDown(true);
         }},
        {"disabled", [](TTestBut &B) { B.setEnabled(false); }},
        {"main part off", [](TTestBut &B) { B.SetEnabledPartMain(false); }},
        {"dropped", [](TTestBut &B) { B.SetListOpen(true); }},
    };
    return states;
}

TEST(ButFaces, AButtonShownFromAFaceShowsWhatANewPaintShows)
{
    for (const auto &[w, h, zone] :
         {std::tuple{40, 20, ZoneRight}, std::tuple{57, 66, ZoneBottom}, std::tuple{31, 22, ZoneNone}}) {
        for (const StateCase &c : States()) {
            SCOPED_TRACE(testing::Message() << w << " x " << h << " " << c.name);
            FaceParent p;
            TTestBut &first = p.Add(10, 5, w, h, zone);
            c.set(first);
            const QImage painted = ShownBut(first);
            ASSERT_EQ(painted, FreshBut(first));
            // A twin over the same pixels (rows of one colour) shows the same face; one where the pattern is
            // other pixels is painted for itself.
            TTestBut &twin = p.Add(200, 5, w, h, zone);
            c.set(twin);
            EXPECT_EQ(ShownBut(twin), painted);
            EXPECT_EQ(ButFaceCount(), 1u);
            TTestBut &lower = p.Add(10, 110, w, h, zone);
            c.set(lower);
            const QImage below = ShownBut(lower);
            EXPECT_EQ(below, FreshBut(lower));
            // Where no part shows the pattern the two look alike and share the face.
            EXPECT_EQ(ButFaceCount(), below == painted ? 1u : 2u);
            // Painted again, each shows its own face.
            EXPECT_EQ(ShownBut(first), painted);
            EXPECT_EQ(ShownBut(lower), below);
        }
    }
}

TEST(ButFaces, EveryChangeIsPaintedAnew)
{
    FaceParent p;
    TTestBut &b = p.Add(10, 5);
    const HICON red = SolidIcon(6, 6, clRed), blue = SolidIcon(6, 6, clBlue);
    // Each one in turn; those marked show at once in the pixels.
    const struct {
        const char *name;
        bool shows;
        std::function<void()> change;
    } changes[] = {
        {"look", true,
         [&] {
             TZorButLook look = b.Look();
             look.TextMainPartDesc.Margs.Left += 3;
             b.SetLook(look);
         }},
        {"size", true, [&] { b.resize(44, 21); }},
        {"place over other pixels", true, [&] { b.move(10, 50); }},
        {"background drawn anew", true, [&] { p.pattern.Canvas().SetPixel(20, 60, clYellow); }},
        {"caption", true, [&] { b.SetCaption(QStringLiteral("Gone")); }},
        {"drop part caption", false, [&] { b.SetCaptionTr(QStringLiteral("v")); }},
        {"icon", true, [&] { b.SetIcon(red, 6, 6); }},
        {"another icon", true, [&] { b.SetIcon(blue, 6, 6); }},
        {"hot", true, [&] { b.SetMouseInControl_Directly(true); }},
        {"records filled anew", true,
         [&] {
             const TColor c = RGB(1, 2, 3);
             for (TGlassRec3 &r : p.looks.Colors.SurfaceColors)
                 r = TGlassRec3{c, c, c, c, c, c};
         }},
        {"records of the desktop's colours", true,
         [&] {
             for (TGlassRec3 &r : p.looks.Colors.SurfaceColors)
                 r = TGlassRec3{clBtnFace, clBtnFace, clBtnFace, clBtnFace, clBtnFace, clBtnFace};
         }},
        {"the desktop's colours", true,
         [&] {
             QPalette palette = QGuiApplication::palette();
             palette.setColor(QPalette::Button, QColor(200, 10, 90));
             QGuiApplication::setPalette(palette);
         }},
        {"triangle records", false, [&] { p.looks.TriColors[dssHot].Color = RGB(9, 8, 7); }},
        {"down", true,
         [&] {
             b.SetAllowDown(true);
             b.SetDown(true);
         }},
        {"drop part off", false, [&] { b.SetEnabledPartTriangle(false); }},
        {"up again", true, [&] { b.SetDown(false); }},
        {"disabled", false, [&] { b.setEnabled(false); }},
    };
    const QPalette desktop = QGuiApplication::palette();
    const auto restore = qScopeGuard([&desktop] { QGuiApplication::setPalette(desktop); });
    QImage before = ShownBut(b);
    for (const auto &c : changes) {
        SCOPED_TRACE(c.name);
        c.change();
        const QImage after = ShownBut(b);
        EXPECT_EQ(after, FreshBut(b));
        if (c.shows) {
            EXPECT_NE(after, before);
        }
        before = after;
    }
    DestroyIcon(red);
    DestroyIcon(blue);
}

// Only one button has the focus: its face is its own, and the one it leaves shows the face without the frame.
TEST(ButFaces, TheFocusFrameComesAndGoesWithTheFocus)
{
    FaceParent p;
    TTestBut &a = p.Add(10, 5), &b = p.Add(200, 5);
    a.MakeFocusable();
    b.MakeFocusable();
    const QImage plain = ShownBut(a);
    p.widget.show();
    QApplication::setActiveWindow(&p.widget);
    a.setFocus();
    ASSERT_TRUE(a.hasFocus());
    const QImage focused = ShownBut(a);
    EXPECT_EQ(focused, FreshBut(a));
    EXPECT_NE(focused, plain);
    EXPECT_EQ(ShownBut(b), plain);
    b.setFocus();
    ASSERT_TRUE(b.hasFocus());
    EXPECT_EQ(ShownBut(a), plain);
    EXPECT_EQ(ShownBut(b), focused);
    EXPECT_EQ(ShownBut(b), FreshBut(b));
}

TEST(ButFaces, AnOwnerDrawnButtonIsPaintedEveryTime)
{
    FaceParent p;
    TTestBut &b = p.Add(10, 5);
    int draws = 0;
    b.OnDraw = [&](QObject *) { ++draws; };
    ShownBut(b);
    ShownBut(b);
    EXPECT_EQ(draws, 2);
    EXPECT_EQ(ButFaceCount(), 0u);
    EXPECT_FALSE(b.PaintsWholeArea());
}

TEST(ButOutsideWindow, OutsideItsWindowMeansOutsideEveryParentOnTheWay)
{
    QWidget window;
    window.resize(100, 40);
    QWidget wide(&window); // wider than the window, like a ribbon of many lines in a narrow one
    wide.setGeometry(0, 0, 300, 40);
    QWidget box(&wide);
    box.setGeometry(90, 0, 50, 40);
    QWidget inside(&box), across(&box), beyond(&box);
    inside.setGeometry(2, 2, 5, 5);  // at 92 in the window
    across.setGeometry(8, 2, 5, 5);  // 98 to 102
    beyond.setGeometry(20, 2, 5, 5); // at 110
    QWidget clipped(&box);           // inside the window, outside its box
    clipped.setGeometry(-20, 2, 5, 5);
    EXPECT_FALSE(IsOutsideItsWindow(inside));
    EXPECT_FALSE(IsOutsideItsWindow(across));
    EXPECT_TRUE(IsOutsideItsWindow(beyond));
    EXPECT_TRUE(IsOutsideItsWindow(clipped));
    EXPECT_FALSE(IsOutsideItsWindow(window));
    window.resize(120, 40);
    EXPECT_FALSE(IsOutsideItsWindow(beyond));
    QWidget orphan;
    EXPECT_FALSE(IsOutsideItsWindow(orphan));
}

TEST(ButOutsideWindow, AButtonShownOutsideItsWindowIsPaintedOnceTheWindowReachesIt)
{
    FaceParent p;
    p.widget.resize(100, 40);
    auto *wide = new QWidget(&p.widget);
    wide->setGeometry(0, 0, 400, 40);
    int inDraws = 0, outDraws = 0;
    TTestBut &in = p.Add(10, 5);
    TTestBut &out = p.Add(200, 5);
    in.setParent(wide);
    out.setParent(wide);
    in.OnDraw = [&](QObject *) { ++inDraws; };
    out.OnDraw = [&](QObject *) { ++outDraws; };
    p.widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&p.widget));
    // The window's paint draws every button it reaches in one go.
    ASSERT_TRUE(QTest::qWaitFor([&] { return inDraws > 0; }, 2000));
    EXPECT_EQ(outDraws, 0);
    // One shown in the window later is painted there.
    int laterDraws = 0;
    TTestBut &later = p.Add(50, 5);
    later.setParent(wide);
    later.OnDraw = [&](QObject *) { ++laterDraws; };
    later.show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return laterDraws > 0; }, 2000));
    // The window grows over it.
    p.widget.resize(300, 40);
    EXPECT_TRUE(QTest::qWaitFor([&] { return outDraws > 0; }, 2000));
    const QImage shown = p.widget.grab(out.geometry()).toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(shown, OpaqueBut(out.grab().toImage()));
}

} // namespace
