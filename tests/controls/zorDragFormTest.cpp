/*
 * Covers the drag helpers. The first is a function that places a dragged image clear of a
 * rectangle, carrying a state from move to move. Next is the single current drag window:
 * BeginDragImage creates it, MoveDragImage, EnterDragImage and LeaveDragImage drive it, and
 * EndDragImage frees it. Then come painters that fit a picture into a box with margins and a
 * frame. Last is the insertion marker, reached through the DragForm() record. The drag window, the
 * forced image size and the marker are shared global state, so each fixture's TearDown ends the
 * drag or frees the marker before the next test runs.
 */
#include "zorDragForm.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TColor PixelAt(const QImage &Image, int X, int Y)
{
    // TCanvas takes a non-const image pointer, so constness is cast away here; this helper only
    // reads.
    TCanvas canvas(const_cast<QImage *>(&Image));
    return canvas.Pixels(X, Y);
}

QImage Filled(int W, int H, TColor Color)
{
    QImage image(W, H, QImage::Format_ARGB32);
    TCanvas canvas(&image);
    canvas.Brush.Color = Color;
    canvas.FillRect({0, 0, W, H});
    return image;
}

// ---- Avoid push ----

struct TMove {
    // The mouse position for this move. An empty Avoid rectangle means there is nothing to avoid.
    Integer X, Y;
    TRect Avoid;
    TPoint Expected; // the image's top-left
};

// The hot spot is the offset of the mouse inside the image. All moves run in order against one
// state, so earlier moves decide where later ones go.
struct TAvoidCase {
    std::string Name;
    Integer HotX, HotY;
    std::vector<TMove> Moves;
};

// Lets gtest print the case by its name instead of its bytes.
void PrintTo(const TAvoidCase &C, std::ostream *Out) { *Out << C.Name; }

class AvoidPush : public testing::TestWithParam<TAvoidCase> {};

TEST_P(AvoidPush, PlacesTheImageMoveByMove)
{
    const TAvoidCase &c = GetParam();
    TDragAvoidState state;
    for (size_t i = 0; i < c.Moves.size(); ++i) {
        const TMove &m = c.Moves[i];
        // The image is 20 x 20. In EnteredFromAboveStaysAbove, the move to (150, 95) puts the
        // image over rows 95..114, which overlaps Wide's top row 100, so it is pushed to 100 - 20
        // = 80. It stays there past the middle row; at y 160 it lies clear of the rectangle and
        // follows the mouse again.
        EXPECT_EQ(PushOutOfAvoidRect(state, m.X, m.Y, c.HotX, c.HotY, 20, 20, m.Avoid), m.Expected) << "move " << i;
    }
}

const TRect Wide = Rect(100, 100, 300, 150); // middle row 125
const TRect Tall = Rect(100, 100, 150, 300); // middle column 125

// The first moves in Tall decide by column 125: x 110 goes left to 100 - 20 = 80, and x 140 goes
// right to 150. In TouchingTallFromTheRight, the hot spot 10 puts the image at 145, which overlaps
// the right edge at 150, so the image is pushed to 150.
INSTANTIATE_TEST_SUITE_P(
    Moves, AvoidPush,
    testing::Values(
        TAvoidCase{"NoRectangleNeverMoves", 5, 5, {{50, 60, {}, {45, 55}}, {110, 120, {}, {105, 115}}}},
        // Entering from above keeps the image above while the mouse goes past the middle.
        TAvoidCase{"EnteredFromAboveStaysAbove",
                   0,
                   0,
                   {{150, 70, Wide, {150, 70}},
                    {150, 95, Wide, {150, 80}},
                    {150, 110, Wide, {150, 80}},
                    {150, 140, Wide, {150, 80}},
                    {150, 160, Wide, {150, 160}}}},
        // From clear straight inside while moving up: the image goes below.
        TAvoidCase{"JumpInMovingUpGoesBelow", 0, 0, {{150, 200, Wide, {150, 200}}, {150, 130, Wide, {150, 150}}}},
        TAvoidCase{"JumpInMovingDownGoesAbove", 0, 0, {{150, 40, Wide, {150, 40}}, {150, 140, Wide, {150, 80}}}},
        // A first move decides by the rectangle's middle.
        TAvoidCase{"FirstMoveInTallLeftOfMiddle", 0, 0, {{110, 200, Tall, {80, 200}}}},
        TAvoidCase{"FirstMoveInTallRightOfMiddle", 0, 0, {{140, 200, Tall, {150, 200}}}},
        TAvoidCase{"FirstMoveInWideBelowMiddle", 0, 0, {{150, 126, Wide, {150, 150}}}},
        // Outside but touching: the side the mouse is on.
        TAvoidCase{"TouchingTallFromTheLeft", 0, 0, {{85, 150, Tall, {80, 150}}}},
        TAvoidCase{"TouchingTallFromTheRight", 10, 0, {{155, 150, Tall, {150, 150}}}},
        // Sideways motion into a tall rectangle: moving right puts the image left.
        TAvoidCase{"JumpInTallMovingRight", 0, 0, {{60, 200, Tall, {60, 200}}, {140, 200, Tall, {80, 200}}}}),
    [](const testing::TestParamInfo<TAvoidCase> &info) { return info.param.Name; });

