#include "Icon_Handle.h"

#include "SysUtils.h"
#include "zorUni_Lib_Images.h"

#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <limits>

void TIconImageList::SetCapacity(Word Value) { fList.resize(std::max(Value, fCount)); }

void TIconImageList::Add(std::unique_ptr<TIconImage> Image)
{
    if (fCount == std::numeric_limits<Word>::max())
        throw EListError(QStringLiteral("The icon image list is full"));
    ++fCount;
    if (fList.size() < fCount)
        fList.resize(fCount);
    fList[fCount - 1] = std::move(Image);
}

void TIconImageList::Clear()
{
    fList.clear();
    fList.shrink_to_fit();
    fCount = 0;
}

TIconImage *TIconImageList::GetIconImage(Integer Index) const
{
    return Index >= 0 && size_t(Index) < fList.size() ? fList[size_t(Index)].get() : nullptr;
}

void TProcIcon::Assign(TProcIcon &Source)
{
    if (&Source == this)
        return;
    fImages.Clear();
    fImages.SetCapacity(Source.fImages.Count());
    for (Integer i = 0; i < Source.fImages.Count(); ++i)
        if (TIconImage *image = Source.fImages.GetIconImage(i))
            fImages.Add(TIconImage::CreateCopy(*image));
}

namespace {

struct ImageSize {
    Integer Width;
    Integer Height;
    Integer Larger() const { return std::max(Width, Height); }
};

// The directory's sizes stand for the image unless they are unknown (0); then the handle tells.
ImageSize SizeForChoice(TIconImage &image)
{
    ImageSize size{image.Info().Width, image.Info().Height};
    if (size.Width == 0 || size.Height == 0) {
        Integer width = 0;
        Integer height = 0;
        if (GetIconSize(image.GetHandle(), width, height))
            size = {width, height};
    }
    return size;
}

// Richer colour wins before nearness: a candidate of less colour depth never replaces the best. Of two
// equally near images the larger wins, of two of the same size the one of more colour.
bool IsBetterImage(TIconImage &candidate, TIconImage &best, Integer wanted)
{
    const ImageSize c = SizeForChoice(candidate);
    const ImageSize b = SizeForChoice(best);
    if (c.Width == b.Width && c.Height == b.Height)
        return candidate.ColorDepth() > best.ColorDepth();
    if (candidate.ColorDepth() < best.ColorDepth())
        return false;
    const int64_t candidateDistance = std::abs(int64_t(wanted) - c.Larger());
    const int64_t bestDistance = std::abs(int64_t(wanted) - b.Larger());
    return candidateDistance < bestDistance || (candidateDistance == bestDistance && c.Larger() > b.Larger());
}

bool MatchesExactly(const TIconResInfo &info, Integer wanted)
{
    return (wanted == info.Width && wanted >= info.Height) || (wanted == info.Height && wanted >= info.Width);
}

} // namespace

HICON TProcIcon::LoadFromFile_WithDesirableSize(const QString &Filename, Integer iDesirableSize, Integer &iWidth,
                                                Integer &iHeight)
{
    fImages.Clear();
    QFile file(Filename);
    if (!file.open(QIODevice::ReadOnly))
        throw EFOpenError(Filename, file.errorString());

    uchar header[IconFileHeaderSize];
    if (file.read(reinterpret_cast<char *>(header), IconFileHeaderSize) != IconFileHeaderSize)
        return 0;
    const Word reserved = qFromLittleEndian<Word>(header);
    const Word type = qFromLittleEndian<Word>(header + 2);
    const Word count = qFromLittleEndian<Word>(header + 4);
    if (reserved != 0 || type != IconFileTypeIcon)
        return 0;
    // A directory longer than the file is read as far as the file goes.
    const qint64 entriesInFile = std::max<qint64>(0, (file.size() - IconFileHeaderSize) / IconDirEntrySize);
    const Word entries = Word(std::min<qint64>(count, entriesInFile));
    fImages.SetCapacity(entries);

    std::unique_ptr<TIconImage> best;
    // Real files never share image data between entries: a directory that would have more data read than the
    // file holds is forged, and its reading ends at the entry that would pass it. So a file costs at most twice
    // its size to read, its directory and its data once each.
    qint64 dataLeft = file.size();
    for (Word i = 0; i < entries; ++i) {
        auto candidate = std::make_unique<TFileIconImage>(file, &dataLeft);
        if (candidate->BeyondBudget())
            break;
        if (!candidate->GetHandle())
            continue;
        if (!best || IsBetterImage(*candidate, *best, iDesirableSize)) {
            best = std::move(candidate);
            if (MatchesExactly(best->Info(), iDesirableSize))
                break;
        }
    }
    if (!best)
        return 0;

    const HICON result = CopyIcon(best->GetHandle());
    iWidth = best->Info().Width;
    iHeight = best->Info().Height;
    if (result && iWidth == 0 && iHeight == 0)
        GetIconSize(result, iWidth, iHeight);
    return result;
}
