/*
 * Tests the image helpers: EXIF orientation read from JPEG and TIFF bytes, loading and fitting
 * bitmaps, hex text, icons from icon files, pictures and an icon theme, icon locations, an icon's
 * in-memory resource layout, shadow and reflection icons, and colour texts. The Images fixture
 * gives each test a temporary folder, and Write and Save put bytes or encoded pictures there and
 * return the path. Quarters gives a picture whose four coloured quarters, read back with
 * QuartersOf, show any turn or flip as a four-letter string. Handles made here are destroyed by
 * the tests, and LiveIconCount checks that nothing is left behind.
 */
#include "zorUni_Lib_Images.h"

#include "IconResources.h"
#include "ScopedOverride.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QtEndian>

#include <optional>
#include <random>

namespace {

using namespace icontest;

// ---- Files the tests write ----

class Images : public testing::Test {
protected:
    QString Path(const QString &name) const { return dir.filePath(name); }
    // A failed open is recorded and the path is returned anyway, so the test carries on and later
    // checks show what went wrong.
    QString Write(const QString &name, const QByteArray &bytes) const
    {
        QFile f(Path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return Path(name);
    }
    // Quality 100 keeps lossy formats as close to the source colours as they go.
    QString Save(const QString &name, const QImage &image, const char *format) const
    {
        EXPECT_TRUE(image.save(Path(name), format, 100));
        return Path(name);
    }
    QTemporaryDir dir;
};

// 32 x 16 in four quarters: red, blue above; green, white below.
QImage Quarters()
{
    // RGB32 has no alpha, so every loader in these tests sees an opaque picture.
    QImage image(32, 16, QImage::Format_RGB32);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x)
            image.setPixel(x, y,
                           y < 8 ? (x < 16 ? qRgb(255, 0, 0) : qRgb(0, 0, 255))
                                 : (x < 16 ? qRgb(0, 255, 0) : qRgb(255, 255, 255)));
    return image;
}

// Wide margins let colours shifted by JPEG compression still classify: (230, 40, 30) is R since
// 230 exceeds both 40 + 100 and 30 + 100. White is tested first because no channel dominates it,
// and anything unclear becomes '?', which no expected string holds.
char Classify(QRgb c)
{
    const int r = qRed(c), g = qGreen(c), b = qBlue(c);
    if (r > 200 && g > 200 && b > 200)
        return 'W';
    if (r > g + 100 && r > b + 100)
        return 'R';
    if (g > r + 100 && g > b + 100)
        return 'G';
    if (b > r + 100 && b > g + 100)
        return 'B';
    return '?';
}

// The quarters' colours read left to right, top to bottom.
std::string QuartersOf(const QImage &image)
{
    // Samples the centre of each quarter, far from the borders where scaling and compression mix
    // colours; a 32 x 16 picture is read at (8, 4), (24, 4), (8, 12) and (24, 12).
    const int w = image.width(), h = image.height();
    std::string s;
    for (const QPoint &p :
         {QPoint(w / 4, h / 4), QPoint(3 * w / 4, h / 4), QPoint(w / 4, 3 * h / 4), QPoint(3 * w / 4, 3 * h / 4)})
        s += Classify(image.pixel(p));
    return s;
}

void PutBE16(QByteArray &out, uint16_t v)
{
    char b[2];
    qToBigEndian(v, b);
    out.append(b, 2);
}

// A TIFF structure with one directory holding the orientation entry.
QByteArray TiffWithOrientation(uint16_t orientation, bool bigEndian, uint16_t type = 3)
{
    // Byte order mark, 42 and offset 8 to the first directory make the TIFF header. Each 12-byte
    // entry holds tag, type, count and a 2-byte value padded to 4, and the zero after the entries
    // ends the chain of directories.
    QByteArray t;
    auto u16 = [&](uint16_t v) { bigEndian ? PutBE16(t, v) : PutLE16(t, v); };
    auto u32 = [&](uint32_t v) {
        char b[4];
        bigEndian ? qToBigEndian(v, b) : qToLittleEndian(v, b);
        t.append(b, 4);
    };
    t.append(bigEndian ? "MM" : "II");
    u16(42);
    u32(8);
    u16(2);                                       // two entries
    // The width entry comes first so the reader must step over an entry to reach tag 274.
    u16(0x0100), u16(3), u32(1), u16(32), u16(0); // image width first
    // Type 3 is a 16-bit value; passing another type checks that the reader rejects an entry not
    // in that short form.
    u16(274), u16(type), u32(1), u16(orientation), u16(0);
    u32(0);
    return t;
}

// The JPEG with an "Exif" APP1 segment right after its start marker.
QByteArray WithExif(const QByteArray &jpeg, const QByteArray &tiff)
{
    // The segment length counts its own two bytes, the six of the Exif name and the TIFF. For the
    // 38-byte TIFF built above that is 46, so the segment ends at byte 50 of the file.
    QByteArray app1("\xFF\xE1", 2);
    PutBE16(app1, uint16_t(2 + 6 + tiff.size()));
    app1.append(QByteArray("Exif\0\0", 6));
    app1 += tiff;
    // The first two bytes are the start marker, so the segment is spliced in right after them.
    return jpeg.left(2) + app1 + jpeg.mid(2);
}

QByteArray JpegBytes(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 100);
    return bytes;
}

