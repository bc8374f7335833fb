/*
 * Draws a window's content into an off-screen ARGB image, turns the colour key's pixels
 * transparent, and then copies the image onto the window, replacing what was there.
 */
#include "zorDragForm_Compose.h"

#include <QPainter>
#include <QWidget>

namespace {

// The pixels of the colour key become holes.
void PunchColorKey(QImage &Image, TColor Key)
{
    // Only the RGB bits are compared; a match becomes 0, which is fully transparent.
    const uint32_t keyPixel = TCanvas::OpaquePixel(ColorToRGB(Key)) & 0xFFFFFF;
    for (int y = 0; y < Image.height(); ++y) {
        auto *line = reinterpret_cast<uint32_t *>(Image.scanLine(y));
        for (int x = 0; x < Image.width(); ++x)
            if ((line[x] & 0xFFFFFF) == keyPixel)
                line[x] = 0;
    }
}

} // namespace

void PaintWindowComposed(QWidget *Window, const std::function<void(TCanvas &Canvas)> &Paint, TColor Key)
{
    QImage image(Window->size(), QImage::Format_ARGB32);
    // Starts transparent, so anything Paint leaves undrawn is see-through.
    image.fill(Qt::transparent);
    {
        TCanvas canvas(&image);
        Paint(canvas);
    }
    if (Key != clNone)
        PunchColorKey(image, Key);
    QPainter painter(Window);
    // Source mode replaces the window's pixels, alpha included, instead of blending over them.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(0, 0, image);
}
