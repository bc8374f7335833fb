/*
 * Tests the icon functions from WinIcons.h, which mirror the Win32 icon API but hold their pixels
 * in QImage: icons are built from resource bytes (DIB or PNG) or from an ICONINFO, then copied,
 * queried, turned into images with IconImage, drawn with DrawIconEx and owned by TIcon. Helpers
 * from IconResources.h and SolidIcon.h build the resources and solid icons. LiveIconCount is
 * compared before and after the tests that create icons, so leaked handles show. Malformed
 * resources are checked by a fixed table and by a seeded fuzz loop that both expect a null handle
 * rather than a crash.
 */
#include "WinIcons.h"

#include "IconResources.h"
#include "SolidIcon.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <random>

using namespace icontest;

namespace {

// Passes true to ask for an icon rather than a cursor, with 0x30000 as the format version; the
// refusal test shows that 0x20000 and false both fail. A width and height of 0 keep the resource's
// own size.
HICON FromResource(const QByteArray &bytes, Integer width = 0, Integer height = 0)
{
    return CreateIconFromResourceEx(reinterpret_cast<const Byte *>(bytes.constData()), DWORD(bytes.size()), true,
                                    0x30000, width, height, LR_DEFAULTCOLOR);
}

// Builds a 1-bit DIB of the given width with a black and white palette, leaving the other fields
// at their Dib defaults.
QByteArray WideMono(int width)
{
    Dib d;
    d.Width = width;
    d.BitCount = 1;
    d.Palette = {qRgb(0, 0, 0), qRgb(255, 255, 255)};
    return DibResource(d);
}

QImage Filled(int width, int height, QRgb color)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

} // namespace

TEST(WinIcons, UnknownHandlesNameNoIcon)
{
    // Makes a real handle and then destroys it, so it can be tested as a stale value.
    const HICON destroyed = SolidIconRgb(4, 4, 0xFF102030);
    ASSERT_NE(destroyed, 0);
    ASSERT_TRUE(DestroyIcon(destroyed));
    QImage canvas = Filled(8, 8, 0xFF0000FF);
    const QImage before = canvas;
    for (const HICON unknown : {HICON(0), HICON(-1), destroyed, HICON(0x7FFFFFFFFFFFLL)}) {
        SCOPED_TRACE(unknown);
        EXPECT_EQ(CopyIcon(unknown), 0);
        EXPECT_FALSE(DestroyIcon(unknown));
        ICONINFO info;
        EXPECT_FALSE(GetIconInfo(unknown, &info));
        EXPECT_TRUE(IconImage(unknown).isNull());
        EXPECT_FALSE(DrawIconEx(canvas, 0, 0, unknown, 0, 0));
    }
    // None of the failed draws may touch the canvas.
    EXPECT_EQ(canvas, before);
}

TEST(WinIcons, CopyOutlivesTheOriginalAndNumbersAreNotReused)
{
    const Integer live = LiveIconCount();
    const HICON original = SolidIconRgb(3, 2, 0xFFAA5500);
    const HICON copy = CopyIcon(original);
    ASSERT_NE(copy, 0);
    EXPECT_NE(copy, original);
    // The copy counts as a live icon of its own.
    EXPECT_EQ(LiveIconCount(), live + 2);
    EXPECT_TRUE(DestroyIcon(original));
    EXPECT_FALSE(DestroyIcon(original));
    const QImage image = IconImage(copy);
    ASSERT_EQ(image.size(), QSize(3, 2));
    EXPECT_EQ(image.pixel(2, 1), 0xFFAA5500u);
    const HICON next = SolidIconRgb(1, 1, 0xFF000000);
    // A new icon does not take the number of the destroyed one.
    EXPECT_NE(next, original);
    EXPECT_TRUE(DestroyIcon(copy));
    EXPECT_TRUE(DestroyIcon(next));
    EXPECT_EQ(LiveIconCount(), live);
}