// JPEG writing depends on an image plugin, so the JPEG tests skip without it.
bool CanWriteJpeg() { return QImageWriter::supportedImageFormats().contains("jpeg"); }

// Orientations 2, 3, 4, 6 and 8 map to a flip or a turn. 5 and 7, which would need a flip and a
// turn together, give none, as do 0 and values past 8.
TEST(ImagesExif, OrientationTable)
{
    const struct {
        Word orientation;
        TWicTransform expected;
    } cases[] = {{0, wtNone},         {1, wtNone}, {2, wtFlipHorizontal}, {3, wtRotate180},
                 {4, wtFlipVertical}, {5, wtNone}, {6, wtRotate90},       {7, wtNone},
                 {8, wtRotate270},    {9, wtNone}, {0xFFFF, wtNone}};
    for (const auto &c : cases)
        EXPECT_EQ(ExifOrientationTransform(c.orientation), c.expected) << c.orientation;
}

// Each orientation is written in one byte order, read back as the same number and applied while
// loading. For 6 the red, blue over green, white quarters turn clockwise into green, red over
// white, blue, and the sides swap to 16 x 32.
TEST_F(Images, JpegStandsUprightByItsOrientation)
{
    if (!CanWriteJpeg())
        GTEST_SKIP() << "no JPEG writer";
    const QByteArray jpeg = JpegBytes(Quarters());
    const struct {
        uint16_t orientation;
        bool bigEndian;
        QSize size;
        const char *quarters;
    } cases[] = {
        {1, false, {32, 16}, "RBGW"}, {2, true, {32, 16}, "BRWG"},  {3, false, {32, 16}, "WGBR"},
        {4, true, {32, 16}, "GWRB"},  {5, false, {32, 16}, "RBGW"}, {6, true, {16, 32}, "GRWB"},
        {7, false, {32, 16}, "RBGW"}, {8, false, {16, 32}, "BWRG"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.orientation);
        const QString file =
            Write(QStringLiteral("photo.jpg"), WithExif(jpeg, TiffWithOrientation(c.orientation, c.bigEndian)));
        // The second argument is true for the JPEG files and false for the bare TIFF files in
        // these tests.
        EXPECT_EQ(ReadExifOrientation(file, true), c.orientation);
        TBitmap bitmap;
        ASSERT_TRUE(LoadWicImage(file, bitmap));
        EXPECT_EQ(QSize(bitmap.Width(), bitmap.Height()), c.size);
        EXPECT_EQ(QuartersOf(bitmap.Image()), c.quarters);
        EXPECT_EQ(bitmap.PixelFormat(), pf24bit); // no alpha
    }
}

// An entry of type 4 holds the value as 32 bits, and the result 0 shows only the short form
// counts; a JPEG without EXIF, a PNG and a missing file also give 0.
TEST_F(Images, OrientationOnlyFromAShortEntry)
{
    if (!CanWriteJpeg())
        GTEST_SKIP() << "no JPEG writer";
    const QByteArray jpeg = JpegBytes(Quarters());
    EXPECT_EQ(ReadExifOrientation(Write("a.jpg", WithExif(jpeg, TiffWithOrientation(6, false, 4))), true), 0);
    EXPECT_EQ(ReadExifOrientation(Write("b.jpg", jpeg), true), 0);
    // A PNG is not turned by anything.
    const QString png = Save("c.png", Quarters(), "PNG");
    TBitmap bitmap;
    ASSERT_TRUE(LoadWicImage(png, bitmap));
    EXPECT_EQ(QuartersOf(bitmap.Image()), "RBGW");
    EXPECT_EQ(ReadExifOrientation(png, true), 0);
    // A TIFF file's own first directory.
    EXPECT_EQ(ReadExifOrientation(Write("d.tif", TiffWithOrientation(8, true)), false), 8);
    EXPECT_EQ(ReadExifOrientation(Write("e.tif", TiffWithOrientation(3, false)), false), 3);
    EXPECT_EQ(ReadExifOrientation(Path("missing.jpg"), true), 0);
}

