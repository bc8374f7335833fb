// The program's icon, painted at each size it is asked for.
#include "VorplexIcon.h"

#include <QPainter>

namespace {

// A rounded rectangle on a 256 x 256 grid; no stroke where StrokeWidth is 0.
struct TIconShape {
    // Place and size on the 256 grid; Radius serves as both corner radii.
    int X, Y, W, H, Radius;
    // Fill and Stroke are colour strings read both by SVG and by QColor; Stroke is used only when
    // StrokeWidth is above 0.
    const char *Fill;
    const char *Stroke;
    int StrokeWidth;
};

constexpr int Grid = 256;
// One colour for all sixteen pins and for the body's stroke.
constexpr const char *Pin = "#9aa39a";

// Ground, the chip's pins (four a side), its body, and three bars of load.
constexpr TIconShape Shapes[] = {
    {8, 8, 240, 240, 44, "#2c2e2c", "#4b5149", 8},
    {82, 40, 12, 26, 3, Pin, "", 0},
    {110, 40, 12, 26, 3, Pin, "", 0},
    {138, 40, 12, 26, 3, Pin, "", 0},
    {166, 40, 12, 26, 3, Pin, "", 0},
    {82, 190, 12, 26, 3, Pin, "", 0},
    {110, 190, 12, 26, 3, Pin, "", 0},
    {138, 190, 12, 26, 3, Pin, "", 0},
    {166, 190, 12, 26, 3, Pin, "", 0},
    {40, 82, 26, 12, 3, Pin, "", 0},
    {40, 110, 26, 12, 3, Pin, "", 0},
    {40, 138, 26, 12, 3, Pin, "", 0},
    {40, 166, 26, 12, 3, Pin, "", 0},
    {190, 82, 26, 12, 3, Pin, "", 0},
    {190, 110, 26, 12, 3, Pin, "", 0},
    {190, 138, 26, 12, 3, Pin, "", 0},
    {190, 166, 26, 12, 3, Pin, "", 0},
    {64, 64, 128, 128, 14, "#3b403b", Pin, 6},
    {82, 138, 24, 36, 3, "#329531", "", 0},
    {116, 112, 24, 62, 3, "#6cce6c", "", 0},
    {150, 84, 24, 90, 3, "#ff8000", "", 0},
};

} // namespace

QByteArray VorplexIconSvg()
{
    // Width, height and viewBox equal Grid, so the shapes' numbers are written unscaled.
    QByteArray Svg =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 256 256\">\n";
    // Shapes go out in array order, and later ones cover earlier ones: the body over the pins'
    // inner ends, the bars over the body.
    for (const TIconShape &S : Shapes) {
        Svg += QStringLiteral("  <rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" rx=\"%5\" fill=\"%6\"")
                   .arg(S.X)
                   .arg(S.Y)
                   .arg(S.W)
                   .arg(S.H)
                   .arg(S.Radius)
                   .arg(QLatin1String(S.Fill))
                   .toUtf8();
        if (S.StrokeWidth > 0)
            Svg += QStringLiteral(" stroke=\"%1\" stroke-width=\"%2\"")
                       .arg(QLatin1String(S.Stroke))
                       .arg(S.StrokeWidth)
                       .toUtf8();
        Svg += "/>\n";
    }
    Svg += "</svg>\n";
    return Svg;
}

QImage VorplexIconImage(int Size)
{
    // The transparent fill leaves the corners outside the rounded ground clear.
    QImage Image(Size, Size, QImage::Format_ARGB32_Premultiplied);
    Image.fill(Qt::transparent);
    QPainter P(&Image);
    P.setRenderHint(QPainter::Antialiasing);
    // Scaling by Size / Grid lets the grid numbers be drawn as they stand: at 16 pixels the factor
    // is 0.0625, so the 240-wide ground becomes 15 pixels.
    P.scale(double(Size) / Grid, double(Size) / Grid);
    for (const TIconShape &S : Shapes) {
        P.setBrush(QColor(QLatin1String(S.Fill)));
        if (S.StrokeWidth > 0)
            P.setPen(QPen(QColor(QLatin1String(S.Stroke)), S.StrokeWidth));
        else
            P.setPen(Qt::NoPen);
        P.drawRoundedRect(QRectF(S.X, S.Y, S.W, S.H), S.Radius, S.Radius);
    }
    P.end();
    return Image;
}

QIcon VorplexIcon()
{
    QIcon Icon;
    // Each size is painted from the shapes, not scaled from another image.
    for (const int Size : VorplexWindowIconSizes)
        Icon.addPixmap(QPixmap::fromImage(VorplexIconImage(Size)));
    return Icon;
}
