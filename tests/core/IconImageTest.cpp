/*
 * Tests the icon image read from one directory entry of an icon file, its lazily made handle, its
 * copies, the list that holds such images, the icon set that copies them, and the high-resolution
 * icon wrapper. Each test builds an icon file in memory with IconFile and wraps it in a read-only
 * buffer positioned on the first directory entry. TFileIconImage then reads the 16-byte entry and
 * the data it points to. Handles are counted with LiveIconCount, so a test can check that an image
 * makes its handle once and frees it when destroyed.
 */
#include "Icon_Handle.h"

#include "IconResources.h"
#include "SysUtils.h"
#include "SolidIcon.h"

#include <QBuffer>
#include <QPainter>

#include <gtest/gtest.h>

using namespace icontest;

namespace {

// A stream over an icon file, positioned at its first directory entry.
struct EntryStream {
    // Bytes is declared before Buffer, so it is constructed first and Buffer is given a live
    // array; swapping the two members would hand Buffer an unconstructed QByteArray.
    explicit EntryStream(const QByteArray &file) : Bytes(file), Buffer(&Bytes)
    {
        Buffer.open(QIODevice::ReadOnly);
        // Offset 6 is where the first directory entry starts, and every reader in this file
        // expects the stream there.
        Buffer.seek(6);
    }
    QByteArray Bytes;
    QBuffer Buffer;
};

// The stream is destroyed on return, so the image is only used for what it read while it was being
// constructed.
std::unique_ptr<TIconImage> ImageOf(const Entry &entry)
{
    EntryStream stream(IconFile({entry}));
    return std::make_unique<TFileIconImage>(stream.Buffer);
}

// A 32-bit square of one colour, so a pixel read back from the handle can be compared with that
// colour exactly.
std::unique_ptr<TIconImage> SolidImage(int side, QRgb color)
{
    Entry e;
    e.Data = SolidDib(side, 32, color);
    return ImageOf(e);
}

} // namespace

TEST(IconImage, ReadsTheEntryAndLeavesTheStreamAfterIt)
{
    Entry entry;
    entry.Data = SolidDib(16, 4, qRgb(1, 2, 3));
    // A size of 99 and a colour count of 16, which the data do not share, show which Info fields
    // come from the directory and which from the data.
    entry.Width = entry.Height = 99;
    entry.ColorCount = 16;
    entry.BitCount = 4;
    Entry second;
    second.Data = SolidDib(8, 32, qRgb(4, 5, 6));
    // With no offset the entry points at its data; 0xFFFFFF00 lies far past the end of a file this
    // small, so the data cannot be read.
    for (const std::optional<uint32_t> offset : {std::optional<uint32_t>{}, std::optional<uint32_t>{0xFFFFFF00u}}) {
        entry.ImageOffset = offset;
        EntryStream stream(IconFile({entry, second}));
        TFileIconImage image(stream.Buffer);
        // Whether or not the data were read, the stream ends right after the 16-byte entry, which
        // is what lets the second constructor below read the next entry.
        EXPECT_EQ(stream.Buffer.pos(), 6 + 16);
        EXPECT_EQ(image.Info().ColorCount, 16);
        EXPECT_EQ(image.Info().Planes, 1);
        EXPECT_EQ(image.Info().BitCount, 4);
        // BytesInRes comes from the directory even when the data are unreadable.
        EXPECT_EQ(image.Info().BytesInRes, DWORD(entry.Data.size()));
        if (offset) {
            EXPECT_TRUE(image.IconData().isEmpty());
            EXPECT_EQ(image.GetHandle(), 0);
        } else {
            EXPECT_EQ(image.IconData(), entry.Data);
            EXPECT_EQ(image.Info().Width, 16); // the data's size replaces the directory's
            EXPECT_EQ(image.ColorDepth(), 4);
            EXPECT_NE(image.GetHandle(), 0);
        }
        // The second entry reads whole from the same stream, so the first read put the position
        // back after fetching its data.
        TFileIconImage next(stream.Buffer);
        EXPECT_EQ(next.IconData(), second.Data);
    }
}