TEST_F(Images, ExifReaderSurvivesTruncatedAndDamagedFiles)
{
    if (!CanWriteJpeg())
        GTEST_SKIP() << "no JPEG writer";
    const QByteArray good = WithExif(JpegBytes(Quarters()), TiffWithOrientation(6, false));
    const QString file = Path("f.jpg");
    // Prefixes of 0 to 120 bytes cut the file at every one of the 50 bytes up to the end of the
    // EXIF segment and well into the picture, so each partial read must stop with 0 or the full 6.
    for (qsizetype n = 0; n <= 120; ++n) {
        Write("f.jpg", good.left(n));
        const Word o = ReadExifOrientation(file, true);
        EXPECT_TRUE(o == 0 || o == 6) << n;
        ReadExifOrientation(file, false);
    }
    std::mt19937 random(1234);
    // A fixed seed repeats the same damage every run; the changed bytes fall in the first 64,
    // which cover the markers, the segment length and the whole TIFF.
    for (int round = 0; round < 400; ++round) {
        QByteArray damaged = good;
        for (int k = 0; k < 4; ++k)
            damaged[int(random() % 64)] = char(random());
        Write("f.jpg", damaged);
        ReadExifOrientation(file, true); // any value, no crash and no read outside
        ReadExifOrientation(file, false);
    }
    TBitmap bitmap;
    Write("f.jpg", good.left(good.size() / 2));
    LoadWicImage(file, bitmap); // a cut-off photo loads or fails, nothing more
}

// ---- Bitmaps from files ----

TEST_F(Images, LoadBitmapFitsTheMaximumSizeKeepingProportions)
{
    // 400 x 100 under 64 becomes 64 x 16, keeping the 4 to 1 ratio, and pictures already within
    // the limit keep their size. 1000 x 1 under 10 would give a height of 0.01, which is kept at
    // 1. A maximum of 0 or below means no limit.
    const struct {
        QSize size;
        Integer maxSize;
        QSize expected;
    } cases[] = {
        {{400, 100}, 64, {64, 16}}, {{100, 400}, 64, {16, 64}}, {{50, 40}, 64, {50, 40}},
        {{64, 64}, 64, {64, 64}},   {{1000, 1}, 10, {10, 1}}, // never a side of 0
        {{1, 1000}, 10, {1, 10}},   {{30, 20}, 0, {30, 20}},    {{30, 20}, -5, {30, 20}},
    };
    for (bool smooth : {false, true})
        for (const auto &c : cases) {
            SCOPED_TRACE(testing::Message()
                         << c.size.width() << "x" << c.size.height() << " max " << c.maxSize << " smooth " << smooth);
            QImage image(c.size, QImage::Format_ARGB32);
            image.fill(qRgba(10, 200, 30, 255));
            const QString file = Save(QStringLiteral("p.png"), image, "PNG");
            std::unique_ptr<TBitmap> bitmap;
            // A uniform fill scales to the same colour in either mode, so pixel (0, 0) must match
            // exactly.
            ASSERT_TRUE(LoadBitmapFromFile(file, bitmap, smooth, c.maxSize));
            EXPECT_EQ(QSize(bitmap->Width(), bitmap->Height()), c.expected);
            EXPECT_EQ(bitmap->Canvas().Pixels(0, 0), RGB(10, 200, 30));
        }
}

// Every failure still leaves a non-null bitmap, empty where checked: an empty name, a missing
// file, bytes that only start like a PNG, or a folder.
TEST_F(Images, LoadBitmapAlwaysHandsOutABitmap)
{
    std::unique_ptr<TBitmap> bitmap;
    EXPECT_FALSE(LoadBitmapFromFile(QString(), bitmap, true, 0));
    ASSERT_NE(bitmap, nullptr);
    EXPECT_TRUE(bitmap->Empty());
    EXPECT_FALSE(LoadBitmapFromFile(Path("missing.bmp"), bitmap, true, 0));
    ASSERT_NE(bitmap, nullptr);
    EXPECT_FALSE(LoadBitmapFromFile(Write("junk.png", QByteArray("\x89PNG not really", 15)), bitmap, true, 0));
    ASSERT_NE(bitmap, nullptr);
    EXPECT_TRUE(bitmap->Empty());
    EXPECT_FALSE(LoadBitmapFromFile(dir.path(), bitmap, true, 0)); // a folder is no file

    // A BMP by any name loads directly.
    ASSERT_TRUE(LoadBitmapFromFile(Save("picture.dat", Quarters(), "BMP"), bitmap, false, 0));
    EXPECT_EQ(QuartersOf(bitmap->Image()), "RBGW");
}

