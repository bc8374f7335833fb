/*
 * Keeps images of one fixed size in ARGB32 and draws one of them onto a canvas. Add converts and
 * scales each image so every stored entry shares the list's size and format. ImageList_DrawEx
 * crops the image, optionally blends its colours, fills the background and then paints the image.
 */
#include "ImgList.h"

#include <QPainter>

#include <algorithm>

// Sizes below 1 become 1, so Add never scales to an empty size.
TCustomImageList::TCustomImageList(Integer Width, Integer Height)
    : FWidth(std::max(Width, 1)), FHeight(std::max(Height, 1))
{
}

Integer TCustomImageList::Add(const QImage &Image)
{
    if (Image.isNull())
        return -1;
    // Converting first makes every stored image ARGB32, which the blend loop in ImageList_DrawEx
    // reads as QRgb rows.
    QImage image = Image.convertToFormat(QImage::Format_ARGB32);
    if (image.size() != QSize(FWidth, FHeight))
        image = image.scaled(FWidth, FHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                    .convertToFormat(QImage::Format_ARGB32);
    FImages.push_back(image);
    return Count() - 1;
}

QImage TCustomImageList::Image(Integer Index) const
{
    return Index >= 0 && Index < Count() ? FImages[size_t(Index)] : QImage();
}

BOOL ImageList_DrawEx(const TCustomImageList *List, Integer Index, TCanvas &Canvas, Integer X, Integer Y, Integer DX,
                      Integer DY, TColor Bk, TColor Fg, UINT Style)
{
    if (!List || Index < 0 || Index >= List->Count())
        return false;
    QImage image = List->Image(Index);
    // A DX or DY of 0 or less keeps the full extent, and larger values are clamped: DX 40 on a
    // 16-wide image copies 16 columns.
    if (DX > 0 || DY > 0)
        image = image.copy(0, 0, DX > 0 ? std::min(DX, image.width()) : image.width(),
                           DY > 0 ? std::min(DY, image.height()) : image.height());
    if (Style & (ILD_BLEND25 | ILD_BLEND50)) {
        const TColor blend = ColorToRGB(Fg == clDefault ? List->BlendColor : Fg);
        // ILD_BLEND50 wins when both blend flags are set.
        const int share = Style & ILD_BLEND50 ? 2 : 1; // of 4
        for (int y = 0; y < image.height(); ++y) {
            QRgb *row = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                // With share 1, a channel of 200 and a blend value of 0 gives (200*3+0)/4 = 150;
                // alpha is left unchanged.
                const auto mix = [share](int c, int b) { return (c * (4 - share) + b * share) / 4; };
                row[x] = qRgba(mix(qRed(row[x]), GetRValue(blend)), mix(qGreen(row[x]), GetGValue(blend)),
                               mix(qBlue(row[x]), GetBValue(blend)), qAlpha(row[x]));
            }
        }
    }
    const TColor back = Bk == clDefault ? List->BkColor : Bk;
    QPainter painter(&Canvas.Image());
    // The fill covers only the cropped rectangle, and drawImage then composites the image over it.
    if (!(Style & ILD_TRANSPARENT) && back != clNone)
        painter.fillRect(QRect(X, Y, image.width(), image.height()), ColorToQColor(back));
    painter.drawImage(X, Y, image);
    return true;
}