TEST(IconImage, SizeComesFromTheData)
{
    const auto sized = [](int width, int height) {
        Dib d;
        d.Width = width;
        d.Height = height;
        return DibResource(d);
    };
    // Only the 40-byte header, with the width at offset 4 and the doubled height at offset 8, as
    // icon DIBs count colour and mask rows together.
    const auto headerOnly = [](int32_t width, int32_t doubledHeight) {
        QByteArray bytes(40, '\0');
        qToLittleEndian(width, bytes.data() + 4);
        qToLittleEndian(doubledHeight, bytes.data() + 8);
        return bytes;
    };
    // The smaller side wins: 48 x 32 gives 32 and 20 x 40 gives 20. 255 is the largest size kept;
    // 256 and 300 give 0 rather than their low byte. A negative width, PNG data and data too short
    // to hold the height, which ends at byte 12, also give 0.
    const struct {
        const char *Name;
        QByteArray Data;
        int Size;
    } cases[] = {
        {"square", sized(16, 16), 16},
        {"wide takes the height", sized(48, 32), 32},
        {"tall takes the width", sized(20, 40), 20},
        {"255", headerOnly(255, 510), 255},
        {"256", headerOnly(256, 512), 0},
        {"300, not its low byte", headerOnly(300, 600), 0},
        {"negative width", headerOnly(-16, 32), 0},
        {"png", SolidPng(16, 16, 0xFF000000), 0},
        {"shorter than the sizes", QByteArray(11, '\x10'), 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        Entry e;
        e.Data = c.Data;
        // The directory says 77, so a result of 77 would mean the directory won over the data.
        e.Width = e.Height = 77;
        const auto image = ImageOf(e);
        EXPECT_EQ(image->Info().Width, c.Size);
        EXPECT_EQ(image->Info().Height, c.Size);
    }
}

TEST(IconImage, StreamEndingInsideTheEntryGivesAnEmptyImage)
{
    // Only 10 bytes follow the header, fewer than the 16 one entry needs, so the read stops inside
    // the entry and everything stays empty.
    const QByteArray file = IconFile({}, {0, 1, 1}) + QByteArray(10, '\x20');
    EntryStream stream(file);
    TFileIconImage image(stream.Buffer);
    EXPECT_EQ(image.Info().BytesInRes, 0u);
    EXPECT_TRUE(image.IconData().isEmpty());
    EXPECT_EQ(image.GetHandle(), 0);
}

// The second GetHandle returns the same value and the live count rises by one only, so the handle
// is made once; resetting the image brings the count back down. A default image has no data and
// gives 0.
TEST(IconImage, HandleIsMadeOnceAndFreedWithTheImage)
{
    const Integer live = LiveIconCount();
    auto image = SolidImage(16, 0xFF804020);
    const HICON handle = image->GetHandle();
    ASSERT_NE(handle, 0);
    EXPECT_EQ(image->GetHandle(), handle);
    EXPECT_EQ(IconImage(handle).pixel(3, 3), 0xFF804020u);
    EXPECT_EQ(LiveIconCount(), live + 1);
    image.reset();
    EXPECT_EQ(LiveIconCount(), live);
    EXPECT_EQ(TIconImage().GetHandle(), 0);
}

// GetIcon hands out an icon with a handle of its own, so it keeps drawing after the image that
// made it is gone; an image without data gives an empty icon rather than a null pointer.
TEST(IconImage, IconOutlivesItsImage)
{
    auto image = SolidImage(24, 0xFF00AA00);
    const std::unique_ptr<THiResIcon> icon = image->GetIcon();
    EXPECT_NE(icon->Handle(), image->GetHandle());
    image.reset();
    EXPECT_EQ(IconImage(icon->Handle()).pixel(1, 1), 0xFF00AA00u);
    EXPECT_EQ(icon->Width(), 24);
    EXPECT_TRUE(TIconImage().GetIcon()->Empty());
}

// CreateCopy copies the info and the data and decodes a new handle, so the copy still draws after
// its source is destroyed.
TEST(IconImage, CopyHasItsOwnHandle)
{
    auto source = SolidImage(20, 0xFF123456);
    const auto copy = TIconImage::CreateCopy(*source);
    ASSERT_NE(copy->GetHandle(), 0);
    EXPECT_NE(copy->GetHandle(), source->GetHandle());
    EXPECT_EQ(copy->Info().Width, 20);
    EXPECT_EQ(copy->Info().BytesInRes, source->Info().BytesInRes);
    EXPECT_EQ(copy->IconData(), source->IconData());
    source.reset();
    EXPECT_EQ(IconImage(copy->GetHandle()).pixel(0, 0), 0xFF123456u);

    // Sides of 16 and 32 at offsets 4 and 8 make the size readable while the 0x01 filler does not
    // decode; the copy keeps the bytes though its handle is 0.
    Entry broken;
    broken.Data = QByteArray(50, '\x01');
    qToLittleEndian<int32_t>(16, broken.Data.data() + 4); // sides of an icon, a header that does not decode
    qToLittleEndian<int32_t>(32, broken.Data.data() + 8);
    auto undecodable = ImageOf(broken);
    const auto brokenCopy = TIconImage::CreateCopy(*undecodable);
    EXPECT_EQ(brokenCopy->GetHandle(), 0);
    EXPECT_EQ(brokenCopy->IconData(), broken.Data);
}

// A null image still takes a slot, so the count is 2. Capacity never drops below the count: asking
// for 1 leaves 2. GetIconImage gives null for a null slot, for slots past the count and for
// negative indexes. Only the first image's handle is ever made, hence live + 1 until Clear frees
// it and resets the capacity to 0.
TEST(IconImageList, CountCapacityAndSlots)
{
    const Integer live = LiveIconCount();
    TIconImageList list;
    list.Add(SolidImage(8, 0xFF000001));
    list.GetIconImage(0)->GetHandle();
    list.Add(nullptr);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Capacity(), 2);
    list.SetCapacity(5);
    EXPECT_EQ(list.Capacity(), 5);
    list.SetCapacity(1);
    EXPECT_EQ(list.Capacity(), 2);
    list.SetCapacity(4);
    list.Add(SolidImage(8, 0xFF000003));
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Capacity(), 4);
    EXPECT_EQ(list.GetIconImage(2)->Info().Width, 8);
    for (const Integer empty : {1, 3, 4, 1000, -1})
        EXPECT_EQ(list.GetIconImage(empty), nullptr) << empty;
    EXPECT_EQ(LiveIconCount(), live + 1);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Capacity(), 0);
    EXPECT_EQ(list.GetIconImage(0), nullptr);
    EXPECT_EQ(LiveIconCount(), live);
}