// ---- The drag image window ----

class DragImage : public testing::Test {
protected:
    void SetUp() override
    {
        // The 40 x 20 picture is red with its left 10 columns blue. Later checks rely on the blue
        // area at (2, 2) and the red area at (20, 10).
        Picture.Canvas().Brush.Color = clRed;
        Picture.Canvas().FillRect({0, 0, 40, 20});
        Picture.Canvas().Brush.Color = clBlue;
        Picture.Canvas().FillRect({0, 0, 10, 20});
    }
    // Ends the drag so the global window does not outlive the test.
    void TearDown() override { EndDragImage(); }
    TBitmap Picture{40, 20};
};

TEST_F(DragImage, FollowsTheMouseAndTakesAForcedSize)
{
    // The window starts hidden at alpha 100. The first move shows it at the mouse position minus
    // the hot spot (5, 5).
    BeginDragImage(Picture, clNone, 5, 5, nullptr);
    TfmDrag *window = CurDragWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isHidden());
    EXPECT_EQ(window->AlphaBlendValue(), 100);

    MoveDragImage(100, 100, 0, 0, 0, 0);
    EXPECT_FALSE(window->isHidden());
    EXPECT_EQ(window->pos(), QPoint(95, 95));
    EXPECT_EQ(window->size(), QSize(40, 20));

    // A forced size replaces the picture's own size from the next move on.
    DragForm().DragImageWidth = 80;
    DragForm().DragImageHeight = 30;
    MoveDragImage(200, 100, 0, 0, 0, 0);
    EXPECT_EQ(window->geometry(), QRect(195, 95, 80, 30));

    // Pushed above a wide rectangle it touches.
    MoveDragImage(200, 128, 0, 120, 1000, 50);
    EXPECT_EQ(window->pos(), QPoint(195, 90));

    // Leave hides the window. Enter shows it again, placed from the new mouse position.
    LeaveDragImage(nullptr);
    EXPECT_TRUE(window->isHidden());
    EnterDragImage(nullptr, 300, 300);
    EXPECT_FALSE(window->isHidden());
    EXPECT_EQ(window->pos(), QPoint(295, 295));

    // QPointer turns null when the window is deleted. Ending the drag deletes it, clears the
    // current window and resets the forced size to 0 x 0.
    const QPointer<TfmDrag> watch = window;
    EndDragImage();
    EXPECT_TRUE(watch.isNull());
    EXPECT_EQ(CurDragWindow(), nullptr);
    EXPECT_EQ(DragForm().DragImageWidth, 0);
    EXPECT_EQ(DragForm().DragImageHeight, 0);
    // Without a drag window nothing happens.
    MoveDragImage(1, 1, 0, 0, 0, 0);
    EnterDragImage(nullptr, 1, 1);
    LeaveDragImage(nullptr);
}

TEST_F(DragImage, ANewDragFreesTheOldWindowAndResetsTheForcedSize)
{
    BeginDragImage(Picture, clNone, 0, 0, nullptr);
    const QPointer<TfmDrag> first = CurDragWindow();
    DragForm().DragImageWidth = 10;
    // Beginning again deletes the first window and drops the forced width set for it.
    BeginDragImage(Picture, clNone, 0, 0, nullptr);
    EXPECT_TRUE(first.isNull());
    EXPECT_NE(CurDragWindow(), nullptr);
    EXPECT_EQ(DragForm().DragImageWidth, 0);
}

