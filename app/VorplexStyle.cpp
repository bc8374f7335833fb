// The program's style: the standard icons drawn by the program.
#include "VorplexStyle.h"

#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPointer>
#include <QStyleOption>
#include <functional>
#include <memory>
#include <optional>

namespace {

// An icon made at its first use and then asked for everything, through QIcon's calls at a device pixel ratio
// of 1: those reach the made icon's engine unchanged.
class TDeferredIconEngine final : public QIconEngine {
public:
    explicit TDeferredIconEngine(std::function<QIcon()> Make)
        : FIcon(std::make_shared<TIcon>(TIcon{std::move(Make), {}}))
    {
    }

    // QIcon::paint has already fitted Rect to the icon; a pixmap icon fills it with its pixmap for that size.
    void paint(QPainter *Painter, const QRect &Rect, QIcon::Mode Mode, QIcon::State State) override
    {
        const qreal ratio = Painter->device() ? Painter->device()->devicePixelRatio() : qApp->devicePixelRatio();
        Painter->drawPixmap(Rect, Made().pixmap(Rect.size(), ratio, Mode, State));
    }
    QPixmap pixmap(const QSize &Size, QIcon::Mode Mode, QIcon::State State) override
    {
        return Made().pixmap(Size, 1.0, Mode, State);
    }
    QPixmap scaledPixmap(const QSize &Size, QIcon::Mode Mode, QIcon::State State, qreal Scale) override
    {
        // QIcon asks its engine for Size / Scale times Scale.
        return Scale > 1.0 ? Made().pixmap(Size / Scale, Scale, Mode, State) : pixmap(Size, Mode, State);
    }
    // QIcon::actualSize scales its engine's answer by the application's device pixel ratio; a pixmap icon's
    // pixmap at a ratio of 1 has the size of that answer, unscaled.
    QSize actualSize(const QSize &Size, QIcon::Mode Mode, QIcon::State State) override
    {
        return Made().pixmap(Size, 1.0, Mode, State).size();
    }
    QList<QSize> availableSizes(QIcon::Mode Mode, QIcon::State State) override
    {
        return Made().availableSizes(Mode, State);
    }
    QString iconName() override { return Made().name(); }
    // A style's standard icon is there until it proves missing.
    bool isNull() override { return FIcon->Icon && FIcon->Icon->isNull(); }
    QString key() const override { return QStringLiteral("deferred"); }
    QIconEngine *clone() const override { return new TDeferredIconEngine(*this); }

private:
    struct TIcon {
        std::function<QIcon()> Make;
        std::optional<QIcon> Icon;
    };
    std::shared_ptr<TIcon> FIcon; // shared by the clones, so the icon is made once

    const QIcon &Made()
    {
        if (!FIcon->Icon)
            FIcon->Icon = FIcon->Make();
        return *FIcon->Icon;
    }
};

bool IsDeferred(QStyle::StandardPixmap Icon)
{
    return Icon == QStyle::SP_ToolBarHorizontalExtensionButton || Icon == QStyle::SP_ToolBarVerticalExtensionButton;
}

} // namespace

QIcon TVorplexStyle::standardIcon(StandardPixmap Icon, const QStyleOption *Option, const QWidget *Widget) const
{
    if (!IsDeferred(Icon))
        return QProxyStyle::standardIcon(Icon, Option, Widget);
    // What the icon depends on is kept as it is now: the direction, and the widget as long as it lives.
    QStyleOption option;
    if (Option)
        option = *Option;
    else
        option.direction = QGuiApplication::layoutDirection();
    return QIcon(new TDeferredIconEngine(
        [style = QPointer<const TVorplexStyle>(this), Icon, option, widget = QPointer<const QWidget>(Widget)] {
            return style ? style->QProxyStyle::standardIcon(Icon, &option, widget) : QIcon();
        }));
}
