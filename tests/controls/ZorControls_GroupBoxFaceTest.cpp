// The faces the group box's widget paints from: a box shown from a face shows what a new paint of it shows, over
// every background and in every state, and a change of look, records, size, caption, picture, state or
// background is painted anew.
#include "ZorControls_GroupBox.h"
#include "SolidIcon.h"

#include <QGuiApplication>
#include <QScopeGuard>
#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

// A parent bitmap whose rows change down and, below row 60, along them too.
struct BoxParent {
    // Faces left from an earlier test are freed first, so BoxFaceCount counts only the faces of
    // this parent's boxes.
    BoxParent()
    {
        FreeBoxFaces();
        // Red follows the row and blue is fixed. Above row 60 green is fixed too, so boxes at (10,
        // 5) and (300, 5) stand over identical pixels. Below row 60 green follows the column, so a
        // box at (10, 150) stands over pixels no other box shares.
        for (int y = 0; y < back.Height(); ++y)
            for (int x = 0; x < back.Width(); ++x)
                back.Canvas().SetPixel(x, y, RGB(Byte(y), Byte(y < 60 ? 30 : x), 200));
        widget.resize(500, 300);
    }
    ~BoxParent()
    {
        // The boxes are destroyed before the faces are freed, so the next parent starts from a
        // face count of zero.
        boxes.clear();
        FreeBoxFaces();
    }
    TZorGroupBox &Add(int X, int Y, int W = 120, int H = 50)
    {
        boxes.push_back(std::make_unique<TZorGroupBox>(&widget));
        TZorGroupBox &b = *boxes.back();
        TZorGroupBoxLook look = b.Look();
        // The look holds the addresses of backPtr and setsPtr rather than the data. A test can
        // therefore change back or sets in place, without SetLook, and the box must notice it at
        // its next paint.
        look.PParentBmp = &backPtr;
        look.PPOffice2007Colors_Arr = &setsPtr;
        // Transparent, so the parent bitmap shows through the client area and the face depends on
        // where the box stands.
        look.FTransparent = true;
        b.SetLook(look);
        b.SetCaption(QStringLiteral("Group"));
        b.setGeometry(X, Y, W, H);
        return b;
    }

    TBitmap back{500, 300};
    TBitmap *backPtr = &back;
    // Two colour sets, 0 and 1, each drawn in a single colour, so the strip and frame of the set
    // in use read one value.
    TGroupBoxOffice20007Colors_Arr sets = [] {
        TGroupBoxOffice20007Colors_Arr s(2);
        for (size_t i = 0; i < s.size(); ++i) {
            const TColor c = i ? 0x3060C0 : 0x80A0E0;
            s[i].CapTop = s[i].CapBot = s[i].OutFrameTop = s[i].OutFrameBot = c;
            SetGlassRec(s[i].OutFrame, c, c, c, c);
        }
        return s;
    }();
    TPGroupBoxOffice20007Colors_Arr setsPtr = &sets;
    QWidget widget;
    std::vector<std::unique_ptr<TZorGroupBox>> boxes;
};

// Grabbed and freshly painted images are brought to one format, so operator== compares their
// pixels.
QImage OpaqueBox(const QImage &Image) { return Image.convertToFormat(QImage::Format_RGB32); }

QImage ShownBox(TZorGroupBox &B) { return OpaqueBox(B.grab().toImage()); }

// The box painted anew from its records by the painter, which keeps no faces.
QImage FreshBox(const TZorGroupBox &B)
{
    TBitmap bmp(B.width(), B.height());
    TZorGroupBoxPaintHooks hooks;
    // Pos gives the painter the box's place on the parent, so it reads the same background pixels
    // the widget reads.
    hooks.Pos = Point(B.x(), B.y());
    EXPECT_TRUE(
        PaintZorGroupBox(bmp.Canvas(), Rect(0, 0, B.width(), B.height()), B.State(), B.Look(), B.Content(), hooks));
    return OpaqueBox(bmp.Image());
}

