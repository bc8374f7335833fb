/*
 * Checks that TVorplexStyle's toolbar extension button icons answer exactly as the base style's
 * icons do. The comparison covers available sizes, actual sizes, pixmaps and painted output across
 * four modes, two states, six sizes and two device pixel ratios. Each case is checked for a fresh
 * icon and for a detached copy of it. A second test renders a real auto-raised QToolButton with
 * each icon, enabled and disabled, and compares the grabbed images.
 */
#include "VorplexStyle.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QStyleOption>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Painting through a QPainter compares how each icon scales and places itself in a target
// rectangle, which pixmap() alone does not exercise.
QImage Painted(const QIcon &Icon, const QRect &Rect, QIcon::Mode Mode, QIcon::State State, qreal Ratio)
{
    // At ratio 2 the image is 64x64 logical pixels, which still holds the largest case: 48 wide at
    // x 3 ends at 51.
    QImage image(128, 128, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(Ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    Icon.paint(&painter, Rect, Qt::AlignCenter, Mode, State);
    return image;
}

// Everything an icon answers, for the sizes, modes and states a button asks for, at device pixel ratios of
// 1 and 2.
void ExpectSameIcon(const QIcon &Deferred, const QIcon &Direct, const char *Case)
{
    ASSERT_EQ(Deferred.isNull(), Direct.isNull()) << Case;
    // The 13x17 size is not square, so any difference in how each icon fits an unequal box shows
    // up.
    const QSize sizes[] = {{16, 16}, {22, 22}, {24, 24}, {32, 32}, {48, 48}, {13, 17}};
    for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Selected})
        for (const QIcon::State state : {QIcon::Off, QIcon::On}) {
            EXPECT_EQ(Deferred.availableSizes(mode, state), Direct.availableSizes(mode, state)) << Case;
            for (const QSize &size : sizes) {
                EXPECT_EQ(Deferred.actualSize(size, mode, state), Direct.actualSize(size, mode, state))
                    << Case << " " << size.width();
                for (const qreal ratio : {1.0, 2.0}) {
                    // pixmap() with an explicit ratio also checks the ratio each icon stamps on
                    // its result, compared on the next line.
                    const QPixmap a = Deferred.pixmap(size, ratio, mode, state);
                    const QPixmap b = Direct.pixmap(size, ratio, mode, state);
                    EXPECT_EQ(a.devicePixelRatio(), b.devicePixelRatio()) << Case << " " << size.width();
                    EXPECT_EQ(a.toImage(), b.toImage()) << Case << " " << size.width() << " at " << ratio;
                    // The rectangle is placed off the origin at (3, 5), so alignment inside the
                    // target counts, not only the image content.
                    const QRect rect(QPoint(3, 5), size);
                    EXPECT_EQ(Painted(Deferred, rect, mode, state, ratio), Painted(Direct, rect, mode, state, ratio))
                        << Case << " " << size.width() << " painted at " << ratio;
                }
            }
        }
}

} // namespace

TEST(VorplexStyle, TheExtensionButtonsIconsAreTheBaseStylesInEveryAnswerAndDirection)
{
    TVorplexStyle style;
    QStyleOption rightToLeft, leftToRight;
    rightToLeft.direction = Qt::RightToLeft;
    leftToRight.direction = Qt::LeftToRight;
    // Cases cover no option and both explicit directions, since a direction can pick a mirrored
    // arrow.
    const struct {
        QStyle::StandardPixmap Icon;
        const QStyleOption *Option;
        const char *Case;
    } cases[] = {
        {QStyle::SP_ToolBarHorizontalExtensionButton, nullptr, "horizontal"},
        {QStyle::SP_ToolBarHorizontalExtensionButton, &rightToLeft, "horizontal, right to left"},
        {QStyle::SP_ToolBarHorizontalExtensionButton, &leftToRight, "horizontal, left to right"},
        {QStyle::SP_ToolBarVerticalExtensionButton, nullptr, "vertical"},
        {QStyle::SP_ToolBarVerticalExtensionButton, &rightToLeft, "vertical, right to left"},
    };
    for (const auto &c : cases) {
        const QIcon deferred = style.standardIcon(c.Icon, c.Option);
        ExpectSameIcon(deferred, style.baseStyle()->standardIcon(c.Icon, c.Option), c.Case);
        QIcon copy = deferred; // a copy, and a detached one, answer as the first did
        // detach() gives the copy its own icon data, so whatever the icon keeps in that data must
        // still answer the same after it is cloned.
        copy.detach();
        ExpectSameIcon(copy, style.baseStyle()->standardIcon(c.Icon, c.Option), c.Case);
    }
    // The rest come from the base style as they are.
    EXPECT_EQ(style.standardIcon(QStyle::SP_ArrowUp).pixmap(16).toImage(),
              style.baseStyle()->standardIcon(QStyle::SP_ArrowUp).pixmap(16).toImage());
}

TEST(VorplexStyle, AButtonWithTheDeferredIconDrawsAsWithTheBaseStylesIcon)
{
    TVorplexStyle style;
    const auto drawn = [&](const QIcon &Icon, bool Enabled) {
        QToolButton button;
        button.setAutoRaise(true);
        button.setIcon(Icon);
        button.setEnabled(Enabled);
        // A fixed 24x22 size makes both grabs the same size, so the images compare pixel for
        // pixel.
        button.resize(24, 22);
        return button.grab().toImage();
    };
    for (const bool enabled : {true, false}) {
        const QImage deferred = drawn(style.standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton), enabled);
        EXPECT_EQ(deferred,
                  drawn(style.baseStyle()->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton), enabled));
        // A null image on both sides would also compare equal; this rules that out.
        EXPECT_FALSE(deferred.isNull());
    }
}
