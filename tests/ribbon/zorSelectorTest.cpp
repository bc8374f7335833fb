#include "zorSelector.h"

#include "ActiveForm.h"

#include <QApplication>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

// A plain parent of 200 x 100 that holds the mouse capture on an active form.
class Selector : public testing::Test {
protected:
    void SetUp() override
    {
        FForm.setGeometry(100, 100, 300, 200);
        FParent = new QWidget(&FForm);
        FParent->setGeometry(10, 10, 200, 100);
        ASSERT_TRUE(Activate(FForm));
        FParent->grabMouse();
    }
    void TearDown() override
    {
        if (QWidget::mouseGrabber())
            QWidget::mouseGrabber()->releaseMouse();
        delete FSel;
    }

    QWidget FForm;
    QWidget *FParent = nullptr;
    QPointer<TZorSelector> FSel;
};

TEST_F(Selector, TheRectangleIsNormalisedInEveryDirection)
{
    struct Case {
        Integer X, Y;
        TRect Expected;
    };
    const Case cases[] = {
        {50, 40, Rect(50, 40, 51, 41)},   // the start point: 1 x 1
        {80, 60, Rect(50, 40, 81, 61)},   // right, down
        {20, 60, Rect(20, 40, 51, 61)},   // left of the start: the left edge at the mouse
        {20, 10, Rect(20, 10, 51, 41)},   // left, up
        {80, 10, Rect(50, 10, 81, 41)},   // right, up
        {500, -30, Rect(50, 0, 200, 41)}, // outside: the corner stays on the client's last column and first row
        {-9, 250, Rect(0, 40, 51, 100)},
    };
    new TZorSelector(FParent, 50, 40, &FSel, nullptr, nullptr);
    ASSERT_TRUE(FSel);
    EXPECT_EQ(FSel->parentWidget(), FParent);
    EXPECT_EQ(FSel->GetSelectRect(), Rect(50, 40, 50, 40));
    for (const Case &c : cases) {
        FSel->MoveSizerTo(c.X, c.Y);
        EXPECT_EQ(FSel->GetSelectRect(), c.Expected) << c.X << "," << c.Y;
    }
}

TEST_F(Selector, MarginsKeepTheCornerOutAndClipTheRectangle)
{
    new TZorSelector(FParent, 5, 2, &FSel, nullptr, nullptr);
    FSel->Margs = Rect(10, 5, 20, 15); // the corner stays in x 10..179, y 5..84
    FSel->MoveSizerTo(300, 300);
    EXPECT_EQ(FSel->GetSelectRect(), Rect(5, 2, 180, 85));
    EXPECT_EQ(FSel->GetSelectRect_ClipedByMargs(), Rect(10, 5, 180, 85));
    FSel->MoveSizerTo(0, 0);
    EXPECT_EQ(FSel->GetSelectRect(), Rect(5, 2, 11, 6));
    EXPECT_EQ(FSel->GetSelectRect_ClipedByMargs(), Rect(10, 5, 11, 6));
}

TEST_F(Selector, OnlyTheOutlineIsThereAndTheMousePassesThrough)
{
    new TZorSelector(FParent, 20, 20, &FSel, nullptr, nullptr);
    FSel->MoveSizerTo(49, 39); // 30 x 20
    const QRegion mask = FSel->mask();
    for (const QPoint p : {QPoint(0, 0), QPoint(29, 0), QPoint(29, 19), QPoint(0, 19), QPoint(15, 0), QPoint(0, 10)})
        EXPECT_TRUE(mask.contains(p)) << p.x() << "," << p.y();
    for (const QPoint p : {QPoint(1, 1), QPoint(15, 10), QPoint(28, 18), QPoint(30, 10)})
        EXPECT_FALSE(mask.contains(p)) << p.x() << "," << p.y();
    EXPECT_EQ(FParent->childAt(20, 25), nullptr); // a click on the outline reaches the parent
    EXPECT_EQ(FForm.childAt(30, 35), FParent);

    QImage image(FSel->size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    FSel->render(&image, {}, {}, QWidget::RenderFlags());
    const QRgb black = qRgb(0, 0, 0);
    for (const QPoint p : {QPoint(0, 0), QPoint(2, 0), QPoint(28, 0), QPoint(29, 1), QPoint(0, 18), QPoint(1, 19)})
        EXPECT_EQ(image.pixel(p), black) << p.x() << "," << p.y();
    for (const QPoint p : {QPoint(1, 0), QPoint(29, 0), QPoint(0, 19), QPoint(28, 19), QPoint(4, 4)})
        EXPECT_NE(image.pixel(p), black) << p.x() << "," << p.y(); // dotted, not solid
}

TEST_F(Selector, ItGoesWhenTheDragIsNoLongerValid)
{
    new TZorSelector(FParent, 5, 5, &FSel, nullptr, nullptr);
    QPointer<TZorSelector> first = FSel;
    FParent->releaseMouse();
    EXPECT_TRUE(QTest::qWaitFor([&first] { return first.isNull(); }, 5000));
    EXPECT_EQ(FSel, nullptr);

    // A move without the capture takes it away at once.
    new TZorSelector(FParent, 5, 5, &FSel, nullptr, nullptr);
    QPointer<TZorSelector> second = FSel;
    FSel->MoveSizerTo(30, 30);
    EXPECT_EQ(FSel, nullptr);
    ASSERT_FALSE(second.isNull()); // freed on the next pass of the event loop
    EXPECT_EQ(second->GetSelectRect(), Rect(5, 5, 5, 5));
    EXPECT_TRUE(QTest::qWaitFor([&second] { return second.isNull(); }, 5000));
}

TEST_F(Selector, AnotherActiveWindowEndsItUnlessItIsExcluded)
{
    QWidget other;
    other.setGeometry(500, 100, 100, 100);
    new TZorSelector(FParent, 5, 5, &FSel, nullptr, &other);
    ASSERT_TRUE(Activate(other));
    FParent->grabMouse();
    QTest::qWait(60);
    ASSERT_TRUE(FSel); // the excluded window may be in front
    FSel->MoveSizerTo(9, 9);
    EXPECT_EQ(FSel->GetSelectRect(), Rect(5, 5, 10, 10));

    TZorSelector *excluded = FSel;
    excluded->ExcludeHandle = nullptr;
    QPointer<TZorSelector> watch = excluded;
    excluded->MoveSizerTo(20, 20);
    EXPECT_EQ(FSel, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&watch] { return watch.isNull(); }, 5000));
}