TEST(WinIcons, CreateIconIndirectTakesAlphaOrElseTheMask)
{
    // Left half of the mask is 1 (transparent).
    QImage mask(4, 1, QImage::Format_Mono);
    // Index 1 is white, which marks a transparent pixel in the mask.
    mask.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    mask.fill(0);
    mask.setPixel(0, 0, 1);
    mask.setPixel(1, 0, 1);

    ICONINFO withAlpha;
    withAlpha.hbmColor = Filled(4, 1, 0x80112233);
    withAlpha.hbmMask = mask;
    const HICON alphaIcon = CreateIconIndirect(&withAlpha);
    // The colour image has non-zero alpha, so alpha rules and the pixel under a transparent mask
    // bit keeps 0x80.
    EXPECT_EQ(IconImage(alphaIcon).pixel(0, 0), 0x80112233u);
    EXPECT_EQ(IconImage(alphaIcon).pixel(3, 0), 0x80112233u);

    ICONINFO noAlpha;
    // Every alpha is 0, so the mask decides: pixel 1 becomes transparent and pixel 2 opaque with
    // alpha forced to FF.
    noAlpha.hbmColor = Filled(4, 1, 0x00112233);
    noAlpha.hbmMask = mask.convertToFormat(QImage::Format_ARGB32); // any format: white is transparent
    const HICON maskIcon = CreateIconIndirect(&noAlpha);
    ASSERT_NE(maskIcon, 0);
    EXPECT_EQ(qAlpha(IconImage(maskIcon).pixel(1, 0)), 0);
    EXPECT_EQ(IconImage(maskIcon).pixel(2, 0), 0xFF112233u);

    ICONINFO wrongMask;
    wrongMask.hbmColor = Filled(4, 1, 0xFF000000);
    // A mask two rows high does not match a colour image one row high.
    wrongMask.hbmMask = QImage(4, 2, QImage::Format_Mono);
    EXPECT_EQ(CreateIconIndirect(&wrongMask), 0);
    ICONINFO noColor;
    noColor.hbmMask = mask;
    EXPECT_EQ(CreateIconIndirect(&noColor), 0);
    EXPECT_EQ(CreateIconIndirect(nullptr), 0);
    DestroyIcon(alphaIcon);
    DestroyIcon(maskIcon);
}

TEST(WinIcons, IconInfoMaskMarksTheTransparentPixels)
{
    ICONINFO source;
    source.hbmColor = Filled(10, 2, 0xFF00FF00);
    source.hbmColor.setPixel(9, 1, 0x00000000);
    // Alpha 1 still counts as visible, so only the pixel at (9, 1) with alpha 0 becomes white in
    // the returned mask.
    source.hbmColor.setPixel(0, 0, 0x01000000); // nearly but not wholly transparent
    source.hbmMask = QImage(10, 2, QImage::Format_Mono);
    const HICON icon = CreateIconIndirect(&source);
    ICONINFO info;
    ASSERT_TRUE(GetIconInfo(icon, &info));
    EXPECT_EQ(info.hbmColor.size(), QSize(10, 2));
    ASSERT_EQ(info.hbmMask.size(), QSize(10, 2));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 10; ++x)
            EXPECT_EQ(qGray(info.hbmMask.pixel(x, y)) > 128, x == 9 && y == 1) << x << "," << y;
    DestroyIcon(icon);
}

// Every depth on a 9 x 3 image, so rows have padding, 1- and 4-bit rows end inside a byte and a wrong row
// order shows.
struct DepthCase {
    const char *Name;
    int BitCount;
    // When true, the mask is ignored and each pixel keeps its own alpha.
    bool KeepsAlpha; // 32-bit colour with alpha: the mask does not count
};

// Lets gtest print the case by its name in failure messages.
void PrintTo(const DepthCase &c, std::ostream *out) { *out << c.Name; }

class WinIconsDepth : public ::testing::TestWithParam<DepthCase> {};

TEST_P(WinIconsDepth, DecodesPixelsAndMask)
{
    const DepthCase c = GetParam();
    Dib d;
    d.Width = 9;
    d.Height = 3;
    d.BitCount = c.BitCount;
    // 2, 16 or 256 palette entries for 1, 4 or 8 bits; 0 marks direct colour at 24 and 32 bits.
    const int colors = c.BitCount <= 8 ? 1 << c.BitCount : 0;
    for (int i = 0; i < colors; ++i)
        d.Palette.append(qRgb(i * 13 % 256, 255 - i % 256, i * 7 % 256));
    // For indexed depths this returns an index, for example (8, 2) at 4 bits gives 14 % 16 = 14;
    // otherwise a colour whose alpha is non-zero only when the case keeps alpha.
    d.Pixel = [&](int x, int y) -> uint32_t {
        if (colors)
            return uint32_t(x + 3 * y) % uint32_t(colors);
        return qRgba(x * 20, y * 70, 200 - x, c.KeepsAlpha ? 10 + x * 25 + y : 0);
    };
    // Every third pixel is transparent, and the pattern shifts by one on each row: (0, 0), (3, 0),
    // (1, 1) and so on.
    d.Transparent = [](int x, int y) { return (x + 2 * y) % 3 == 0; };
    const HICON icon = FromResource(DibResource(d));
    ASSERT_NE(icon, 0);
    const QImage image = IconImage(icon);
    ASSERT_EQ(image.size(), QSize(9, 3));
    ASSERT_EQ(image.format(), QImage::Format_ARGB32);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 9; ++x) {
            SCOPED_TRACE(testing::Message() << x << "," << y);
            const QRgb got = image.pixel(x, y);
            const uint32_t v = d.Pixel(x, y);
            if (c.KeepsAlpha) {
                EXPECT_EQ(got, v);
                continue;
            }
            if (d.Transparent(x, y)) {
                EXPECT_EQ(qAlpha(got), 0);
                continue;
            }
            QRgb expected = v;
            // At one bit the palette does not count: a set bit is white and a clear one black.
            if (c.BitCount == 1)
                expected = v ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
            else if (colors)
                expected = d.Palette[int(v)];
            // Visible pixels come out fully opaque whatever the source alpha.
            EXPECT_EQ(got, expected | 0xFF000000u);
        }
    DestroyIcon(icon);
}