// Shrinking to one pixel averages the two columns on their own: red 255 and 0 give about 127, blue
// likewise, and alpha 255 and 0 about 127, so colour is not weighted by alpha.
TEST_F(Images, SmoothScalingAveragesColourAndAlphaAlike)
{
    // Opaque red beside transparent blue: the colours and the alpha are averaged each on their own.
    QImage image(2, 2, QImage::Format_ARGB32);
    for (int y = 0; y < 2; ++y) {
        image.setPixel(0, y, qRgba(255, 0, 0, 255));
        image.setPixel(1, y, qRgba(0, 0, 255, 0));
    }
    std::unique_ptr<TBitmap> bitmap;
    // A maximum of 1 shrinks the 2 x 2 picture to 1 x 1.
    ASSERT_TRUE(LoadBitmapFromFile(Save("half.png", image, "PNG"), bitmap, true, 1));
    EXPECT_EQ(bitmap->PixelFormat(), pf32bit);
    const QRgb p = bitmap->Image().pixel(0, 0);
    EXPECT_NEAR(qRed(p), 127, 2);
    EXPECT_NEAR(qBlue(p), 127, 2);
    EXPECT_NEAR(qAlpha(p), 127, 2);

    // Without smoothing one of the pixels is taken as it is.
    ASSERT_TRUE(LoadBitmapFromFile(Path("half.png"), bitmap, false, 1));
    const QRgb q = bitmap->Image().pixel(0, 0);
    EXPECT_TRUE(q == qRgba(255, 0, 0, 255) || q == qRgba(0, 0, 255, 0));

    // StretchWithAlpha refuses both an empty source and an empty destination.
    TBitmap empty, dest(2, 2);
    EXPECT_FALSE(StretchWithAlpha(dest, empty));
    EXPECT_FALSE(StretchWithAlpha(empty, dest));
}

TEST_F(Images, HexText)
{
    QByteArray bmp;
    QBuffer buffer(&bmp);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(Quarters().save(&buffer, "BMP"));
    // The BMP's bytes as two hex digits each.
    const QString hex = QString::fromLatin1(bmp.toHex());
    std::unique_ptr<TBitmap> bitmap;
    ASSERT_TRUE(HexToBitmap(hex.constData(), Integer(hex.size()), bitmap));
    EXPECT_EQ(QuartersOf(bitmap->Image()), "RBGW");
    // A bad digit returns false and resets the bitmap to null, unlike LoadBitmapFromFile, which
    // always leaves one.
    const QString bad = QStringLiteral("4X");
    EXPECT_FALSE(HexToBitmap(bad.constData(), 2, bitmap));
    EXPECT_EQ(bitmap, nullptr);
    EXPECT_FALSE(HexToBitmap(hex.constData(), 3, bitmap)); // odd length
    // n & ~1 rounds each cut down to an even count so only whole bytes are offered: 7 becomes 6
    // and 21 becomes 20.
    for (Integer n = 0; n < Integer(hex.size()); n += 7)   // cut off anywhere: false or a bitmap, never a crash
        HexToBitmap(hex.constData(), n & ~1, bitmap);
    EXPECT_FALSE(HexToBitmap(nullptr, 4, bitmap));
}

// ---- Icons from files ----

Entry SquareEntry(const QByteArray &data, uint8_t side)
{
    Entry e;
    e.Data = data;
    e.Width = e.Height = side;
    return e;
}

// Asked for 30, the 32 entry is nearest and the icon reports its real 32; asked for 18, the 16
// entry wins. Replacing the first icon with the second and leaving the block destroys both, so the
// live count returns to where it began.
TEST_F(Images, IconFromAnIconFilePicksTheNearestSize)
{
    const QString ico = Write("two.ico", IconFile({SquareEntry(SolidDib(16, 32, qRgb(255, 0, 0)), 16),
                                                   SquareEntry(SolidDib(32, 32, qRgb(0, 0, 255)), 32)}));
    const Integer before = LiveIconCount();
    {
        std::unique_ptr<TIcon> icon;
        ASSERT_TRUE(LoadIconFromImageFile(ico, icon, true, 30));
        EXPECT_EQ(icon->Width(), 32); // its real size
        EXPECT_EQ(qBlue(IconImage(icon->Handle()).pixel(5, 5)), 255);
        ASSERT_TRUE(LoadIconFromImageFile(ico, icon, true, 18));
        EXPECT_EQ(icon->Width(), 16);
    }
    EXPECT_EQ(LiveIconCount(), before);

    // A picture under an icon's name goes the way of the pictures; so does any other image.
    std::unique_ptr<TIcon> icon;
    // The PNG under an .ico name is fitted into 16 keeping proportions, 32 x 16 to 16 x 8, while a
    // maximum of 0 keeps it whole. A missing file returns false and leaves no icon.
    ASSERT_TRUE(LoadIconFromImageFile(Save("picture.ico", Quarters(), "PNG"), icon, true, 16));
    EXPECT_EQ(IconImage(icon->Handle()).size(), QSize(16, 8));
    ASSERT_TRUE(LoadIconFromImageFile(Save("picture.png", Quarters(), "PNG"), icon, false, 0));
    EXPECT_EQ(QuartersOf(IconImage(icon->Handle())), "RBGW");
    EXPECT_FALSE(LoadIconFromImageFile(Path("missing.ico"), icon, true, 16));
    EXPECT_EQ(icon, nullptr);
    EXPECT_FALSE(LoadIconFromImageFile(Write("junk.ico", "not an icon"), icon, true, 16));
}