TEST_F(Selector, AGoneSelectorLeavesANewerOneInTheVariable)
{
    new TZorSelector(FParent, 5, 5, &FSel, nullptr, nullptr);
    TZorSelector *old = FSel;
    new TZorSelector(FParent, 7, 7, &FSel, nullptr, nullptr);
    TZorSelector *newer = FSel;
    delete old;
    EXPECT_EQ(FSel, newer);
    delete newer;
    EXPECT_EQ(FSel, nullptr);
}

TEST_F(Selector, AnExcludedWindowFreedFirstIsNotReadAgain)
{
    auto *excluded = new QWidget;
    new TZorSelector(FParent, 5, 5, &FSel, nullptr, excluded);
    QPointer<TZorSelector> watch = FSel;
    delete excluded;
    FParent->releaseMouse(); // only the excluded window could keep it now
    watch->MoveSizerTo(20, 20);
    EXPECT_EQ(FSel, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&watch] { return watch.isNull(); }, 5000));
}

TEST_F(Selector, TheCallersVariableIsLeftAloneOnceItsOwnerIsGone)
{
    struct THolder : QObject {
        QPointer<TZorSelector> Sel;
    };
    // While the owner lives, a drag that ends clears its variable at once.
    auto *kept = new THolder;
    new TZorSelector(FParent, 5, 5, &kept->Sel, kept, nullptr);
    ASSERT_TRUE(kept->Sel);
    const QPointer<TZorSelector> first = kept->Sel;
    FParent->releaseMouse();
    first->MoveSizerTo(9, 9);
    EXPECT_EQ(kept->Sel, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&first] { return first.isNull(); }, 5000));
    delete kept;

    // An owner freed first: neither the end of the drag nor the selector's freeing writes its variable.
    FParent->grabMouse();
    auto *gone = new THolder;
    new TZorSelector(FParent, 5, 5, &gone->Sel, gone, nullptr);
    const QPointer<TZorSelector> second = gone->Sel;
    ASSERT_TRUE(second);
    delete gone;
    FParent->releaseMouse();
    second->MoveSizerTo(9, 9);
    EXPECT_TRUE(QTest::qWaitFor([&second] { return second.isNull(); }, 5000));
}

// A scroll area's viewport as the parent: 200 x 100 visible of 400 x 1000 content.
class ScrolledSelector : public testing::Test {
protected:
    void SetUp() override
    {
        FArea = new QScrollArea(&FForm);
        FArea->setFrameShape(QFrame::NoFrame);
        FArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        FArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        FArea->setGeometry(0, 0, 200, 100);
        auto *content = new QWidget;
        content->resize(400, 1000);
        FArea->setWidget(content);
        FForm.resize(300, 200);
        ASSERT_TRUE(Activate(FForm));
        FViewport = FArea->viewport();
        ASSERT_EQ(FViewport->size(), QSize(200, 100));
        FViewport->grabMouse();
    }
    void TearDown() override
    {
        FViewport->releaseMouse();
        delete FSel;
    }
    Integer V() const { return FArea->verticalScrollBar()->value(); }
    Integer H() const { return FArea->horizontalScrollBar()->value(); }

    QWidget FForm;
    QScrollArea *FArea = nullptr;
    QWidget *FViewport = nullptr;
    QPointer<TZorSelector> FSel;
};

TEST_F(ScrolledSelector, DraggingPastTheVisiblePartScrollsAndKeepsTheAnchor)
{
    FArea->verticalScrollBar()->setValue(30);
    new TZorSelector(FViewport, 10, 20, &FSel, nullptr, nullptr);
    EXPECT_EQ(FSel->StartY, 50); // content coordinates
    EXPECT_EQ(FSel->StartX, 10);

    FSel->MoveSizerTo(40, 150); // content row 180, below the visible rows 30..129
    EXPECT_EQ(V(), 81);         // row 180 becomes the last visible one
    EXPECT_EQ(FSel->GetSelectRect(), Rect(10, 50 - 81, 41, 100));

    FSel->MoveSizerTo(40, -60); // content row 21, above the visible rows 81..180
    EXPECT_EQ(V(), 21);
    EXPECT_EQ(FSel->GetSelectRect(), Rect(10, 0, 41, 50 - 21 + 1));

    FSel->MoveSizerTo(250, 5); // content column 250, right of the visible columns 0..199; row 26
    EXPECT_EQ(H(), 51);
    EXPECT_EQ(FSel->GetSelectRect(), Rect(10 - 51, 26 - 21, 200, 50 - 21 + 1));

    FSel->MoveSizerTo(5000, 5000); // the corner stays inside the content
    EXPECT_EQ(H(), 200);
    EXPECT_EQ(V(), 900);
    EXPECT_EQ(FSel->GetSelectRect(), Rect(10 - 200, 50 - 900, 200, 100));
}

} // namespace