// The names become the suffixes of the test names.
INSTANTIATE_TEST_SUITE_P(AllDepths, WinIconsDepth,
                         ::testing::Values(DepthCase{"mono", 1, false}, DepthCase{"bits4", 4, false},
                                           DepthCase{"bits8", 8, false}, DepthCase{"bits24", 24, false},
                                           DepthCase{"bits32mask", 32, false}, DepthCase{"bits32alpha", 32, true}),
                         [](const auto &info) { return std::string(info.param.Name); });

TEST(WinIcons, MonochromeIgnoresTheColourTable)
{
    // A hand-built monochrome header carries two colour entries of 0; its 1 bits are still white.
    Dib d;
    d.Width = 2;
    d.BitCount = 1;
    d.Palette = {0, 0};
    d.Pixel = [](int x, int) { return uint32_t(x); };
    const HICON icon = FromResource(DibResource(d));
    EXPECT_EQ(IconImage(icon).pixel(0, 0), 0xFF000000u);
    EXPECT_EQ(IconImage(icon).pixel(1, 0), 0xFFFFFFFFu);
    DestroyIcon(icon);
}

TEST(WinIcons, ShortColourTableAndOutOfRangeIndexes)
{
    Dib d;
    d.Width = 3;
    d.BitCount = 8;
    // The table holds only two colours, so index 200 lies beyond it and comes out opaque black.
    d.ColorsUsed = 2;
    d.Palette = {qRgb(255, 0, 0), qRgb(0, 0, 255)};
    d.Pixel = [](int x, int) { return uint32_t(x == 2 ? 200 : x); };
    const HICON icon = FromResource(DibResource(d));
    ASSERT_NE(icon, 0);
    EXPECT_EQ(IconImage(icon).pixel(0, 0), 0xFFFF0000u);
    EXPECT_EQ(IconImage(icon).pixel(1, 0), 0xFF0000FFu);
    EXPECT_EQ(IconImage(icon).pixel(2, 0), 0xFF000000u);
    DestroyIcon(icon);
}

TEST(WinIcons, PngStreamKeepsItsAlphaAndSizesScale)
{
    QImage source = Filled(20, 10, 0x80FF0000);
    source.setPixel(0, 0, 0xFF00FF00);
    // A PNG stream keeps each pixel's own alpha.
    const QByteArray png = PngResource(source);
    const HICON own = FromResource(png);
    ASSERT_NE(own, 0);
    EXPECT_EQ(IconImage(own).size(), QSize(20, 10));
    EXPECT_EQ(IconImage(own).pixel(0, 0), 0xFF00FF00u);
    EXPECT_EQ(IconImage(own).pixel(19, 9), 0x80FF0000u);
    // Asks for width 8 and height 0, which the test expects to give an 8 x 16 image.
    const HICON scaled = FromResource(SolidDib(16, 32, qRgb(1, 2, 3)), 8, 0);
    EXPECT_EQ(IconImage(scaled).size(), QSize(8, 16));
    EXPECT_EQ(IconImage(scaled).pixel(4, 8), 0xFF010203u);
    DestroyIcon(own);
    DestroyIcon(scaled);
}