// The list holds at most 65535 images; the next Add throws EListError and leaves the count as it
// was.
TEST(IconImageList, RefusesTheImageAfterTheLast)
{
    TIconImageList list;
    list.SetCapacity(65535);
    for (int i = 0; i < 65535; ++i)
        list.Add(std::make_unique<TIconImage>());
    EXPECT_EQ(list.Count(), 65535);
    EXPECT_THROW(list.Add(std::make_unique<TIconImage>()), EListError);
    EXPECT_EQ(list.Count(), 65535);
}

// Assign takes the source's three slots as capacity but copies only the two non-null images,
// dropping what the target held, and each copy gets its own handle. Assigning a set to itself
// keeps its images.
TEST(ProcIcon, AssignCopiesEveryImage)
{
    TProcIcon source;
    source.Images().Add(SolidImage(16, 0xFF0000AA));
    source.Images().Add(nullptr);
    source.Images().Add(SolidImage(32, 0xFF00AA00));
    TProcIcon target;
    target.Images().Add(SolidImage(48, 0xFFAA0000));
    target.Assign(source);
    EXPECT_EQ(target.Images().Capacity(), 3);
    ASSERT_EQ(target.Images().Count(), 2);
    for (const auto &[index, side, color] : {std::tuple{0, 16, 0xFF0000AAu}, std::tuple{1, 32, 0xFF00AA00u}}) {
        TIconImage *copy = target.Images().GetIconImage(index);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->Info().Width, side);
        EXPECT_EQ(IconImage(copy->GetHandle()).pixel(1, 1), color);
    }
    EXPECT_NE(target.Images().GetIconImage(0)->GetHandle(), source.Images().GetIconImage(0)->GetHandle());
    target.Assign(target);
    EXPECT_EQ(target.Images().Count(), 2);
}

// Without a handle both sides are SystemIconSize. With one, both follow the handle's width, and a
// value that names no icon keeps the last size.
TEST(HiResIcon, ReportsAndDrawsTheHandlesSize)
{
    THiResIcon icon;
    EXPECT_EQ(icon.Width(), SystemIconSize);
    EXPECT_EQ(icon.Height(), SystemIconSize);
    icon.SetHandle(SolidIcon(48, 48, RGB(0, 0, 0)));
    EXPECT_EQ(icon.Width(), 48);
    icon.SetHandle(SolidIcon(64, 16, RGB(0, 0, 0)));
    EXPECT_EQ(icon.Width(), 64);
    EXPECT_EQ(icon.Height(), 64); // both sides follow the width
    icon.SetHandle(123456789);    // a number that names no icon keeps the last size
    EXPECT_EQ(icon.Height(), 64);

    // Draw paints the 4 x 4 icon at its own size at the rectangle's top-left, so pixels 10 to 13
    // turn red while 9 and 14 stay black. Drawing with a painter that was never begun only has to
    // return.
    icon.SetHandle(SolidIcon(4, 4, RGB(255, 0, 0)));
    QImage canvas(40, 40, QImage::Format_ARGB32);
    canvas.fill(0xFF000000);
    QPainter painter(&canvas);
    icon.Draw(painter, Rect(10, 10, 40, 40));
    painter.end();
    EXPECT_EQ(canvas.pixel(10, 10), 0xFFFF0000u);
    EXPECT_EQ(canvas.pixel(13, 13), 0xFFFF0000u);
    EXPECT_EQ(canvas.pixel(14, 14), 0xFF000000u);
    EXPECT_EQ(canvas.pixel(9, 9), 0xFF000000u);
    QPainter inactive;
    icon.Draw(inactive, Rect(0, 0, 4, 4));
}
