/*
 * Tests how a control's parent is painted into a canvas under it, and how redraw is switched off
 * and back on for a control and its children. Painted counts its paint events and draws through an
 * optional callback; Family stacks a parent showing a grid, a green child at (30,20) and a
 * grandchild inside that child. The background tests read the canvas pixels back and compare them
 * with the grid shifted by where the canvas lies in the parent. The redraw tests check
 * updatesEnabled and the paint counts after pending events have been processed.
 */
#include "zorUtilsLib_Gradients.h"
#include "CanvasSurface.h"

#include <QApplication>
#include <QPainter>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

namespace {

class Painted : public QWidget {
public:
    using QWidget::QWidget;
    int paints = 0;
    std::function<void(QPainter &)> draw;

protected:
    void paintEvent(QPaintEvent *) override
    {
        // The count goes up before the callback runs, so paint requests are seen even when draw is
        // empty.
        ++paints;
        QPainter p(this);
        if (draw)
            draw(p);
    }
};

// Every pixel of the parent tells where it is.
QRgb GridPixel(int x, int y) { return qRgb(x * 4, y * 6, 128); }

// For 60 by 40 the channels stay in a byte: at most 59*4 = 236 red and 39*6 = 234 green.
QImage Grid(int w, int h)
{
    QImage grid(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            grid.setPixel(x, y, GridPixel(x, y));
    return grid;
}

// Drops the alpha so a Qt pixel compares with what TCanvas::Pixels returns.
TColor AsColor(QRgb p) { return RGB(Byte(qRed(p)), Byte(qGreen(p)), Byte(qBlue(p))); }

struct Family {
    Painted parent;
    // Members build in order, so the parent exists before the child that names it, and the child
    // is destroyed first.
    Painted child{&parent};
    Painted grandchild{&child};
    QImage grid = Grid(60, 40);
    Family()
    {
        parent.resize(60, 40);
        parent.draw = [this](QPainter &p) { p.drawImage(0, 0, grid); };
        child.setGeometry(30, 20, 10, 10);
        child.draw = [](QPainter &p) { p.fillRect(0, 0, 10, 10, Qt::green); };
        // The grandchild has no draw callback, so its paints only count.
        grandchild.setGeometry(1, 1, 5, 5);
    }
};

TEST(ParentBackground, ShowsTheParentUnderTheControlOrUnderARectangleOfIt)
{
    Family f;
    struct Case {
        const char *name;
        std::function<void(TCanvas &)> paint;
        // Offset of the canvas origin in parent coordinates: the child's position (30,20), plus
        // the rectangle's corner (2,3) in the second case, giving (32,23).
        int dx, dy;
    };
    const TRect inner{2, 3, 8, 8};
    for (const Case &c :
         {Case{"no rectangle", [&](TCanvas &cv) { PaintParentBackground(&f.child, cv, nullptr); }, 30, 20},
          Case{"rectangle", [&](TCanvas &cv) { PaintParentBackground(&f.child, cv, &inner); }, 32, 23},
          Case{"parent image", [&](TCanvas &cv) { DrawParentImage(&f.child, cv); }, 30, 20}}) {
        Surface s(10, 10);
        c.paint(s.canvas);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x)
                ASSERT_EQ(s.canvas.Pixels(x, y), AsColor(GridPixel(x + c.dx, y + c.dy)))
                    << c.name << " " << x << "," << y;
    }
}

TEST(ParentBackground, PaintsOnlyTheParentItselfNotItsChildren)
{
    Family f;
    Surface s(10, 10);
    PaintParentBackground(&f.grandchild, s.canvas, nullptr); // the parent is the green child
    EXPECT_EQ(s.canvas.Pixels(0, 0), 0x00FF00u);
    // Taken after the first call, so only paints caused by painting the parent are compared.
    const int childPaints = f.child.paints;
    Surface p(10, 10);
    PaintParentBackground(&f.parent, p.canvas, nullptr); // no parent: the window paints itself, without children
    EXPECT_EQ(p.canvas.Pixels(5, 5), AsColor(GridPixel(5, 5)));
    // An unchanged count means the parent's own paint did not paint its child.
    EXPECT_EQ(f.child.paints, childPaints);
    EXPECT_EQ(f.grandchild.paints, 0);
}

TEST(ParentBackground, AWindowThatPaintsItsBackgroundThisWayDoesNotRecurse)
{
    Painted w;
    w.resize(10, 10);
    QImage own(10, 10, QImage::Format_ARGB32);
    TCanvas ownCanvas(&own);
    // The window paints its own background from inside its paint handler.
    w.draw = [&](QPainter &p) {
        PaintParentBackground(&w, ownCanvas, nullptr);
        p.fillRect(0, 0, 10, 10, Qt::red);
    };
    Surface s(10, 10);
    PaintParentBackground(&w, s.canvas, nullptr);
    // A single paint shows the nested call inside draw did not paint the window again.
    EXPECT_EQ(w.paints, 1);
    // The red fill reads back as 0x0000FF.
    EXPECT_EQ(s.canvas.Pixels(3, 3), 0x0000FFu);

    Surface none(10, 10);
    PaintParentBackground(nullptr, none.canvas, nullptr);
    DrawParentImage(nullptr, none.canvas);
    DrawParentImage(&w, none.canvas); // no parent: nothing
    // Still Sentinel, so none of the three calls drew anything.
    EXPECT_EQ(none.canvas.Pixels(3, 3), Sentinel);
}

// Pending paints are delivered only when events are processed; fifty rounds are given for them to
// arrive.
void Settle()
{
    for (int i = 0; i < 50; ++i)
        QApplication::processEvents();
}

TEST(Redraw, SwitchesHoldBackAndResumeRepaintingOfAControlAndItsChildren)
{
    QWidget top;
    top.resize(40, 40);
    Painted child(&top);
    child.setGeometry(5, 5, 20, 20);
    top.show();
    Settle();
    ASSERT_GT(child.paints, 0);

    DisableControlRedraw(&top);
    EXPECT_FALSE(top.updatesEnabled());
    EXPECT_FALSE(child.updatesEnabled());
    const int before = child.paints;
    child.update();
    Settle();
    // With updates off, the child's update request yields no paint.
    EXPECT_EQ(child.paints, before);

    EnableControlRedrawAndRepaint(&top);
    EXPECT_TRUE(child.updatesEnabled());
    Settle();
    EXPECT_GT(child.paints, before);

    // Switched on again, nothing is repainted until asked for.
    DisableControlRedraw(&top);
    const int held = child.paints;
    EnableControlRedraw(&top);
    EXPECT_TRUE(top.updatesEnabled());
    EXPECT_TRUE(child.updatesEnabled());
    Settle();
    EXPECT_EQ(child.paints, held);
    // Null controls are accepted by all three switches.
    DisableControlRedraw(nullptr);
    EnableControlRedraw(nullptr);
    EnableControlRedrawAndRepaint(nullptr);
}

TEST(Redraw, SwitchingBackOnKeepsWhatWasSwitchedOffApart)
{
    QWidget top;
    top.resize(40, 40);
    QWidget own(&top); // off on its own, before and after
    own.setUpdatesEnabled(false);
    QWidget beside(&top);
    top.show();
    Settle();

    DisableControlRedraw(&top);
    // A child made under a parent whose updates are off starts with updates off too.
    Painted late(&top); // made while the switch is off
    late.setGeometry(0, 0, 10, 10);
    late.show();
    QWidget grandchild(&beside);
    EXPECT_FALSE(late.updatesEnabled());
    EXPECT_FALSE(grandchild.updatesEnabled());

    // A control whose parent does not draw stays off with it.
    EnableControlRedraw(&beside);
    EXPECT_FALSE(beside.updatesEnabled());
    EXPECT_FALSE(grandchild.updatesEnabled());

    EnableControlRedrawAndRepaint(&top);
    EXPECT_TRUE(late.updatesEnabled());
    EXPECT_TRUE(beside.updatesEnabled());
    EXPECT_TRUE(grandchild.updatesEnabled());
    // A control switched off on its own before stays off when its parent is switched back on.
    EXPECT_FALSE(own.updatesEnabled());
    Settle();
    EXPECT_GT(late.paints, 0); // drawn with its parent, in the part of it that it covers
}

} // namespace