TEST(ImagesIcons, BitmapToIconKeepsTheAlphaOfA32BitBitmap)
{
    // The bottom-right pixel is fully transparent and must stay so in the icon while the rest keep
    // their colour and full alpha; an empty bitmap gives false.
    TBitmap bitmap(3, 2, pf32bit);
    QImage image(3, 2, QImage::Format_ARGB32);
    image.fill(qRgba(0, 255, 0, 255));
    image.setPixel(2, 1, qRgba(0, 0, 0, 0));
    bitmap.Assign(image);
    std::unique_ptr<TIcon> icon;
    ASSERT_TRUE(BitmapToIcon(bitmap, icon));
    const QImage made = IconImage(icon->Handle());
    EXPECT_EQ(made.pixel(0, 0), qRgba(0, 255, 0, 255));
    EXPECT_EQ(qAlpha(made.pixel(2, 1)), 0);
    TBitmap empty;
    EXPECT_FALSE(BitmapToIcon(empty, icon));
}

// A small icon theme with a 16- and a 32-pixel icon for plain text and for folders.
class ImagesTheme : public Images {
protected:
    // index.theme declares two fixed-size folders. Each name has a red icon at 16 and a blue one
    // at 32, so the colour tells which size was picked.
    void SetUp() override
    {
        QDir(dir.path()).mkpath("vtest/16");
        QDir(dir.path()).mkpath("vtest/32");
        Write("vtest/index.theme", "[Icon Theme]\nName=vtest\nDirectories=16,32\n\n[16]\nSize=16\nType=Fixed\n\n"
                                   "[32]\nSize=32\nType=Fixed\n");
        for (const char *name : {"text-plain", "folder"}) {
            Write(QStringLiteral("vtest/16/%1.png").arg(name), SolidPng(16, 16, qRgb(255, 0, 0)));
            Write(QStringLiteral("vtest/32/%1.png").arg(name), SolidPng(32, 32, qRgb(0, 0, 255)));
        }
        paths.emplace(QIcon::themeSearchPaths(), QIcon::setThemeSearchPaths, QStringList{dir.path()});
        name.emplace(QIcon::themeName(), QIcon::setThemeName, QStringLiteral("vtest"));
    }
    // Set once the theme's files are written.
    std::optional<ScopedSetting<QStringList>> paths;
    std::optional<ScopedSetting<QString>> name;
};

// A text file's icon comes from its type in the theme at the nearest size: 48 gets the 32 icon and
// 8 the 16. Index 1 gives 0, an .ico file gives its own image, the default folder icon comes at
// 16, and an empty path gives 0.
TEST_F(ImagesTheme, FileIconsFromIconFilesThenFromTheTheme)
{
    const QString text = Write("notes.txt", "hello");
    const struct {
        Integer size;
        int side;
        QRgb colour;
    } cases[] = {
        {32, 32, qRgb(0, 0, 255)}, {48, 32, qRgb(0, 0, 255)}, {16, 16, qRgb(255, 0, 0)}, {8, 16, qRgb(255, 0, 0)}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.size);
        const HICON icon = ExtractIconFromFile(text, 0, c.size);
        ASSERT_NE(icon, 0);
        const QImage image = IconImage(icon);
        EXPECT_EQ(image.size(), QSize(c.side, c.side));
        EXPECT_EQ(image.pixel(3, 3), c.colour);
        DestroyIcon(icon);
    }
    EXPECT_EQ(ExtractIconFromFile(text, 1, 32), 0); // a file has one icon here

    const QString ico = Write("green.ico", IconFile({SquareEntry(SolidDib(32, 32, qRgb(0, 255, 0)), 32)}));
    const HICON fromFile = ExtractIconFromFile(ico, 0, 32);
    ASSERT_NE(fromFile, 0);
    EXPECT_EQ(IconImage(fromFile).pixel(3, 3), qRgb(0, 255, 0));
    DestroyIcon(fromFile);

    const HICON folder = GetFolderDefaultIcon(16);
    ASSERT_NE(folder, 0);
    EXPECT_EQ(IconImage(folder).size(), QSize(16, 16));
    DestroyIcon(folder);
    EXPECT_EQ(ExtractIconFromFile(QString(), 0, 32), 0);
}

