#pragma once
// The main window's glyphs, each drawn once, when it is first asked for: the image list of the Start button and
// the menus, and the small list of the speed buttons. For the user-interface thread only.
#include <QIcon>
#include <functional>
#include <optional>
#include <vector>

class TImageList {
public:
    explicit TImageList(std::vector<std::function<QIcon()>> Makers) : FMakers(std::move(Makers)), FIcons(FMakers.size())
    {
    }
    // The image at Index; an index outside the list gives an empty icon.
    QIcon Icon(int Index) const;
    int Count() const { return int(FMakers.size()); }

private:
    std::vector<std::function<QIcon()>> FMakers;
    mutable std::vector<std::optional<QIcon>> FIcons;
};

// Start, stop, update, help and save.
const TImageList &MainImageList();

// The speed buttons' glyphs; the pin has a second image, pushed in, for its checked state.
enum TButtonImage { biClone, biPin, biStop, biClose };
const TImageList &ButtonImageList();