TEST_F(DragImage, ADestroyedOwnerTakesTheWindowAlong)
{
    auto *owner = new QWidget;
    BeginDragImage(Picture, clNone, 0, 0, owner);
    // Deleting the owner deletes the window and clears the current pointer, so the move after it
    // finds no window.
    delete owner;
    EXPECT_EQ(CurDragWindow(), nullptr);
    MoveDragImage(1, 1, 0, 0, 0, 0);
}

TEST_F(DragImage, MaskColourBecomesHoles)
{
    // With blue as the mask colour, the blue columns are painted fully transparent and the red
    // area stays opaque.
    BeginDragImage(Picture, clBlue, 0, 0, nullptr);
    const QImage shown = CurDragWindow()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(shown.size(), QSize(40, 20));
    EXPECT_EQ(qAlpha(shown.pixel(2, 2)), 0);
    EXPECT_EQ(qAlpha(shown.pixel(20, 10)), 255);
    EXPECT_EQ(qRed(shown.pixel(20, 10)), 255);
}

TEST_F(DragImage, ForcedSizePaintsTheFittedPictureInsideItsFrame)
{
    BeginDragImage(Picture, clNone, 0, 0, nullptr);
    TfmDrag *window = CurDragWindow();
    window->MargColor = clGreen;
    window->FrameColor = clBlack;
    // A 42 x 42 forced size minus a one-pixel black frame leaves a 40 x 40 interior. The 40 x 20
    // picture is placed on rows 11..30, with green margin rows 1..10 above and 31..40 below.
    DragForm().DragImageWidth = 42;
    DragForm().DragImageHeight = 42;
    QImage image = Filled(42, 42, clYellow);
    TCanvas canvas(&image);
    window->PaintWindow(canvas);
    EXPECT_EQ(PixelAt(image, 0, 0), clBlack);
    EXPECT_EQ(PixelAt(image, 41, 41), clBlack);
    // 40 x 20 fits into 40 x 40 unscaled, centred with 10 rows of margin above and below.
    EXPECT_EQ(PixelAt(image, 20, 5), clGreen);
    EXPECT_EQ(PixelAt(image, 1, 11), clBlue);
    EXPECT_EQ(PixelAt(image, 40, 30), clRed);
    EXPECT_EQ(PixelAt(image, 20, 36), clGreen);
}

// ---- Painters ----

struct TStretchCase {
    std::string Name;
    int SrcW, SrcH, DestW, DestH;
    TColor Marg;
    std::vector<std::pair<QPoint, TColor>> Expected;
};

void PrintTo(const TStretchCase &C, std::ostream *Out) { *Out << C.Name; }

class StretchWithMargins : public testing::TestWithParam<TStretchCase> {};

// The source is red with a blue left column; the target starts yellow.
TEST_P(StretchWithMargins, PlacesThePicture)
{
    // The box starts at (1, 1) inside a target two pixels larger, so the yellow ring around it
    // shows nothing was drawn outside.
    const TStretchCase &c = GetParam();
    QImage src = Filled(c.SrcW, c.SrcH, clRed);
    {
        TCanvas s(&src);
        s.Brush.Color = clBlue;
        s.FillRect({0, 0, 1, c.SrcH});
    }
    QImage dest = Filled(c.DestW + 2, c.DestH + 2, clYellow);
    TCanvas canvas(&dest);
    StretchBitmapWithMargins(canvas, 1, 1, c.DestW, c.DestH, src, c.SrcW, c.SrcH, c.Marg, false);
    for (const auto &[p, colour] : c.Expected)
        EXPECT_EQ(PixelAt(dest, p.x(), p.y()), colour) << p.x() << "," << p.y();
    // Nothing outside the box.
    EXPECT_EQ(PixelAt(dest, 0, 0), clYellow);
    EXPECT_EQ(PixelAt(dest, c.DestW + 1, c.DestH + 1), clYellow);
}

