#pragma once
// One image of an icon file: its directory record, its image data as the file holds it and the icon handle
// made from that data on first use.
#include "Icon_Tools.h"
#include "Icon_Types.h"

#include <QByteArray>

#include <memory>

class QIODevice;

// The largest image an icon file holds: the directory counts sides up to 256, and a 256-pixel bitmap with its
// mask takes about 265 KB; the rest of the bytes leave room for a PNG stream's extra chunks.
inline constexpr Integer MaxIconFileSide = 256;
inline constexpr qint64 MaxIconImageBytes = 1 << 20;

class TIconImage {
public:
    TIconImage() = default;
    TIconImage(const TIconImage &) = delete;
    TIconImage &operator=(const TIconImage &) = delete;
    // Frees the handle.
    virtual ~TIconImage();

    // The source's record and data; a copy of the source's handle when it has or can make one.
    static std::unique_ptr<TIconImage> CreateCopy(TIconImage &Source);

    // The image's icon, made from the data at the record's size; 0 when there is no data or it does not
    // decode. The image keeps it.
    HICON GetHandle();
    // A new graphic holding its own copy of the handle (empty without one).
    std::unique_ptr<THiResIcon> GetIcon();

    // Width and Height are those of the data (below), not the directory's.
    const TIconResInfo &Info() const { return fInfo; }
    const QByteArray &IconData() const { return fIconData; }
    // Bits per pixel of the data: the bitmap header's, 32 for a PNG stream, 0 without a readable header.
    Word ColorDepth() const;

protected:
    // Width and Height := the smaller of the bitmap header's width and half height, when that is 1 to 255;
    // else 0 (256 pixels or more, a PNG stream, no header): the handle's own size then counts.
    void TakeSizeFromData();

    HICON fHandle = 0;
    TIconResInfo fInfo;
    QByteArray fIconData;
};

class TFileIconImage : public TIconImage {
public:
    // Reads the directory entry at the stream's position and its image data; the stream ends up right after
    // the entry. Data that does not lie wholly inside the stream, is larger than MaxIconImageBytes or declares
    // a side above MaxIconFileSide is not kept (the image has no data then). With a budget, data is read only
    // when it fits what is left of it, and what is read is taken from it, whether kept or not; data that does
    // not fit is not read, and BeyondBudget tells so.
    explicit TFileIconImage(QIODevice &Stream, qint64 *DataBudget = nullptr);
    bool BeyondBudget() const { return fBeyondBudget; }

private:
    bool fBeyondBudget = false;
};