TEST(BoxFaces, ABoxShownFromAFaceShowsWhatANewPaintShows)
{
    // Two sizes, each plain and hot. Each case gets a fresh parent, so face counts from one case
    // do not carry into the next.
    for (const auto &[w, h] : {std::pair{120, 50}, std::pair{61, 44}}) {
        for (const bool hot : {false, true}) {
            SCOPED_TRACE(testing::Message() << w << " x " << h << (hot ? " hot" : ""));
            BoxParent p;
            TZorGroupBox &first = p.Add(10, 5, w, h);
            first.SetMouseInControl_Directly(hot);
            const QImage painted = ShownBox(first);
            ASSERT_EQ(painted, FreshBox(first));
            // The twin stands in the band above row 60, over the same pixels, so it must reuse the
            // first face and the count stays 1.
            TZorGroupBox &twin = p.Add(300, 5, w, h);
            twin.SetMouseInControl_Directly(hot);
            EXPECT_EQ(ShownBox(twin), painted) << "over the same pixels";
            EXPECT_EQ(BoxFaceCount(), 1u);
            // Below row 60 the background varies along the row, so this box needs a second face
            // with a different image.
            TZorGroupBox &lower = p.Add(10, 150, w, h);
            lower.SetMouseInControl_Directly(hot);
            const QImage below = ShownBox(lower);
            EXPECT_EQ(below, FreshBox(lower));
            EXPECT_NE(below, painted);
            EXPECT_EQ(BoxFaceCount(), 2u);
            // Adding boxes must not change what the first box shows.
            EXPECT_EQ(ShownBox(first), painted);
        }
    }
}

TEST(BoxFaces, EveryChangeIsPaintedAnew)
{
    BoxParent p;
    TZorGroupBox &b = p.Add(10, 5);
    // The icon is made once, before the list, for the "icon" change.
    const HICON icon = SolidIcon(8, 8, clRed);
    const struct {
        const char *name;
        std::function<void()> change;
    } changes[] = {
        {"look",
         [&] {
             // The whole look record is changed at once, as a host would change it.
             TZorGroupBoxLook look = b.Look();
             look.FSpaceLeft += 6;
             b.SetLook(look);
         }},
        {"colour set filled anew", [&] { p.sets[0].CapTop = p.sets[0].CapBot = 0x0000FF; }},
        {"colour set of the desktop's colours", [&] { p.sets[0].CapTop = p.sets[0].CapBot = clBtnFace; }},
        {"the desktop's colours",
         [&] {
             // This comes after the set was given clBtnFace, so the new palette must reach the
             // face through that set.
             QPalette palette = QGuiApplication::palette();
             palette.setColor(QPalette::Button, QColor(200, 10, 90));
             QGuiApplication::setPalette(palette);
         }},
        {"size", [&] { b.resize(125, 52); }},
        {"place over other pixels", [&] { b.move(10, 100); }},
        {"background drawn anew", [&] { p.back.Canvas().SetPixel(20, 140, clYellow); }},
        {"caption", [&] { b.SetCaption(QStringLiteral("Other")); }},
        {"icon", [&] { b.SetIcon(icon, 8, 8); }},
        {"hot", [&] { b.SetMouseInControl_Directly(true); }},
        {"disabled", [&] { b.setEnabled(false); }},
    };
    const QPalette desktop = QGuiApplication::palette();
    // The desktop palette is put back however the test ends, so later tests see the old colours.
    const auto restore = qScopeGuard([&desktop] { QGuiApplication::setPalette(desktop); });
    // Each change is compared with the image shown just before it. It must match a fresh paint and
    // also differ from the previous face, so the list order matters: "place over other pixels"
    // moves the box to (10, 100), which puts pixel (20, 140) of "background drawn anew" inside it.
    QImage before = ShownBox(b);
    for (const auto &c : changes) {
        SCOPED_TRACE(c.name);
        c.change();
        const QImage after = ShownBox(b);
        EXPECT_EQ(after, FreshBox(b));
        EXPECT_NE(after, before);
        before = after;
    }
}

} // namespace
