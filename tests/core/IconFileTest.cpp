/*
 * Tests TProcIcon::LoadFromFile_WithDesirableSize, which reads an icon file, chooses one image by
 * its nearness to a wanted side and by colour depth, and returns an HICON with that image's width
 * and height. The fixture writes each byte array built with IconFile to one file in a temporary
 * directory and loads it with the same TProcIcon. In the ranking cases, each entry is a solid
 * square in its own colour, so the pixel at the centre shows which entry was chosen. Other tests
 * feed broken, forged, truncated and fuzzed files. They check that bad entries are skipped, that
 * no more is read than the file holds, that the sizes are untouched on failure, and that no images
 * or handles are kept.
 */
#include "Icon_Handle.h"

#include "IconResources.h"
#include "SysUtils.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

using namespace icontest;

namespace {

class IconFile_ : public ::testing::Test {
protected:
    // Opening with Truncate means each call replaces the previous file at the same path, so one
    // test can load several files in turn.
    QString Write(const QByteArray &bytes)
    {
        const QString path = Dir.filePath(QStringLiteral("test.ico"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        return path;
    }

    HICON Load(const QByteArray &bytes, Integer wanted, Integer &width, Integer &height)
    {
        // The size outputs are passed by reference, so tests preset them to values they can check
        // after a failure.
        return Proc.LoadFromFile_WithDesirableSize(Write(bytes), wanted, width, height);
    }

    QTemporaryDir Dir;
    // The loader is shared by every load in one test, so its image list after a load can be
    // inspected.
    TProcIcon Proc;
};

// One entry of a ranking case: a square image of its own colour, so the chosen one shows in the pixels.
struct Spec {
    int Side;
    // The two Dir fields are written into the directory entry and may disagree with the image
    // data, which lets tests check which of the two is believed.
    int BitCount; // 0: a PNG stream
    uint8_t DirColorCount = 0;
    uint16_t DirBitCount = 32;
};

// Gives a distinct colour for each index: index 0 is (40,200,0) and index 1 is (90,170,7).
QRgb ColorOf(size_t index) { return qRgb(40 + 50 * int(index), 200 - 30 * int(index), 7 * int(index)); }

std::vector<Entry> EntriesOf(const std::vector<Spec> &specs)
{
    std::vector<Entry> entries;
    for (size_t i = 0; i < specs.size(); ++i) {
        const Spec &s = specs[i];
        Entry e;
        e.Data = s.BitCount ? SolidDib(s.Side, s.BitCount, ColorOf(i)) : SolidPng(s.Side, s.Side, ColorOf(i));
        // The side is stored as a byte, so a side of 256 is written as 0 in the directory.
        e.Width = e.Height = uint8_t(s.Side);
        e.ColorCount = s.DirColorCount;
        e.BitCount = s.DirBitCount;
        entries.push_back(e);
    }
    return entries;
}

struct RankCase {
    const char *Name;
    std::vector<Spec> Entries;
    Integer Wanted;
    size_t Chosen;
    int Side; // of the result
};

void PrintTo(const RankCase &c, std::ostream *out) { *out << c.Name; }

class IconFileRanking : public IconFile_, public ::testing::WithParamInterface<RankCase> {};

TEST_P(IconFileRanking, ChoosesTheBestImage)
{
    const RankCase &c = GetParam();
    Integer width = -1;
    Integer height = -1;
    const HICON icon = Load(IconFile(EntriesOf(c.Entries)), c.Wanted, width, height);
    ASSERT_NE(icon, 0);
    EXPECT_EQ(width, c.Side);
    EXPECT_EQ(height, c.Side);
    const QImage image = IconImage(icon);
    ASSERT_EQ(image.size(), QSize(c.Side, c.Side));
    // The loaded pixel is opaque, so the alpha byte is added before comparing.
    EXPECT_EQ(image.pixel(c.Side / 2, c.Side / 2), ColorOf(c.Chosen) | 0xFF000000u);
    DestroyIcon(icon);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IconFileRanking,
    ::testing::Values(RankCase{"ExactAmongThree", {{16, 32}, {32, 32}, {48, 32}}, 32, 1, 32},
                      RankCase{"EqualDistanceTakesTheLarger", {{32, 32}, {48, 32}}, 40, 1, 48},
                      RankCase{"EqualDistanceTakesTheLargerInAnyOrder", {{48, 32}, {32, 32}}, 40, 0, 48},
                      RankCase{"NearestSmaller", {{16, 32}, {48, 32}}, 20, 0, 16},
                      RankCase{"SameSizeMoreColourWins", {{32, 4, 16, 4}, {32, 32, 0, 32}}, 48, 1, 32},
                      RankCase{"ExactMatchStopsTheReading", {{32, 4, 16, 4}, {32, 32, 0, 32}}, 32, 0, 32},
                      RankCase{"LessColourNeverReplacesTheBest", {{16, 32}, {48, 8}}, 48, 0, 16},
                      RankCase{"DepthComesFromTheDataNotTheDirectory", {{32, 8, 0, 32}, {32, 24, 255, 1}}, 48, 1, 32},
                      RankCase{"PngComparedByItsRealSize", {{48, 32}, {256, 0}}, 256, 1, 256},
                      RankCase{"PngNearerThanTheBitmap", {{48, 32}, {256, 0}}, 200, 1, 256},
                      RankCase{"BitmapBeforePngWhenExact", {{48, 32}, {256, 0}}, 48, 0, 48},
                      RankCase{"BitmapOf256", {{256, 32}, {32, 32}}, 250, 0, 256}),
    [](const auto &info) { return std::string(info.param.Name); });

TEST_F(IconFile_, NonSquarePngReportsBothSides)
{
    Entry png;
    png.Data = SolidPng(64, 32, 0xFF336699);
    Integer width = 0;
    Integer height = 0;
    // There is only one entry, so the wanted 16 does not matter; the PNG's own 64x32 is reported.
    const HICON icon = Load(IconFile({png}), 16, width, height);
    ASSERT_NE(icon, 0);
    EXPECT_EQ(width, 64);
    EXPECT_EQ(height, 32);
    DestroyIcon(icon);
}

TEST_F(IconFile_, BadEntriesArePassedOver)
{
    const auto good = [](int side, QRgb color) {
        Entry e;
        e.Data = SolidDib(side, 32, color);
        return e;
    };
    Entry pastTheEnd = good(48, 0xFF0000FF);
    // One entry points past the end of the file and another declares a size no file could hold.
    pastTheEnd.ImageOffset = 0xFFFFFFF0u;
    Entry hugeSize = good(48, 0xFF0000FF);
    hugeSize.BytesInRes = 0xFFFFFFFFu;
    Entry undecodable = good(48, 0xFF0000FF);
    qToLittleEndian<uint32_t>(3, undecodable.Data.data() + 16); // compressed
    Entry empty = good(48, 0xFF0000FF);
    empty.BytesInRes = 0;
    Entry tooShortForAHeader = good(48, 0xFF0000FF);
    // Eight bytes are too few to hold a bitmap header.
    tooShortForAHeader.BytesInRes = 8;

    for (const Entry &bad : {pastTheEnd, hugeSize, undecodable, empty, tooShortForAHeader}) {
        for (const bool badFirst : {true, false}) {
            // Each bad 48 would beat the good 16 at a wanted size of 48 if it were read. Trying it
            // both first and last shows that it is skipped wherever it sits.
            const std::vector<Entry> entries = badFirst ? std::vector<Entry>{bad, good(16, 0xFF00FF00)}
                                                        : std::vector<Entry>{good(16, 0xFF00FF00), bad};
            Integer width = 0;
            Integer height = 0;
            const HICON icon = Load(IconFile(entries), 48, width, height);
            ASSERT_NE(icon, 0);
            EXPECT_EQ(width, 16);
            EXPECT_EQ(IconImage(icon).pixel(8, 8), 0xFF00FF00u);
            DestroyIcon(icon);
        }
    }
}

// Sizes come from the file: an image larger than an icon can be is not read, however the file declares it.
TEST_F(IconFile_, ImagesBeyondWhatAnIconCanBeArePassedOver)
{
    const auto entry = [](QByteArray Data) {
        Entry e;
        e.Data = std::move(Data);
        return e;
    };
    const struct {
        const char *Name;
        Entry Bad;
    } cases[] = {
        {"bitmap of 300", entry(SolidDib(300, 8, 0xFF0000FF))},
        {"PNG of 300", entry(SolidPng(300, 300, 0xFF0000FF))},
        {"PNG of 16 x 257", entry(SolidPng(16, 257, 0xFF0000FF))},
        {"2 MiB behind a bitmap of 48", entry(SolidDib(48, 32, 0xFF0000FF) + QByteArray(2 << 20, '\0'))},
    };
    Entry good;
    good.Data = SolidDib(16, 32, 0xFF00FF00);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        Integer width = 0;
        Integer height = 0;
        // A wanted size of 300 makes every bad entry the best match if it were read, so only
        // skipping it leaves the 16.
        const HICON icon = Load(IconFile({c.Bad, good}), 300, width, height);
        ASSERT_NE(icon, 0);
        EXPECT_EQ(width, 16);
        EXPECT_EQ(IconImage(icon).pixel(8, 8), 0xFF00FF00u);
        DestroyIcon(icon);
    }
}

// A forged directory may point every entry at one image: no more is read than the file holds.
TEST_F(IconFile_, EntriesSharingTheirDataAreReadOnlyAsFarAsTheFileGoes)
{
    Entry first;
    first.Data = SolidDib(16, 32, 0xFF00FF00);
    Entry again = first;
    // The offset 6 + 3 * 16 is where image data starts after the 6-byte header and three 16-byte
    // entries, that is, at the first image.
    again.ImageOffset = 6 + 3 * 16;
    again.Data.clear();
    again.BytesInRes = uint32_t(first.Data.size());
    Entry last;
    last.Data = SolidDib(48, 32, 0xFF0000FF);
    Integer width = 0;
    Integer height = 0;
    // Counting the shared image twice, reading the last entry as well would take more image bytes
    // than the file holds. The result stays the 16, while the plain file below shows that the 48
    // wins otherwise.
    const HICON icon = Load(IconFile({first, again, last}), 48, width, height);
    ASSERT_NE(icon, 0);
    EXPECT_EQ(width, 16);
    DestroyIcon(icon);
    const HICON plain = Load(IconFile({first, last}), 48, width, height);
    EXPECT_EQ(width, 48);
    DestroyIcon(plain);
}

// Bytes this process has read so far, by any means.
qint64 BytesRead()
{
    // The rchar line of /proc/self/io counts the bytes this process has read through system calls.
    // It is missing on systems without procfs, and -1 is returned then.
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : io.readAll().split('\n'))
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    return -1;
}

// Every entry of a forged directory may name the same large image that does not decode: the reading ends once it
// would have read more image data than the file holds, and chooses from what it read before.
TEST_F(IconFile_, AForgedDirectoryIsReadNoFurtherThanTheFileHolds)
{
    Entry good;
    good.Data = SolidDib(16, 32, 0xFF00FF00);
    std::vector<Entry> entries{good};
    Entry blob; // a mebibyte that no icon decodes from, named by every other entry
    blob.Data = QByteArray(1 << 20, '\0');
    entries.push_back(blob);
    const QByteArray once = IconFile(entries);
    Entry again;
    again.BytesInRes = uint32_t(blob.Data.size());
    // The blob is last in the file built as once, and 1000 more directory entries push it 16000
    // bytes further.
    again.ImageOffset = uint32_t(once.size() - blob.Data.size() + 16 * 1000); // the blob, behind the longer directory
    entries.insert(entries.end(), 1000, again);
    const QByteArray bytes = IconFile(entries);
    ASSERT_EQ(bytes.size(), once.size() + 16 * 1000);
    const QString path = Write(bytes);
    const qint64 before = BytesRead();
    ASSERT_GE(before, 0);
    Integer width = 0;
    Integer height = 0;
    const HICON icon = Proc.LoadFromFile_WithDesirableSize(path, 48, width, height);
    const qint64 read = BytesRead() - before;
    // A limit of twice the file plus 64 KiB leaves room for the file to be read more than once.
    // Reading the blob for all 1000 entries would take about a thousand times more.
    EXPECT_LE(read, 2 * bytes.size() + 65536) << "the file is " << bytes.size() << " bytes";
    ASSERT_NE(icon, 0);
    EXPECT_EQ(width, 16);
    DestroyIcon(icon);
}

TEST_F(IconFile_, NoIconLeavesTheSizesAlone)
{
    const QByteArray valid = IconFile(EntriesOf({{16, 32}, {32, 32}}));
    const auto header = [](uint16_t reserved, uint16_t type, std::optional<uint16_t> count) {
        return IconFileHeader{reserved, type, count};
    };
    const struct {
        const char *Name;
        QByteArray Bytes;
    } cases[] = {
        {"empty file", {}},
        {"header cut", valid.left(5)},
        {"reserved not 0", IconFile(EntriesOf({{16, 32}}), header(1, 1, {}))},
        {"cursor file", IconFile(EntriesOf({{16, 32}}), header(0, 2, {}))},
        {"type 0", IconFile(EntriesOf({{16, 32}}), header(0, 0, {}))},
        {"no entries", IconFile({})},
        {"count 0 before entries", IconFile(EntriesOf({{16, 32}}), header(0, 1, 0))},
        {"directory cut", valid.left(6 + 16 + 8)},
        {"cut inside the only image", IconFile(EntriesOf({{32, 32}})).chopped(1)},
        {"data replaced by random bytes", valid.left(38) + QByteArray(valid.size() - 38, '\x5A')},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        Integer width = -7;
        Integer height = -8;
        EXPECT_EQ(Load(c.Bytes, 32, width, height), 0);
        EXPECT_EQ(width, -7);
        EXPECT_EQ(height, -8);
    }
}

TEST_F(IconFile_, FileCutInsideTheLastImageStillGivesTheWholeOnes)
{
    Integer width = 0;
    Integer height = 0;
    // Cutting 10 bytes damages only the 32, so the loader falls back to the whole 16.
    const HICON icon = Load(IconFile(EntriesOf({{16, 32}, {32, 32}})).chopped(10), 32, width, height);
    ASSERT_NE(icon, 0);
    EXPECT_EQ(width, 16);
    DestroyIcon(icon);
}

TEST_F(IconFile_, DirectoryLongerThanTheFileIsReadAsFarAsItGoes)
{
    for (const uint16_t count : {uint16_t(3), uint16_t(65535)}) {
        Integer width = 0;
        Integer height = 0;
        const QByteArray bytes = IconFile(EntriesOf({{24, 32}}), {0, 1, count});
        const HICON icon = Load(bytes, 32, width, height);
        ASSERT_NE(icon, 0);
        EXPECT_EQ(width, 24);
        // The image list is sized from the entries that fit after the 6-byte header, not from the
        // declared count. For a count of 65535, that is (size - 6) / 16.
        EXPECT_EQ(Proc.Images().Capacity(), std::min<qsizetype>(count, (bytes.size() - 6) / 16));
        DestroyIcon(icon);
    }
}

TEST_F(IconFile_, KeepsNoImagesAndLeaksNoHandles)
{
    // An image added beforehand must be gone after the load, which shows the list is cleared
    // before it is filled.
    Proc.Images().Add(std::make_unique<TIconImage>());
    const Integer live = LiveIconCount();
    Integer width = 0;
    Integer height = 0;
    const HICON icon = Load(IconFile(EntriesOf({{16, 32}, {256, 0}, {48, 8}, {32, 24}})), 300, width, height);
    ASSERT_NE(icon, 0);
    // Exactly one live icon is added, and it is the one returned.
    EXPECT_EQ(LiveIconCount(), live + 1);
    EXPECT_EQ(Proc.Images().Count(), 0);
    // The capacity is the four directory entries, while the list ends empty.
    EXPECT_EQ(Proc.Images().Capacity(), 4);
    DestroyIcon(icon);
    EXPECT_EQ(LiveIconCount(), live);
}

TEST_F(IconFile_, MissingFileRaises)
{
    Integer width = 0;
    Integer height = 0;
    EXPECT_THROW(Proc.LoadFromFile_WithDesirableSize(Dir.filePath(QStringLiteral("none.ico")), 32, width, height),
                 EFOpenError);
}

TEST_F(IconFile_, ExtremeWantedSizes)
{
    const QByteArray bytes = IconFile(EntriesOf({{16, 32}, {48, 32}}));
    const struct {
        Integer Wanted;
        int Side;
    } cases[] = {
        {0, 16}, {-5, 16}, {std::numeric_limits<Integer>::min(), 16}, {std::numeric_limits<Integer>::max(), 48}};
    for (const auto &c : cases) {
        Integer width = 0;
        Integer height = 0;
        const HICON icon = Load(bytes, c.Wanted, width, height);
        EXPECT_EQ(width, c.Side) << c.Wanted;
        DestroyIcon(icon);
    }
}

TEST_F(IconFile_, FuzzedFilesNeverCrash)
{
    const Integer live = LiveIconCount();
    // A fixed seed makes every run try the same 600 files.
    std::mt19937 random(77031);
    const QByteArray seed = IconFile(EntriesOf({{5, 1}, {6, 4}, {7, 8}, {8, 24}, {9, 32}, {10, 0}}));
    for (int round = 0; round < 600; ++round) {
        QByteArray bytes;
        if (round % 5 == 0) {
            bytes.resize(random() % 200);
            for (char &b : bytes)
                b = char(random());
            if (random() % 2) // a valid header in front of the noise
                bytes = QByteArray("\0\0\1\0", 4) + bytes;
        } else {
            bytes = seed;
            for (int flips = 1 + random() % 8; flips > 0; --flips) {
                // Mostly the header and directory, where the sizes and offsets are.
                const qsizetype at = random() % 2 ? random() % (6 + 16 * 6) : random() % bytes.size();
                bytes[at] = char(random());
            }
            if (random() % 3 == 0)
                bytes.truncate(random() % (bytes.size() + 1));
        }
        Integer width = -1;
        Integer height = -1;
        const HICON icon = Load(bytes, Integer(random() % 40), width, height);
        if (icon) {
            const QImage image = IconImage(icon);
            ASSERT_FALSE(image.isNull());
            EXPECT_LE(image.width(), MaxIconSide);
            EXPECT_GE(width, 0);
            DestroyIcon(icon);
        } else {
            // A failed load must leave the preset width untouched.
            EXPECT_EQ(width, -1);
        }
    }
    // Across all rounds, every icon returned has been destroyed, so the live count must end where
    // it began.
    EXPECT_EQ(LiveIconCount(), live);
}

} // namespace
