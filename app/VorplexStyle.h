#pragma once
// The program's style: the platform's own, except for the standard icons that Qt's widgets take when they are
// made but seldom show (the menu bar's extension button, made with every menu bar). Those are made at their
// first use: making one reads an image file, and that loads every image plugin, of which the start needs none.
#include <QProxyStyle>

class TVorplexStyle final : public QProxyStyle {
public:
    QIcon standardIcon(StandardPixmap Icon, const QStyleOption *Option = nullptr,
                       const QWidget *Widget = nullptr) const override;
};
