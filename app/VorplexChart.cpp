/*
 * Each paint hands OnDraw a fresh bitmap the size of the panel, then draws that bitmap on the
 * panel.
 */
#include "VorplexChart.h"

#include <QPainter>

TPan::TPan(QWidget *parent) : QWidget(parent) {}

void TPan::paintEvent(QPaintEvent *)
{
    TBitmap image(width(), height());
    if (OnDraw)
        OnDraw(image.Canvas());
    QPainter(this).drawImage(0, 0, image.Image());
}
