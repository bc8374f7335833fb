/*
 * Tests the drawing helpers by painting small bitmaps pixel by pixel with MakeBitmap and drawing
 * them on Surface canvases. Exact pixel colours are then checked against values traced from each
 * helper's arithmetic, covering shadows, mirrors, luminance, tints, frames, glyphs, text effects,
 * cloud halos and icons. Later tests cover the pixel store's buffer reuse, the area and records
 * prints that fingerprint pixels or records, and the face cache. The cache finds stored faces by
 * key and by a print of the pixels behind them, and keeps faces nobody holds within a byte limit.
 * BitmapsText registers the form font once for its suite; no other state outlives a test.
 */
#include "zorUtilsLib_Bitmaps.h"

#include "zorUtilsLib_Colors.h"
#include "CanvasSurface.h"
#include "SolidIcon.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <cstddef>
#include <cstring>
#include <functional>
#include <set>

namespace {

// A bitmap painted by a function of its pixel position.
std::unique_ptr<TBitmap> MakeBitmap(int w, int h, const std::function<TColor(int, int)> &colour)
{
    // The colour function is called once per pixel, row by row. The bitmap is always 32 bits per
    // pixel.
    auto bitmap = std::make_unique<TBitmap>(w, h, pf32bit);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            bitmap->Canvas().SetPixel(x, y, colour(x, y));
    return bitmap;
}

// Byte truncates, so only 0 to 255 gives a true grey.
TColor GreyLevel(int v) { return RGB(Byte(v), Byte(v), Byte(v)); }

// ---- Shadows ----

// A 9 x 9 bitmap whose white border is its transparent key, with a red square from (1, 1) to (7, 7).
std::unique_ptr<TBitmap> SquareOnKey()
{
    // With transparency on and no colour set, the key comes from the bottom-left pixel (0, 8),
    // which is white here.
    auto b = MakeBitmap(9, 9, [](int x, int y) { return x >= 1 && x <= 7 && y >= 1 && y <= 7 ? clRed : clWhite; });
    b->SetTransparent(true);
    return b;
}

TEST(Bitmaps, NoOffsetIsAPlainDrawEvenWithTheShadowBelow)
{
    const auto bitmap = SquareOnKey();
    // Both surfaces start from the same grey, so SameAs compares only what the drawing changed.
    Surface plain(20, 20, GreyLevel(0x80)), shadowed(20, 20, GreyLevel(0x80));
    plain.canvas.Draw(3, 4, *bitmap);
    DrawBitmapWithShadow(*bitmap, shadowed.canvas, 3, 4, 0, 0, true);
    EXPECT_TRUE(shadowed.SameAs(plain));
}

TEST(Bitmaps, DropShadowHasSoftEdgesAndNeverDarkensTheImage)
{
    const auto bitmap = SquareOnKey();
    Surface s(20, 20, GreyLevel(0x80));
    // A draw position away from the origin also checks that the shadow moves with the image.
    const int X = 2, Y = 3;
    // With offset (4, 4), a shadow pixel at (x, y) comes from source pixel (x - 4, y - 4). It
    // darkens the grey by 20 for each pixel of distance from the nearest key pixel, up to 60. So
    // (7, 4), one from key column 8, loses 20, and (4, 4), three or more away, loses 60.
    DrawBitmapWithShadow(*bitmap, s.canvas, X, Y, 4, 4, false);
    const struct {
        int x, y; // in the bitmap's coordinates
        TColor expected;
    } cases[] = {
        {0, 0, GreyLevel(0x80)},  // a key pixel with no shadow on it
        {1, 1, clRed},            // the image
        {7, 7, clRed},            // the image where the shifted image falls on it
        {8, 8, GreyLevel(0x44)},  // shadow of (4, 4): deep inside, darkened by 60
        {10, 8, GreyLevel(0x58)}, // of (6, 4): two columns from the key, by 40
        {11, 8, GreyLevel(0x6C)}, // of (7, 4): next to the key, by 20
        {12, 8, GreyLevel(0x80)}, // of (8, 4), a key pixel: no shadow
        {8, 11, GreyLevel(0x6C)}, // of (4, 7): on the square's bottom row
        {5, 8, GreyLevel(0x6C)},  // of (1, 4): next to the key on the left
        {4, 8, GreyLevel(0x80)},  // of (0, 4): key
        {12, 12, GreyLevel(0x80)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(s.At(X + c.x, Y + c.y), c.expected);
    }
    // 13 is the 9-pixel image plus the offset of 4, which is the first column and row past the
    // shadow.
    EXPECT_EQ(s.At(X + 13, Y + 13), GreyLevel(0x80)); // nothing beyond the image plus its offset
}

TEST(Bitmaps, NegativeShadowOffsetsCountAsNone)
{
    const auto bitmap = SquareOnKey();
    for (bool below : {false, true}) {
        SCOPED_TRACE(below);
        Surface plain(20, 20, GreyLevel(0x80)), shadowed(20, 20, GreyLevel(0x80));
        plain.canvas.Draw(5, 5, *bitmap);
        // Offsets (-3, -4) must act as (0, 0).
        DrawBitmapWithShadow(*bitmap, shadowed.canvas, 5, 5, -3, -4, below);
        if (below) // the band of the shadow below lies under the image's last rows; the image covers it
            EXPECT_EQ(shadowed.At(5 + 4, 5 + 4), clRed);
        else
            EXPECT_TRUE(shadowed.SameAs(plain));
    }
}

// Opaque, so no pixel is a key and the whole image throws a shadow.
TEST(Bitmaps, ShadowBelowIsDarkestAndWidestInTheMiddleRowOfItsBand)
{
    // A 10 x 6 opaque image, 3 rows lower: a band of 3 rows (6 to 8) under it, middle row 7.
    const auto bitmap = MakeBitmap(10, 6, [](int, int) { return clRed; });
    Surface s(12, 12, clWhite);
    // dx is 5, yet the band still covers only the image's columns 0 to 9. The band's height is dy,
    // 3 rows.
    DrawBitmapWithShadow(*bitmap, s.canvas, 0, 0, 5, 3, true);
    // Each row falls off symmetrically toward both ends. Rows 6 and 8 are equal, are lighter than
    // row 7, and reach 255 at their ends.
    const int row7[10] = {248, 240, 231, 225, 225, 225, 225, 231, 240, 248}; // -7, -15, -24, -30 ... at full width
    const int row6[10] = {255, 249, 243, 236, 231, 231, 236, 243, 249, 255}; // -6, -12, -19, -24 ... one in
    for (int x = 0; x < 10; ++x) {
        SCOPED_TRACE(x);
        EXPECT_EQ(s.At(x, 7), GreyLevel(row7[x]));
        EXPECT_EQ(s.At(x, 6), GreyLevel(row6[x]));
        EXPECT_EQ(s.At(x, 8), GreyLevel(row6[x]));
        // Row 5 is the image's last row. The band starts below it and leaves it red.
        EXPECT_EQ(s.At(x, 5), clRed);
        EXPECT_EQ(s.At(x, 9), clWhite);
    }
    EXPECT_EQ(s.At(10, 7), clWhite); // the shadow below keeps to the image's width
}

TEST(Bitmaps, ShadowsOfTinyImagesStayInside)
{
    // Images as small as or near the shadow's ramp. Every size, dy and mode must still draw the
    // image.
    for (const QSize size : {QSize(1, 1), QSize(2, 1), QSize(1, 2), QSize(4, 2), QSize(6, 3)})
        for (int dy : {0, 1, 2})
            for (bool below : {false, true}) {
                SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height() << " dy " << dy << below);
                const auto bitmap = MakeBitmap(size.width(), size.height(), [](int, int) { return clRed; });
                Surface s(10, 10, clWhite);
                DrawBitmapWithShadow(*bitmap, s.canvas, 1, 1, 1, dy, below);
                EXPECT_EQ(s.At(1, 1), clRed);
                // One column and one row past the farthest reach of a shadow offset by (1, dy).
                // Any spill outside the image plus its offset would show here.
                EXPECT_EQ(s.At(1 + size.width() + 1, 1 + size.height() + dy), clWhite);
            }
}

TEST(Bitmaps, ShadowFromAnImageListUsesTheImagesAlpha)
{
    TCustomImageList list(4, 4);
    // Transparent except a 2 x 2 blue block at (1, 1) to (2, 2). The image's alpha, not a key
    // colour, decides which pixels throw a shadow.
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    for (int y = 1; y < 3; ++y)
        for (int x = 1; x < 3; ++x)
            image.setPixel(x, y, qRgb(0, 0, 255));
    // The first image added gets index 0.
    ASSERT_EQ(list.Add(image), 0);
    Surface s(10, 10, GreyLevel(0x80));
    // The two 1s after ILD_TRANSPARENT are what this call has and the plain one below lacks. With
    // them the shadow lies one pixel right and down: surface (5, 5) is draw position 2 plus image
    // pixel 2 plus 1.
    DrawImageListWithShadow(list, 0, s.canvas, 2, 2, 0, 0, clNone, clNone, ILD_TRANSPARENT, 1, 1, false, 1);
    EXPECT_EQ(s.At(3, 3), clBlue);
    EXPECT_EQ(s.At(2, 2), GreyLevel(0x80));
    EXPECT_EQ(s.At(5, 5), GreyLevel(0x6C)); // shadow of (2, 2), next to the transparent part
    EXPECT_EQ(s.At(3, 5), GreyLevel(0x80)); // the transparent (0, 2) throws no shadow

    Surface plain(10, 10, GreyLevel(0x80));
    DrawImageListWithShadow(list, 0, plain.canvas, 2, 2, 0, 0, clNone, clNone, ILD_TRANSPARENT, 0, 0, false, 1);
    EXPECT_EQ(plain.At(3, 3), clBlue);
    EXPECT_EQ(plain.At(5, 5), GreyLevel(0x80));
}

// ---- Mirror, luminance and tint ----

TEST(Bitmaps, MirrorFadesDownwardAndSkipsTheKeyInPixelOrder)
{
    // 3 x 5: the bottom-left pixel is red, the key; blue (red and blue swapped) is an ordinary colour.
    const auto bitmap = MakeBitmap(3, 5, [](int x, int y) {
        if (x == 0 && y == 4)
            return clRed;
        if (x == 1 && y == 4)
            return clBlue;
        return clWhite;
    });
    // Over black, each pixel shows only the weighted source. The expected values follow Trunc(255
    // * w / (1 + w)): weight 0.9 gives 120 and weight 0.109 gives 25.
    Surface s(3, 5, clBlack);
    DrawBitmapMirrorDown(*bitmap, s.canvas, 0, 0);
    // Row R shows source row 4 - R at weight 0.9 * (1 - (1 - T^4)^2), T = (4 - R) / 4, over black.
    EXPECT_EQ(s.At(0, 0), clBlack);        // the key
    EXPECT_EQ(s.At(1, 0), RGB(0, 0, 120)); // blue: Trunc(0.9 * 255 / 1.9)
    EXPECT_EQ(s.At(2, 0), GreyLevel(120));
    EXPECT_EQ(s.At(2, 2), GreyLevel(25)); // T = 0.5: weight 0.109
    EXPECT_EQ(s.At(2, 4), clBlack);       // weight 0 on the bottom row
}

TEST(Bitmaps, MirrorOfOneRow)
{
    const auto bitmap = MakeBitmap(2, 1, [](int x, int) { return x == 0 ? clRed : clWhite; });
    // The mirror draws exactly as many rows as the source has, so the row below the one mirrored
    // row stays black.
    Surface s(4, 3, clBlack);
    DrawBitmapMirrorDown(*bitmap, s.canvas, 1, 1);
    EXPECT_EQ(s.At(1, 1), clBlack);
    EXPECT_EQ(s.At(2, 1), GreyLevel(120)); // a single row is the top row: weight 0.9
    EXPECT_EQ(s.At(2, 2), clBlack);
}

TEST(Bitmaps, LuminanceChangesAllButTheKey)
{
    // The red pixel at (0, 1) is bottom-left and so is the key. All other pixels are the same dark
    // grey.
    const auto bitmap = MakeBitmap(3, 2, [](int x, int y) { return x == 0 && y == 1 ? clRed : GreyLevel(0x40); });
    Surface s(5, 4, clWhite);
    DrawLumBitmap(s.canvas, 1, 1, *bitmap, 2);
    EXPECT_EQ(s.At(1, 2), clWhite); // the key (bottom-left) shows the canvas
    // Factor 2 must actually lighten the grey, or the checks below would pass for an untouched
    // draw.
    const TColor lighter = ChangeColorLuminance(GreyLevel(0x40), 2);
    EXPECT_GT(GetRValue(lighter), 0x40);
    EXPECT_EQ(s.At(1, 1), lighter);
    EXPECT_EQ(s.At(3, 2), lighter);
    // Column 4 lies past the 3-wide bitmap drawn from x = 1.
    EXPECT_EQ(s.At(4, 1), clWhite);
}

TEST(Bitmaps, TintMixesWithTheCanvasAndLeavesTheTransparentColourOut)
{
    // Column 0 is white and column 1 an ordinary colour. The transparent colour is set explicitly
    // rather than taken from a pixel.
    const auto bitmap = MakeBitmap(2, 2, [](int x, int) { return x == 0 ? clWhite : RGB(200, 100, 40); });
    bitmap->SetTransparent(true);
    bitmap->SetTransparentColor(clWhite);
    Surface s(3, 3, RGB(0, 0, 100));
    DrawBitmapTinted(s.canvas, 0, 0, *bitmap, 1, 1, false, clNone, false);
    EXPECT_EQ(s.At(0, 0), RGB(0, 0, 100));   // transparent
    EXPECT_EQ(s.At(1, 0), RGB(100, 50, 70)); // half and half

    Surface tinted(3, 3, clWhite);
    // With transparency off, the white column is drawn as well and must come out tinted too.
    bitmap->SetTransparent(false);
    DrawBitmapTinted(tinted.canvas, 0, 0, *bitmap, -1, 0, true, clLime, true);
    for (const TPoint &p : {TPoint{0, 0}, TPoint{1, 1}}) { // white too: not transparent any more
        const TColor c = tinted.At(p.X, p.Y);
        EXPECT_GT(GetGValue(c), GetRValue(c) + 20) << p.X; // the tint's green hue
        EXPECT_NEAR(GetRValue(c), GetBValue(c), 1);
    }
}

// ---- Frames ----

TEST(Bitmaps, CutCornerFrames)
{
    const TColor white = clWhite;
    {
        Surface s(12, 10, white);
        // The rectangle's right and bottom edges are exclusive, so the frame's pixels run from (2,
        // 2) to (9, 7).
        DrawCutCornerFrame(s.canvas, Rect(2, 2, 10, 8), clBlack, 1);
        EXPECT_EQ(s.At(2, 2), white);           // cut
        // Two parts black to one part white gives 255 / 3 = 85, which is 0x55.
        EXPECT_EQ(s.At(3, 2), GreyLevel(0x55)); // MixColors(black, the corner's white, 2, 1)
        EXPECT_EQ(s.At(2, 3), GreyLevel(0x55));
        EXPECT_EQ(s.At(4, 2), clBlack);
        EXPECT_EQ(s.At(8, 7), GreyLevel(0x55)); // bottom-right: the right and bottom edges are inside
        EXPECT_EQ(s.At(9, 7), white);
        EXPECT_EQ(s.At(9, 4), clBlack);
        EXPECT_EQ(s.At(10, 4), white);
        EXPECT_EQ(s.At(5, 5), white);
    }
    {
        Surface s(12, 10, white);
        DrawCutCornerFrame(s.canvas, Rect(2, 2, 10, 8), clBlack, 2);
        EXPECT_EQ(s.At(2, 2), white);
        // Half black and half white gives 127, which is 0x7F.
        EXPECT_EQ(s.At(3, 2), GreyLevel(0x7F)); // beside the cut: averaged with the canvas
        EXPECT_EQ(s.At(2, 3), GreyLevel(0x7F));
        EXPECT_EQ(s.At(3, 3), clBlack); // the cut's diagonal
        EXPECT_EQ(s.At(4, 2), clBlack);
        EXPECT_EQ(s.At(8, 6), clBlack); // the bottom-right diagonal
        EXPECT_EQ(s.At(9, 6), GreyLevel(0x7F));
        EXPECT_EQ(s.At(9, 7), white);
    }
}

TEST(Bitmaps, DottedFrameAlternatesAndKeepsTheBrush)
{
    // The red fill shows where the frame left the canvas untouched.
    Surface s(10, 8, clRed);
    s.canvas.Brush.Color = clLime;
    DrawDottedFrame(s.canvas, Rect(1, 1, 9, 7));
    // The brush must come back as it was, with no pattern bitmap left on it and its colour
    // unchanged.
    EXPECT_EQ(s.canvas.Brush.Bitmap, nullptr);
    EXPECT_EQ(s.canvas.Brush.Color, clLime);
    for (const TPoint &p : {TPoint{1, 1}, TPoint{2, 1}, TPoint{8, 3}, TPoint{5, 6}, TPoint{1, 4}})
        EXPECT_EQ(s.At(p.X, p.Y), (p.X + p.Y) % 2 == 0 ? clBlack : clWhite) << p.X << "," << p.Y;
    EXPECT_EQ(s.At(4, 4), clRed);
}

// ---- Glyphs ----

std::set<std::pair<int, int>> PixelsOf(const Surface &s, TColor colour)
{
    // A set, so a glyph's exact shape can be compared regardless of scan order.
    std::set<std::pair<int, int>> pixels;
    for (int y = 0; y < s.image.height(); ++y)
        for (int x = 0; x < s.image.width(); ++x)
            if (s.At(x, y) == colour)
                pixels.insert({x, y});
    return pixels;
}

TEST(Bitmaps, Glyphs)
{
    {
        Surface s(16, 16, clWhite);
        DrawCheckOrQuestionMark(s.canvas, 2, 1, clBlack, true);
        const auto pixels = PixelsOf(s, clBlack);
        EXPECT_EQ(pixels.size(), 21u); // three polylines of seven pixels, end points left out
        EXPECT_TRUE(pixels.count({2, 8}) && pixels.count({4, 10}) && pixels.count({8, 4}));
        EXPECT_FALSE(pixels.count({9, 5}));
    }
    {
        Surface s(8, 8, clWhite);
        DrawEmptyBallMark(s.canvas, 2, 3, clBlue);
        // An eight-pixel ring: two pixels on each side of a 4 x 4 box from (2, 2) to (5, 5), with
        // the corners left out.
        const std::set<std::pair<int, int>> expected = {{3, 2}, {4, 2}, {5, 3}, {5, 4}, {3, 5}, {4, 5}, {2, 3}, {2, 4}};
        EXPECT_EQ(PixelsOf(s, clBlue), expected);
    }
    {
        Surface s(10, 10, clWhite);
        DrawCrossMark(s.canvas, 2, 2, 4, clRed);
        // Both diagonals of a 4 x 4 box from (2, 2), with four pixels each and no shared pixel.
        const std::set<std::pair<int, int>> expected = {{2, 2}, {3, 3}, {4, 4}, {5, 5}, {5, 2}, {4, 3}, {3, 4}, {2, 5}};
        EXPECT_EQ(PixelsOf(s, clRed), expected);
    }
    {
        Surface s(12, 12, clWhite);
        DrawTriangleMark(s.canvas, 3, 5, 4, clGreen);
        EXPECT_EQ(s.At(3, 5), clGreen);
        EXPECT_EQ(s.At(5, 5), clGreen);
        EXPECT_EQ(s.At(2, 5), clWhite);
        EXPECT_EQ(s.At(5, 2), clWhite);
        // Unlike the dotted frame, the brush keeps the mark's colour after drawing.
        EXPECT_EQ(s.canvas.Brush.Color, clGreen);
    }
    {
        Surface s(12, 12, clWhite);
        // The last argument false leaves the inside unfilled. DrawRoundedRect over the same area
        // then fills it with red and keeps the blue border.
        DrawRoundQuadMark(s.canvas, 2, 2, 7, clRed, clBlue, false);
        EXPECT_EQ(s.At(5, 2), clBlue);
        EXPECT_EQ(s.At(5, 5), clWhite); // not filled
        DrawRoundedRect(s.canvas, Rect(2, 2, 9, 9), clRed, clBlue);
        EXPECT_EQ(s.At(5, 5), clRed);
        EXPECT_EQ(s.At(5, 2), clBlue);
    }
}

// ---- Text ----

class BitmapsText : public testing::Test {
protected:
    // Runs once before the suite's first test, so every text test measures with the same font.
    static void SetUpTestSuite() { RegisterFormFont(); }
    static void UseFont(TCanvas &c, TColor colour = clBlack)
    {
        c.Font.SetHeight(-14);
        c.Font.SetColor(colour);
        c.SetBkMode(TRANSPARENT);
    }
    // A margin of 40 between red and blue lets anti-aliased edge pixels still count as the colour
    // they mostly are.
    static bool Reddish(TColor c) { return GetRValue(c) > GetBValue(c) + 40; }
    static bool Bluish(TColor c) { return GetBValue(c) > GetRValue(c) + 40; }
};

TEST_F(BitmapsText, AlignedBlockIsCentredAsAWhole)
{
    Surface s(200, 100, clWhite);
    UseFont(s.canvas);
    const TRect r = Rect(10, 10, 190, 90);
    const QString text = QStringLiteral("Wide first line\nshort");
    TRect placed = r;
    // DT_CALCRECT only measures. It moves placed to where the block would go, centred both ways in
    // r.
    DrawTextAligned(s.canvas, text, placed, DT_CENTER | DT_VCENTER | DT_CALCRECT);
    EXPECT_TRUE(s.Ink() == TRect{}); // measuring draws nothing
    EXPECT_NEAR(placed.Left - r.Left, r.Right - placed.Right, 1);
    EXPECT_NEAR(placed.Top - r.Top, r.Bottom - placed.Bottom, 1);
    // The measured block is exactly two lines high.
    EXPECT_EQ(placed.Height(), 2 * s.canvas.Font.Metrics().tmHeight);

    TRect drawn = r;
    DrawTextAligned(s.canvas, text, drawn, DT_CENTER | DT_VCENTER);
    const TRect ink = s.Ink();
    EXPECT_GE(ink.Left, placed.Left - 1);
    EXPECT_LE(ink.Right, placed.Right + 1);
    EXPECT_GE(ink.Top, placed.Top);
    EXPECT_LE(ink.Bottom, placed.Bottom);
    // The second line is centred under the first.
    const TRect second = s.Box([&](TColor c) { return c != clWhite; });
    // "short" drawn alone and centred in the same rectangle gives the horizontal centre the second
    // line must share, within 2 pixels.
    Surface lower(200, 100, clWhite);
    UseFont(lower.canvas);
    TRect same = r;
    DrawTextAligned(lower.canvas, QStringLiteral("short"), same, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    const TRect alone = lower.Ink();
    EXPECT_NEAR((alone.Left + alone.Right) / 2.0, (second.Left + second.Right) / 2.0, 2);
}

TEST_F(BitmapsText, AlignedSingleLineWiderThanTheRectangleStartsAtItsLeft)
{
    Surface s(100, 40, clWhite);
    UseFont(s.canvas);
    TRect r = Rect(20, 5, 40, 30);
    // Text wider than the rectangle does not widen it. Left and right stay where they were.
    DrawTextAligned(s.canvas, QStringLiteral("A long line of text"), r, DT_CENTER | DT_SINGLELINE | DT_CALCRECT);
    EXPECT_EQ(r.Left, 20);
    EXPECT_EQ(r.Right, 40);

    TRect bottom = Rect(0, 0, 100, 40);
    // Right and bottom alignment keep the measured rectangle's right and bottom edges on the given
    // rectangle's.
    DrawTextAligned(s.canvas, QStringLiteral("x"), bottom, DT_RIGHT | DT_BOTTOM | DT_SINGLELINE | DT_CALCRECT);
    EXPECT_EQ(bottom.Right, 100);
    EXPECT_EQ(bottom.Bottom, 40);
}

TEST_F(BitmapsText, ShadowLiesOnePixelRightAndDown)
{
    Surface s(120, 40, clWhite);
    UseFont(s.canvas);
    s.canvas.SetBkMode(OPAQUE);
    s.canvas.Brush.Style = bsClear;
    // Red is the text colour and blue the shadow's. The effect must leave the font colour and the
    // opaque background mode as they were.
    DrawTextWithEffect(s.canvas, QStringLiteral("Shadow"), Rect(5, 5, 115, 35), DT_SINGLELINE, teShadow, clRed, clBlue,
                       0);
    const TRect red = s.Box(Reddish), blue = s.Box(Bluish);
    ASSERT_NE(red, TRect{});
    EXPECT_EQ(blue.Right, red.Right + 1);
    EXPECT_EQ(blue.Bottom, red.Bottom + 1);
    EXPECT_EQ(s.canvas.Font.Color(), clRed);
    EXPECT_EQ(s.canvas.BkMode(), OPAQUE);
}

TEST_F(BitmapsText, CloudHaloSurroundsTheTextHalfOpaque)
{
    Surface s(120, 40, clWhite);
    UseFont(s.canvas, clBlue);
    const TRect r = Rect(5, 5, 115, 35);
    // Opacity 50 over white gives the halo a single colour, black mixed half into white.
    DrawTextWithEffect(s.canvas, QStringLiteral("Cloud"), r, DT_LEFT, teCloud, clBlack, clNone, 50);
    const TColor halo = GreyLevel(0x7F); // black mixed half into white
    int text = 0, haloCount = 0;
    for (int y = 0; y < s.image.height(); ++y)
        for (int x = 0; x < s.image.width(); ++x) {
            const TColor c = s.At(x, y);
            if (c == clWhite)
                continue;
            // Every changed pixel is either text or halo.
            ASSERT_TRUE(c == clBlue || c == halo) << x << "," << y;
            // Nothing is drawn in the rectangle's last column or row.
            ASSERT_TRUE(x >= r.Left && x < r.Right - 1 && y >= r.Top && y < r.Bottom - 1);
            if (c == clBlue) {
                ++text;
                continue;
            }
            ++haloCount;
            bool besideText = false;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    besideText |= s.At(x + dx, y + dy) == clBlue;
            // Each halo pixel touches text in its 3 x 3 neighbourhood, so the halo is at most one
            // pixel wide.
            ASSERT_TRUE(besideText) << x << "," << y;
        }
    EXPECT_GT(text, 20);
    EXPECT_GT(haloCount, text / 2);
}

TEST_F(BitmapsText, OpaqueCloudOnOneLineIsAnOutline)
{
    const QString text = QStringLiteral("Outline");
    Surface plain(120, 40, clWhite), cloud(120, 40, clWhite);
    UseFont(plain.canvas, clBlue);
    UseFont(cloud.canvas, clBlue);
    const TRect r = Rect(5, 5, 115, 35);
    TRect pr = r;
    DrawTextAligned(plain.canvas, text, pr, DT_SINGLELINE | DT_NOPREFIX | DT_CENTER | DT_VCENTER);
    // At opacity 100 on a single line, the red halo must grow the plain text's ink by exactly one
    // pixel on every side.
    DrawTextWithEffect(cloud.canvas, text, r, DT_SINGLELINE | DT_NOPREFIX | DT_CENTER | DT_VCENTER, teCloud, clRed,
                       clNone, 100);
    const TRect a = plain.Ink(), b = cloud.Ink();
    EXPECT_EQ(b, Rect(a.Left - 1, a.Top - 1, a.Right + 1, a.Bottom + 1));
    EXPECT_NE(cloud.Box(Reddish), TRect{});
}

TEST_F(BitmapsText, OutlineModes)
{
    const QString text = QStringLiteral("Ab");
    Surface plain(60, 40, clWhite);
    UseFont(plain.canvas);
    plain.canvas.TextOut(20, 10, text);
    const TRect a = plain.Ink();
    // Modes 1, 2 and 4 surround the text. Mode 3 grows the ink only to the right and down. Modes 0
    // and 9 draw no outline at all.
    const struct {
        Integer mode;
        TRect grown; // how far the ink grows: left, top, right, bottom
    } cases[] = {
        {1, {1, 1, 1, 1}}, {2, {1, 1, 1, 1}}, {3, {0, 0, 1, 1}},
        {4, {1, 1, 1, 1}}, {0, {0, 0, 0, 0}}, {9, {0, 0, 0, 0}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mode);
        Surface s(60, 40, clWhite);
        UseFont(s.canvas);
        DrawTextOutline(s.canvas, text, 20, 10, clBlack, clRed, c.mode);
        EXPECT_EQ(s.Ink(),
                  Rect(a.Left - c.grown.Left, a.Top - c.grown.Top, a.Right + c.grown.Right, a.Bottom + c.grown.Bottom));
        // After each mode the font colour and background mode must be as UseFont set them.
        EXPECT_EQ(s.canvas.Font.Color(), clBlack);
        EXPECT_EQ(s.canvas.BkMode(), TRANSPARENT);
    }
}

TEST_F(BitmapsText, VerticalTextTurnsAndMeasures)
{
    const QString text = QStringLiteral("Wi..........");
    const TRect r = Rect(0, 0, 60, 160);
    TSize extent;
    {
        Surface s(60, 160, clWhite);
        UseFont(s.canvas);
        extent = s.canvas.TextExtent(text);
        TSize size;
        // Passing 1 only measures. Nothing is drawn and the size comes back with width and height
        // exchanged, because the text runs upright.
        DrawVertText(s.canvas, r, text, voDownToUp, 1, size);
        EXPECT_EQ(s.Ink(), TRect{}); // measuring only
        EXPECT_EQ(size.cx, extent.cy);
        EXPECT_EQ(size.cy, extent.cx);
        // Empty text measures as a zero size.
        DrawVertText(s.canvas, r, QString(), voDownToUp, 1, size);
        EXPECT_EQ(size, TSize{});
    }
    for (TVerTextOrient orient : {voDownToUp, voUpToDown}) {
        SCOPED_TRACE(orient);
        Surface s(60, 160, clWhite);
        UseFont(s.canvas);
        TSize size;
        // Passing 0 draws, and the size comes back as the plain extent.
        DrawVertText(s.canvas, r, text, orient, 0, size);
        EXPECT_EQ(size, extent); // not exchanged when only drawing
        const TRect ink = s.Ink();
        EXPECT_GT(ink.Height(), 2 * ink.Width());
        EXPECT_NEAR(ink.Height(), extent.cx, 4);
        // The turned text is centred in the 60 x 160 rectangle, within half a text height sideways
        // and 4 pixels up or down.
        EXPECT_NEAR((ink.Left + ink.Right) / 2.0, 30, extent.cy / 2.0);
        EXPECT_NEAR((ink.Top + ink.Bottom) / 2.0, 80, 4);
        // The heavy "W" starts the text: at the bottom going up, at the top going down.
        int upper = 0, lower = 0;
        for (int y = 0; y < 160; ++y)
            for (int x = 0; x < 60; ++x)
                if (s.At(x, y) != clWhite)
                    ++(y < 80 ? upper : lower);
        if (orient == voDownToUp)
            EXPECT_GT(lower, upper);
        else
            EXPECT_GT(upper, lower);
    }
}

TEST_F(BitmapsText, FontRecordGoesOntoAFont)
{
    TFont font;
    // The record holds the face name, the size and a set of styles, all of which must be copied
    // onto the font.
    AssignFontRec(font, TFontRec{QStringLiteral("DejaVu Sans"), 12, {fsBold, fsItalic}});
    EXPECT_EQ(font.Name(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(font.Size(), 12);
    EXPECT_EQ(font.Style(), (TFontStyles{fsBold, fsItalic}));
}

// ---- Cloud halo ----

TEST(Bitmaps, CloudHaloFromAGreyscaleMask)
{
    const struct {
        Integer opaque;
        TColor halo;
    } cases[] = {{100, clRed}, {-5, clRed}, {30, MixColors(clRed, clWhite, 30, 70)}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.opaque);
        // The halo is drawn straight into the target bitmap, which starts white.
        TBitmap target(6, 6, pf32bit); // white
        QImage mask(6, 6, QImage::Format_Grayscale8);
        mask.fill(0);
        mask.scanLine(2)[2] = 1;   // any byte but 0 is text
        mask.scanLine(5)[5] = 255; // in the last row and column: left out, but lights its neighbour
        DrawCloudHalo(target, mask, clBlue, clRed, c.opaque);
        const TCanvas &t = target.Canvas();
        // A text pixel takes the text colour, and all eight neighbours take the halo colour.
        EXPECT_EQ(t.Pixels(2, 2), clBlue);
        for (const TPoint &p : {TPoint{1, 1}, TPoint{3, 1}, TPoint{1, 3}, TPoint{3, 3}, TPoint{2, 1}})
            EXPECT_EQ(t.Pixels(p.X, p.Y), c.halo) << p.X << "," << p.Y;
        EXPECT_EQ(t.Pixels(0, 0), clWhite);
        // (4, 4) is lit by the mask's (5, 5). The pixel (5, 5) itself and (4, 5) in the last row
        // stay white.
        EXPECT_EQ(t.Pixels(4, 4), c.halo);
        EXPECT_EQ(t.Pixels(5, 5), clWhite);
        EXPECT_EQ(t.Pixels(4, 5), clWhite);
    }
    // One row has no row but the last: nothing happens.
    TBitmap flat(5, 1, pf32bit);
    QImage line(5, 1, QImage::Format_Grayscale8);
    line.fill(255);
    DrawCloudHalo(flat, line, clBlue, clRed, 100);
    EXPECT_EQ(flat.Canvas().Pixels(2, 0), clWhite);
}

// ---- Icons ----

TEST(Bitmaps, DisabledIconIsGreyAndThirtyPercentOpaque)
{
    // Counting live icons before and after shows that MakeDisabledIcon and DrawIconDisabled leave
    // no icon behind once both are destroyed.
    const Integer before = LiveIconCount();
    const HICON red = SolidIcon(4, 3, RGB(255, 0, 0));
    const HICON disabled = MakeDisabledIcon(red);
    ASSERT_NE(disabled, 0);
    const QImage image = IconImage(disabled);
    ASSERT_EQ(image.size(), QSize(4, 3));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            const QRgb p = image.pixel(x, y);
            EXPECT_EQ(qAlpha(p), 77); // single-precision 0.3 * 255 lies above 76.5
            EXPECT_EQ(qRed(p), qGreen(p));
            EXPECT_EQ(qGreen(p), qBlue(p));
            EXPECT_NEAR(qRed(p), 128, 1); // red's luminance
        }
    Surface s(8, 8, clWhite);
    DrawIconDisabled(s.canvas, 2, 2, red, 4, 3);
    // White under grey 128 at alpha 77 gives 255 - 127 * 77 / 255, about 216.6.
    EXPECT_NEAR(GetRValue(s.At(3, 3)), 255 - (255 - 128) * 77 / 255.0, 1.5);
    EXPECT_EQ(s.At(6, 3), clWhite);
    DestroyIcon(disabled);
    DestroyIcon(red);
    EXPECT_EQ(LiveIconCount(), before);
}

TEST(Bitmaps, RecolorIconWeightsAndFactors)
{
    QImage image(2, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(0, 0, 0, 200));
    image.setPixel(1, 0, qRgba(255, 0, 0, 0)); // transparent: left alone
    // The icon is built from an ARGB colour image and an all-zero mono mask.
    ICONINFO info;
    info.hbmColor = image;
    info.hbmMask = QImage(2, 1, QImage::Format_Mono);
    info.hbmMask.fill(0);
    const HICON icon = CreateIconIndirect(&info);

    // Luminance factor 2 moves black halfway to white; AlphaFactor 0 keeps the alpha.
    const HICON lighter = RecolorIcon(icon, TRecolorParams{-1, -1, -1, 2}, clBlack, 0);
    const QRgb p = IconImage(lighter).pixel(0, 0);
    EXPECT_EQ(qAlpha(p), 200);
    EXPECT_NEAR(qRed(p), 128, 1);
    // A fully transparent pixel keeps alpha 0 whatever the factors.
    EXPECT_EQ(qAlpha(IconImage(lighter).pixel(1, 0)), 0);

    // Weight 0 takes the colour's value: hue, luminance and saturation of blue.
    const HICON blue = RecolorIcon(icon, TRecolorParams{0, 0, 0, 0}, clBlue, 2);
    const QRgb q = IconImage(blue).pixel(0, 0);
    EXPECT_EQ(qAlpha(q), 255); // 2 * 200, kept to 255
    EXPECT_NEAR(qBlue(q), 255, 1);
    EXPECT_NEAR(qRed(q), 0, 1);
    EXPECT_NEAR(qGreen(q), 0, 1);

    // Nothing to recolour and no alpha change: the same pixels.
    const HICON same = RecolorIcon(icon, TRecolorParams{}, clRed, 0);
    EXPECT_EQ(IconImage(same).pixel(0, 0), image.pixel(0, 0));

    // A null icon gives a null result.
    EXPECT_EQ(RecolorIcon(0, TRecolorParams{}, clRed, 1), 0);
    for (HICON h : {icon, lighter, blue, same})
        DestroyIcon(h);
}

TEST(Bitmaps, IconScaledSmoothly)
{
    const HICON icon = SolidIcon(2, 2, RGB(0, 0, 255));
    Surface s(10, 10, clWhite);
    // A 2 x 2 icon is stretched to 6 x 4 at (1, 1). The ink must cover exactly Rect(1, 1, 7, 5),
    // so nothing spills past the target size.
    DrawIconGdiPlus(s.canvas, 1, 1, 6, 4, icon);
    EXPECT_EQ(s.Ink(), Rect(1, 1, 7, 5));
    EXPECT_EQ(s.At(3, 3), clBlue);
    DestroyIcon(icon);
}

// ---- Kept pixels ----

// The store hands its pixels on only when no image holds them and their count fits, so no image is ever painted
// over by the next one, and an image lives on after its store.
TEST(Bitmaps, PixelStoreReusesItsPixelsOnlyWhenNoImageHoldsThem)
{
    TPixelStore store;
    // 100 x 100 starts the store with 10000 pixels kept.
    const uchar *kept = store.Image(100, 100, QImage::Format_ARGB32).constBits();
    const struct {
        int w, h;
        size_t kept; // 0: the pixels before
    } cases[] = {{90, 110, 0}, {100, 50, 0}, {150, 100, 15000}, {40, 40, 1600}, {30, 40, 0}, {40, 41, 1640}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        const size_t before = store.Kept();
        // The image from the previous round has already been destroyed, so no image holds the
        // pixels here.
        QImage image = store.Image(c.w, c.h, QImage::Format_ARGB32);
        ASSERT_EQ(image.size(), QSize(c.w, c.h));
        EXPECT_EQ(store.Kept(), c.kept ? c.kept : before);
        if (!c.kept) {
            EXPECT_EQ(image.constBits(), kept);
        }
        // The next round's reuse is checked against the pixels this round's image used.
        kept = image.constBits();
    }

    QImage held = store.Image(40, 40, QImage::Format_ARGB32);
    held.fill(Qt::red);
    QImage next = store.Image(40, 40, QImage::Format_ARGB32);
    // While held is alive, the store must give next other pixels, so filling next cannot change
    // held.
    EXPECT_NE(next.constBits(), held.constBits());
    next.fill(Qt::blue);
    EXPECT_EQ(held.pixel(20, 20), qRgb(255, 0, 0));
    const uchar *nextBits = next.constBits();
    held = QImage();
    next = QImage();
    // Once both images are released, the pixels of the one released last are handed out again.
    EXPECT_EQ(store.Image(40, 40, QImage::Format_ARGB32).constBits(), nextBits);

    // A zero or negative side gives a null image rather than a buffer.
    EXPECT_TRUE(store.Image(0, 40, QImage::Format_ARGB32).isNull());
    EXPECT_TRUE(store.Image(40, -1, QImage::Format_ARGB32).isNull());

    QImage outlives;
    {
        TPixelStore gone;
        // The image must stay usable after its store is destroyed.
        outlives = gone.Image(8, 8, QImage::Format_ARGB32);
    }
    outlives.fill(Qt::green);
    EXPECT_EQ(outlives.pixel(7, 7), qRgb(0, 255, 0));
}

// ---- Prints of areas and the face cache ----

// 40 x 30: rows of one colour above y = 10, below it a colour by column as well.
QImage PrintSource()
{
    // The rows above y = 10 are uniform, so an area wholly inside them looks the same at any x.
    // The face cache tests rely on this.
    QImage image(40, 30, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, y < 10 ? qRgb(y * 10, 0, 0) : qRgb(y * 5, x * 6, 1));
    return image;
}

TEST(AreaPrint, MatchesTheSamePixelsWhereverTheyAreAndSeesEveryChange)
{
    QImage image = PrintSource();
    // The source fields are the image, the area's left, top, width and height, and a fill value.
    const TAreaPrint::TSource area{&image, 4, 6, 12, 10, 0};
    TAreaPrint print;
    print.Take(area);
    EXPECT_TRUE(print.Matches(area));
    const QImage copy = image.copy();
    // A print compares pixels, not which image holds them.
    EXPECT_TRUE(print.Matches({&copy, 4, 6, 12, 10, 0})) << "another image with the same pixels";
    // The rows differ from one another, so moving the area down one row changes its pixels.
    EXPECT_FALSE(print.Matches({&image, 4, 7, 12, 10, 0}));
    EXPECT_FALSE(print.Matches({&image, 4, 6, 12, 9, 0})) << "another size";
    // A change through any of QImage's calls is seen at once, in a row of one colour and in any other.
    for (const QPoint at : {QPoint(8, 7), QPoint(15, 15)}) {
        SCOPED_TRACE(at.y());
        QImage changed = image.copy();
        EXPECT_TRUE(print.Matches({&changed, 4, 6, 12, 10, 0}));
        // Flips the lowest bit of one pixel by writing straight through scanLine, with no setPixel
        // call.
        reinterpret_cast<QRgb *>(changed.scanLine(at.y()))[at.x()] ^= 1;
        EXPECT_FALSE(print.Matches({&changed, 4, 6, 12, 10, 0}));
        changed.setPixel(at, image.pixel(at));
        EXPECT_TRUE(print.Matches({&changed, 4, 6, 12, 10, 0}));
    }
    // Byte 0 is pixel (0, 0), which lies outside the area's columns 4 to 15.
    image.bits()[0] ^= 1; // outside the area
    EXPECT_TRUE(print.Matches(area));
    // Row 10, column 5 lies inside the area.
    reinterpret_cast<QRgb *>(image.bits() + 10 * image.bytesPerLine())[5] ^= 1;
    EXPECT_FALSE(print.Matches(area));
}

TEST(AreaPrint, OutsideTheImageTheFillCountsAndWithoutOneItIsAll)
{
    const QImage image = PrintSource();
    TAreaPrint print;
    // The area runs past the 40 x 30 image to the right and below. That part counts as the fill
    // value, so a different fill no longer matches.
    print.Take({&image, 34, 25, 10, 10, 0xFF00FF00u});
    EXPECT_FALSE(TAreaPrint::IsCovered({&image, 34, 25, 10, 10, 0}));
    EXPECT_TRUE(print.Matches({&image, 34, 25, 10, 10, 0xFF00FF00u}));
    EXPECT_FALSE(print.Matches({&image, 34, 25, 10, 10, 0xFF0000FFu}));
    TAreaPrint plain;
    // With no image, the whole area is the fill, so the print matches at any position with the
    // same fill.
    plain.Take({nullptr, 0, 0, 5, 5, 0xFFFFFFFFu});
    EXPECT_TRUE(plain.Matches({nullptr, 7, 9, 5, 5, 0xFFFFFFFFu}));
    EXPECT_FALSE(plain.Matches({nullptr, 0, 0, 5, 5, 0xFFFFFFFEu}));
    const QImage white(5, 5, QImage::Format_ARGB32);
    QImage filled = white;
    filled.fill(0xFFFFFFFFu);
    // An image area that holds only the fill colour matches a print taken from the fill alone.
    EXPECT_TRUE(plain.Matches({&filled, 0, 0, 5, 5, 0}));
    const QImage mono(5, 5, QImage::Format_Mono);
    // A mono image cannot be read as pixels.
    EXPECT_FALSE(TAreaPrint::CanRead({&mono, 0, 0, 5, 5, 0}));
}

struct TTestFace {
    int Key = 0;
    TAreaPrint Back;
    QImage Image;
    // The face's cost: the image's bytes, the print's bytes and the struct itself.
    size_t Bytes() const { return size_t(Image.sizeInBytes()) + Back.Bytes() + sizeof(TTestFace); }
};

std::shared_ptr<const TTestFace> MakeFace(int Key, const TAreaPrint::TSource &Back)
{
    auto face = std::make_shared<TTestFace>();
    face->Key = Key;
    face->Back.Take(Back);
    face->Image = QImage(10, 10, QImage::Format_ARGB32);
    // Filling with the key keeps faces with different keys apart by their pixels too.
    face->Image.fill(Key);
    return face;
}

TEST(FaceCache, AFaceIsFoundByItsKeyOverTheSamePixelsOnly)
{
    QImage back = PrintSource();
    // A limit of 1 MiB is far above what these faces cost, so nothing is dropped here.
    TFaceCache<TTestFace> cache(1 << 20);
    std::shared_ptr<const TTestFace> shown = MakeFace(7, {&back, 0, 12, 10, 10, 0});
    cache.Add(7, shown);
    std::shared_ptr<const TTestFace> other;
    // The arguments are the face found, its key, the hash it was added under, and the area behind
    // it now.
    EXPECT_TRUE(cache.LookUp(other, 7, 7, {&back, 0, 12, 10, 10, 0}));
    EXPECT_EQ(other, shown);
    other.reset();
    EXPECT_FALSE(cache.LookUp(other, 8, 7, {&back, 0, 12, 10, 10, 0})) << "another key of the same hash";
    EXPECT_FALSE(cache.LookUp(other, 7, 7, {&back, 1, 12, 10, 10, 0})) << "other pixels";
    // Rows of one colour: another place over the same pixels shares the face, and finds it again.
    std::shared_ptr<const TTestFace> top = MakeFace(9, {&back, 0, 0, 10, 5, 0});
    cache.Add(9, top);
    for (int round = 0; round < 2; ++round) {
        other.reset();
        // x = 20 over rows 0 to 4 holds the same pixels as x = 0, because those rows are uniform.
        EXPECT_TRUE(cache.LookUp(other, 9, 9, {&back, 20, 0, 10, 5, 0}));
        EXPECT_EQ(other, top);
    }
    // Changed under the face, the place is painted anew; the same change undone finds it by its pixels.
    const QRgb was = back.pixel(22, 1);
    back.setPixel(22, 1, qRgb(1, 2, 3));
    other.reset();
    EXPECT_FALSE(cache.LookUp(other, 9, 9, {&back, 20, 0, 10, 5, 0}));
    back.setPixel(22, 1, was);
    // The undone change restores the pixels, so the face is found by its print again.
    EXPECT_TRUE(cache.LookUp(other, 9, 9, {&back, 20, 0, 10, 5, 0}));
}

TEST(FaceCache, FacesNobodyShowsAreKeptUpToTheLimitTheNewestFirst)
{
    const QImage back = PrintSource();
    const size_t oneFace = MakeFace(0, {&back, 0, 0, 10, 10, 0})->Bytes();
    // The limit holds exactly three faces of this size.
    TFaceCache<TTestFace> cache(3 * oneFace);
    for (int key = 0; key < 5; ++key)
        cache.Add(size_t(key), MakeFace(key, {&back, 0, 0, 10, 10, 0}));
    EXPECT_EQ(cache.Count(), 3u);
    std::shared_ptr<const TTestFace> found;
    EXPECT_FALSE(cache.LookUp(found, 1, 1, {&back, 0, 0, 10, 10, 0}));
    EXPECT_TRUE(cache.LookUp(found, 4, 4, {&back, 0, 0, 10, 10, 0}));
    // A face someone shows stays while they show it, beyond the limit.
    const std::shared_ptr<const TTestFace> held = MakeFace(5, {&back, 0, 0, 10, 10, 0});
    cache.Add(5, held);
    cache.Clear();
    // Clear drops every face nobody holds. Face 5, still held, and face 4, still in found, remain.
    EXPECT_EQ(cache.Count(), 2u) << "the one held and the one found";
    found.reset();
    // Releasing found lets the cache drop that face at once.
    EXPECT_EQ(cache.Count(), 1u);
    std::shared_ptr<const TTestFace> again;
    EXPECT_TRUE(cache.LookUp(again, 5, 5, {&back, 0, 0, 10, 10, 0}));
}

struct TPaddedRecord {
    // The bool is followed by padding before the int.
    bool On = false; // padding follows
    int Value = 0;
    friend bool operator==(const TPaddedRecord &, const TPaddedRecord &) = default;
};

TEST(RecordsPrint, MatchesRecordsOfTheSameValuesAndSeesEveryChange)
{
    // Guarantees the record really has padding, which the padding check below depends on.
    static_assert(!std::has_unique_object_representations_v<TPaddedRecord>);
    int plain[3] = {1, 2, 3};
    alignas(TPaddedRecord) unsigned char store[2 * sizeof(TPaddedRecord)];
    // 0xAB gives the padding bytes known contents before the records are built over them.
    std::memset(store, 0xAB, sizeof(store));
    TPaddedRecord *padded = new (store) TPaddedRecord{true, 5};
    new (store + sizeof(TPaddedRecord)) TPaddedRecord{false, 6};
    const auto spans = [&] {
        // Three spans: the three ints, the two padded records, and a null span of ints.
        return std::vector{TRecordsPrint::SpanOf(plain, 3), TRecordsPrint::SpanOf(padded, 2),
                           TRecordsPrint::SpanOf(static_cast<const int *>(nullptr))};
    };
    const std::shared_ptr<const TRecordsPrint> print = TRecordsPrint::Of(spans());
    EXPECT_TRUE(print->Matches(spans()));
    // Asking for a print of the same records again returns the same shared object.
    EXPECT_EQ(TRecordsPrint::Of(spans()), print) << "the same records share one print";
    // Padding bytes that change mean nothing; values that change are seen, in every record.
    std::memset(reinterpret_cast<unsigned char *>(&padded[1]) + 1, 0x11, offsetof(TPaddedRecord, Value) - 1);
    EXPECT_TRUE(print->Matches(spans()));
    padded[1].Value = 7;
    EXPECT_FALSE(print->Matches(spans()));
    padded[1].Value = 6;
    padded[0].On = false;
    EXPECT_FALSE(print->Matches(spans()));
    padded[0].On = true;
    plain[2] = 4;
    EXPECT_FALSE(print->Matches(spans()));
    // Changed records get a new print instead of the old one.
    EXPECT_NE(TRecordsPrint::Of(spans()), print);
    plain[2] = 3;
    EXPECT_TRUE(print->Matches(spans()));
    // Other records at other places are other records, whatever they hold.
    int copy[3] = {1, 2, 3};
    // Equal values at another address are not the same records.
    EXPECT_FALSE(print->Matches({TRecordsPrint::SpanOf(copy, 3), TRecordsPrint::SpanOf(padded, 2),
                                 TRecordsPrint::SpanOf(static_cast<const int *>(nullptr))}));
    // A shorter span over the same ints does not match either.
    EXPECT_FALSE(print->Matches({TRecordsPrint::SpanOf(plain, 2), TRecordsPrint::SpanOf(padded, 2),
                                 TRecordsPrint::SpanOf(static_cast<const int *>(nullptr))}));
}

} // namespace
