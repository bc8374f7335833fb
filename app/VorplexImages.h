#pragma once
// The main window's glyphs, drawn once: the image list of the Start button and the menus, and the small
// list of the speed buttons.
#include <QIcon>
#include <vector>

class TImageList {
public:
    explicit TImageList(std::vector<QIcon> Icons) : FIcons(std::move(Icons)) {}
    // The image at Index; an index outside the list gives an empty icon.
    QIcon Icon(int Index) const;
    int Count() const { return int(FIcons.size()); }

private:
    std::vector<QIcon> FIcons;
};

// Start, stop, update, help and save.
const TImageList &MainImageList();

// The speed buttons' glyphs; the pin has a second image, pushed in, for its checked state.
enum TButtonImage { biClone, biPin, biStop, biClose };
const TImageList &ButtonImageList();
