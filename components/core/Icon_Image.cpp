/*
 * Holds one icon image: TFileIconImage reads a directory entry and its data from a stream, checks
 * the data's declared sides and size, and charges a shared read budget. TIconImage then makes the
 * icon handle lazily from that data, takes Width, Height and colour depth from the data's header
 * rather than the directory, and frees the handle when destroyed. CreateCopy duplicates the
 * record, the data and the handle.
 */
#include "Icon_Image.h"

#include <QIODevice>
#include <QtEndian>

#include <algorithm>

namespace {

constexpr char PngSignature[] = "\x89PNG\r\n\x1A\n";

// The caller makes sure offset + 4 bytes lie within data; both callers check for 12 bytes first.
int32_t ReadInt32(const QByteArray &data, int offset) { return qFromLittleEndian<int32_t>(data.constData() + offset); }

bool IsPng(const QByteArray &data) { return data.startsWith(QByteArrayView(PngSignature, sizeof PngSignature - 1)); }

// The sides that a PNG stream's header or a bitmap header (its height counts colour and mask) declares fit an
// icon.
bool DeclaresIconSides(const QByteArray &data)
{
    int64_t width = 0;
    int64_t height = 0;
    if (IsPng(data) && data.size() >= 24) {
        width = qFromBigEndian<uint32_t>(data.constData() + 16);
        height = qFromBigEndian<uint32_t>(data.constData() + 20);
    } else if (!IsPng(data) && data.size() >= 12) {
        width = ReadInt32(data, 4);
        // A bitmap header's height covers the colour image and the mask stacked, so a 32 x 32 icon
        // declares 64 and is read as 32.
        height = ReadInt32(data, 8) / 2;
    }
    return width >= 1 && width <= MaxIconFileSide && height >= 1 && height <= MaxIconFileSide;
}

} // namespace

TIconImage::~TIconImage()
{
    if (fHandle)
        DestroyIcon(fHandle);
}

std::unique_ptr<TIconImage> TIconImage::CreateCopy(TIconImage &Source)
{
    auto copy = std::make_unique<TIconImage>();
    copy->fInfo = Source.fInfo;
    copy->fIconData = Source.fIconData;
    // Asking the source for its handle may make the handle on the source first.
    if (const HICON handle = Source.GetHandle())
        copy->fHandle = CopyIcon(handle);
    // Width and Height are taken again from the data, so the copy agrees with its data whatever
    // the source's record held.
    copy->TakeSizeFromData();
    return copy;
}

HICON TIconImage::GetHandle()
{
    // When the data does not decode, fHandle stays 0 and each later call tries again.
    if (!fHandle && !fIconData.isEmpty())
        fHandle =
            CreateIconFromResourceEx(reinterpret_cast<const Byte *>(fIconData.constData()), DWORD(fIconData.size()),
                                     true, 0x30000, fInfo.Width, fInfo.Height, LR_DEFAULTCOLOR);
    return fHandle;
}

std::unique_ptr<THiResIcon> TIconImage::GetIcon()
{
    auto icon = std::make_unique<THiResIcon>();
    if (const HICON handle = GetHandle())
        icon->SetHandle(CopyIcon(handle));
    return icon;
}

Word TIconImage::ColorDepth() const
{
    if (IsPng(fIconData))
        return 32;
    constexpr int bitCountOffset = 14;
    if (fIconData.size() < bitCountOffset + 2)
        return 0;
    return qFromLittleEndian<Word>(fIconData.constData() + bitCountOffset);
}

void TIconImage::TakeSizeFromData()
{
    Byte size = 0;
    if (fIconData.size() >= 12) {
        // The smaller side counts: data declaring 48 wide and 64 high (32 pixels with the mask)
        // gives 32.
        const int32_t side = std::min(ReadInt32(fIconData, 4), ReadInt32(fIconData, 8) / 2);
        if (side >= 1 && side <= 255)
            size = Byte(side);
    }
    fInfo.Width = size;
    fInfo.Height = size;
}

TFileIconImage::TFileIconImage(QIODevice &Stream, qint64 *DataBudget)
{
    char entry[IconDirEntrySize];
    if (Stream.read(entry, IconDirEntrySize) != IconDirEntrySize)
        return;
    const auto *bytes = reinterpret_cast<const uchar *>(entry);
    fInfo.Width = bytes[0];
    fInfo.Height = bytes[1];
    fInfo.ColorCount = bytes[2];
    fInfo.Reserved = bytes[3];
    fInfo.Planes = qFromLittleEndian<Word>(bytes + 4);
    fInfo.BitCount = qFromLittleEndian<Word>(bytes + 6);
    fInfo.BytesInRes = qFromLittleEndian<DWORD>(bytes + 8);
    const qint64 imageOffset = qFromLittleEndian<DWORD>(bytes + 12);

    const qint64 afterEntry = Stream.pos();
    const qint64 streamSize = Stream.size();
    // Data counts as in the stream only when it starts and ends inside it; a sequential stream is
    // never read, since it cannot seek.
    const bool inStream = !Stream.isSequential() && imageOffset <= streamSize &&
                          fInfo.BytesInRes <= streamSize - imageOffset && fInfo.BytesInRes <= MaxIconImageBytes;
    // Data outside the stream never counts against the budget, so BeyondBudget is set only for
    // data that could have been read.
    fBeyondBudget = inStream && DataBudget && fInfo.BytesInRes > *DataBudget;
    if (inStream && !fBeyondBudget) {
        // The budget is charged before the read, so data that fails to read or to declare icon
        // sides still uses it up.
        if (DataBudget)
            *DataBudget -= fInfo.BytesInRes;
        if (Stream.seek(imageOffset)) {
            QByteArray data = Stream.read(fInfo.BytesInRes);
            if (data.size() == qsizetype(fInfo.BytesInRes) && DeclaresIconSides(data))
                fIconData = std::move(data);
        }
        // Goes back to right after the entry even when the seek to the data failed, so the next
        // entry is read from the directory.
        Stream.seek(afterEntry);
    }
    // Runs on every path, also when the entry could not be read, leaving Width and Height 0
    // without data.
    TakeSizeFromData();
}
