// The main window's glyphs, painted on first use.
#include "VorplexImages.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <functional>

namespace {
// Paints one 16 x 16 glyph: draw gets an antialiased painter on a transparent pixmap, so
// everything it leaves unpainted stays clear.
QIcon Glyph(const std::function<void(QPainter &)> &draw)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    return QIcon(pm);
}

void DrawStart(QPainter &p)
{
    QPainterPath path;
    path.moveTo(4, 2);
    path.lineTo(14, 8);
    path.lineTo(4, 14);
    path.closeSubpath();
    p.fillPath(path, QColor(0x2e, 0xa0, 0x3c));
    p.setPen(QPen(QColor(0x1b, 0x60, 0x24), 1));
    p.drawPath(path);
}

void DrawStop(QPainter &p)
{
    p.setPen(QPen(QColor(0x80, 0x18, 0x18), 1));
    p.setBrush(QColor(0xd8, 0x30, 0x30));
    // Half-pixel coordinates put the 1-pixel outline on pixel centres, so it covers whole pixels
    // rather than blurring over two.
    p.drawRoundedRect(QRectF(3.5, 3.5, 9, 9), 1.5, 1.5);
}

void DrawUpdate(QPainter &p)
{
    const QColor c(0x20, 0x70, 0xc0);
    p.setPen(QPen(c, 2, Qt::SolidLine, Qt::RoundCap));
    // Angles are in sixteenths of a degree: from 30 the arc sweeps 270 anticlockwise, leaving a
    // 90-degree gap on the right for the head.
    p.drawArc(QRectF(3, 3, 10, 10), 30 * 16, 270 * 16);
    QPainterPath head;
    head.moveTo(15, 3);
    head.lineTo(15, 9);
    head.lineTo(9, 7);
    head.closeSubpath();
    p.fillPath(head, c);
}

void DrawHelp(QPainter &p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x2a, 0x62, 0xc8));
    p.drawEllipse(QRectF(1, 1, 14, 14));
    QFont f;
    f.setPixelSize(11);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRectF(1, 1, 14, 14), Qt::AlignCenter, QStringLiteral("?"));
}

void DrawSave(QPainter &p)
{
    p.setPen(QPen(QColor(0x30, 0x40, 0x70), 1));
    p.setBrush(QColor(0x50, 0x70, 0xb8));
    p.drawRect(QRectF(2.5, 2.5, 11, 11));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xf0, 0xf0, 0xf0));
    p.drawRect(QRectF(5, 3, 6, 4));
    p.setBrush(QColor(0x30, 0x40, 0x70));
    p.drawRect(QRectF(5, 10, 6, 3));
}

void DrawClone(QPainter &p)
{
    // Two windows, the copy in front.
    const QColor frame(0x30, 0x40, 0x70);
    // The back window is drawn first, so the second, 4 pixels right and 3 down, covers part of it.
    for (const QRectF &r : {QRectF(1.5, 2.5, 9, 8), QRectF(5.5, 5.5, 9, 8)}) {
        p.setPen(QPen(frame, 1));
        p.setBrush(QColor(0xf4, 0xf6, 0xfa));
        p.drawRect(r);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x3c, 0x6c, 0xc8));
        // A 2-pixel title strip, inset half a pixel so it sits inside the frame's stroke.
        p.drawRect(QRectF(r.left() + 0.5, r.top() + 0.5, r.width() - 1, 2));
    }
}

// A map pin, leaning when loose, upright and pressed in when checked.
QPixmap PinPixmap(bool Down)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The loose pin turns 35 degrees about the centre (8, 8): the origin is moved there, rotated
    // and moved back.
    if (!Down) {
        p.translate(8, 8);
        p.rotate(35);
        p.translate(-8, -8);
    }
    // When checked, the head moves 2 pixels down and the needle stops at 14.5 instead of 15.
    const qreal drop = Down ? 2 : 0;
    p.setPen(QPen(QColor(0x50, 0x50, 0x50), 1.4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(8, 8 + drop), QPointF(8, Down ? 14.5 : 15));
    p.setPen(QPen(QColor(0x80, 0x10, 0x10), 1));
    p.setBrush(QColor(0xe0, 0x30, 0x30));
    p.drawEllipse(QRectF(4.5, 1.5 + drop, 7, 7));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xff, 0xb0, 0xb0));
    p.drawEllipse(QRectF(6, 3 + drop, 2.5, 2.5));
    return pm;
}

QIcon PinIcon()
{
    QIcon icon(PinPixmap(false));
    // The pressed image is added for the On state, so a checkable button shows it when checked and
    // the leaning pin otherwise.
    icon.addPixmap(PinPixmap(true), QIcon::Normal, QIcon::On);
    return icon;
}

void DrawClose(QPainter &p)
{
    // Drawn on the red square of its panel.
    p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(4.5, 4.5), QPointF(11.5, 11.5));
    p.drawLine(QPointF(11.5, 4.5), QPointF(4.5, 11.5));
}
} // namespace

QIcon TImageList::Icon(int Index) const
{
    // A negative index or one at or past Count gives an empty icon without touching either vector.
    if (Index < 0 || Index >= Count())
        return QIcon();
    std::optional<QIcon> &Made = FIcons[size_t(Index)];
    // Each icon is made once, by its maker, on first request; FIcons is mutable so that a const
    // list can keep it for later calls.
    if (!Made)
        Made = FMakers[size_t(Index)]();
    return *Made;
}

namespace {
// Wraps a plain draw function as a maker, so nothing is painted until the icon is first asked for.
std::function<QIcon()> GlyphOf(void (*Draw)(QPainter &))
{
    return [Draw] { return Glyph(Draw); };
}
} // namespace

const TImageList &MainImageList()
{
    // Built on the first call; the order fixes the indexes, from start at 0 to save at 4.
    static const TImageList list(
        {GlyphOf(DrawStart), GlyphOf(DrawStop), GlyphOf(DrawUpdate), GlyphOf(DrawHelp), GlyphOf(DrawSave)});
    return list;
}

const TImageList &ButtonImageList()
{
    // The order must match TButtonImage; PinIcon is a maker itself, since it joins two pixmaps.
    static const TImageList list({GlyphOf(DrawClone), PinIcon, GlyphOf(DrawStop), GlyphOf(DrawClose)});
    return list;
}