TEST_F(ImagesTheme, NoThemeIconGivesNone)
{
    // Pointing the search path at a folder that does not exist leaves the theme without icons for
    // the rest of this test.
    QIcon::setThemeSearchPaths({Path("nowhere")});
    EXPECT_EQ(ExtractIconFromFile(Write("notes.txt", "x"), 0, 32), 0);
}

// The text after the last comma is the index only when it is a number once spaces are trimmed, and
// $ marks hex, so $10 is 16. Paired quotes around the path are removed while a lone quote stays.
// Without a number the whole text is the path and the index is set to 0, not left alone.
TEST(ImagesIcons, SplitIconLocation)
{
    const struct {
        QString location;
        QString path;
        Integer index;
    } cases[] = {
        {R"("C:\Program Files\a.dll" , -101)", R"(C:\Program Files\a.dll)", -101},
        {"shell32.dll", "shell32.dll", 0},
        {"a.dll,abc", "a.dll,abc", 0}, // no number after the comma: all of it is the path
        {"a,b.dll,3", "a,b.dll", 3},   // at the last comma
        {"  x.exe ,  $10", "x.exe", 16},
        {"\"only one quote,2", "\"only one quote", 2},
        {",5", "", 5},
        {"", "", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.location.toStdString());
        QString path = "old";
        Integer index = 77;
        SplitIconLocation(c.location, path, index);
        EXPECT_EQ(path, c.path);
        EXPECT_EQ(index, c.index);
    }
}

// Only a symbolic link resolves, giving its target with index 0; a plain file and a missing path
// give an empty name.
TEST_F(Images, ShortcutIsASymbolicLink)
{
    const QString target = Write("target.txt", "x");
    ASSERT_TRUE(QFile::link(target, Path("link.txt")));
    QString file = "old";
    Integer index = 9;
    ResolveShortcutIcon(Path("link.txt"), file, index);
    EXPECT_EQ(file, target);
    EXPECT_EQ(index, 0);
    ResolveShortcutIcon(target, file, index);
    EXPECT_EQ(file, QString());
    ResolveShortcutIcon(Path("missing"), file, index);
    EXPECT_EQ(file, QString());
}

// ---- Icons in memory and derived icons ----

HICON IconOf(const QImage &image)
{
    // The mask is all zero bits, so the transparency the tests look for lies only in the colour
    // image's alpha.
    ICONINFO info;
    info.hbmColor = image.convertToFormat(QImage::Format_ARGB32);
    info.hbmMask = QImage(image.size(), QImage::Format_Mono);
    info.hbmMask.fill(0);
    return CreateIconIndirect(&info);
}

// The 3 x 2 icon serialises to a 40-byte header, 3 x 2 x 4 colour bytes and a 1-bit mask whose
// 3-pixel rows pad to 4 bytes each: 40 + 24 + 8 = 72. The header's height of 4 counts colour and
// mask rows together.
TEST(ImagesIcons, IconResourceMemoryLayout)
{
    QImage image(3, 2, QImage::Format_ARGB32);
    image.fill(qRgba(10, 20, 30, 255));
    image.setPixel(0, 0, qRgba(0, 0, 0, 0)); // top-left transparent
    const HICON icon = IconOf(image);

    QByteArray mem;
    DWORD size = 0;
    ASSERT_TRUE(IconToIcoMem(icon, mem, &size));
    ASSERT_EQ(size, DWORD(mem.size()));
    EXPECT_EQ(size, 40u + 3 * 2 * 4 + 2 * 4);
    const uchar *p = reinterpret_cast<const uchar *>(mem.constData());
    EXPECT_EQ(qFromLittleEndian<uint32_t>(p), 40u);
    EXPECT_EQ(qFromLittleEndian<int32_t>(p + 4), 3);
    EXPECT_EQ(qFromLittleEndian<int32_t>(p + 8), 4); // twice the height
    EXPECT_EQ(qFromLittleEndian<uint16_t>(p + 14), 32);
    // Bottom-up: the top row is the second in memory; its first pixel is transparent and masked.
    EXPECT_EQ(p[40 + 12 + 0], 0);
    EXPECT_EQ(p[40 + 0], 30); // blue first
    EXPECT_EQ(p[40 + 3], 255);
    // The mask starts after the 24 colour bytes, and each row's first pixel is the high bit of its
    // first byte.
    const uchar *mask = p + 40 + 24;
    EXPECT_EQ(mask[0], 0x00);        // bottom row: all opaque
    EXPECT_EQ(mask[4] & 0x80, 0x80); // top row: the first pixel transparent
    // The serialised bytes decode back into an icon with the same image.
    const HICON again = CreateIconFromResourceEx(p, size, true, 0x30000, 0, 0, LR_DEFAULTCOLOR);
    EXPECT_EQ(IconImage(again), IconImage(icon));

    // Without a size pointer the array begins with the size as 4 little-endian bytes, followed by
    // the same resource.
    QByteArray prefixed;
    ASSERT_TRUE(IconToIcoMem(icon, prefixed));
    EXPECT_EQ(qFromLittleEndian<uint32_t>(prefixed.constData()), size);
    EXPECT_EQ(prefixed.mid(4), mem);

    TIcoMem kept;
    ASSERT_TRUE(IconToIcoMem(icon, kept));
    EXPECT_EQ(kept.Size, size);
    EXPECT_EQ(kept.Mem, mem);

    // A null icon gives false and empties the array.
    EXPECT_FALSE(IconToIcoMem(0, mem, &size));
    EXPECT_TRUE(mem.isEmpty());
    DestroyIcon(icon);
    DestroyIcon(again);
}

