#pragma once
// The chart panel: a painted panel whose owner draws the CPU chart on it.
#include "Graphics.h"

#include <QWidget>
#include <functional>

class TPan : public QWidget {
public:
    explicit TPan(QWidget *parent);
    TColor Color = clBtnFace;
    std::function<void(TCanvas &)> OnDraw;

protected:
    void paintEvent(QPaintEvent *event) override;
};
