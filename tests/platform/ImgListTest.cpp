/*
 * Tests the image list and ImageList_DrawEx. Added images take the list's 4 x 4 size, and each
 * drawing goes onto a fresh 8 x 8 white canvas. Each case then reads back one pixel in the drawn
 * left half, one in the right half and one outside the image.
 */
#include "ImgList.h"

#include <gtest/gtest.h>

namespace {

// A 4 x 4 image: the left half opaque red, the right half transparent.
QImage HalfRed()
{
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 2; ++x)
            image.setPixel(x, y, qRgb(255, 0, 0));
    return image;
}

// image is declared before canvas, so it is built first and canvas gets a pointer to a finished
// image; the white fill runs after both.
struct Canvas {
    QImage image{8, 8, QImage::Format_ARGB32};
    TCanvas canvas{&image};
    Canvas() { image.fill(Qt::white); }
    TColor At(int x, int y) const { return canvas.Pixels(x, y); }
};

TEST(ImgList, AddsImagesInTheListsSize)
{
    TCustomImageList list(4, 4);
    // A null image is refused with -1, while the 8 x 2 image is added and comes back at the list's
    // 4 x 4 size.
    EXPECT_EQ(list.Add(QImage()), -1);
    EXPECT_EQ(list.Add(HalfRed()), 0);
    EXPECT_EQ(list.Add(QImage(8, 2, QImage::Format_RGB32)), 1);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Image(1).size(), QSize(4, 4));
    EXPECT_TRUE(list.Image(2).isNull());
    EXPECT_TRUE(list.Image(-1).isNull());
}

TEST(ImgList, DrawsByStyle)
{
    TCustomImageList list(4, 4);
    list.Add(HalfRed());
    list.BkColor = clLime;
    list.BlendColor = clBlue;
    // Drawn at (2, 2), the image covers x and y 2 to 5, so (2, 2) is red and (5, 5) is
    // transparent. A half blend with yellow gives (255, 127, 0); clDefault takes the list's blue,
    // so a quarter gives 255 * 3 / 4 = 191 red and 255 / 4 = 63 blue, fractions dropped.
    const struct {
        const char *name;
        TColor bk, fg;
        UINT style;
        TColor left, right;
    } cases[] = {
        {"transparent", clBlack, clNone, ILD_TRANSPARENT, clRed, clWhite},
        {"no background", clNone, clNone, ILD_NORMAL, clRed, clWhite},
        {"over a background", clBlack, clNone, ILD_NORMAL, clRed, clBlack},
        {"over the list's background", clDefault, clNone, ILD_NORMAL, clRed, clLime},
        {"blended half", clNone, clYellow, ILD_TRANSPARENT | ILD_BLEND50, RGB(255, 127, 0), clWhite},
        {"blended a quarter with the list's colour", clNone, clDefault, ILD_TRANSPARENT | ILD_BLEND25, RGB(191, 0, 63),
         clWhite},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Canvas s;
        EXPECT_TRUE(ImageList_DrawEx(&list, 0, s.canvas, 2, 2, 0, 0, c.bk, c.fg, c.style));
        EXPECT_EQ(s.At(2, 2), c.left);
        EXPECT_EQ(s.At(5, 5), c.right);
        EXPECT_EQ(s.At(6, 6), clWhite);
    }
}

TEST(ImgList, DrawsAPartOrNothing)
{
    TCustomImageList list(4, 4);
    list.Add(HalfRed());
    Canvas s;
    // A width of 1 and height of 2 draw only that corner, whereas 0 and 0 in the style cases draw
    // the whole image.
    EXPECT_TRUE(ImageList_DrawEx(&list, 0, s.canvas, 0, 0, 1, 2, clBlack, clNone, ILD_NORMAL));
    EXPECT_EQ(s.At(0, 1), clRed);
    EXPECT_EQ(s.At(1, 0), clWhite); // one column only
    EXPECT_EQ(s.At(0, 2), clWhite); // two rows only
    EXPECT_FALSE(ImageList_DrawEx(&list, 1, s.canvas, 0, 0, 0, 0, clBlack, clNone, ILD_NORMAL));
    EXPECT_FALSE(ImageList_DrawEx(nullptr, 0, s.canvas, 0, 0, 0, 0, clBlack, clNone, ILD_NORMAL));
    EXPECT_EQ(s.At(3, 3), clWhite);
}

} // namespace