// Here s is the sum of the four neighbours' alphas and a is the pixel's alpha scaled by the
// opacity; 1148 is 4 x 255 + 128, so a pixel with four opaque neighbours keeps a. The corner has
// two: 255 x 638 / 1148 is about 141.7, so 142; at opacity 128 the edge gives 128 x 893 / 1148,
// about 99.6, so 100.
TEST(ImagesIcons, ShadowIconIsBlackAndSoftAtItsEdges)
{
    QImage image(3, 3, QImage::Format_ARGB32);
    image.fill(qRgba(255, 0, 0, 255));
    const HICON icon = IconOf(image);
    const struct {
        Integer opacity;
        int corner, edge, centre;
    } cases[] = {
        {255, 142, 198, 255}, // a * (s + 128) / 1148 with 2, 3 and 4 opaque neighbours
        {128, 71, 100, 128},
        {0, 0, 0, 0},
        {999, 142, 198, 255}, // kept to 255
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.opacity);
        const HICON shadow = MakeShadowIcon(icon, c.opacity);
        ASSERT_NE(shadow, 0);
        const QImage s = IconImage(shadow);
        EXPECT_EQ(qAlpha(s.pixel(0, 0)), c.corner);
        EXPECT_EQ(qAlpha(s.pixel(1, 0)), c.edge);
        EXPECT_EQ(qAlpha(s.pixel(1, 1)), c.centre);
        // Wherever the shadow shows, its colour is black whatever the icon's colour.
        if (c.centre) {
            EXPECT_EQ(s.pixel(1, 1) & 0xFFFFFF, 0u);
        }
        DestroyIcon(shadow);
    }
    DestroyIcon(icon);

    // Halves round to even: alpha 1 with neighbours of 255 and 191 gives 0.5, so 0.
    QImage tie(2, 2, QImage::Format_ARGB32);
    tie.fill(qRgba(0, 0, 0, 0));
    tie.setPixel(0, 0, qRgba(9, 9, 9, 1));
    tie.setPixel(1, 0, qRgba(9, 9, 9, 255));
    tie.setPixel(0, 1, qRgba(9, 9, 9, 191));
    const HICON tieIcon = IconOf(tie);
    const HICON tieShadow = MakeShadowIcon(tieIcon, 255);
    EXPECT_EQ(qAlpha(IconImage(tieShadow).pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(IconImage(tieShadow).pixel(1, 1)), 0); // alpha 0 stays
    DestroyIcon(tieIcon);
    DestroyIcon(tieShadow);
    // A null icon gives no shadow.
    EXPECT_EQ(MakeShadowIcon(0, 255), 0);
}

// The picture is flipped, so the reflection's top is the white bottom row at alpha 128. Row 1 is
// the third source row, blue, at 96, and from row 2, the middle, nothing shows.
TEST(ImagesIcons, ReflectionFadesFromHalfToNothingByTheMiddle)
{
    // Four rows, top to bottom red, green, blue, white, all opaque.
    QImage image(2, 4, QImage::Format_ARGB32);
    const QRgb rows[4] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 255)};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 2; ++x)
            image.setPixel(x, y, rows[y]);
    const HICON icon = IconOf(image);
    const HICON reflection = MakeReflectionIcon(icon);
    ASSERT_NE(reflection, 0);
    const QImage r = IconImage(reflection);
    EXPECT_EQ(r.pixel(0, 0), qRgba(255, 255, 255, 128)); // the bottom line on top at 128 / 255
    EXPECT_EQ(r.pixel(1, 1), qRgba(0, 0, 255, 96));      // 128 - 128 * 1 / 4
    EXPECT_EQ(qAlpha(r.pixel(0, 2)), 0);                 // the middle: nothing
    EXPECT_EQ(qAlpha(r.pixel(0, 3)), 0);
    DestroyIcon(reflection);
    DestroyIcon(icon);

    // One row, and extreme sides: no division by zero.
    for (const QSize size : {QSize(1, 1), QSize(300, 1), QSize(1, 300), QSize(5, 3)}) {
        // For a single row, that row is the top one, so its alpha is 128 even though it is also
        // the middle.
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        QImage thin(size, QImage::Format_ARGB32);
        thin.fill(qRgba(0, 0, 255, 255));
        const HICON t = IconOf(thin);
        const HICON tr = MakeReflectionIcon(t);
        ASSERT_NE(tr, 0);
        EXPECT_EQ(IconImage(tr).size(), size);
        EXPECT_EQ(qAlpha(IconImage(tr).pixel(0, 0)), 128);
        DestroyIcon(tr);
        DestroyIcon(t);
    }
    EXPECT_EQ(MakeReflectionIcon(0), 0);
}

