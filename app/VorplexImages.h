#pragma once
// The main window's image list: start, stop, update, help and save glyphs, drawn once.
#include <QIcon>
#include <vector>

class TImageList {
public:
    TImageList();
    // The image at Index; an index outside the list gives an empty icon.
    QIcon Icon(int Index) const;
    int Count() const { return int(FIcons.size()); }

private:
    std::vector<QIcon> FIcons;
};

const TImageList &MainImageList();