TEST(WinIcons, RefusesResourcesThatDoNotFit)
{
    const QByteArray good = SolidDib(4, 32, qRgb(9, 9, 9));
    // Patches a 32-bit little-endian field at a header offset; the offsets used are those of the
    // bitmap info header's size, width, height, compression and colours-used fields.
    const auto with = [&](int offset, uint32_t value) {
        QByteArray bytes = good;
        qToLittleEndian(value, bytes.data() + offset);
        return bytes;
    };
    // Does the same for a 16-bit field; offset 14 is the bit count.
    const auto with16 = [&](int offset, uint16_t value) {
        QByteArray bytes = good;
        qToLittleEndian(value, bytes.data() + offset);
        return bytes;
    };
    const struct {
        const char *Name;
        QByteArray Bytes;
    } cases[] = {
        {"empty", {}},
        {"header only", good.left(40)},
        {"mask cut short", good.left(good.size() - 1)},
        {"zero width", with(4, 0)},
        {"negative width", with(4, uint32_t(-4))},
        {"top-down height", with(8, uint32_t(-8))},
        {"height of one row", with(8, 1)},
        {"huge width", with(4, 0x7FFFFFFF)},
        {"huge height", with(8, 0x7FFFFFFF)},
        {"header size past the data", with(0, 0xFFFFFFFF)},
        {"header size too small", with(0, 12)},
        {"compressed", with(16, 3)},
        {"bit count 16", with16(14, 16)},
        {"bit count 0", with16(14, 0)},
        {"side over the limit", WideMono(MaxIconSide + 1)},
        {"colour table over 256", with(32, 0xFFFFFFFF)},
        {"bad png", QByteArray("\x89PNG\r\n\x1A\n garbage", 17)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(FromResource(c.Bytes), 0);
    }
    const auto *bits = reinterpret_cast<const Byte *>(good.constData());
    // The same valid bytes are refused as a cursor, with another version, with a negative width,
    // or with null data and a non-zero size.
    EXPECT_EQ(CreateIconFromResourceEx(bits, DWORD(good.size()), false, 0x30000, 0, 0, LR_DEFAULTCOLOR), 0);
    EXPECT_EQ(CreateIconFromResourceEx(bits, DWORD(good.size()), true, 0x20000, 0, 0, LR_DEFAULTCOLOR), 0);
    EXPECT_EQ(CreateIconFromResourceEx(bits, DWORD(good.size()), true, 0x30000, -1, 0, LR_DEFAULTCOLOR), 0);
    EXPECT_EQ(CreateIconFromResourceEx(nullptr, 100, true, 0x30000, 0, 0, LR_DEFAULTCOLOR), 0);
    // MaxIconSide itself still fits, while one more was refused above.
    for (const QByteArray &fits : {good, WideMono(MaxIconSide)}) {
        const HICON icon = FromResource(fits);
        EXPECT_NE(icon, 0);
        DestroyIcon(icon);
    }
}

TEST(WinIcons, FuzzedResourcesNeverCrash)
{
    const Integer live = LiveIconCount();
    // A fixed seed makes every run produce the same inputs, so a failure can be repeated.
    std::mt19937 random(20240611);
    const std::vector<QByteArray> seeds = {SolidDib(5, 1, qRgb(255, 255, 255)), SolidDib(7, 4, qRgb(1, 2, 3)),
                                           SolidDib(3, 8, qRgb(4, 5, 6)),       SolidDib(6, 24, qRgb(7, 8, 9)),
                                           SolidDib(9, 32, qRgb(1, 1, 1)),      SolidPng(6, 5, 0x80102030)};
    for (int round = 0; round < 3000; ++round) {
        QByteArray bytes;
        // One round in four uses up to 119 random bytes; the others overwrite 1 to 6 bytes of a
        // valid seed and, one time in three, cut it short.
        if (round % 4 == 0) {
            bytes.resize(random() % 120);
            for (char &b : bytes)
                b = char(random());
        } else {
            bytes = seeds[random() % seeds.size()];
            for (int flips = 1 + random() % 6; flips > 0; --flips)
                bytes[random() % bytes.size()] = char(random());
            if (random() % 3 == 0)
                bytes.truncate(random() % (bytes.size() + 1));
        }
        // Asks for a width of 0, 8 or 16.
        const HICON icon = FromResource(bytes, Integer(random() % 3) * 8, 0);
        if (icon) {
            const QImage image = IconImage(icon);
            EXPECT_LE(image.width(), MaxIconSide);
            EXPECT_LE(image.height(), MaxIconSide);
            DestroyIcon(icon);
        }
    }
    // Every icon made in the loop was destroyed.
    EXPECT_EQ(LiveIconCount(), live);
}

TEST(WinIcons, DrawIconExBlendsOverTheCanvasWhateverItsMode)
{
    ICONINFO info;
    info.hbmColor = Filled(2, 1, 0xFFFF0000);
    info.hbmColor.setPixel(1, 0, 0x00FF0000);
    info.hbmMask = QImage(2, 1, QImage::Format_Mono);
    const HICON icon = CreateIconIndirect(&info);
    QImage canvas = Filled(6, 4, 0xFF0000FF);
    {
        QPainter painter(&canvas);
        // Source mode would copy transparent pixels over the canvas, so this checks that
        // DrawIconEx blends anyway and gives the caller its mode back.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        EXPECT_TRUE(DrawIconEx(painter, 1, 1, icon, 4, 2));
        EXPECT_EQ(painter.compositionMode(), QPainter::CompositionMode_Source);
    }
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) {
            // The 2 x 1 icon stretched to 4 x 2 at (1, 1) covers x 1 to 4; its red left half lands
            // on x 1 and 2, and its transparent right half leaves x 3 and 4 blue.
            const bool red = (x == 1 || x == 2) && (y == 1 || y == 2);
            EXPECT_EQ(canvas.pixel(x, y), red ? 0xFFFF0000u : 0xFF0000FFu) << x << "," << y;
        }
    QImage own = Filled(4, 2, 0xFF000000);
    // Size 0 draws at the icon's own size, so only (2, 1) turns red and (3, 1) stays black.
    EXPECT_TRUE(DrawIconEx(own, 2, 1, icon, 0, 0));
    EXPECT_EQ(own.pixel(2, 1), 0xFFFF0000u);
    EXPECT_EQ(own.pixel(3, 1), 0xFF000000u);
    EXPECT_EQ(own.pixel(1, 1), 0xFF000000u);
    EXPECT_FALSE(DrawIconEx(own, 0, 0, icon, -1, 2));
    // A painter with no device is refused.
    QPainter inactive;
    EXPECT_FALSE(DrawIconEx(inactive, 0, 0, icon, 0, 0));
    DestroyIcon(icon);
}