// The shadow lands two pixels right and down from the icon at (2, 2), covering 4 to 7 so that (8,
// 8) lies past it. Its corner over white gives 255 x (255 - 142) / 255 = 113.
TEST(ImagesIcons, IconDrawnWithASoftBlackShadowBehindIt)
{
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(qRgba(255, 0, 0, 255));
    const HICON icon = IconOf(image);
    const Integer before = LiveIconCount();
    QImage surface(10, 10, QImage::Format_ARGB32);
    surface.fill(Qt::white);
    TCanvas canvas(&surface);
    DrawIconWithShadow(icon, canvas, 2, 2, 4, 4, 2, 2, 255);
    EXPECT_EQ(canvas.Pixels(3, 3), clRed);              // the icon over its shadow
    EXPECT_EQ(canvas.Pixels(6, 6), clBlack);            // the shadow's opaque inside
    EXPECT_EQ(canvas.Pixels(7, 7), RGB(113, 113, 113)); // its corner, alpha 142 over white
    EXPECT_EQ(canvas.Pixels(8, 8), clWhite);
    EXPECT_EQ(LiveIconCount(), before); // the shadow icon is gone again

    surface.fill(Qt::white);
    // The reflection of a red square over white: its top row is red at half alpha, so green and
    // blue fall to about 127, and its bottom row, past the middle, leaves the white alone.
    DrawIconReflection(icon, canvas, 0, 0, 4, 4);
    EXPECT_EQ(GetRValue(canvas.Pixels(0, 0)), 255);
    EXPECT_NEAR(GetGValue(canvas.Pixels(0, 0)), 127, 1); // half red over white
    EXPECT_EQ(canvas.Pixels(0, 3), clWhite);
    EXPECT_EQ(LiveIconCount(), before);
    DestroyIcon(icon);
}

// ---- Colour texts ----

TEST(ImagesColourText, ReadsPlatformIntegersWithRedAndBlueExchanged)
{
    // $ and 0x mark hex and anything else is decimal, and the first and third bytes swap. $FF8000
    // gives 0x0080FF, and $12345678 keeps its top byte, giving 0x12785634. The error is 0 on
    // success, otherwise the 1-based position of the first bad character, or one past the end when
    // digits are missing: empty text and a leading space give 1, 12a gives 3. Too large a value
    // reports the digit that overflows, 10 in both cases.
    const struct {
        QString text;
        Integer value;
        Integer error;
    } cases[] = {
        {"$FF8000", 0x0080FF, 0},
        {"0xff8000", 0x0080FF, 0},
        {"16711680", 0x0000FF, 0},
        {"$12345678", 0x12785634, 0},
        {"-1", -1, 0},
        {"", 0, 1},
        {"$", 0, 2},
        {"0x", 0, 3},
        {"12a", 0, 3},
        {"$FFG", 0, 4},
        {"$100000000", 0, 10},
        {"2147483648", 0, 10},
        {" 5", 0, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // The error starts at -7, so each case shows it is written, also on success.
        Integer error = -7;
        EXPECT_EQ(ColorTextToColor(c.text, error), c.value);
        EXPECT_EQ(error, c.error);
    }
    // A fixed seed repeats the same 2000 random texts of up to 13 characters. Any error must come
    // with the value 0 and lie between 0 and the length plus one.
    std::mt19937 random(99);
    const QString alphabet = QStringLiteral("$0xX+-19aFg ");
    for (int i = 0; i < 2000; ++i) {
        QString s;
        for (int n = int(random() % 14); n > 0; --n)
            s += alphabet[int(random() % alphabet.size())];
        Integer error = 0;
        const Integer v = ColorTextToColor(s, error);
        if (error != 0) {
            EXPECT_EQ(v, 0);
        }
        EXPECT_TRUE(error >= 0 && error <= s.size() + 1);
    }
}

} // namespace
