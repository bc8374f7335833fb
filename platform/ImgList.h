#pragma once
// Image lists: images of one size with alpha, drawn by their index as the Windows image list draws them.
#include "Graphics.h"
#include "WinTypes.h"

#include <QImage>

#include <vector>

// Drawing styles of ImageList_DrawEx.
inline constexpr UINT ILD_NORMAL = 0x0000;      // over the background colour, when the call gives one
inline constexpr UINT ILD_TRANSPARENT = 0x0001; // over what the canvas shows
inline constexpr UINT ILD_BLEND25 = 0x0002;     // a quarter of the blend colour mixed in
inline constexpr UINT ILD_BLEND50 = 0x0004;     // half of it
inline constexpr UINT ILD_FOCUS = ILD_BLEND25;
inline constexpr UINT ILD_SELECTED = ILD_BLEND50;

class TCustomImageList {
public:
    TCustomImageList(Integer Width = 16, Integer Height = 16);

    Integer Width() const { return FWidth; }
    Integer Height() const { return FHeight; }
    Integer Count() const { return Integer(FImages.size()); }
    // The colour that clDefault stands for as a background (clNone: none) and as a blend colour.
    TColor BkColor = clNone;
    TColor BlendColor = clHighlight;

    // Adds the image scaled to the list's size and returns its index; -1 for a null image.
    Integer Add(const QImage &Image);
    // The image at Index in Format_ARGB32; a null image outside the list.
    QImage Image(Integer Index) const;

private:
    Integer FWidth, FHeight;
    std::vector<QImage> FImages;
};

// Draws image Index with its top-left at X, Y: its DX x DY top-left part, or all of it for 0. Bk is the
// background where the image is transparent (clNone: none, clDefault: the list's); it counts only without
// ILD_TRANSPARENT. With ILD_BLEND25 or ILD_BLEND50 the image's colours are mixed with Fg (clDefault: the list's
// blend colour). False, drawing nothing, for a missing list or a bad index.
BOOL ImageList_DrawEx(const TCustomImageList *List, Integer Index, TCanvas &Canvas, Integer X, Integer Y, Integer DX,
                      Integer DY, TColor Bk, TColor Fg, UINT Style);