// SmallerCentred places 2 x 2 into 6 x 6 with an offset of 2, covering pixels 3..4, so (3, 3) is
// blue and (5, 5) is margin. WiderShrunk scales 8 x 4 to 4 x 2 on rows 2..3. TallerShrunk scales 4
// x 8 to 2 x 4 on columns 2..3. PlainStretch doubles the blue column to columns 1..2.
INSTANTIATE_TEST_SUITE_P(
    Cases, StretchWithMargins,
    testing::Values(
        // No margin colour: stretched over the whole box, aspect lost.
        TStretchCase{
            "PlainStretch", 4, 2, 8, 8, clNone, {{{1, 1}, clBlue}, {{2, 8}, clBlue}, {{3, 1}, clRed}, {{8, 8}, clRed}}},
        // A smaller source is centred unscaled.
        TStretchCase{"SmallerCentred",
                     2,
                     2,
                     6,
                     6,
                     clGreen,
                     {{{1, 1}, clGreen}, {{3, 3}, clBlue}, {{4, 4}, clRed}, {{5, 5}, clGreen}, {{3, 6}, clGreen}}},
        // A wider source shrinks to the width and keeps its aspect.
        TStretchCase{"WiderShrunk",
                     8,
                     4,
                     4,
                     4,
                     clGreen,
                     {{{2, 1}, clGreen}, {{1, 2}, clBlue}, {{4, 3}, clRed}, {{2, 4}, clGreen}}},
        // A taller source shrinks to the height.
        TStretchCase{"TallerShrunk",
                     4,
                     8,
                     4,
                     4,
                     clGreen,
                     {{{1, 2}, clGreen}, {{2, 2}, clBlue}, {{3, 4}, clRed}, {{4, 2}, clGreen}}},
        TStretchCase{"SameSizeCopied", 3, 3, 3, 3, clGreen, {{{1, 1}, clBlue}, {{3, 3}, clRed}}}),
    [](const testing::TestParamInfo<TStretchCase> &info) { return info.param.Name; });

TEST(PaintBitmapInWindow, FramedWindowIsPaintedEverywhere)
{
    QWidget window;
    window.resize(13, 9);
    const QImage src = Filled(5, 3, clRed);
    QImage image = Filled(13, 9, clYellow);
    TCanvas canvas(&image);
    // The 5 x 3 picture sits centred in a 13 x 9 window. Every pixel must be painted: the black
    // frame at the edges, green margin next to it, and red at the centre (6, 4).
    PaintBitmapInWindow(canvas, &window, src, 5, 3, clGreen, clBlack, false);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 13; ++x)
            ASSERT_NE(PixelAt(image, x, y), clYellow) << x << "," << y;
    EXPECT_EQ(PixelAt(image, 0, 4), clBlack);
    EXPECT_EQ(PixelAt(image, 12, 4), clBlack);
    EXPECT_EQ(PixelAt(image, 6, 4), clRed);
    EXPECT_EQ(PixelAt(image, 1, 4), clGreen);
}

// ---- Insertion marker ----

class CountHides : public QObject {
public:
    int Hides = 0;
    // Counts hide events and returns false so the marker still receives them. This shows whether
    // ShowInserter hid the marker before showing it again.
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Hide)
            ++Hides;
        return false;
    }
};

class Inserter : public testing::Test {
protected:
    void SetUp() override
    {
        // The parent is shown so that its marker child can actually become visible.
        Parent.resize(200, 60);
        Parent.show();
    }
    void TearDown() override { FreeInserter(); }
    QWidget Parent;
};

TEST_F(Inserter, ShowsCentredOnTheLineAndStandsStillWhenAsked)
{
    // The marker starts hidden, InserterWidth wide and the given height tall, and lets mouse
    // events through.
    CreateInserter(&Parent, &Parent, 40);
    TInserterV *marker = DragForm().CurInserter;
    ASSERT_NE(marker, nullptr);
    EXPECT_TRUE(marker->isHidden());
    EXPECT_EQ(marker->size(), QSize(InserterWidth, 40));
    EXPECT_TRUE(marker->testAttribute(Qt::WA_TransparentForMouseEvents));

    // The marker is centred on x: 50 gives a left edge of 46 for the 9-pixel width. A height of -1
    // keeps the current height.
    ShowInserter(50, 3, -1);
    EXPECT_FALSE(marker->isHidden());
    EXPECT_EQ(marker->geometry(), QRect(46, 3, 9, 40));

    CountHides hides;
    marker->installEventFilter(&hides);
    // At the same place, a height of -1, the same height 40, or 0 all leave the marker alone:
    // there is no hide and no new marker.
    ShowInserter(50, 3, -1);
    ShowInserter(50, 3, 40);
    ShowInserter(50, 3, 0);
    EXPECT_EQ(hides.Hides, 0);
    EXPECT_EQ(DragForm().CurInserter, marker);

    // A new x hides the marker once and shows it again at 60 - 4 = 56.
    ShowInserter(60, 3, -1);
    EXPECT_EQ(hides.Hides, 1);
    EXPECT_EQ(marker->x(), 56);

    // Height 0 at a new place moves the marker and keeps its height.
    ShowInserter(70, 3, 0);
    EXPECT_EQ(DragForm().CurInserter, marker);
    EXPECT_EQ(marker->geometry(), QRect(66, 3, 9, 40));

    HideInserter();
    EXPECT_TRUE(marker->isHidden());
}

