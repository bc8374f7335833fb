#pragma once
// The program's icon: a processor chip whose bars of load rise to the run's orange, on the chart's dark
// ground. One list of shapes makes both the scalable file and the pixel images, so the two always agree.
#include <QByteArray>
#include <QIcon>
#include <QImage>

// The sizes installed as pixel images. The window holds those that window managers draw in title bars, task
// bars and switchers, and not the largest, which costs a start four times the rest to paint and send to the X
// server; the installed icon that the desktop file names has it.
inline constexpr int VorplexIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};
inline constexpr int VorplexWindowIconSizes[] = {16, 22, 24, 32, 48, 64, 128};

// The icon as an SVG document.
QByteArray VorplexIconSvg();
// The icon painted at Size x Size pixels, transparent outside its rounded square.
QImage VorplexIconImage(int Size);
// Every size of VorplexWindowIconSizes, for the window.
QIcon VorplexIcon();
