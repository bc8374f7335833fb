#pragma once
// Choosing the image of an icon file that best fits a wanted size.
#include "Icon_Image.h"

#include <QString>

#include <memory>
#include <vector>

// A list that owns its images. Slots from Count up to Capacity hold nothing.
class TIconImageList {
public:
    TIconImageList() = default;
    TIconImageList(const TIconImageList &) = delete;
    TIconImageList &operator=(const TIconImageList &) = delete;
    ~TIconImageList() = default;

    Word Count() const { return fCount; }
    Word Capacity() const { return Word(fList.size()); }
    // The capacity becomes the larger of Value and Count.
    void SetCapacity(Word Value);
    // Stores the image at Count (Count grows by one, the capacity with it when needed); EListError when the
    // list already holds 65535 images.
    void Add(std::unique_ptr<TIconImage> Image);
    // Frees every image; Count and Capacity become 0.
    void Clear();
    // The image at Index; nullptr for an empty slot or an index outside the capacity.
    TIconImage *GetIconImage(Integer Index) const;

private:
    std::vector<std::unique_ptr<TIconImage>> fList;
    Word fCount = 0;
};

class TProcIcon {
public:
    TProcIcon() = default;
    TProcIcon(const TProcIcon &) = delete;
    TProcIcon &operator=(const TProcIcon &) = delete;
    virtual ~TProcIcon() = default;

    // The images become copies of the source's; assigning an object to itself changes nothing.
    virtual void Assign(TProcIcon &Source);
    TIconImageList &Images() { return fImages; }

    // A new icon handle (the caller destroys it) of the image of the icon file that best fits
    // iDesirableSize, and that image's size; 0 and the sizes unchanged for a file that is no icon file or holds
    // no image that decodes. Images whose data lies outside the file or does not decode are passed over; no
    // more image data is read than the file holds (a directory may name one image many times), and the images
    // read before the entry that would pass that are chosen from. EFOpenError when the file cannot be opened.
    HICON LoadFromFile_WithDesirableSize(const QString &Filename, Integer iDesirableSize, Integer &iWidth,
                                         Integer &iHeight);

private:
    TIconImageList fImages;
};