TEST_F(Inserter, ANewHeightRecreatesTheMarker)
{
    CreateInserter(&Parent, &Parent, 40);
    ShowInserter(20, 0, -1);
    const QPointer<TInserterV> old = DragForm().CurInserter;
    // A different height deletes the marker and creates a new one at 25 rows under the same
    // parent, already shown.
    ShowInserter(20, 0, 25);
    EXPECT_TRUE(old.isNull());
    ASSERT_NE(DragForm().CurInserter, nullptr);
    EXPECT_EQ(DragForm().CurInserter->height(), 25);
    EXPECT_EQ(DragForm().CurInserter->parentWidget(), &Parent);
    EXPECT_FALSE(DragForm().CurInserter->isHidden());
}

TEST_F(Inserter, MovesToAnotherParentAndGoesWithItsOwner)
{
    QWidget other;
    auto *owner = new QObject;
    CreateInserter(owner, &Parent, 30);
    // Reparenting keeps the marker's height and owner. Deleting either the owner or the parent
    // deletes the marker and clears the current pointer.
    SetInserterParent(&other);
    ASSERT_NE(DragForm().CurInserter, nullptr);
    EXPECT_EQ(DragForm().CurInserter->parentWidget(), &other);
    EXPECT_EQ(DragForm().CurInserter->height(), 30);
    EXPECT_EQ(DragForm().CurInserter->Owner(), owner);
    delete owner;
    EXPECT_EQ(DragForm().CurInserter, nullptr);

    auto *parent = new QWidget;
    CreateInserter(nullptr, parent, 30);
    delete parent;
    EXPECT_EQ(DragForm().CurInserter, nullptr);
    // Nothing to work on.
    ShowInserter(1, 1, 1);
    HideInserter();
    SetInserterParent(&other);
    EXPECT_EQ(DragForm().CurInserter, nullptr);
}

TEST(InserterShape, TrianglesJoinedByATwoPixelLine)
{
    // The shape is 9 wide and 40 tall. At row 20 only columns 4 and 5 belong to it, forming the
    // two-pixel line; near the top and bottom it widens into the triangles.
    const QRegion region = InserterRegion(40);
    for (const QPoint p : {QPoint(4, 1), QPoint(4, 20), QPoint(5, 20), QPoint(4, 38), QPoint(1, 38)})
        EXPECT_TRUE(region.contains(p)) << p.x() << "," << p.y();
    for (const QPoint p : {QPoint(3, 20), QPoint(6, 20), QPoint(0, 20), QPoint(8, 20), QPoint(4, 39), QPoint(4, -1)})
        EXPECT_FALSE(region.contains(p)) << p.x() << "," << p.y();

    QImage image = Filled(9, 40, clBlack);
    TCanvas canvas(&image);
    // Only the triangle ends are painted white. Column 4 is black from row 7 to row 34, between
    // the triangles.
    DrawInserterMarks(canvas, 40);
    EXPECT_EQ(PixelAt(image, 2, 1), clWhite);
    EXPECT_EQ(PixelAt(image, 4, 3), clWhite);
    EXPECT_EQ(PixelAt(image, 6, 37), clWhite);
    EXPECT_EQ(PixelAt(image, 7, 37), clBlack);
    EXPECT_EQ(PixelAt(image, 2, 37), clWhite);
    EXPECT_EQ(PixelAt(image, 4, 6), clWhite);
    EXPECT_EQ(PixelAt(image, 4, 7), clBlack);
    EXPECT_EQ(PixelAt(image, 4, 34), clBlack);
}

} // namespace
