#pragma once
// The program's icon: a processor chip whose bars of load rise to the run's orange, on the chart's dark
// ground. One list of shapes makes both the scalable file and the pixel images, so the two always agree.
#include <QByteArray>
#include <QIcon>
#include <QImage>

// The sizes installed as pixel images and held in the window icon.
inline constexpr int VorplexIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

// The icon as an SVG document.
QByteArray VorplexIconSvg();
// The icon painted at Size x Size pixels, transparent outside its rounded square.
QImage VorplexIconImage(int Size);
// Every size of VorplexIconSizes, for the window.
QIcon VorplexIcon();