TEST(WinIcons, DrawIconExMixesHalfTransparentPixels)
{
    ICONINFO info;
    info.hbmColor = Filled(1, 1, 0x80FFFFFF);
    info.hbmMask = QImage(1, 1, QImage::Format_Mono);
    const HICON icon = CreateIconIndirect(&info);
    QImage canvas = Filled(1, 1, 0xFF000000);
    ASSERT_TRUE(DrawIconEx(canvas, 0, 0, icon, 0, 0));
    // 0x80 white over black gives about 128/255 of white, and the result stays opaque.
    EXPECT_NEAR(qRed(canvas.pixel(0, 0)), 128, 2);
    EXPECT_EQ(qAlpha(canvas.pixel(0, 0)), 255);
    DestroyIcon(icon);
}

TEST(WinIcons, TIconOwnsItsHandle)
{
    const Integer live = LiveIconCount();
    HICON kept = 0;
    {
        TIcon icon;
        EXPECT_TRUE(icon.Empty());
        // TIcon takes ownership of the handle it is given.
        icon.SetHandle(SolidIconRgb(48, 48, 0xFF123456));
        const HICON first = icon.Handle();
        icon.SetHandle(SolidIconRgb(8, 8, 0xFF654321));
        EXPECT_TRUE(IconImage(first).isNull()); // the previous handle was freed
        // Width and Height report SystemIconSize, not the 8 x 8 of the image.
        EXPECT_EQ(icon.Width(), SystemIconSize);
        EXPECT_EQ(icon.Height(), SystemIconSize);
        QImage canvas = Filled(10, 10, 0xFF000000);
        QPainter painter(&canvas);
        icon.Draw(painter, Rect(1, 1, 9, 9));
        painter.end();
        EXPECT_EQ(canvas.pixel(1, 1), 0xFF654321u);
        EXPECT_EQ(canvas.pixel(8, 8), 0xFF654321u);
        // The rectangle's right and bottom edges are exclusive, so (9, 9) stays black.
        EXPECT_EQ(canvas.pixel(9, 9), 0xFF000000u);
        icon.SetHandle(SolidIconRgb(2, 2, 0xFF000000));
        // ReleaseHandle gives up ownership, so this handle must be destroyed by the caller.
        kept = icon.ReleaseHandle();
        EXPECT_TRUE(icon.Empty());
        icon.SetHandle(SolidIconRgb(2, 2, 0xFF000000));
    }
    // The icon set last was freed with the TIcon, and only the released handle is still live.
    EXPECT_EQ(LiveIconCount(), live + 1);
    EXPECT_TRUE(DestroyIcon(kept));
}
